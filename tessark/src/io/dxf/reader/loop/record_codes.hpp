#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <deque>
#include <span>
#include <utility>

#include "document/cad_error.hpp"
#include "document/color.hpp"
#include "document/geometry.hpp"
#include "entities/entity_common.hpp"
#include "io/dxf/reader/pair_reader.hpp"
#include "objects/typed_value.hpp"

namespace tessark {

// Collects the x, y and z pairs of one point; the first coordinate code
// that reaches it fixes which point (slot) it collects.
struct PointAccumulator {
    std::optional<double> x, y, z;
    std::optional<std::int64_t> slot;

    bool complete() const { return x && y; }
    // (x, y, z or 0) when x and y arrived, else the fallback.
    Vector3 point_or(const Vector3& fallback) const {
        return complete() ? Vector3{*x, *y, z.value_or(0.0)} : fallback;
    }
    void clear() { *this = PointAccumulator{}; }
};

void add_coordinate(PointAccumulator& acc, const DxfPair& pair);

// A handle text; 0 when it is none.
Handle parse_hex_handle(std::string_view text);

// The colour of a DXF 420/421 value.
Color true_color(std::int64_t v);
// The colour of a 32-bit colour word (multi-leader colours): its top byte
// says by layer, by block, true colour, index or none; a word without a
// method byte is a colour number, or a true colour above 256.
Color color_from_raw_value(std::uint32_t v);
// 255 - alpha for a DXF 440 value with the by-alpha marker, else 0.
std::uint8_t transparency_from_dxf(std::int64_t v);

// The next pair of the current record: none at the end of the stream or at
// a code-0 pair, which is pushed back for the record that it starts.
Result<std::optional<DxfPair>> next_record_pair(DxfPairReader& reader);

// The name pair (code 0) of the next record of a section, the pairs before
// it dropped; none at 0/ENDSEC (consumed) or at the end of the stream.
Result<std::optional<DxfPair>> next_section_record(DxfPairReader& reader);

// The codes every record shares (handle, owner, line type, 102 groups, true
// colour, transparency, extended data ...). True when the code is one of
// them, even when its value was unusable.
Result<bool> read_common_codes(DxfPairReader& reader, const DxfPair& pair, EntityCommon& common);

// The two named 102 groups, after their opening pair. They end at a 102 pair
// (consumed) or before a code-0 pair (pushed back).
Result<std::vector<Handle>> read_reactors_group(DxfPairReader& reader);
Result<std::optional<Handle>> read_xdictionary_group(DxfPairReader& reader);
// Skips a 102 group up to its "}" pair, stopping before a code-0 pair.
Status skip_application_group(DxfPairReader& reader);

void append_hex_bytes(std::vector<std::uint8_t>& out, std::string_view text);
std::string decode_sat_chars(std::string_view bytes);

// Modeler (SAT) text as DXF records carry it in pairs of codes 1 and 3: a
// 1 pair starts a line, a 3 pair continues the current one (a line longer
// than one pair holds), and every complete line ends with a line feed.
class ModelerTextBuilder {
public:
    // Takes a 1 or a 3 pair's text; other codes are not modeler lines.
    void add(std::int32_t code, std::string_view text);
    bool empty() const { return raw_.empty() && !open_; }
    // The text: with `substituted` (format version 1) the characters go back
    // from their DXF substitutes; then it is cut before its end marker.
    std::string finish(bool substituted) &&;

private:
    std::string raw_;
    bool open_ = false;
};

// The modeler text of a record's 1 and 3 lines, in file order.
std::string modeler_text_from_lines(std::span<const std::pair<std::int32_t, std::string>> lines, bool substituted);

// A run of extended data: the records and the pair that ended the run.
struct XDataRun {
    std::vector<XDataRecord> records;
    std::optional<DxfPair> pending;
};
// Reads extended data from the stream; the caller pushed its 1001 pair back
// first and pushes the pending pair back afterwards.
Result<XDataRun> read_xdata(DxfPairReader& reader);
// Reads the run that begins with this 1001 pair and answers whether
// "AcadAnnotative" marks the record annotative; the pending pair is pushed
// back.
Result<bool> read_xdata_with_annotative(DxfPairReader& reader, DxfPair pair);

// The class name kept with a wrapped record of this DXF name: its default
// class's, else AcDbObject.
std::string_view wrapper_class_name(std::string_view record_name);
// A pair kept with the typed value its code's value type gives.
GroupPair pair_to_typed_value(const DxfPair& pair);

// The pairs of one record by subclass marker and group code, each queue in
// file order; takes remove the value they return.
class GroupBag {
public:
    void insert_group_value(std::string_view marker, std::int32_t code, std::string text);
    bool has_group_value(std::string_view marker, std::int32_t code) const;
    // The values of the marker and code not taken yet.
    std::size_t group_value_count(std::string_view marker, std::int32_t code) const;
    std::string take_text(std::string_view marker, std::int32_t code);
    std::int16_t take_i16(std::string_view marker, std::int32_t code);
    std::int32_t take_i32(std::string_view marker, std::int32_t code);
    double take_f64(std::string_view marker, std::int32_t code);
    Vector2 take_point2(std::string_view marker, std::int32_t code);
    Vector3 take_point3(std::string_view marker, std::int32_t code);
    Handle take_handle(std::string_view marker, std::int32_t code);
    // The values not taken yet, over every queue.
    std::size_t value_count() const { return values_; }

private:
    std::map<std::pair<std::string, std::int32_t>, std::deque<std::string>, std::less<>> queues_;
    std::size_t values_ = 0;
};

// Value rules shared by the record readers: each sets the field when the
// pair's typed value qualifies and reports whether it did.
inline bool take_real(const DxfPair& p, double& field) {
    if (const auto d = p.value.as_double()) return field = *d, true;
    return false;
}
inline bool take_degrees(const DxfPair& p, double& field) {
    if (const auto d = p.value.as_double()) return field = *d * 0.017453292519943295, true;
    return false;
}
template <typename I>
bool take_i16(const DxfPair& p, I& field) {
    if (const auto i = p.value.as_i16()) return field = static_cast<I>(*i), true;
    return false;
}
inline bool take_flag16(const DxfPair& p, bool& field) {
    if (const auto i = p.value.as_i16()) return field = *i != 0, true;
    return false;
}
inline bool take_color_number(const DxfPair& p, Color& field) {
    if (const auto i = p.value.as_i16()) return field = color_from_index(*i), true;
    return false;
}
inline bool take_text(const DxfPair& p, std::string& field) { return field = p.text, true; }
template <typename I>
bool take_i32(const DxfPair& p, I& field) {
    if (const auto i = p.value.as_i32()) return field = static_cast<I>(*i), true;
    return false;
}
// A handle text, trimmed; a text that is no handle leaves the field.
inline bool take_handle(const DxfPair& p, Handle& field) {
    if (const auto h = try_parse_hex_handle(p.text)) return field = *h, true;
    return false;
}
inline bool take_optional_handle(const DxfPair& p, std::optional<Handle>& field) {
    if (const auto h = try_parse_hex_handle(p.text)) return field = *h, true;
    return false;
}
// A flag as the file holds it: a Bool (codes 290-299) or an integer.
inline bool take_bool(const DxfPair& p, bool& field) {
    if (const auto b = p.value.as_bool()) return field = *b, true;
    if (const auto i = p.value.as_int()) return field = *i != 0, true;
    return false;
}
inline bool take_line_weight(const DxfPair& p, LineWeight& field) {
    if (const auto i = p.value.as_i16()) return field = lineweight_from_number(*i), true;
    return false;
}

}  // namespace tessark
