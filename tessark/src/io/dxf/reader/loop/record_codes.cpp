// The helpers that every DXF record reader shares: common codes, the named
// 102 groups, points, extended data, wrapped pairs and the pair bag.
#include "io/dxf/reader/loop/record_codes.hpp"

#include <array>
#include <limits>

#include "classes/default_classes.hpp"
#include "document/unicode_upper.hpp"
#include "entities/acis/queries.hpp"

namespace tessark {

namespace {

// The slot of a coordinate code and its axis (0 x, 1 y, 2 z); none for
// codes that are no coordinate.
std::optional<std::pair<std::int64_t, int>> coordinate_slot(std::int32_t known) {
    const auto in = [&](std::int32_t first, std::int32_t last) { return known >= first && known <= last; };
    // The y and z codes of a point lie 10 and 20 above its x code, so taking `off` away maps all
    // three to one slot. Code 21 with axis 1 gives 21 - 10 - 10 = 1, the slot that code 11 gives
    // with axis 0.
    for (int axis = 0; axis < 3; ++axis) {
        const std::int32_t off = axis * 10;
        if (in(10 + off, 18 + off)) return std::pair{std::int64_t{known - 10 - off}, axis};
        // Each family gets its own slot range so that points of different families cannot mix: 0
        // to 8 here above, 10 to 12 for 110 to 112, 21 for 210 and 100 to 103 for 1010 to 1013.
        if (in(110 + off, 112 + off)) return std::pair{std::int64_t{known - off - 100}, axis};
        if (known == 210 + off) return std::pair{std::int64_t{21}, axis};
        if (in(1010 + off, 1013 + off)) return std::pair{std::int64_t{known - off - 910}, axis};
    }
    return std::nullopt;
}

// The value of one hex digit in either case, or -1, which callers must test for before they
// combine two digits.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a named group: `code` pairs with handles are passed to `add`; a 102
// pair ends it (consumed), a code-0 pair ends it unconsumed.
template <typename Add>
Status read_named_group(DxfPairReader& reader, std::int32_t code, Add&& add) {
    for (;;) {
        auto p = next_record_pair(reader);
        if (!p) return fail(p.error());
        // The end of the stream and a code-0 pair both arrive as an empty optional, and both end
        // the group without an error.
        if (!*p || (*p)->code == 102) return {};
        // Pairs of other codes, and texts that are no handle, are passed over without ending the
        // group.
        if ((*p)->code == code)
            if (const auto h = try_parse_hex_handle((*p)->text)) add(*h);
    }
}

}  // namespace

Result<std::optional<DxfPair>> next_record_pair(DxfPairReader& reader) {
    auto p = reader.read_pair();
    // An error, the end of the stream and an ordinary pair go to the caller unchanged. Only a
    // code-0 pair needs the push-back, so that the reader of the next record still finds its name
    // pair.
    if (!p || !*p || (*p)->code != 0) return p;
    reader.push_back(std::move(**p));
    return std::optional<DxfPair>();
}

Result<std::optional<DxfPair>> next_section_record(DxfPairReader& reader) {
    for (;;) {
        auto p = reader.read_pair();
        if (!p || !*p) return p;
        if ((*p)->code != 0) continue;
        if ((*p)->text == "ENDSEC") return std::optional<DxfPair>();
        return p;
    }
}

void add_coordinate(PointAccumulator& acc, const DxfPair& pair) {
    const auto slot = coordinate_slot(pair.known_code);
    if (!slot) return;
    // The first coordinate fixes the slot. After a 10 pair (slot 0), a 21 pair (slot 1) belongs to
    // another point and is ignored.
    if (acc.slot && *acc.slot != slot->first) return;
    // The slot is set before the value is checked, so a coordinate with an unusable value still
    // claims the accumulator and leaves its axis unset.
    acc.slot = slot->first;
    const auto d = pair.value.as_double();
    if (!d) return;
    (slot->second == 0 ? acc.x : slot->second == 1 ? acc.y : acc.z) = *d;
}

// A result of 0 may be a written 0 or a text that is no handle. Code that must tell the two apart
// calls `try_parse_hex_handle` itself.
Handle parse_hex_handle(std::string_view text) { return try_parse_hex_handle(text).value_or(0); }

Color true_color(std::int64_t v) { return Color::from_rgb_value(static_cast<std::uint32_t>(v & 0xFFFFFF)); }

std::uint8_t transparency_from_dxf(std::int64_t v) {
    // The mask leaves out the lowest bit of the top byte, so top bytes 2 and 3 both qualify.
    // 0x0200007F gives 255 - 127 = 128, and 0x020000FF gives 0.
    if ((v & 0xFE000000) == 0x02000000) return static_cast<std::uint8_t>(255 - (v & 0xFF));
    return 0;
}

Result<std::vector<Handle>> read_reactors_group(DxfPairReader& reader) {
    std::vector<Handle> out;
    if (auto st = read_named_group(reader, 330, [&](Handle h) { out.push_back(h); }); !st) return fail(st.error());
    return out;
}

Result<std::optional<Handle>> read_xdictionary_group(DxfPairReader& reader) {
    std::optional<Handle> out;
    // Each 360 handle overwrites the one before, so the last one stays. A group without a usable
    // handle gives an empty optional, not an error.
    if (auto st = read_named_group(reader, 360, [&](Handle h) { out = h; }); !st) return fail(st.error());
    return out;
}

Status skip_application_group(DxfPairReader& reader) {
    for (;;) {
        // A group left open does not swallow the records that follow.
        auto p = next_record_pair(reader);
        if (!p) return fail(p.error());
        if (!*p) return {};
        // Unlike in `read_named_group`, a 102 pair with another text does not end the skip.
        if ((*p)->code == 102 && trim_unicode_space((*p)->text) == "}") return {};
    }
}

Result<bool> read_common_codes(DxfPairReader& reader, const DxfPair& pair, EntityCommon& common) {
    switch (pair.code) {
        case 5:
            // An unusable value leaves the field as it was, but the pair still counts as taken, so
            // no other rule sees it.
            if (const auto h = try_parse_hex_handle(pair.text)) common.handle = *h;
            return true;
        case 6: common.line_type = pair.text; return true;
        case 48: take_real(pair, common.line_type_scale); return true;
        case 60: take_flag16(pair, common.invisible); return true;
        case 67:
            // Only the value 1 changes the mode. Other values do not reset it.
            if (pair.value.as_int() == 1) common.entity_mode = 1;
            return true;
        case 102: {
            const std::string_view t = trim_unicode_space(pair.text);
            if (t == "{ACAD_REACTORS") {
                auto r = read_reactors_group(reader);
                if (!r) return fail(r.error());
                // A second reactors group replaces the handles of the first; it does not add to
                // them.
                common.reactors = std::move(*r);
            } else if (t == "{ACAD_XDICTIONARY") {
                auto r = read_xdictionary_group(reader);
                if (!r) return fail(r.error());
                common.xdictionary = *r;
            } else if (t.starts_with("{")) {
                // A 102 text without an opening brace, such as a stray "}", opens nothing and is
                // just consumed.
                if (auto st = skip_application_group(reader); !st) return fail(st.error());
            }
            return true;
        }
        case 330:
            // The last usable 330 pair wins. Those inside a 102 group do not get here, because the
            // group readers consume them.
            if (const auto h = try_parse_hex_handle(pair.text)) common.owner_handle = *h;
            return true;
        case 348:
            if (const auto h = try_parse_hex_handle(pair.text)) common.add_visual_style(*h);
            return true;
        case 420:
            if (const auto v = pair.value.as_i32()) common.color = true_color(*v);
            return true;
        case 430: common.set_color_book_name(pair.text); return true;
        case 440:
            if (const auto v = pair.value.as_i32()) common.transparency = transparency_from_dxf(*v);
            return true;
        case 1001: {
            // `read_xdata` opens a record when it reads a 1001 pair itself, so the pair goes back
            // first. Without this the values of the first application would be dropped.
            reader.push_back(pair);
            auto run = read_xdata(reader);
            if (!run) return fail(run.error());
            common.set_xdata(std::move(run->records));
            // The raw form is emptied so that it cannot disagree with the records just set.
            common.set_raw_xdata({});
            // The pending pair can be the code-0 pair of the next record. If it were not pushed
            // back, the caller would read on into that record.
            if (run->pending) reader.push_back(std::move(*run->pending));
            return true;
        }
        default: return false;
    }
}

void append_hex_bytes(std::vector<std::uint8_t>& out, std::string_view text) {
    const std::string_view t = trim_unicode_space(text);
    // Digits are read in fixed pairs. A pair with a character that is no hex digit is skipped
    // whole, and a last odd digit is dropped: "0AZZ1F3" gives 0x0A and 0x1F.
    for (std::size_t i = 0; i + 1 < t.size(); i += 2) {
        const int hi = hex_value(t[i]), lo = hex_value(t[i + 1]);
        if (hi >= 0 && lo >= 0) out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
}

std::string decode_sat_chars(std::string_view bytes) {
    // Each byte becomes one character, so a byte of 128 or more is written as a two-byte UTF-8
    // sequence rather than copied.
    std::u32string chars;
    chars.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        chars.push_back(c);
        // The test runs on the text before substitution. "^ A" becomes "^A" here and "A^" after
        // the mapping. A caret and blank at the very end keep the blank, as no third character
        // follows.
        if (c == '^' && i + 2 < bytes.size() && bytes[i + 1] == ' ') {
            const auto third = static_cast<unsigned char>(bytes[i + 2]);
            if (third >= 0x40 && third <= 0x5F) ++i;  // the blank is dropped
        }
    }
    std::string out;
    // 159 - c mirrors the range 33 to 126 onto itself, so 'n' (110) becomes '1' (49) and the
    // reverse. Blanks and line feeds lie outside the range and keep the line structure intact.
    for (char32_t c : chars) platform::append_utf8(out, (c >= 33 && c <= 126) ? 159 - c : c);
    return out;
}

void ModelerTextBuilder::add(std::int32_t code, std::string_view text) {
    if (code == 1) {
        // The line feed of a line is written when the next line starts, because a 3 pair may still
        // extend it. The pairs 1 "ab", 3 "cd", 1 "ef" give "abcd", a line feed and "ef".
        if (open_) raw_ += '\n';
        open_ = true;
    } else if (code == 3) {
        // A 3 pair with no line before it opens one, so `finish` ends it with a line feed too.
        open_ = true;
    } else {
        return;
    }
    raw_ += text;
}

std::string ModelerTextBuilder::finish(bool substituted) && {
    if (open_) raw_ += '\n';
    open_ = false;
    // Decoding waits until the pairs are joined, so that a caret sequence split over two pairs is
    // seen whole. It must come before the cut, which looks for the end marker in the decoded text.
    if (substituted && !raw_.empty()) raw_ = decode_sat_chars(raw_);
    return strip_acis_terminator(raw_);
}

std::string modeler_text_from_lines(std::span<const std::pair<std::int32_t, std::string>> lines, bool substituted) {
    ModelerTextBuilder b;
    for (const auto& [code, text] : lines) b.add(code, text);
    return std::move(b).finish(substituted);
}

Result<XDataRun> read_xdata(DxfPairReader& reader) {
    XDataRun run;
    std::optional<XDataRecord> current;
    PointAccumulator acc;
    // Does nothing while no record is open. The reset is needed because an optional still holds a
    // value after it is moved from, and a second call would store an empty record.
    const auto close = [&]() {
        if (current) run.records.push_back(std::move(*current));
        current.reset();
    };
    for (;;) {
        auto p = reader.read_pair();
        if (!p) return fail(p.error());
        if (!*p) {
            close();
            return run;
        }
        DxfPair& pair = **p;
        const std::int32_t c = pair.code;
        // One run can hold several applications; each 1001 pair closes the record before it and
        // opens the next.
        if (c == 1001) {
            close();
            current = XDataRecord{pair.text, {}};
            continue;
        }
        const bool item = (c >= 1000 && c <= 1005) || (c >= 1010 && c <= 1013) || (c >= 1020 && c <= 1023) ||
                          (c >= 1030 && c <= 1033) || (c >= 1040 && c <= 1042) || c == 1070 || c == 1071;
        // The first code outside the list, code 0 included, ends the run. The pair has already
        // left the reader, so it is handed over in `pending` and not lost.
        if (!item) {
            close();
            run.pending = std::move(pair);
            return run;
        }
        // Values that come before the first 1001 pair have no record to go to and are dropped.
        if (!current) continue;
        auto& values = current->values;
        using Tag = XDataValue::Tag;
        switch (c) {
            case 1000: values.push_back(XDataValue::text(Tag::String, pair.text)); break;
            case 1002: values.push_back(XDataValue::text(Tag::ControlString, pair.text)); break;
            case 1003: values.push_back(XDataValue::text(Tag::LayerName, pair.text)); break;
            case 1004: {
                std::vector<std::uint8_t> bytes;
                const std::string_view t = pair.text;
                // This is looser than `append_hex_bytes`: the text is not trimmed, '+' may stand
                // for a leading zero, and a last single digit is a byte of its own. "0A+BF" gives
                // 0x0A, 0x0B and 0x0F.
                for (std::size_t i = 0; i < t.size(); i += 2) {
                    const std::string_view chunk = t.substr(i, 2);
                    if (chunk.size() == 2) {
                        const int hi = hex_value(chunk[0]), lo = hex_value(chunk[1]);
                        if (hi >= 0 && lo >= 0) bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
                        else if (chunk[0] == '+' && lo >= 0) bytes.push_back(static_cast<std::uint8_t>(lo));
                    } else if (const int d = hex_value(chunk[0]); d >= 0) {
                        bytes.push_back(static_cast<std::uint8_t>(d));
                    }
                }
                values.push_back(XDataValue::binary(std::move(bytes)));
                break;
            }
            case 1005:
                if (const auto h = parse_untrimmed_hex_handle(pair.text)) values.push_back(XDataValue::handle(*h));
                break;
            case 1040:
            case 1041:
            case 1042:
                if (const auto d = pair.value.as_double())
                    values.push_back(
                        XDataValue::real(c == 1040 ? Tag::Real : c == 1041 ? Tag::Distance : Tag::ScaleFactor, *d));
                break;
            case 1070:
                if (const auto i = pair.value.as_i16()) values.push_back(XDataValue::int16(*i));
                break;
            case 1071:
                if (const auto i = pair.value.as_i32()) values.push_back(XDataValue::int32(*i));
                break;
            default:
                // An x code (1010 to 1013) starts a new point, so whatever an unfinished one left
                // behind is cleared first.
                if (c <= 1013) acc.clear();
                add_coordinate(acc, pair);
                // The z code finishes the point. It is stored if x and y arrived, with 0 for an
                // unusable z, and the code picks the tag: 1032 takes index 2, `WorldDisplacement`.
                if (c >= 1030) {
                    if (acc.complete()) {
                        static constexpr std::array kPointTags{Tag::Point, Tag::WorldPosition, Tag::WorldDisplacement,
                                                               Tag::WorldDirection};
                        values.push_back(XDataValue::point(kPointTags[static_cast<std::size_t>(c - 1030)],
                                                           Vector3{*acc.x, *acc.y, acc.z.value_or(0.0)}));
                    }
                    acc.clear();
                }
                break;
        }
    }
}

Result<bool> read_xdata_with_annotative(DxfPairReader& reader, DxfPair pair) {
    reader.push_back(std::move(pair));
    auto run = read_xdata(reader);
    if (!run) return fail(run.error());
    // This comes before the search because the loop below can return early.
    if (run->pending) reader.push_back(std::move(*run->pending));
    for (const XDataRecord& r : run->records) {
        if (r.application != "AcadAnnotative") continue;
        std::optional<std::int16_t> last;
        for (const XDataValue& v : r.values)
            if (const auto* i = v.as_int16(); i && v.tag == XDataValue::Tag::Integer16) last = *i;
        // The first "AcadAnnotative" record decides, by its last 16-bit value: 1 then 0 answers
        // false, 0 then 1 answers true, and no such value answers false.
        return last.has_value() && *last != 0;
    }
    return false;
}

std::string_view wrapper_class_name(std::string_view record_name) {
    const std::string_view name = default_class_name(record_name);
    return name.empty() ? std::string_view("AcDbObject") : name;
}

GroupPair pair_to_typed_value(const DxfPair& pair) {
    GroupPair out;
    out.code = pair.code;
    // A value that is no integer counts as 0 in the integer cases below.
    const std::int64_t i = pair.value.as_int().value_or(0);
    switch (group_code_value_type(pair.code)) {
        case GroupValueType::Bool: out.value = pair.value.as_bool().value_or(false); break;
        case GroupValueType::Int8:
            // Integers are cut to the width of their type and read as signed, not rejected: 200 as
            // Int8 is stored as -56, and 40000 as Int16 becomes -25536.
            out.value = static_cast<std::int16_t>(static_cast<std::int8_t>(static_cast<std::uint8_t>(i)));
            break;
        case GroupValueType::Int16: out.value = static_cast<std::int16_t>(static_cast<std::uint16_t>(i)); break;
        case GroupValueType::Int32: out.value = static_cast<std::int32_t>(static_cast<std::uint32_t>(i)); break;
        case GroupValueType::Int64: out.value = i; break;
        case GroupValueType::Double: out.value = pair.value.as_double().value_or(0.0); break;
        case GroupValueType::Binary: {
            std::vector<std::uint8_t> bytes;
            append_hex_bytes(bytes, pair.text);
            out.value = std::move(bytes);
            break;
        }
        case GroupValueType::Handle: out.value = HandleValue{parse_hex_handle(pair.text)}; break;
        default: out.value = pair.text; break;
    }
    return out;
}

// ---------------------------------------------------------------------------

void GroupBag::insert_group_value(std::string_view marker, std::int32_t code, std::string text) {
    queues_[{std::string(marker), code}].push_back(std::move(text));
    ++values_;
}

bool GroupBag::has_group_value(std::string_view marker, std::int32_t code) const {
    const auto it = queues_.find(std::pair{std::string(marker), code});
    // Takes leave an emptied queue in the map, so finding the key does not yet mean that a value
    // is left.
    return it != queues_.end() && !it->second.empty();
}

std::size_t GroupBag::group_value_count(std::string_view marker, std::int32_t code) const {
    const auto it = queues_.find(std::pair{std::string(marker), code});
    return it == queues_.end() ? 0 : it->second.size();
}

std::string GroupBag::take_text(std::string_view marker, std::int32_t code) {
    const auto it = queues_.find(std::pair{std::string(marker), code});
    // Nothing left gives an empty text, just as a stored empty text does; `has_group_value` tells
    // them apart. The count stays untouched here, so `value_count` keeps matching the queues.
    if (it == queues_.end() || it->second.empty()) return {};
    std::string out = std::move(it->second.front());
    it->second.pop_front();
    --values_;
    return out;
}

std::int16_t GroupBag::take_i16(std::string_view marker, std::int32_t code) {
    const auto v = parse_integer_text(trim_unicode_space(take_text(marker, code)));
    // The value is used up even when it is unusable. Out of range gives 0, so "40000" returns 0
    // and does not wrap as in `pair_to_typed_value`.
    return v && *v >= -32768 && *v <= 32767 ? static_cast<std::int16_t>(*v) : std::int16_t{0};
}

std::int32_t GroupBag::take_i32(std::string_view marker, std::int32_t code) {
    const auto v = parse_integer_text(trim_unicode_space(take_text(marker, code)));
    return v && *v >= std::numeric_limits<std::int32_t>::min() && *v <= std::numeric_limits<std::int32_t>::max()
               ? static_cast<std::int32_t>(*v)
               : 0;
}

double GroupBag::take_f64(std::string_view marker, std::int32_t code) {
    return parse_real_text(trim_unicode_space(take_text(marker, code))).value_or(0.0);
}

Vector2 GroupBag::take_point2(std::string_view marker, std::int32_t code) {
    // Each axis has its own queue, so the first x left is matched with the first y left. For code
    // 10 these come from the queues of 10 and 20.
    const double x = take_f64(marker, code);
    return {x, take_f64(marker, code + 10)};
}

Vector3 GroupBag::take_point3(std::string_view marker, std::int32_t code) {
    const double x = take_f64(marker, code);
    const double y = take_f64(marker, code + 10);
    return {x, y, take_f64(marker, code + 20)};
}

Handle GroupBag::take_handle(std::string_view marker, std::int32_t code) {
    return parse_hex_handle(take_text(marker, code));
}

}  // namespace tessark
