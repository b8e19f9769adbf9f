#pragma once
// One description of a record's fields serves both directions.
//
// Each kind lists its fields once, in stream order, as a function template
// over a codec:
//
//     template <class C, class K>   // K is `Line` when reading, `const Line` when writing
//     void line_fields(C& c, K& line) {
//         c.bt(line.thickness);
//         if (c.ctx().family >= FormatFamily::AC15) ... ;
//         c.list_bl(line.points, 3 * 2, [&](auto& p) { c.bd3(p); });
//         c.h(line.style_handle, 5);
//     }
//
// `RecordReadCodec` fills the fields from a framed record (`ObjectReader`);
// `RecordWriteCodec` writes them into the three streams of a record being
// written (`MergedStreamWriter`). Version rules are plain `if`s on `ctx()`
// or on fields read earlier in the same record, so both directions take the
// same branches. Texts go to the string stream and handles to the handle
// stream where the record has them; the codec routes them.
//
// Where the model keeps a mapped value (a code turned into an enum, a flag
// sense turned around), the kind writes both halves beside each other:
//     std::int16_t raw = C::kReading ? 0 : to_raw(k.value);
//     c.bs(raw);
//     if constexpr (C::kReading) k.value = from_raw(raw);
// and keeps the raw value in the model where the mapping loses information.
//
// Counts read from a record go through `count_*`/`list_*`, which bound them
// by the bits the record has left (each item needs at least `min_item_bits`
// bits), so that no count drives a loop or an allocation beyond the record.
#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "document/kept_value.hpp"
#include "document/record_handle_walk.hpp"
#include "document/version.hpp"
#include "entities/binary_chunks.hpp"
#include "io/dwg/dwg_stream_readers/bit_reader.hpp"
#include "io/dwg/dwg_stream_readers/object_reader.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"
#include "io/dwg/sections/handle_set.hpp"
#include "objects/typed_value.hpp"

namespace tessark {

// The reference kind of proxy and wrapped data (0 none, 1 soft owner, 2 hard
// owner, 3 soft pointer, 4 hard pointer) from a stored reference code, and
// the code a kind is written with.
constexpr std::uint8_t reference_kind_of_code(std::uint8_t code) {
    switch (code & 7u) {
        case 2: return 1;
        case 3: return 2;
        case 4: return 3;
        case 5: return 4;
        default: return 0;
    }
}
constexpr std::uint8_t reference_code_of_kind(std::uint8_t kind) {
    constexpr std::uint8_t kCodes[5] = {0, 2, 3, 4, 5};
    return kind < 5 ? kCodes[kind] : 0;
}

// The most handles a list read from a record holds.
inline constexpr std::size_t kMaxHandleList = 100000;

// What a record's fields may depend on besides the fields themselves.
struct RecordContext {
    DwgVersion version = DwgVersion::AC1015;         // of the file being read or written
    FormatFamily family = FormatFamily::AC15;        // the layout family of `version`
    DwgVersion source_version = DwgVersion::Unknown;  // writing: the version the document was read from
    Encoding encoding = Encoding::Windows1252;        // texts before AC1021
    bool photometric = false;                         // the drawing's lighting units are photometric

    bool r2000_plus() const { return family >= FormatFamily::AC15; }
    bool r2004_plus() const { return family >= FormatFamily::AC18; }
    bool r2007_plus() const { return family >= FormatFamily::AC21; }
    bool r2010_plus() const { return family >= FormatFamily::AC24; }
    bool r2013_plus() const { return version >= DwgVersion::AC1027; }
};

RecordContext make_record_context(DwgVersion version, Encoding encoding);

// The records that one write gives its target, decided before its first
// record is written.
struct WrittenRecords {
    FlatHandleSet handles;  // the document's records that the target receives
    Handle fresh_from = 0;  // the first handle the write gives to records it adds
};

// What the write codec does with a reference: one that names a record the
// target does not receive is written null, and left out of the lists that
// `live` filters; `dropped` counts them.
struct ReferenceFilter {
    const WrittenRecords* records = nullptr;  // none: every reference is written as it is
    Handle fresh_end = 0;                     // the writer's next free handle
    std::uint64_t* dropped = nullptr;

    bool keeps(Handle h) const {
        return records == nullptr || h == 0 || records->handles.contains(h) ||
               (h >= records->fresh_from && h < fresh_end);
    }
};

// The steps a codec takes, recorded when a test asks for them: the stream
// of each field step, for references the stored reference code, and when
// reading the handle of the record read. The codecs pick up the thread's
// trace when they are made; there is none in production, and each step then
// costs one test of a null pointer.
enum class CodecStream : std::uint8_t { Main, Strings, Handles };
inline constexpr std::uint8_t kNoReferenceCode = 0xFF;
struct CodecStep {
    const char* op = "";  // the codec call
    CodecStream stream = CodecStream::Main;
    std::uint8_t code = kNoReferenceCode;
    Handle record = 0;  // reading: the record's own handle
};
struct CodecTrace {
    std::vector<CodecStep> steps;
    void step(const char* op, CodecStream s, std::uint8_t code, Handle record = 0) {
        steps.push_back({op, s, code, record});
    }
};
// The calling thread's trace (none unless a test sets one).
CodecTrace*& codec_trace_slot();
// Codecs made while one lives record no steps: the record start (type,
// size, handle, extended data) is read before the record's handle is known,
// so its steps cannot be filed under the record.
class UntracedSteps {
public:
    UntracedSteps() : saved_(codec_trace_slot()) { codec_trace_slot() = nullptr; }
    ~UntracedSteps() { codec_trace_slot() = saved_; }
    UntracedSteps(const UntracedSteps&) = delete;
    UntracedSteps& operator=(const UntracedSteps&) = delete;

private:
    CodecTrace* saved_;
};

// Reads fields from a framed record.
class RecordReadCodec {
public:
    static constexpr bool kReading = true;
    static constexpr bool kVisiting = false;

    RecordReadCodec(ObjectReader& reader, const RecordContext& ctx)
        : r_(reader), ctx_(ctx), trace_(codec_trace_slot()) {}

    const RecordContext& ctx() const { return ctx_; }
    ObjectReader& reader() { return r_; }
    // True once a count had to be cut to what the record can hold.
    bool count_was_bounded() const { return bounded_; }
    // A count the record states that its own structure cannot hold (an
    // inner count past the end of the list it lies in): as if it were cut.
    void count_cannot_fit() { bounded_ = true; }
    // The bits of the main data left before its end (the string data or the
    // references), for the records whose last list runs to that end.
    std::int64_t main_bits_left() const {
        if (r_.main.is_past_end()) return 0;
        const std::int64_t end = r_.main_end_bit > 0 ? r_.main_end_bit : r_.handles_start_bit;
        const std::int64_t record_end = static_cast<std::int64_t>(r_.main.end()) * 8;
        return std::min(end, record_end) - static_cast<std::int64_t>(r_.main.position());
    }

    // --- main stream -------------------------------------------------------
    void b(bool& v) { note("b"); v = r_.main.read_bit(); }
    void bb(std::uint8_t& v) { note("bb"); v = r_.main.read_bit_pair(); }
    void bs(std::int16_t& v) { note("bs"); v = r_.main.read_bit_short(); }
    void bs(std::uint16_t& v) { note("bs"); v = static_cast<std::uint16_t>(r_.main.read_bit_short()); }
    void bl(std::int32_t& v) { note("bl"); v = r_.main.read_bit_long(); }
    void bl(std::uint32_t& v) { note("bl"); v = static_cast<std::uint32_t>(r_.main.read_bit_long()); }
    void bll(std::uint64_t& v) { note("bll"); v = r_.main.read_bit_long_long(); }
    void bd(double& v) { note("bd"); v = r_.main.read_bit_double(); }
    void dd(double& v, double default_value) { note("dd"); v = r_.main.read_bit_double_default(default_value); }
    void rc(std::uint8_t& v) { note("rc"); v = r_.main.read_raw_char(); }
    void rs(std::int16_t& v) { note("rs"); v = static_cast<std::int16_t>(r_.main.read_raw_short()); }
    void rs(std::uint16_t& v) { note("rs"); v = r_.main.read_raw_short(); }
    void rl(std::int32_t& v) { note("rl"); v = static_cast<std::int32_t>(r_.main.read_raw_long()); }
    void rl(std::uint32_t& v) { note("rl"); v = r_.main.read_raw_long(); }
    void rd(double& v) { note("rd"); v = r_.main.read_raw_double(); }
    void rd2(Vector2& v) { note("rd2"); v = r_.main.read_2raw_double(); }
    void rd3(Vector3& v) {
        note("rd3");
        const double x = r_.main.read_raw_double();
        const double y = r_.main.read_raw_double();
        v = {x, y, r_.main.read_raw_double()};
    }
    // Two raw doubles into a point whose z becomes 0.
    void rd2(Vector3& v) {
        note("rd2");
        const Vector2 p = r_.main.read_2raw_double();
        v = {p.x, p.y, 0.0};
    }
    void bd2(Vector2& v) { note("bd2"); v = r_.main.read_2bit_double(); }
    void bd3(Vector3& v) { note("bd3"); v = r_.main.read_3bit_double(); }
    void be(Vector3& v) { note("be"); v = r_.main.read_extrusion(); }  // BE: extrusion
    void bt(double& v) { note("bt"); v = r_.main.read_bit_thickness(); }  // BT: thickness
    void cmc(Color& v) { note("cmc"); v = r_.read_cmc_color(); }
    void enc(EncColor& v) { note("enc"); v = r_.main.read_enc_color(); }
    // Exactly n bytes at the current bit position (n already bounded by the caller or by `count_*`).
    void bytes(std::vector<std::uint8_t>& v, std::size_t n) {
        note("bytes");
        n = static_cast<std::size_t>(std::min<std::uint64_t>(n, r_.main.remaining_bits() / 8));
        v = r_.main.read_raw_bytes(n);
    }

    // --- string stream -----------------------------------------------------
    void t(std::string& v) { note("t", CodecStream::Strings); v = r_.read_text(); }

    // --- handle stream -----------------------------------------------------
    // `code` is the reference code the writer stores; reading takes whatever the file holds.
    void h(Handle& v, std::uint8_t /*code*/) {
        v = trace_ ? traced_handle(r_.handle_reader(), r_.own_handle, CodecStream::Handles) : r_.read_handle();
    }
    // A list of references as the record stores it (writing: without the
    // references to records that the target does not receive).
    template <class V>
    V& live(V& v) { return v; }
    void h(std::optional<Handle>& v, std::uint8_t /*code*/) {
        v = trace_ ? traced_handle(r_.handle_reader(), r_.own_handle, CodecStream::Handles) : r_.read_handle();
    }
    void h(HandleReference& v) {
        v = r_.read_handle_with_code();
        note("h", CodecStream::Handles, v.code);
    }
    // What the reference names matters only to walks over references.
    template <class V>
    void h(V& v, std::uint8_t code, ReferenceTarget) { h(v, code); }
    void h(HandleReference& v, ReferenceTarget) { h(v); }
    // A handle stored in the main stream with base 0 (the record's own handle
    // and the extended data's application handles).
    void h_main(Handle& v) { v = trace_ ? traced_handle(r_.main, 0, CodecStream::Main) : r_.main.read_handle_reference(0); }

    // --- framing hooks -----------------------------------------------------
    // The R13/R14 object data size in bits: reading moves the handle stream
    // to it (clamped to the record); writing reserves the size field.
    void object_bit_size() {
        note("object_bit_size");
        const std::uint64_t record_bits = static_cast<std::uint64_t>(r_.main.end()) * 8;
        const std::uint64_t bits = std::min<std::uint64_t>(r_.main.read_raw_long(), record_bits);
        if (!r_.handles) r_.handles = r_.main;
        r_.handles->set_position(bits);
        r_.handles_start_bit = static_cast<std::int64_t>(bits);
        r_.main_end_bit = static_cast<std::int64_t>(bits);
    }

    // --- kept bits -----------------------------------------------------------
    // The rest of the main data (up to the string data or the handle stream).
    void rest_bits(BinaryChunks& v) {
        note("rest_bits");
        const std::int64_t end = r_.main_end_bit > 0 ? r_.main_end_bit : r_.handles_start_bit;
        const std::int64_t here = static_cast<std::int64_t>(r_.main.position());
        v = take_bits(r_.main, end > here ? static_cast<std::uint64_t>(end - here) : 0);
    }
    // The string data's bits from the string stream's current position.
    void string_bits(BinaryChunks& v) {
        note("string_bits", CodecStream::Strings);
        if (!r_.strings || r_.strings->no_string_stream() || r_.strings->string_bit_pos() < 0) {
            v = {};
            return;
        }
        BitReader s = *r_.strings;
        const std::int64_t from = s.string_bit_pos(), to = s.string_end_bit();
        s.set_position(static_cast<std::uint64_t>(from));
        v = take_bits(s, to > from ? static_cast<std::uint64_t>(to - from) : 0);
    }
    // References to the end of the handle stream, each with its kind.
    void references(std::vector<ObjectReference>& v) {
        v.clear();
        BitReader& h = r_.handle_reader();
        while (h.remaining_bits() > 7) {
            const HandleReference ref = h.read_handle_reference_with_code(r_.own_handle);
            note("references", CodecStream::Handles, ref.code);
            v.push_back({ref.handle, reference_kind_of_code(ref.code)});
        }
    }
    // The same, up to the first null reference, which ends the list and is
    // not kept (the trailing references of a wrapped record).
    void references_before_null(std::vector<ObjectReference>& v) {
        v.clear();
        BitReader& h = r_.handle_reader();
        while (h.remaining_bits() > 7) {
            const HandleReference ref = h.read_handle_reference_with_code(r_.own_handle);
            note("references", CodecStream::Handles, ref.code);
            if (ref.handle == 0) break;
            v.push_back({ref.handle, reference_kind_of_code(ref.code)});
        }
    }

    // --- counts ------------------------------------------------------------
    // The count, bounded by the bits left in the main stream divided by
    // `min_item_bits` (at least 1). Writing stores `n`.
    std::size_t count_bl(std::size_t /*n*/, unsigned min_item_bits) { note("count_bl"); return bound(r_.main.read_bit_long(), min_item_bits); }
    std::size_t count_bs(std::size_t /*n*/, unsigned min_item_bits) { note("count_bs"); return bound(r_.main.read_bit_short(), min_item_bits); }
    std::size_t count_rl(std::size_t /*n*/, unsigned min_item_bits) {
        note("count_rl");
        return bound(static_cast<std::int64_t>(r_.main.read_raw_long()), min_item_bits);
    }
    std::size_t count_rc(std::size_t /*n*/, unsigned min_item_bits) { note("count_rc"); return bound(r_.main.read_raw_char(), min_item_bits); }
    // Items that live in the handle stream are bounded by that stream's bits.
    std::size_t count_bl_handles(std::size_t /*n*/, std::size_t most = kMaxHandleList) {
        note("count_bl");
        const std::int64_t n = r_.main.read_bit_long();
        return std::min(bound_by(n, r_.handle_reader().remaining_bits(), 8), most);
    }
    // A byte count stored as RL (before R2010) or BLL (from R2010), bounded
    // by the bytes the main stream has left.
    std::size_t count_bytes_rl_or_bll(std::size_t /*n*/) {
        note("count_bytes");
        const std::uint64_t n = ctx_.r2010_plus() ? r_.main.read_bit_long_long()
                                                  : static_cast<std::uint64_t>(r_.main.read_raw_long());
        const std::uint64_t most = r_.main.remaining_bits() / 8;
        if (n > most) bounded_ = true;
        return static_cast<std::size_t>(std::min(n, most));
    }
    std::size_t count_bs_handles(std::size_t /*n*/) {
        note("count_bs");
        return bound_by(r_.main.read_bit_short(), r_.handle_reader().remaining_bits(), 8);
    }

    // A count that the record stated elsewhere (or derived), bounded the same way.
    std::size_t bounded(std::int64_t n, unsigned min_item_bits) { return bound(n, min_item_bits); }

    // A list with its count: the count (as `count_*` stores it), then `item`
    // for every element. `item` receives an element reference.
    template <class Vec, class F>
    void list_bl(Vec& v, unsigned min_item_bits, F&& item) { fill(v, count_bl(0, min_item_bits), item); }
    template <class Vec, class F>
    void list_bs(Vec& v, unsigned min_item_bits, F&& item) { fill(v, count_bs(0, min_item_bits), item); }
    template <class Vec, class F>
    void list_rl(Vec& v, unsigned min_item_bits, F&& item) { fill(v, count_rl(0, min_item_bits), item); }
    // A list whose count was read earlier (by `count_*`).
    template <class Vec, class F>
    void items(Vec& v, std::size_t n, F&& item) { fill(v, n, item); }
    // A list of references of one code whose count was read earlier: `h`
    // for each.
    void handle_items(std::vector<Handle>& v, std::size_t n, std::uint8_t code) {
        auto item = [&](Handle& e) { h(e, code); };
        fill(v, n, item);
    }
    void handle_items(std::vector<Handle>& v, std::size_t n, std::uint8_t code, ReferenceTarget) {
        handle_items(v, n, code);
    }

    // --- kept values ---------------------------------------------------------
    // A value that the model keeps only in its stored form: `step` reads it
    // (one codec call, or several for a group of values) into `value`.
    // Writing stores the kept value when the model holds one, else
    // `computed`.
    template <class T, class Step>
    void kept(KeptValue<T>& value, const std::type_identity_t<T>& /*computed*/, Step&& step) {
        T v{};
        step(v);
        value.stored = std::move(v);
    }

    // --- record start --------------------------------------------------------
    // The R2000/R2004 object size (RL) before the record's handle: the frame
    // has taken it (and the R2007 one, which it reads before this point), so
    // reading skips it; writing reserves the size field for R2000 to R2007.
    void record_size_field() {
        if (ctx_.family == FormatFamily::AC15 || ctx_.family == FormatFamily::AC18) r_.main.read_raw_long();
    }
    // A handle in the main stream with base 0, written with `code`.
    void h_main(Handle& v, std::uint8_t /*code*/) { v = r_.main.read_handle_reference(0); }

private:
    static BinaryChunks take_bits(BitReader& r, std::uint64_t bits) {
        bits = std::min<std::uint64_t>(bits, r.remaining_bits());
        std::vector<std::uint8_t> bytes = r.read_raw_bytes(static_cast<std::size_t>(bits / 8));
        if (bits % 8 != 0) bytes.push_back(static_cast<std::uint8_t>(r.read_bits(static_cast<unsigned>(bits % 8))
                                                                      << (8 - bits % 8)));
        return split_binary_chunks(bytes, static_cast<std::uint32_t>(std::min<std::uint64_t>(bits, 0xFFFFFFFFu)), true);
    }
    template <class Vec, class F>
    void fill(Vec& v, std::size_t n, F& item) {
        v.clear();
        v.resize(n);
        for (auto& e : v) item(e);
    }
    std::size_t bound(std::int64_t n, unsigned min_item_bits) { return bound_by(n, r_.main.remaining_bits(), min_item_bits); }
    std::size_t bound_by(std::int64_t n, std::uint64_t bits_left, unsigned min_item_bits) {
        if (n <= 0) return 0;
        const std::uint64_t most = bits_left / std::max(1u, min_item_bits);
        if (static_cast<std::uint64_t>(n) > most) {
            bounded_ = true;
            return static_cast<std::size_t>(most);
        }
        return static_cast<std::size_t>(n);
    }

    void note(const char* op, CodecStream s = CodecStream::Main, std::uint8_t code = kNoReferenceCode) {
        if (trace_) trace_->step(op, s, code, r_.own_handle);
    }
    // A reference with its stored code noted (the same handle as `read_handle`).
    Handle traced_handle(BitReader& from, Handle base, CodecStream s) {
        const HandleReference ref = from.read_handle_reference_with_code(base);
        note("h", s, ref.code);
        return ref.handle;
    }

    ObjectReader& r_;
    const RecordContext& ctx_;
    bool bounded_ = false;
    CodecTrace* trace_ = nullptr;
};

// Writes fields into the three streams of one record.
class RecordWriteCodec {
public:
    static constexpr bool kReading = false;
    static constexpr bool kVisiting = false;

    RecordWriteCodec(MergedStreamWriter& writer, const RecordContext& ctx, ReferenceFilter filter = {})
        : w_(writer), ctx_(ctx), filter_(filter), trace_(codec_trace_slot()) {}

    const RecordContext& ctx() const { return ctx_; }
    MergedStreamWriter& writer() { return w_; }
    BitWriter& data() { return w_.data; }
    // Handles go to the handle stream, which follows the data in every version.
    BitWriter& handles() { return w_.handles; }
    constexpr bool count_was_bounded() const { return false; }

    void b(const bool& v) { note("b"); w_.data.write_bit(v); }
    void bb(const std::uint8_t& v) { note("bb"); w_.data.write_bit_pair(v); }
    void bs(const std::int16_t& v) { note("bs"); w_.data.write_bit_short(v); }
    void bs(const std::uint16_t& v) { note("bs"); w_.data.write_bit_short(static_cast<std::int16_t>(v)); }
    void bl(const std::int32_t& v) { note("bl"); w_.data.write_bit_long(v); }
    void bl(const std::uint32_t& v) { note("bl"); w_.data.write_bit_long(static_cast<std::int32_t>(v)); }
    void bll(const std::uint64_t& v) { note("bll"); w_.data.write_bit_long_long(v); }
    void bd(const double& v) { note("bd"); w_.data.write_bit_double(v); }
    void dd(const double& v, double default_value) { note("dd"); w_.data.write_bit_double_default(v, default_value); }
    void rc(const std::uint8_t& v) { note("rc"); w_.data.write_raw_char(v); }
    void rs(const std::int16_t& v) { note("rs"); w_.data.write_raw_short(static_cast<std::uint16_t>(v)); }
    void rs(const std::uint16_t& v) { note("rs"); w_.data.write_raw_short(v); }
    void rl(const std::int32_t& v) { note("rl"); w_.data.write_raw_long(static_cast<std::uint32_t>(v)); }
    void rl(const std::uint32_t& v) { note("rl"); w_.data.write_raw_long(v); }
    void rd(const double& v) { note("rd"); w_.data.write_raw_double(v); }
    void rd2(const Vector2& v) { note("rd2"); w_.data.write_2raw_double(v); }
    void rd3(const Vector3& v) {
        note("rd3");
        w_.data.write_raw_double(v.x);
        w_.data.write_raw_double(v.y);
        w_.data.write_raw_double(v.z);
    }
    void rd2(const Vector3& v) { note("rd2"); w_.data.write_2raw_double({v.x, v.y}); }
    void bd2(const Vector2& v) { note("bd2"); w_.data.write_2bit_double(v); }
    void bd3(const Vector3& v) { note("bd3"); w_.data.write_3bit_double(v); }
    void be(const Vector3& v) { note("be"); w_.data.write_extrusion(v); }
    void bt(const double& v) { note("bt"); w_.data.write_bit_thickness(v); }
    void cmc(const Color& v) {
        note("cmc");
        if (ctx_.family >= FormatFamily::AC18)
            w_.data.write_full_cmc_color(v);
        else
            w_.data.write_cmc_color(v);
    }
    void enc(const EncColor& v) { note("enc"); w_.data.write_enc_color(v); }
    void bytes(const std::vector<std::uint8_t>& v, std::size_t n) {
        note("bytes");
        w_.data.write_raw_bytes(std::span<const std::uint8_t>(v.data(), std::min(n, v.size())));
        for (std::size_t i = v.size(); i < n; ++i) w_.data.write_raw_char(0);
    }

    void t(const std::string& v) { note("t", CodecStream::Strings); w_.text_writer().write_text(v); }

    // Whether the reference names a record of the output (or is null);
    // one that does not is counted as dropped.
    bool keeps(Handle v) const {
        if (filter_.keeps(v)) return true;
        if (filter_.dropped) ++*filter_.dropped;
        return false;
    }
    Handle reference(Handle v) const { return keeps(v) ? v : 0; }
    void h(const Handle& v, std::uint8_t code) {
        note("h", CodecStream::Handles, code);
        handles().write_handle_reference(code, reference(v));
    }
    void h(const std::optional<Handle>& v, std::uint8_t code) {
        note("h", CodecStream::Handles, code);
        handles().write_handle_reference(code, reference(v.value_or(0)));
    }
    // Codes 6 to 12 hold offsets from the record's own handle, not handles.
    void h(const HandleReference& v) {
        note("h", CodecStream::Handles, v.code);
        handles().write_handle_reference(v.code, v.code > 5 ? v.handle : reference(v.handle));
    }
    template <class V>
    void h(const V& v, std::uint8_t code, ReferenceTarget) { h(v, code); }
    void h(const HandleReference& v, ReferenceTarget) { h(v); }
    std::vector<Handle> live(const std::vector<Handle>& v) const {
        std::vector<Handle> out;
        out.reserve(v.size());
        for (const Handle x : v)
            if (x != 0 && keeps(x)) out.push_back(x);
        return out;
    }
    void h_main(const Handle& v) { note("h", CodecStream::Main, 0); w_.data.write_handle_reference(0, v); }

    void rest_bits(const BinaryChunks& v) { note("rest_bits"); write_bits(w_.data, v, false); }
    void string_bits(const BinaryChunks& v) { note("string_bits", CodecStream::Strings); write_bits(w_.text_writer(), v, true); }
    void references(const std::vector<ObjectReference>& v) {
        for (const auto& r : v) {
            note("references", CodecStream::Handles, reference_code_of_kind(r.reference_kind));
            handles().write_handle_reference(reference_code_of_kind(r.reference_kind), reference(r.handle));
        }
    }
    // A list that holds no null reference is written as it is.
    void references_before_null(const std::vector<ObjectReference>& v) { references(v); }
    void object_bit_size() { note("object_bit_size"); w_.reserve_size_field(); }

    std::size_t count_bl(std::size_t n, unsigned) { note("count_bl"); w_.data.write_bit_long(static_cast<std::int32_t>(n)); return n; }
    std::size_t count_bs(std::size_t n, unsigned) { note("count_bs"); w_.data.write_bit_short(static_cast<std::int16_t>(n)); return n; }
    std::size_t count_rl(std::size_t n, unsigned) { note("count_rl"); w_.data.write_raw_long(static_cast<std::uint32_t>(n)); return n; }
    std::size_t count_rc(std::size_t n, unsigned) { note("count_rc"); w_.data.write_raw_char(static_cast<std::uint8_t>(n)); return n; }
    std::size_t count_bl_handles(std::size_t n, std::size_t most = kMaxHandleList) {
        return count_bl(std::min(n, most), 0);
    }
    std::size_t count_bytes_rl_or_bll(std::size_t n) {
        note("count_bytes");
        if (ctx_.r2010_plus())
            w_.data.write_bit_long_long(n);
        else
            w_.data.write_raw_long(static_cast<std::uint32_t>(n));
        return n;
    }
    std::size_t count_bs_handles(std::size_t n) { return count_bs(n, 0); }
    std::size_t bounded(std::int64_t n, unsigned) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

    template <class Vec, class F>
    void list_bl(const Vec& v, unsigned, F&& item) { count_bl(v.size(), 0); for (const auto& e : v) item(e); }
    template <class Vec, class F>
    void list_bs(const Vec& v, unsigned, F&& item) { count_bs(v.size(), 0); for (const auto& e : v) item(e); }
    template <class Vec, class F>
    void list_rl(const Vec& v, unsigned, F&& item) { count_rl(v.size(), 0); for (const auto& e : v) item(e); }
    template <class Vec, class F>
    void items(const Vec& v, std::size_t n, F&& item) {
        std::size_t i = 0;
        for (const auto& e : v) {
            if (i++ == n) break;
            item(e);
        }
    }
    // The first `n` references of the list, each as `h` writes it. A long
    // list (a block record's entities) is encoded in slices on the pool
    // and its bytes written at once.
    void handle_items(const std::vector<Handle>& v, std::size_t n, std::uint8_t code);
    void handle_items(const std::vector<Handle>& v, std::size_t n, std::uint8_t code, ReferenceTarget) {
        handle_items(v, n, code);
    }

    // --- kept values ---------------------------------------------------------
    template <class T, class Step>
    void kept(const KeptValue<T>& value, const std::type_identity_t<T>& computed, Step&& step) {
        T v = value.stored ? *value.stored : computed;
        step(v);
    }

    // --- record start --------------------------------------------------------
    void record_size_field() {
        if (ctx_.family == FormatFamily::AC15 || ctx_.family == FormatFamily::AC18 || ctx_.family == FormatFamily::AC21)
            w_.reserve_size_field();
    }
    void h_main(const Handle& v, std::uint8_t code) { w_.data.write_handle_reference(code, v); }

private:
    static void write_bits(BitWriter& out, const BinaryChunks& v, bool) {
        const std::vector<std::uint8_t> bytes = join_binary_chunks(v);
        const std::uint64_t bits = v.total_bits;
        const std::uint64_t whole = std::min<std::uint64_t>(bits / 8, bytes.size());
        out.write_raw_bytes(std::span<const std::uint8_t>(bytes.data(), static_cast<std::size_t>(whole)));
        for (std::uint64_t i = whole * 8; i < bits; ++i) {
            const std::uint64_t at = i / 8;
            out.write_bit(at < bytes.size() && ((bytes[static_cast<std::size_t>(at)] >> (7 - i % 8)) & 1u) != 0);
        }
    }
    void note(const char* op, CodecStream s = CodecStream::Main, std::uint8_t code = kNoReferenceCode) {
        if (trace_) trace_->step(op, s, code);
    }

    MergedStreamWriter& w_;
    const RecordContext& ctx_;
    ReferenceFilter filter_;
    CodecTrace* trace_ = nullptr;
};

template <class C>
concept RecordCodec = std::same_as<C, RecordReadCodec> || std::same_as<C, RecordWriteCodec>;

// Whether `C` is the handle-visiting codec (codec/handle_codec.hpp): a step
// that works out a reference into a local, or takes the streams directly,
// gives that codec the model's field instead.
template <class C>
inline constexpr bool visits_handles = C::kVisiting;

}  // namespace tessark

// The steps built on the codec calls (colours, line weights, flags, mapped
// numbers, main-stream handles).
#include "io/dwg/records/codec/field_steps.hpp"
