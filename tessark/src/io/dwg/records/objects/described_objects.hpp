#pragma once
// Object rows made from descriptors, and the generic read, write and
// "does the target take it" of a described kind.
//
// A descriptor is a small struct:
//
//     struct GroupDescriptor {
//         using Model = Group;
//         static constexpr ObjectForm forms[] = {{72, "GROUP", 72}};
//     };
//
// `forms` lists the kind's stored forms; each becomes one row. Optional
// members, each used only where the kind has such a rule:
//
//     first_version                        the first version that takes the kind (a
//                                          record is also written back into its own)
//     fields(c, model)                     the body (default: the kind's read_body /
//                                          write_body, which run its `*_fields`)
//     read_fields(a, model) -> bool        a body whose reading needs the record's class
//                                          (false: declined, the record is kept as read)
//     set_form(model, form)                before reading: the form the row stands for
//     after_read(model, a)                 after reading: names resolved, records filed
//     form_of(model) -> optional<size_t>   writing: the form (row) it is written as
//     class_of(model) -> string_view       writing: a class the model names itself
//     copied(w, model) -> bool             writing: the record copied as read (true: done)
//     before_write(model&, w)              writing: a copy adjusted for the target
//     after_write(w, model)                writing: the records it owns queued
//     writable(w, model) -> bool           a further test whether the target takes it
//     relative_owner(w, model) -> bool     writing: the owner as an offset from the record's
//                                          own handle instead of an absolute reference
//
// The type code written and the class number looked up come from the row
// (`object_type_code`); no descriptor writes a code itself.
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>

#include "io/dwg/records/codec/handle_codec.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dwg/sections/object_writer.hpp"

namespace tessark {

// One stored form of a kind: the code the reader finds it by (a fixed code
// or the catalogue code of its class; 0: by class name only), its class DXF
// name, the code it stores itself (0: its class number only) and the first
// family from which that code is written even when the drawing has the class.
struct ObjectForm {
    std::uint16_t type_code = 0;
    std::string_view dxf_name;
    std::uint16_t fixed_code = 0;
    FormatFamily class_number_before = FormatFamily::AC12;
};

// Queues a record for the writer to write after those queued before it
// (nothing for a null handle): the records a written object owns or names.
inline void queue_record(ObjectWriter& w, Handle h) {
    if (h != 0) w.object_queue.push_back(h);
}

namespace described {

template <class D>
constexpr DwgVersion first_version() {
    if constexpr (requires { D::first_version; })
        return D::first_version;
    else
        return DwgVersion::AC1012;
}

template <class D, class C, class M>
void fields(C& c, M& m) {
    if constexpr (requires { D::fields(c, m); })
        D::fields(c, m);
    else if constexpr (C::kReading)
        read_body(c, m);
    else if constexpr (C::kVisiting)
        visit_body(c, m);
    else
        write_body(c, m);
}

template <class D>
using Model = typename D::Model;

template <class D>
const Model<D>& model_of(const NonGraphicalObject& o) {
    return *o.get_if<Model<D>>();
}

// The row a model is written as: its form's row.
template <class D>
const ObjectRow* row_of(const Model<D>& m) {
    std::size_t form = 0;
    if constexpr (requires { D::form_of(m); }) {
        const std::optional<std::size_t> f = D::form_of(m);
        if (!f) return nullptr;
        form = *f;
    }
    return object_form_row(Model<D>::kKind, form);
}

template <class D>
std::optional<std::uint16_t> type_code(const ObjectWriter& w, const Model<D>& m) {
    if constexpr (requires { D::class_of(m); }) {
        if (const std::string_view name = D::class_of(m); !name.empty()) return object_class_number(w, name);
    }
    const ObjectRow* row = row_of<D>(m);
    return row ? object_type_code(w, *row) : std::nullopt;
}

// Opens the record, writes the body and closes it. Kinds that keep their
// reactors and extension dictionary pass them; the others leave them to the
// document's per-handle records.
template <class D>
void write_framed(ObjectWriter& w, std::uint16_t code, const Model<D>& m) {
    std::span<const Handle> reactors;
    std::optional<Handle> xdictionary;
    if constexpr (requires { m.links; }) {
        reactors = m.links.reactors;
        xdictionary = m.links.xdictionary;
    }
    bool relative_owner = false;
    if constexpr (requires { D::relative_owner(w, m); }) relative_owner = D::relative_owner(w, m);
    write_common_object_data(w, code, m.handle, m.owner_handle, reactors, xdictionary, std::nullopt, relative_owner);
    RecordWriteCodec c = record_codec(w);
    fields<D>(c, m);
    finish_object_record(w, m.handle);
}

template <class D>
void write_and_queue(ObjectWriter& w, std::uint16_t code, const Model<D>& m) {
    write_framed<D>(w, code, m);
    if constexpr (requires { D::after_write(w, m); }) D::after_write(w, m);
}

}  // namespace described

// The body read through the kind's description, with handle and owner and,
// for the kinds that keep them, the reactors and extension dictionary.
template <class D>
std::optional<NonGraphicalObject> read_described(ObjectReadArgs& a) {
    using M = described::Model<D>;
    M m{};
    const std::size_t form = a.row ? a.row->form : 0;
    if constexpr (requires { D::set_form(m, form); }) D::set_form(m, form);
    if constexpr (requires { D::read_fields(a, m); }) {
        if (!D::read_fields(a, m)) return std::nullopt;
    } else {
        described::fields<D>(a.c, m);
    }
    m.handle = a.entry.handle;
    m.owner_handle = a.common.owner;
    if constexpr (requires { m.links; }) {
        m.links.reactors = a.common.reactors;
        m.links.xdictionary = a.common.xdictionary;
    }
    if constexpr (requires { D::after_read(m, a); }) D::after_read(m, a);
    return NonGraphicalObject(std::move(m));
}

template <class D>
bool writable_described(const ObjectWriter& w, const NonGraphicalObject& o) {
    const described::Model<D>& m = described::model_of<D>(o);
    if (w.ctx.version < described::first_version<D>() && w.ctx.source_version != w.ctx.version) return false;
    if constexpr (requires { D::writable(w, m); }) {
        if (!D::writable(w, m)) return false;
    }
    return described::type_code<D>(w, m).has_value();
}

// Writes the record under the code its row gives for the target (nothing
// when the target cannot number it).
template <class D>
void write_described(ObjectWriter& w, const NonGraphicalObject& o) {
    using M = described::Model<D>;
    const M& held = described::model_of<D>(o);
    if constexpr (requires { D::copied(w, held); }) {
        if (D::copied(w, held)) return;
    }
    const std::optional<std::uint16_t> code = described::type_code<D>(w, held);
    if (!code) return;
    // The hook before the write works on a copy of the record, taken only
    // when the kind cannot tell that the hook leaves it as it is (a large
    // record costs a copy of all it holds).
    if constexpr (requires(M& m) { D::before_write(m, w); }) {
        bool changes = true;
        if constexpr (requires { D::changes_before_write(held, w); }) changes = D::changes_before_write(held, w);
        if (changes) {
            M m = held;
            D::before_write(m, w);
            described::write_and_queue<D>(w, *code, m);
            return;
        }
    }
    described::write_and_queue<D>(w, *code, held);
}

// The references of the record: its owner, the reactors and extension
// dictionary the kind keeps, and its fields, run by the handle-visiting
// codec (codes as the writer stores them).
template <class D>
void visit_described(RecordHandleCodec& c, NonGraphicalObject& o) {
    auto* m = o.get_if<described::Model<D>>();
    if (!m) return;
    visit_object_frame(c, *m);
    described::fields<D>(c, *m);
}

template <class D>
constexpr ObjectRow object_row(std::size_t form) {
    const ObjectForm& f = D::forms[form];
    ObjectRow r;
    r.type_code = f.type_code;
    r.dxf_name = f.dxf_name;
    r.kind = described::Model<D>::kKind;
    r.read = read_described<D>;
    r.write = write_described<D>;
    r.writable = writable_described<D>;
    r.visit = visit_described<D>;
    r.form = static_cast<std::uint8_t>(form);
    r.fixed_code = f.fixed_code;
    r.class_number_before = f.class_number_before;
    r.first_version = described::first_version<D>();
    return r;
}

// The rows of the descriptors, each kind's forms in order, then `more`.
template <class... D, std::size_t N>
constexpr auto described_object_rows(const ObjectRow (&more)[N]) {
    std::array<ObjectRow, (std::size(D::forms) + ... + 0) + N> rows{};
    std::size_t i = 0;
    const auto add = [&]<class K>() {
        for (std::size_t f = 0; f < std::size(K::forms); ++f) rows[i++] = object_row<K>(f);
    };
    (add.template operator()<D>(), ...);
    for (const ObjectRow& r : more) rows[i++] = r;
    return rows;
}

}  // namespace tessark
