/*
 * Converts modeler data between its SAB byte form and an AcisModel. Reading moves a SabReader
 * cursor over the header and then record by record up to the end marker; a second pass brings
 * lists older than version 700 to the newer layout and turns booleans into words. Writing runs the
 * same steps backwards: it leaves out what the upgrade added, packs numbers into position and
 * vector items and stores words as booleans again. Both directions count booleans per record and
 * look them up in sab_boolean_words, so a change to one side needs the matching change on the
 * other.
 */
#include "entities/acis/sab.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "entities/acis/byte_order.hpp"
#include "entities/acis/parser.hpp"

namespace tessark {

namespace {

using acis_bytes::load_le;
using acis_bytes::store_le;

// The returned span points into the reader's data and copies nothing. A short read leaves the
// position where it was and sets `failed`, which makes has() refuse further reads; a caller may
// therefore do several reads in a row and test the results afterwards.
std::optional<std::span<const std::uint8_t>> take(SabReader& r, std::size_t n) {
    if (!r.has(n)) {
        r.failed = true;
        return std::nullopt;
    }
    auto bytes = r.data.subspan(r.pos, n);
    r.pos += n;
    return bytes;
}

// Running out of bytes is no failure here: the result is just empty. An empty optional compares
// unequal to a tag, so `peek(r) == tag` is false and `peek(r) != tag` is true at the end of the
// data.
std::optional<std::uint8_t> peek(const SabReader& r) {
    if (!r.has(1)) return std::nullopt;
    return r.data[r.pos];
}

// The count is little-endian: at width 2 the bytes 02 01 give 0x0102, that is 258. The width must
// not exceed 8, or the shift would leave the 64-bit result.
std::optional<std::uint64_t> read_count(SabReader& r, std::size_t width) {
    auto bytes = take(r, width);
    if (!bytes) return std::nullopt;
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < width; ++i) count |= static_cast<std::uint64_t>((*bytes)[i]) << (8 * i);
    return count;
}

// A name part: a one-byte count and that many bytes of UTF-8 text.
std::optional<std::string> read_name_part(SabReader& r) {
    auto count = read_count(r, 1);
    if (!count) return std::nullopt;
    auto bytes = take(r, static_cast<std::size_t>(*count));
    if (!bytes) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // A name that is not UTF-8 does not just drop its record: the empty result passes up through
    // read_sab_record and makes parse_sab reject the data.
    if (!is_valid_utf8(text)) return std::nullopt;
    return text;
}

// Payload sizes of the fixed-size value tags; 0 for tags without payload,
// -1 for tags with a counted payload or not listed.
int fixed_payload_size(std::uint8_t tag) {
    // A wrong size here would shift the cursor for the rest of the data, since values carry no
    // other length. Tags 19 and 20 hold three doubles, hence 24 bytes.
    switch (tag) {
        case 2: return 1;
        case 3: return 2;
        case 4: case 5: case 21: return 4;
        case 6: case 23: return 8;
        case 15: case 16: return 0;
        case 19: case 20: return 24;
        case 22: return 16;
        default: return -1;
    }
}

std::optional<AcisValue> read_sab_value(SabReader& r, std::uint8_t tag) {
    // The tag itself is the value here, so no payload is read.
    if (tag == 10 || tag == 11) return AcisValue::boolean(tag == 11);
    if (tag == 12) {
        auto index = read_sab_i32(r);
        if (!index) return std::nullopt;
        return AcisValue::reference(*index);
    }
    // Numbers are kept as tag and bytes rather than decoded, which lets write_value put them back
    // bit for bit. The test is `>= 0`, since tags 15 and 16 have a valid size of zero.
    if (const int size = fixed_payload_size(tag); size >= 0) {
        auto bytes = take(r, static_cast<std::size_t>(size));
        if (!bytes) return std::nullopt;
        return AcisValue::raw(tag, std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    }
    // Tags 13 and 14 inside the values are identifiers with a one-byte count, like the parts of a
    // record's name. A tag with no known size ends the parse, because there is no way to tell
    // where the next value starts.
    std::size_t width = 0;
    if (tag == 7 || tag == 13 || tag == 14) width = 1;
    else if (tag == 8) width = 2;
    else if (tag == 9 || tag == 18) width = 4;
    else return std::nullopt;
    auto payload = read_sab_counted_bytes(r, width);
    if (!payload) return std::nullopt;
    return AcisValue::raw(tag, std::move(*payload));
}

}  // namespace

// The index k counts booleans only, not the other values between them. The order of the tests
// matters: exact types such as "cone-surface" stand before the "-surface" and "-curve" suffix
// rules, which would otherwise catch them and give other words.
std::optional<SabBooleanWords> sab_boolean_words(std::string_view type, std::size_t k) {
    constexpr SabBooleanWords sense{"forward", "reversed"};
    constexpr SabBooleanWords flag{"I", "F"};
    const std::string_view base = acis_base_name(type);
    if (base == "coedge" || base == "edge") {
        if (k == 0) return sense;
        return std::nullopt;
    }
    if (base == "face") {
        // Sense, sidedness and, for double-sided faces, containment ("out"
        // stored as true).
        if (k == 0) return sense;
        if (k == 1) return SabBooleanWords{"single", "double"};
        if (k == 2) return SabBooleanWords{"out", "in"};
        return std::nullopt;
    }
    if (base == "transform") {
        if (k == 0) return SabBooleanWords{"rotate", "no_rotate"};
        if (k == 1) return SabBooleanWords{"reflect", "no_reflect"};
        if (k == 2) return SabBooleanWords{"shear", "no_shear"};
        return std::nullopt;
    }
    // From here on the last choice has no upper bound for k: after the sense, each further boolean
    // of such a record is read as "I" or "F".
    if (base == "pcurve") return k == 0 ? sense : flag;
    // A cone has its sense at its third boolean, with two flags ahead of it: true, false, true
    // reads as "I", "F", "forward".
    if (type == "cone-surface") return k == 2 ? sense : flag;
    if (type == "spline-surface") return k == 0 ? sense : flag;
    if (type.ends_with("-surface")) return k == 0 ? SabBooleanWords{"forward_v", "reverse_v"} : flag;
    // These two curves store no sense, so even their first boolean is a flag; the general curve
    // rule below would make it "forward" or "reversed".
    if (type == "ellipse-curve" || type == "straight-curve") return flag;
    if (type.ends_with("-curve")) return k == 0 ? sense : flag;
    return std::nullopt;
}

// Reads the bare four bytes. In a record the caller must have consumed the tag in front; the
// integers of the header have none.
std::optional<std::int32_t> read_sab_i32(SabReader& r) {
    auto bytes = take(r, 4);
    if (!bytes) return std::nullopt;
    return load_le<std::int32_t>(bytes->data());
}

std::optional<std::string> read_sab_string(SabReader& r) {
    // The tag is consumed before it is tested, so after a mismatch the reader stands one byte
    // further on. A caller that wants to try something else has to look at the tag first, as
    // parse_sab does for the third header real.
    auto tag = take(r, 1);
    if (!tag) return std::nullopt;
    std::size_t width = 0;
    switch ((*tag)[0]) {
        case 7: width = 1; break;
        case 8: width = 2; break;
        case 9: case 18: width = 4; break;
        default: return std::nullopt;
    }
    auto count = read_count(r, width);
    // This test makes the take() below certain to succeed, which is why its result is used without
    // a check.
    if (!count || !r.has(*count)) return std::nullopt;
    auto bytes = take(r, static_cast<std::size_t>(*count));
    std::string text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!is_valid_utf8(text)) return std::nullopt;
    return text;
}

std::optional<double> read_sab_double(SabReader& r) {
    auto tag = take(r, 1);
    if (!tag || (*tag)[0] != 6) return std::nullopt;
    auto bytes = take(r, 8);
    if (!bytes) return std::nullopt;
    return load_le<double>(bytes->data());
}

std::optional<std::vector<std::uint8_t>> read_sab_counted_bytes(SabReader& r, std::size_t count_width) {
    // The position before the count is kept because the result includes the count field: at width
    // 2 the bytes 03 00 61 62 63 come back as all five. The writer then needs only the tag in
    // front of them.
    const std::size_t start = r.pos;
    auto count = read_count(r, count_width);
    if (!count || !r.has(*count)) {
        r.failed = true;
        return std::nullopt;
    }
    r.pos += static_cast<std::size_t>(*count);
    return std::vector<std::uint8_t>(r.data.begin() + static_cast<std::ptrdiff_t>(start),
                                     r.data.begin() + static_cast<std::ptrdiff_t>(r.pos));
}

std::optional<SabRecordRead> read_sab_record(SabReader& r, std::uint32_t version) {
    SabRecordRead result;
    std::string name;
    // Tag 14 marks a name part with more to follow, tag 13 the last one: 14 "plane", 13 "surface"
    // becomes "plane-surface". write_type_name cuts the name up in the same way.
    while (peek(r) == std::uint8_t{14}) {
        ++r.pos;
        auto part = read_name_part(r);
        if (!part) return std::nullopt;
        name += *part;
        name.push_back('-');
    }
    if (peek(r) != std::uint8_t{13}) return std::nullopt;
    ++r.pos;
    auto last = read_name_part(r);
    if (!last) return std::nullopt;
    name += *last;
    result.record.type_name = std::move(name);
    // Nothing behind the marker's name is read, neither an attribute nor a closing tag, so the
    // position stays just behind the name and can serve as the consumed length.
    if (is_end_marker_name(result.record.type_name)) {
        result.is_end_marker = true;
        return result;
    }
    // The attribute is taken only when a reference comes first; without one the record keeps its
    // default, and a leading integer is left to the values. The extra id is looked for only behind
    // an attribute.
    if (peek(r) == std::uint8_t{12}) {
        ++r.pos;
        auto attribute = read_sab_i32(r);
        if (!attribute) return std::nullopt;
        result.record.attribute = *attribute;
        // Records of data older than version 700 have no extra id; a leading
        // integer there is a value.
        if (version >= 700 && peek(r) == std::uint8_t{4}) {
            ++r.pos;
            auto extra = read_sab_i32(r);
            if (!extra) return std::nullopt;
            result.record.extra_id = *extra;
        }
    }
    // Tag 17 closes the record. Data that stops between two values also ends it and the record is
    // kept, while data that stops inside a value fails in read_sab_value.
    while (r.has(1)) {
        const std::uint8_t tag = r.data[r.pos++];
        if (tag == 17) break;
        auto value = read_sab_value(r, tag);
        if (!value) return std::nullopt;
        result.record.values.push_back(std::move(*value));
    }
    return result;
}

void resolve_sab_booleans(AcisRecord& record) {
    // k moves on for booleans without words too, since the position among all booleans selects the
    // words. In a "face" record true, false gives "forward" for k = 0 and "double" for k = 1.
    std::size_t k = 0;
    for (AcisValue& v : record.values) {
        if (!v.is_boolean()) continue;
        // The word becomes the value SAT text of that word is read as, so
        // that both forms of a body give the same model.
        if (const auto words = sab_boolean_words(record.type_name, k++))
            v = sat_word_value(v.kind == AcisValue::Kind::True ? words->if_true : words->if_false);
    }
}

std::optional<SabParse> parse_sab(std::span<const std::uint8_t> data) {
    // The shorter of the two signatures has 14 characters. The field itself takes 15 bytes, so the
    // second size test and the starting position below use 15 for both, as with "ASM BinaryFile4".
    if (data.size() < 14) return std::nullopt;
    auto begins_with = [&](std::string_view s) {
        return data.size() >= s.size() && std::memcmp(data.data(), s.data(), s.size()) == 0;
    };
    if (!begins_with("ACIS BinaryFile") && !begins_with("ASM BinaryFile")) return std::nullopt;

    if (data.size() < 15) return std::nullopt;
    SabReader r{data, 15};
    SabParse result;
    AcisModel& model = result.model;
    // These may be read in a row without a test between them: after one short read the following
    // ones come back empty as well.
    auto version = read_sab_i32(r);
    auto records = read_sab_i32(r);
    auto bodies = read_sab_i32(r);
    auto history = read_sab_i32(r);
    if (!version || !records || !bodies || !history) return std::nullopt;
    const auto v = static_cast<std::uint32_t>(*version);
    model.set_version(v);
    // The signature is held as it was read so that write_sab_model can repeat it. The end marker
    // starts as the version's default and is replaced only if the data has one of its own.
    model.sab_signature.assign(data.begin(), data.begin() + 15);
    model.end_marker = std::string(default_end_marker(v));
    // The counts are taken from the header as they stand and are not compared with the number of
    // records found below.
    model.record_count = static_cast<std::uint32_t>(*records);
    model.body_count = static_cast<std::uint32_t>(*bodies);
    model.history = static_cast<std::uint32_t>(*history);
    auto product = read_sab_string(r);
    auto version_text = read_sab_string(r);
    auto date = read_sab_string(r);
    if (!product || !version_text || !date) return std::nullopt;
    model.product_id = std::move(*product);
    model.version_text = std::move(*version_text);
    model.date_text = std::move(*date);
    auto first = read_sab_double(r);
    auto second = read_sab_double(r);
    if (!first || !second) return std::nullopt;
    model.header_reals.first = *first;
    model.header_reals.second = *second;
    model.header_reals.third.reset();
    // The third real is optional and known by its tag: a record starts with tag 13 or 14, so a 6
    // at this place can only be another header real.
    if (peek(r) == std::uint8_t{6}) {
        auto third = read_sab_double(r);
        if (!third) return std::nullopt;
        model.header_reals.third = *third;
    }

    while (r.has(1)) {
        const std::uint8_t lead = r.data[r.pos];
        // A record has to begin with a name tag. Other bytes reject the whole data rather than end
        // the list, so padding is accepted only behind an end marker.
        if (lead != 13 && lead != 14) return std::nullopt;
        auto record = read_sab_record(r, v);
        if (!record) return std::nullopt;
        if (record->is_end_marker) {
            model.end_marker = std::move(record->record.type_name);
            break;
        }
        model.records.push_back(std::move(record->record));
    }
    for (AcisRecord& record : model.records) {
        // The upgrade lets the rest of the program see one list layout whatever the version, and
        // write_record takes its additions out again. It inserts references and reals but no
        // booleans, so the boolean positions used next are the same before and after it.
        if (v < 700) upgrade_legacy_record(record.type_name, record.values);
        resolve_sab_booleans(record);
    }
    result.consumed_length = r.pos;
    return result;
}

std::optional<AcisModel> parse_acis_data(const ModelerData& data) {
    if (data.is_binary) {
        // Data marked binary but without bytes gives none here even if SAT text is present.
        // sab_bytes_for differs: it falls back to the text in that case.
        if (data.sab_data.empty()) return std::nullopt;
        auto parsed = parse_sab(data.sab_data);
        if (!parsed) return std::nullopt;
        return std::move(parsed->model);
    }
    if (data.sat_text.empty()) return std::nullopt;
    return parse_sat(data.sat_text);
}

// ---------------------------------------------------------------------------
// Writing

void write_sab_string(std::vector<std::uint8_t>& out, std::string_view text) {
    const std::size_t n = text.size();
    // The narrowest count that fits is used: 255 bytes still go under tag 7, while 256 take tag 8
    // with the count bytes 00 01.
    if (n <= 0xFF) {
        out.push_back(7);
        out.push_back(static_cast<std::uint8_t>(n));
    } else if (n <= 0xFFFF) {
        out.push_back(8);
        store_le(out, static_cast<std::uint16_t>(n));
    } else {
        out.push_back(9);
        store_le(out, static_cast<std::uint32_t>(n));
    }
    out.insert(out.end(), text.begin(), text.end());
}

namespace {

// The spelling SAT text gives a value that SAB may store as a boolean.
std::optional<std::string_view> boolean_spelling(const AcisValue& v) {
    // A True or False that carries its own text is spelled by that text, and the plain words serve
    // only when it has none. The view may point into `v`, so it must not outlive the value.
    switch (v.kind) {
        case AcisValue::Kind::True: return v.text.empty() ? std::string_view("TRUE") : std::string_view(v.text);
        case AcisValue::Kind::False: return v.text.empty() ? std::string_view("FALSE") : std::string_view(v.text);
        case AcisValue::Kind::Word:
        case AcisValue::Kind::EnumWord: return std::string_view(v.text);
        default: return std::nullopt;
    }
}

// A word that is no boolean of its record: an identifier, as SAB stores
// words such as "exactsur" or "nubs" (a tagged string when it is too long).
void write_identifier(std::vector<std::uint8_t>& out, std::string_view word) {
    // An identifier has only a one-byte count, so the longest word that fits is 255 bytes.
    if (word.size() > 0xFF) {
        write_sab_string(out, word);
        return;
    }
    out.push_back(13);
    out.push_back(static_cast<std::uint8_t>(word.size()));
    out.insert(out.end(), word.begin(), word.end());
}

// The result tells the caller whether a boolean byte went out, which is how write_record keeps its
// index in step with the reader. The switch finishes the kinds that are not words; the word kinds
// leave it and are sorted out below, where boolean_spelling is sure to give a text.
bool write_value(std::vector<std::uint8_t>& out, const AcisValue& v, bool reals_for_integers,
                 std::string_view record_type, std::size_t boolean_index) {
    switch (v.kind) {
        case AcisValue::Kind::Reference:
            out.push_back(12);
            store_le(out, v.index());
            return false;
        case AcisValue::Kind::Integer:
            if (reals_for_integers) {
                out.push_back(6);
                store_le(out, static_cast<double>(v.integer));
            } else {
                out.push_back(4);
                // The integer goes out as the low 32 bits of its two's complement form, so -1
                // becomes FF FF FF FF and reads back as -1.
                store_le(out, static_cast<std::uint32_t>(static_cast<std::uint64_t>(v.integer)));
            }
            return false;
        case AcisValue::Kind::Real:
            out.push_back(6);
            store_le(out, v.real);
            return false;
        case AcisValue::Kind::CountedText:
            write_sab_string(out, v.text);
            return false;
        case AcisValue::Kind::Raw:
            // Values read from SAB data go back as they were stored.
            out.push_back(v.tag);
            out.insert(out.end(), v.bytes.begin(), v.bytes.end());
            return false;
        case AcisValue::Kind::True:
        case AcisValue::Kind::False:
        case AcisValue::Kind::Word:
        case AcisValue::Kind::EnumWord:
            break;
    }
    // Braces have tags of their own without payload and must be caught before the word rules,
    // which would store them as identifiers.
    if (v.kind == AcisValue::Kind::Word && v.text == "{") {
        out.push_back(15);
        return false;
    }
    if (v.kind == AcisValue::Kind::Word && v.text == "}") {
        out.push_back(16);
        return false;
    }
    // A word is stored as a boolean only where the reader turns that
    // boolean into the same word again; any other word stays an identifier,
    // so that no spelling is lost.
    const std::string_view spelling = *boolean_spelling(v);
    // In an "edge" record "forward" at index 0 becomes the single byte 11; at index 1 the type has
    // no words, so the same word goes out as an identifier. Plain TRUE and FALSE take the boolean
    // form only where the type has no words, since elsewhere the reader would turn them into
    // something else.
    if (const auto words = sab_boolean_words(record_type, boolean_index)) {
        if (spelling == words->if_true || spelling == words->if_false) {
            out.push_back(spelling == words->if_true ? 11 : 10);
            return true;
        }
    } else if (v.is_boolean() && (spelling == "TRUE" || spelling == "FALSE")) {
        out.push_back(v.kind == AcisValue::Kind::True ? 11 : 10);
        return true;
    }
    write_identifier(out, spelling);
    return false;
}

// Records whose numbers are all reals in SAB data, also where SAT text
// writes them without a decimal point.
bool takes_reals_for_integers(std::string_view base) {
    // The test is on the base name, so "plane-surface" and "ellipse-curve" are covered by
    // "surface" and "curve".
    return base == "edge" || base == "curve" || base == "point" || base == "pcurve" || base == "surface" ||
           base == "transform";
}

// Position (P), vector (V) and single-value (S) groups of the common
// geometry records.
std::string_view group_list(std::string_view type) {
    // Here the full type name counts, not the base name. A type without a list has its values
    // written one by one. "transform" covers twelve numbers in four vectors; the scale behind them
    // goes out as a single real.
    if (type == "point") return "P";
    if (type == "straight-curve") return "PV";
    if (type == "ellipse-curve" || type == "plane-surface" || type == "cone-surface") return "PVV";
    if (type == "sphere-surface") return "PSVV";
    if (type == "torus-surface") return "PVSSV";
    // The three rows of the matrix and the translation.
    if (type == "transform") return "VVVV";
    return {};
}

bool write_type_name(std::vector<std::uint8_t>& out, std::string_view name) {
    // The name "plane-surface" gives 14, 5, "plane", 13, 7, "surface". When a part is too long,
    // earlier parts are already in `out`, so a false result means the buffer has to be dropped, as
    // write_sab_model does.
    while (true) {
        const std::size_t dash = name.find('-');
        const std::string_view part = name.substr(0, dash);
        if (part.size() > 0xFF) return false;
        out.push_back(dash == std::string_view::npos ? 13 : 14);
        out.push_back(static_cast<std::uint8_t>(part.size()));
        out.insert(out.end(), part.begin(), part.end());
        if (dash == std::string_view::npos) return true;
        name.remove_prefix(dash + 1);
    }
}

bool write_record(std::vector<std::uint8_t>& out, const AcisRecord& record, bool modern) {
    if (!write_type_name(out, record.type_name)) return false;
    out.push_back(12);
    store_le(out, record.attribute);
    // Both the attribute and the extra id are written even when they hold defaults. The reader
    // takes an integer right behind the attribute for the extra id, so leaving it out would
    // swallow a leading integer value.
    if (modern) {
        out.push_back(4);
        store_le(out, record.extra_id);
    }
    // Data older than version 700 leaves out what the parser's upgrade adds.
    std::vector<const AcisValue*> values;
    // Pointers avoid copying the values; they stay good because the record is not changed while it
    // is written.
    values.reserve(record.values.size());
    const auto omitted = modern ? std::vector<std::size_t>{} : legacy_omitted_positions(record.type_name, record.values);
    // One forward pass is enough because the omitted positions come in ascending order; a position
    // out of order would be missed.
    for (std::size_t i = 0, next = 0; i < record.values.size(); ++i) {
        if (next < omitted.size() && omitted[next] == i) {
            ++next;
            continue;
        }
        values.push_back(&record.values[i]);
    }

    const bool reals = takes_reals_for_integers(acis_base_name(record.type_name));
    const std::string_view groups = group_list(record.type_name);
    // Grouping starts at the first number, so the references ahead of the geometry go out one by
    // one. Without a number this stays at the end of the list and the whole record is written
    // ungrouped.
    std::size_t first_number = values.size();
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i]->is_number()) {
            first_number = i;
            break;
        }
    // Counts the booleans written, not the words met: a word stored as an identifier does not move
    // the index, just as the reader does not count it.
    std::size_t booleans = 0;
    auto write_alone = [&](const AcisValue& v) {
        if (write_value(out, v, reals, record.type_name, booleans)) ++booleans;
    };
    std::size_t i = 0, g = 0;
    while (i < values.size()) {
        // Once the groups are used up the rest is written singly. A "sphere-surface" with the
        // numbers x y z, r and two directions gives tag 19, a real under tag 6 and twice tag 20;
        // what follows is written alone.
        if (i < first_number || groups.empty() || g >= groups.size()) {
            write_alone(*values[i]);
            ++i;
        } else if (groups[g] == 'S') {
            write_alone(*values[i]);
            ++i;
            ++g;
        } else if (i + 2 < values.size() && values[i]->is_number() && values[i + 1]->is_number() &&
                   values[i + 2]->is_number()) {
            out.push_back(groups[g] == 'P' ? 19 : 20);
            for (std::size_t k = 0; k < 3; ++k) store_le(out, values[i + k]->as_real());
            i += 3;
            ++g;
        } else {
            // Fewer than three numbers in a row do not fill the group. The value goes out alone
            // and `g` stays, so the same group is tried again from the next value.
            write_alone(*values[i]);
            ++i;
        }
    }
    out.push_back(17);
    return true;
}

}  // namespace

bool write_sab_value(std::vector<std::uint8_t>& out, const AcisValue& value, bool reals_for_integers,
                     std::string_view record_type, std::size_t boolean_index) {
    return write_value(out, value, reals_for_integers, record_type, boolean_index);
}

std::optional<std::vector<std::uint8_t>> write_sab_model(const AcisModel& model) {
    const bool modern = model.major_version >= 7;
    std::vector<std::uint8_t> out;
    out.reserve(8192);
    // The reader skips a fixed 15 bytes, so a held signature of another length, such as an empty
    // one from a model built from text, is replaced by the version's default, which has 15
    // characters.
    const std::string_view signature =
        model.sab_signature.size() == 15 ? std::string_view(model.sab_signature) : default_sab_signature(model.version());
    out.insert(out.end(), signature.begin(), signature.end());
    store_le(out, model.version());
    // The header repeats the counts the model holds; they are not recomputed from the record list,
    // so code that adds or removes records has to set them.
    store_le(out, static_cast<std::uint32_t>(model.record_count));
    store_le(out, static_cast<std::uint32_t>(model.body_count));
    store_le(out, model.history);
    write_sab_string(out, model.product_id);
    write_sab_string(out, model.version_text);
    write_sab_string(out, model.date_text);
    out.push_back(6);
    store_le(out, model.header_reals.first);
    out.push_back(6);
    store_le(out, model.header_reals.second);
    // The third real is left out when the model has none, so that the reader meets a name tag
    // there and not a 6.
    if (model.header_reals.third) {
        out.push_back(6);
        store_le(out, *model.header_reals.third);
    }
    // One record whose type name cannot be stored gives up the whole output; no partial data is
    // returned.
    for (const AcisRecord& record : model.records)
        if (!write_record(out, record, modern)) return std::nullopt;
    // The end marker's name in parts, as real data writes it.
    write_type_name(out, is_end_marker_name(model.end_marker) ? std::string_view(model.end_marker)
                                                              : default_end_marker(model.version()));
    // No closing tag 17 follows the marker, since read_sab_record stops right behind its name.
    return out;
}

std::optional<std::vector<std::uint8_t>> sab_bytes_for(const ModelerData& data) {
    // Stored bytes are handed back as they are, without being parsed, so this path does not tell
    // whether they form a valid model.
    if (data.is_binary && !data.sab_data.empty()) return data.sab_data;
    if (data.sat_text.empty()) return std::nullopt;
    auto model = parse_sat(data.sat_text);
    if (!model) return std::nullopt;
    return write_sab_model(*model);
}

}  // namespace tessark
