// Fields (the live texts of multi-line texts, attributes and table cells)
// and the drawing's list of them: FIELD and FIELDLIST records.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "io/dxf/reader/objects/object_readers.hpp"

namespace tessark {

namespace dxf_fields {
namespace {

using CoreResult = Result<NonGraphicalObject>;

// The most entries a count of a field or field list builds.
constexpr std::size_t kFieldCountLimit = 20000;

// Text that doesn't parse and negative numbers give 0, and a larger count is cut to the limit, so
// "-3" gives 0 and "50000" gives 20000. Callers can loop up to the result without a check of their
// own.
std::size_t field_count(std::string_view text) {
    const auto v = parse_integer_text(trim_unicode_space(text));
    if (!v || *v < 0) return 0;
    return static_cast<std::size_t>(std::min<std::int64_t>(*v, kFieldCountLimit));
}

// A number outside the 32-bit signed range becomes 0 instead of being wrapped or clamped. Callers
// that cast the result to unsigned therefore turn "-1" into 0xFFFFFFFF, but "4294967295" into 0.
std::int32_t field_integer(std::string_view text) {
    const auto v = parse_integer_text(trim_unicode_space(text));
    if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max()) return 0;
    return static_cast<std::int32_t>(*v);
}

double field_double(std::string_view text) { return parse_real_text(trim_unicode_space(text)).value_or(0.0); }

// The pairs of a field in file order, walked with a position.
struct FieldPairs {
    std::vector<std::pair<std::int32_t, std::string>> pairs;
    // Index of the next unread pair. It only moves forward, and equals the size once everything is
    // consumed.
    std::size_t at = 0;

    bool is(std::int32_t code) const { return at < pairs.size() && pairs[at].first == code; }
    // Makes no bounds check, so call it only after is() has returned true at the same position.
    const std::string& text() const { return pairs[at].second; }
    // Passes over pairs up to one of the code, which it consumes too; at
    // the end when none follows.
    const std::string* scan(std::int32_t code) {
        while (at < pairs.size()) {
            const auto& p = pairs[at++];
            if (p.first == code) return &p.second;
        }
        // A failed scan has used up all the pairs: every later is() is false, every later scan()
        // returns null, and the values still to be read keep their defaults.
        return nullptr;
    }
};

// v & (v - 1) clears the lowest set bit, so only a power of two leaves 0. For example 12 & 11 is
// 8, which rejects 12.
bool is_single_bit_of(std::uint32_t v, std::uint32_t highest) {
    return v != 0 && (v & (v - 1)) == 0 && v <= highest;
}

// Starts at the walk's current position and leaves it just after the last pair it used. read_field
// relies on this, because it peeks at the following pair right after the call, for its own value
// and for each child item.
CadValue read_field_value(FieldPairs& f, DwgVersion version) {
    CadValue value;
    bool payload = true;
    const bool r2007 = version >= DwgVersion::AC1021;
    if (r2007 && f.is(93)) {
        value.flags = static_cast<std::uint32_t>(field_integer(f.text()));
        ++f.at;
        // Either of the two lowest flag bits means that no payload is read: flags 4 still reads
        // one, flags 5 doesn't. Without a 93 pair the payload is expected.
        payload = (value.flags & 3u) == 0;
    }
    const std::string* type = f.scan(90);
    if (!type) return value;
    const auto raw = parse_integer_text(trim_unicode_space(*type));
    // Parsed here and not through field_integer, so the whole unsigned 32-bit range is kept. The
    // raw number decides the payload below; data_type holds it only when it is a single bit up to
    // 512, so raw 3 gives data_type 0.
    value.raw_data_type = raw && *raw >= 0 && *raw <= 0xFFFFFFFF ? static_cast<std::uint32_t>(*raw) : 0;
    value.data_type = is_single_bit_of(value.raw_data_type, 512) ? value.raw_data_type : 0;
    if (payload) {
        switch (value.raw_data_type) {
            case 0:
            case 1:
                if (const auto* t = f.scan(91)) value.number = field_integer(*t);
                break;
            case 2:
                if (const auto* t = f.scan(140)) value.number = field_double(*t);
                break;
            case 4:
            case 512:
                if (const auto* t = f.scan(1)) value.text = *t;
                break;
            case 8:
                if (const auto* t = f.scan(92)) value.data_size = field_integer(*t);
                // The bytes may be split over several 310 pairs in a row; each is appended until
                // another code comes.
                while (f.is(310)) {
                    append_hex_bytes(value.date_bytes, trim_unicode_space(f.text()));
                    ++f.at;
                }
                break;
            case 16:
            case 32:
                if (const auto* t = f.scan(92)) value.data_size = field_integer(*t);
                if (const auto* t = f.scan(11)) {
                    value.point.x = field_double(*t);
                    // The y and z must directly follow the x to be taken, and z is read for type
                    // 32 only.
                    if (f.is(21)) value.point.y = field_double(f.text()), ++f.at;
                    if (value.raw_data_type == 32 && f.is(31)) value.point.z = field_double(f.text()), ++f.at;
                }
                break;
            case 64:
                if (const auto* t = f.scan(330)) value.handle = parse_hex_handle(*t);
                break;
            default: break;
        }
    }
    if (!r2007) return value;
    // These trailing pairs are peeked at in their fixed order, so an absent one is skipped without
    // moving the position.
    if (f.is(94)) {
        value.raw_unit_type = static_cast<std::uint32_t>(field_integer(f.text()));
        value.unit_type = is_single_bit_of(value.raw_unit_type, 32) ? value.raw_unit_type : 0;
        ++f.at;
    }
    if (f.is(300)) value.format_string = f.text(), ++f.at;
    // A raw unit type of 12 leaves a 302 pair unread. The test uses the raw number because 12 has
    // two bits set and so gives unit_type 0.
    if (value.raw_unit_type != 12 && f.is(302)) value.value_string = f.text(), ++f.at;
    return value;
}

// Works in two passes: the record's pairs are first collected, then walked in file order. A code
// alone doesn't tell the meaning here: 90 is first the child count and later a value's data type,
// and 93 is a value's flags or the number of child items.
CoreResult read_field(DxfObjectCall& call) {
    Field out;
    FieldPairs f;
    RecordState& state = call.state;
    auto st = read_object_record(call.reader, state, [&](const DxfPair& p) -> Result<bool> {
        // The handle goes back to the loop, while the subclass markers are swallowed so that they
        // don't interrupt the walk.
        if (p.code == 5 || p.code == 100) return p.code == 100;
        // Until the owner is known a 330 belongs to the loop; later ones are kept, since a value
        // of type 64 holds its handle under that code.
        if (p.code == 330 && !state.owner) return false;
        if (p.code == 1001) return false;  // the extended data: the loop's
        if (f.pairs.size() < kUnknownRecordPairLimit) f.pairs.emplace_back(p.code, p.text);
        return true;
    });
    if (!st) return fail(st.error());
    const DwgVersion version = call.doc.version;
    if (f.scan(1)) {
        out.evaluator_id = f.pairs[f.at - 1].second;
    }
    while (f.is(2) || f.is(3)) out.field_code += f.text(), ++f.at;
    if (version <= DwgVersion::AC1018 && f.is(4)) out.format_string = f.text(), ++f.at;
    if (const auto* t = f.scan(90)) {
        // Both the count and the run of 360 pairs bound the list: a count of 3 followed by two
        // handles gives two.
        const std::size_t n = field_count(*t);
        while (out.child_fields.size() < n && f.is(360)) out.child_fields.push_back(parse_hex_handle(f.text())), ++f.at;
    }
    if (const auto* t = f.scan(97)) {
        const std::size_t n = field_count(*t);
        while (out.objects.size() < n && f.is(331)) out.objects.push_back(parse_hex_handle(f.text())), ++f.at;
    }
    // Gives 0 for a missing code. As scan() never goes back, the calls below must keep the file's
    // order 91, 92, 94, 95, 96.
    const auto scan_int = [&](std::int32_t code) -> std::int32_t {
        const auto* t = f.scan(code);
        return t ? field_integer(*t) : 0;
    };
    out.evaluation_options = static_cast<std::uint32_t>(scan_int(91));
    out.filing_options = static_cast<std::uint32_t>(scan_int(92));
    out.field_state = static_cast<std::uint32_t>(scan_int(94));
    out.evaluation_status = static_cast<std::uint32_t>(scan_int(95));
    out.error_code = scan_int(96);
    if (const auto* t = f.scan(300)) out.error_message = *t;
    out.value = read_field_value(f, version);
    if (f.is(93)) {
        const std::size_t n = field_count(f.text());
        ++f.at;
        // The second condition ends the loop when the pairs run out, so an overlarge count doesn't
        // add empty items.
        for (std::size_t i = 0; i < n && f.at < f.pairs.size(); ++i) {
            CustomItem item;
            if (const auto* t = f.scan(6)) item.key = *t;
            item.value = read_field_value(f, version);
            out.child_data.push_back(std::move(item));
        }
    }
    if (f.is(301)) out.value_string = f.text(), ++f.at;
    if (f.is(98)) out.value_string_length = field_integer(f.text());
    return NonGraphicalObject(std::move(out));
}

CoreResult read_field_list(DxfObjectCall& call) {
    FieldList l;
    std::size_t count = 0;
    RecordState& state = call.state;
    auto st = read_object_record(call.reader, state, [&](const DxfPair& p) -> Result<bool> {
        switch (p.code) {
            case 90: count = field_count(p.text); return true;
            case 290: l.list_flag = field_integer(p.text) != 0; return true;
            case 330:
                if (!state.owner) return false;
                // The count has to be read before the handles: with a count of 2, a third handle
                // is consumed but not stored.
                if (l.fields.size() < count) l.fields.push_back(parse_hex_handle(p.text));
                return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    return NonGraphicalObject(std::move(l));
}

constexpr DxfKindReader kFieldReaders[] = {
    {ObjectKind::Field, read_field},
    {ObjectKind::FieldList, read_field_list},
};

}  // namespace
}  // namespace dxf_fields

std::span<const DxfKindReader> field_readers() { return dxf_fields::kFieldReaders; }

}  // namespace tessark
