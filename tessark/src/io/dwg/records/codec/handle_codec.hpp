#pragma once
// The third codec over the `*_fields` descriptions: it reads and writes
// nothing, and calls a visitor with each reference the description names,
// as a mutable reference into the model. Counts are the model's sizes and
// every list is walked over the model's own elements, so a walk sees the
// references a record holds, whatever their number.
//
// The codec takes the writing branches of a description (`kReading` is
// false), with the model itself (not const) where the writer has the
// const model, so a reference the writer takes from the model is visited
// where it lies. A reference the writer works out into a local (a handle
// the record stores that the model does not keep) is a copy: it is not
// visited.
//
// What a reference names is given by its step: `c.h(v, code)` names an
// object (or anything), `c.h(v, code, kNamesKeptRecord)` a table entry, a
// block record or an entity, records that never take another handle when a
// document's handles are renumbered.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

#include "document/handle.hpp"
#include "document/kept_value.hpp"
#include "document/record_handle_walk.hpp"
#include "io/dwg/records/codec/record_codec.hpp"
#include "objects/typed_value.hpp"

namespace tessark {

class RecordHandleCodec {
public:
    static constexpr bool kReading = false;
    static constexpr bool kVisiting = true;

    RecordHandleCodec(const RecordContext& ctx, HandleVisitor visit) : ctx_(ctx), visit_(visit) {}

    const RecordContext& ctx() const { return ctx_; }
    constexpr bool count_was_bounded() const { return false; }
    void count_cannot_fit() {}

    // --- value steps: nothing to do --------------------------------------------
    template <class... A> void b(A&&...) {}
    template <class... A> void bb(A&&...) {}
    template <class... A> void bs(A&&...) {}
    template <class... A> void bl(A&&...) {}
    template <class... A> void bll(A&&...) {}
    template <class... A> void bd(A&&...) {}
    template <class... A> void dd(A&&...) {}
    template <class... A> void rc(A&&...) {}
    template <class... A> void rs(A&&...) {}
    template <class... A> void rl(A&&...) {}
    template <class... A> void rd(A&&...) {}
    template <class... A> void rd2(A&&...) {}
    template <class... A> void rd3(A&&...) {}
    template <class... A> void bd2(A&&...) {}
    template <class... A> void bd3(A&&...) {}
    template <class... A> void be(A&&...) {}
    template <class... A> void bt(A&&...) {}
    template <class... A> void cmc(A&&...) {}
    template <class... A> void enc(A&&...) {}
    template <class... A> void bytes(A&&...) {}
    template <class... A> void t(A&&...) {}
    template <class... A> void rest_bits(A&&...) {}
    template <class... A> void string_bits(A&&...) {}
    void object_bit_size() {}
    void record_size_field() {}

    // --- references --------------------------------------------------------------
    void h(Handle& v, std::uint8_t code, ReferenceTarget target = ReferenceTarget::Object) {
        visit_(v, code, target);
    }
    void h(std::optional<Handle>& v, std::uint8_t code, ReferenceTarget target = ReferenceTarget::Object) {
        if (v) visit_(*v, code, target);
    }
    // Codes 6 to 12 hold offsets from the record's own handle, not handles.
    void h(HandleReference& v, ReferenceTarget target = ReferenceTarget::Object) {
        if (v.code <= 5) visit_(v.handle, v.code, target);
    }
    // A value the writer works out (a copy): not the model's.
    void h(const Handle&, std::uint8_t, ReferenceTarget = ReferenceTarget::Object) {}
    void h(const std::optional<Handle>&, std::uint8_t, ReferenceTarget = ReferenceTarget::Object) {}
    void h(const HandleReference&, ReferenceTarget = ReferenceTarget::Object) {}
    // Main-stream handles name the record itself or applications.
    template <class... A> void h_main(A&&...) {}

    template <class V>
    V& live(V& v) { return v; }
    bool keeps(Handle) const { return true; }
    Handle reference(Handle v) const { return v; }
    void references(std::vector<ObjectReference>& v) {
        for (ObjectReference& r : v) visit_(r.handle, reference_code_of_kind(r.reference_kind), ReferenceTarget::Object);
    }
    void references(const std::vector<ObjectReference>&) {}
    void references_before_null(std::vector<ObjectReference>& v) { references(v); }
    void references_before_null(const std::vector<ObjectReference>&) {}

    // --- counts: the model's ------------------------------------------------------
    std::size_t count_bl(std::size_t n, unsigned) { return n; }
    std::size_t count_bs(std::size_t n, unsigned) { return n; }
    std::size_t count_rl(std::size_t n, unsigned) { return n; }
    std::size_t count_rc(std::size_t n, unsigned) { return n; }
    std::size_t count_bl_handles(std::size_t n, std::size_t most = kMaxHandleList) { return n < most ? n : most; }
    std::size_t count_bytes_rl_or_bll(std::size_t n) { return n; }
    std::size_t count_bs_handles(std::size_t n) { return n; }
    std::size_t bounded(std::int64_t n, unsigned) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

    template <class Vec, class F>
    void list_bl(Vec& v, unsigned, F&& item) { for (auto& e : v) item(e); }
    template <class Vec, class F>
    void list_bs(Vec& v, unsigned, F&& item) { for (auto& e : v) item(e); }
    template <class Vec, class F>
    void list_rl(Vec& v, unsigned, F&& item) { for (auto& e : v) item(e); }
    template <class Vec, class F>
    void items(Vec& v, std::size_t n, F&& item) {
        std::size_t i = 0;
        for (auto& e : v) {
            if (i++ == n) break;
            item(e);
        }
    }
    void handle_items(std::vector<Handle>& v, std::size_t n, std::uint8_t code,
                      ReferenceTarget target = ReferenceTarget::Object) {
        for (std::size_t i = 0; i < v.size() && i < n; ++i) visit_(v[i], code, target);
    }
    void handle_items(const std::vector<Handle>&, std::size_t, std::uint8_t,
                      ReferenceTarget = ReferenceTarget::Object) {}

    // --- kept values: the stored value is the model's ------------------------------
    template <class T, class Step>
    void kept(KeptValue<T>& value, const std::type_identity_t<T>& computed, Step&& step) {
        if (value.stored) {
            step(*value.stored);
        } else {
            T v = computed;
            step(v);
        }
    }
    template <class T, class Step>
    void kept(const KeptValue<T>& value, const std::type_identity_t<T>& computed, Step&& step) {
        T v = value.stored ? *value.stored : computed;
        step(v);
    }

private:
    const RecordContext& ctx_;
    HandleVisitor visit_;
};

// A colour step that takes the streams directly: nothing to visit.
template <class V>
void full_cmc(RecordHandleCodec&, V&) {}

// The references of an object's common data that its model holds: the
// owner, and the reactors and extension dictionary of a kind that keeps
// them itself (codes as the writer stores them).
template <class O>
void visit_object_frame(RecordHandleCodec& c, O& o) {
    c.h(o.owner_handle, 4);
    if constexpr (requires { o.links; }) {
        for (Handle& r : o.links.reactors) c.h(r, 4);
        c.h(o.links.xdictionary, 3);
    }
}

}  // namespace tessark
