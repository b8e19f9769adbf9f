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

std::optional<std::span<const std::uint8_t>> take(SabReader& r, std::size_t n) {
    if (!r.has(n)) {
        r.failed = true;
        return std::nullopt;
    }
    auto bytes = r.data.subspan(r.pos, n);
    r.pos += n;
    return bytes;
}

std::optional<std::uint8_t> peek(const SabReader& r) {
    if (!r.has(1)) return std::nullopt;
    return r.data[r.pos];
}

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
    if (!is_valid_utf8(text)) return std::nullopt;
    return text;
}

// Payload sizes of the fixed-size value tags; 0 for tags without payload,
// -1 for tags with a counted payload or not listed.
int fixed_payload_size(std::uint8_t tag) {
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
    if (tag == 10 || tag == 11) return AcisValue::boolean(tag == 11);
    if (tag == 12) {
        auto index = read_sab_i32(r);
        if (!index) return std::nullopt;
        return AcisValue::reference(*index);
    }
    if (const int size = fixed_payload_size(tag); size >= 0) {
        auto bytes = take(r, static_cast<std::size_t>(size));
        if (!bytes) return std::nullopt;
        return AcisValue::raw(tag, std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    }
    std::size_t width = 0;
    if (tag == 7 || tag == 13 || tag == 14) width = 1;
    else if (tag == 8) width = 2;
    else if (tag == 9 || tag == 18) width = 4;
    else return std::nullopt;
    auto payload = read_sab_counted_bytes(r, width);
    if (!payload) return std::nullopt;
    return AcisValue::raw(tag, std::move(*payload));
}

bool is_end_marker_name(std::string_view name) { return name == kEndOfAcisData || name == kEndOfAsmData; }

void set_word(AcisValue& v, bool truth, std::string_view if_true, std::string_view if_false) {
    v = AcisValue::enum_word(std::string(truth ? if_true : if_false));
}

void resolve_boolean(AcisValue& v, std::string_view if_true, std::string_view if_false) {
    if (v.is_boolean()) set_word(v, v.kind == AcisValue::Kind::True, if_true, if_false);
}

}  // namespace

std::optional<std::int32_t> read_sab_i32(SabReader& r) {
    auto bytes = take(r, 4);
    if (!bytes) return std::nullopt;
    return load_le<std::int32_t>(bytes->data());
}

std::optional<std::string> read_sab_string(SabReader& r) {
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
    if (is_end_marker_name(result.record.type_name)) {
        result.is_end_marker = true;
        return result;
    }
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
    auto& values = record.values;
    const std::string_view type = record.type_name;
    const std::string_view base = acis_base_name(type);
    auto for_each_boolean = [&](auto&& fn) {
        std::size_t k = 0;
        for (AcisValue& v : values)
            if (v.is_boolean()) fn(v, k++);
    };
    if (base == "coedge" || base == "edge") {
        for_each_boolean([](AcisValue& v, std::size_t k) {
            if (k == 0) resolve_boolean(v, "forward", "reversed");
        });
        return;
    }
    if (base == "face") {
        const std::size_t n = values.size();
        if (n < 2) return;
        // A double-sided face ends in three enumerations: sense, sides and
        // containment ("out" stored as true); a single-sided one in two.
        if (n >= 3 && values[n - 3].is_boolean() && values[n - 2].is_boolean() && values[n - 1].is_boolean()) {
            resolve_boolean(values[n - 3], "forward", "reversed");
            resolve_boolean(values[n - 2], "single", "double");
            resolve_boolean(values[n - 1], "out", "in");
            return;
        }
        resolve_boolean(values[n - 2], "forward", "reversed");
        resolve_boolean(values[n - 1], "single", "double");
        return;
    }
    if (type == "cone-surface") {
        for_each_boolean([](AcisValue& v, std::size_t k) {
            if (k == 2) resolve_boolean(v, "forward", "reversed");
            else resolve_boolean(v, "I", "F");
        });
        return;
    }
    if (type.ends_with("-surface")) {
        for_each_boolean([](AcisValue& v, std::size_t k) {
            if (k == 0) resolve_boolean(v, "forward_v", "reverse_v");
            else resolve_boolean(v, "I", "F");
        });
        return;
    }
    if (type == "ellipse-curve" || type == "straight-curve") {
        for_each_boolean([](AcisValue& v, std::size_t) { resolve_boolean(v, "I", "F"); });
        return;
    }
    if (type.ends_with("-curve")) {
        for_each_boolean([](AcisValue& v, std::size_t k) {
            if (k == 0) resolve_boolean(v, "forward", "reversed");
            else resolve_boolean(v, "I", "F");
        });
    }
}

std::optional<SabParse> parse_sab(std::span<const std::uint8_t> data) {
    if (data.size() < 14) return std::nullopt;
    auto begins_with = [&](std::string_view s) {
        return data.size() >= s.size() && std::memcmp(data.data(), s.data(), s.size()) == 0;
    };
    if (!begins_with("ACIS BinaryFile") && !begins_with("ASM BinaryFile")) return std::nullopt;

    if (data.size() < 15) return std::nullopt;
    SabReader r{data, 15};
    SabParse result;
    AcisModel& model = result.model;
    auto version = read_sab_i32(r);
    auto records = read_sab_i32(r);
    auto bodies = read_sab_i32(r);
    auto history = read_sab_i32(r);
    if (!version || !records || !bodies || !history) return std::nullopt;
    const auto v = static_cast<std::uint32_t>(*version);
    model.set_version(v);
    model.record_count = static_cast<std::uint32_t>(*records);
    model.body_count = static_cast<std::uint32_t>(*bodies);
    model.has_history = *history != 0;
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
    if (peek(r) == std::uint8_t{6}) {
        auto third = read_sab_double(r);
        if (!third) return std::nullopt;
        model.header_reals.third = *third;
    }

    while (r.has(1)) {
        const std::uint8_t lead = r.data[r.pos];
        if (lead != 13 && lead != 14) return std::nullopt;
        auto record = read_sab_record(r, v);
        if (!record) return std::nullopt;
        if (record->is_end_marker) break;
        model.records.push_back(std::move(record->record));
    }
    for (AcisRecord& record : model.records) {
        if (v < 700) upgrade_legacy_record(record.type_name, record.values);
        resolve_sab_booleans(record);
    }
    result.consumed_length = r.pos;
    return result;
}

std::optional<AcisModel> parse_acis_data(const ModelerData& data) {
    if (data.is_binary) {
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

int sab_boolean_of_word(std::string_view word) {
    // A face's containment is stored with "out" as true.
    if (word == "I" || word == "out" || word == "single" || word == "forward" || word == "forward_v") return 1;
    if (word == "F" || word == "in" || word == "double" || word == "reversed" || word == "reverse_v" ||
        word == "reversed_v")
        return 0;
    return 2;
}

void write_sab_string(std::vector<std::uint8_t>& out, std::string_view text) {
    const std::size_t n = text.size();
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

// Maps old record positions to the positions after the record filter; empty
// when no record was dropped.
using PositionMap = std::vector<std::int32_t>;

std::int32_t mapped(std::int32_t index, const PositionMap& map) {
    if (map.empty()) return index;
    if (index < 0 || static_cast<std::size_t>(index) >= map.size()) return -1;
    return map[static_cast<std::size_t>(index)];
}

void write_boolean_or_string(std::vector<std::uint8_t>& out, std::string_view word) {
    const int b = sab_boolean_of_word(word);
    if (b == 2)
        write_sab_string(out, word);
    else
        out.push_back(b == 1 ? 11 : 10);
}

void write_value(std::vector<std::uint8_t>& out, const AcisValue& v, bool reals_for_integers, const PositionMap& map) {
    switch (v.kind) {
        case AcisValue::Kind::Reference:
            out.push_back(12);
            store_le(out, mapped(v.index(), map));
            return;
        case AcisValue::Kind::Integer:
            if (reals_for_integers) {
                out.push_back(6);
                store_le(out, static_cast<double>(v.integer));
            } else {
                out.push_back(4);
                store_le(out, static_cast<std::uint32_t>(static_cast<std::uint64_t>(v.integer)));
            }
            return;
        case AcisValue::Kind::Real:
            out.push_back(6);
            store_le(out, v.real);
            return;
        case AcisValue::Kind::True:
            out.push_back(11);
            return;
        case AcisValue::Kind::False:
            out.push_back(10);
            return;
        case AcisValue::Kind::EnumWord:
        case AcisValue::Kind::CountedText:
            write_boolean_or_string(out, v.text);
            return;
        case AcisValue::Kind::Word:
            if (v.text == "{") out.push_back(15);
            else if (v.text == "}") out.push_back(16);
            else write_boolean_or_string(out, v.text);
            return;
        case AcisValue::Kind::Raw:
            // Values read from SAB data go back as they were stored.
            out.push_back(v.tag);
            out.insert(out.end(), v.bytes.begin(), v.bytes.end());
            return;
    }
}

bool is_kept_kind(std::string_view base) {
    static constexpr std::array<std::string_view, 16> kept = {
        "body", "lump", "shell", "subshell", "face", "loop", "edge", "wire",
        "coedge", "vertex", "point", "curve", "pcurve", "surface", "transform", "asmheader"};
    return std::find(kept.begin(), kept.end(), base) != kept.end();
}

// Records whose numbers are all reals in SAB data, also where SAT text
// writes them without a decimal point.
bool takes_reals_for_integers(std::string_view base) {
    return base == "edge" || base == "curve" || base == "point" || base == "pcurve" || base == "surface" ||
           base == "transform";
}

// Position (P), vector (V) and single-value (S) groups of the common
// geometry records.
std::string_view group_list(std::string_view type) {
    if (type == "point") return "P";
    if (type == "straight-curve") return "PV";
    if (type == "ellipse-curve" || type == "plane-surface" || type == "cone-surface") return "PVV";
    if (type == "sphere-surface") return "PSVV";
    if (type == "torus-surface") return "PVSSV";
    return {};
}

bool write_type_name(std::vector<std::uint8_t>& out, std::string_view name) {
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

bool write_record(std::vector<std::uint8_t>& out, const AcisRecord& record, bool modern, const PositionMap& map) {
    if (!write_type_name(out, record.type_name)) return false;
    out.push_back(12);
    store_le(out, mapped(record.attribute, map));
    if (modern) {
        out.push_back(4);
        store_le(out, record.extra_id);
    }
    // Data older than version 700 leaves out what the parser's upgrade adds.
    std::vector<const AcisValue*> values;
    values.reserve(record.values.size());
    const auto omitted = modern ? std::vector<std::size_t>{} : legacy_omitted_positions(record.type_name, record.values);
    for (std::size_t i = 0, next = 0; i < record.values.size(); ++i) {
        if (next < omitted.size() && omitted[next] == i) {
            ++next;
            continue;
        }
        values.push_back(&record.values[i]);
    }

    const bool reals = takes_reals_for_integers(acis_base_name(record.type_name));
    const std::string_view groups = group_list(record.type_name);
    std::size_t first_number = values.size();
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i]->is_number()) {
            first_number = i;
            break;
        }
    std::size_t i = 0, g = 0;
    while (i < values.size()) {
        if (i < first_number || groups.empty() || g >= groups.size()) {
            write_value(out, *values[i], reals, map);
            ++i;
        } else if (groups[g] == 'S') {
            write_value(out, *values[i], reals, map);
            ++i;
            ++g;
        } else if (i + 2 < values.size() && values[i]->is_number() && values[i + 1]->is_number() &&
                   values[i + 2]->is_number()) {
            out.push_back(groups[g] == 'P' ? 19 : 20);
            for (std::size_t k = 0; k < 3; ++k) store_le(out, values[i + k]->as_real());
            i += 3;
            ++g;
        } else {
            write_value(out, *values[i], reals, map);
            ++i;
        }
    }
    out.push_back(17);
    return true;
}

}  // namespace

void write_sab_value(std::vector<std::uint8_t>& out, const AcisValue& value, bool reals_for_integers) {
    write_value(out, value, reals_for_integers, PositionMap{});
}

std::optional<std::vector<std::uint8_t>> write_sab_model(const AcisModel& model) {
    const bool modern = model.major_version >= 7;
    PositionMap map(model.records.size(), -1);
    std::int32_t kept = 0;
    for (std::size_t i = 0; i < model.records.size(); ++i)
        if (is_kept_kind(acis_base_name(model.records[i].type_name))) map[i] = kept++;
    const bool dropped = static_cast<std::size_t>(kept) != model.records.size();
    if (!dropped) map.clear();

    std::vector<std::uint8_t> out;
    out.reserve(8192);
    constexpr std::string_view signature = "ACIS BinaryFile";
    out.insert(out.end(), signature.begin(), signature.end());
    store_le(out, model.version());
    const std::uint64_t record_count = dropped ? static_cast<std::uint64_t>(kept) : model.record_count;
    store_le(out, static_cast<std::uint32_t>(modern ? 0 : record_count));
    store_le(out, static_cast<std::uint32_t>(model.body_count));
    store_le(out, static_cast<std::uint32_t>(model.has_history ? 1 : 0));
    write_sab_string(out, model.product_id);
    write_sab_string(out, model.version_text);
    write_sab_string(out, model.date_text);
    out.push_back(6);
    store_le(out, dropped ? 1.0 : model.header_reals.first);
    out.push_back(6);
    store_le(out, model.header_reals.second);
    if (model.header_reals.third) {
        out.push_back(6);
        store_le(out, *model.header_reals.third);
    }
    for (std::size_t i = 0; i < model.records.size(); ++i) {
        if (dropped && map[i] < 0) continue;
        if (!write_record(out, model.records[i], modern, map)) return std::nullopt;
    }
    out.push_back(13);
    out.push_back(static_cast<std::uint8_t>(kEndOfAcisData.size()));
    out.insert(out.end(), kEndOfAcisData.begin(), kEndOfAcisData.end());
    return out;
}

std::optional<std::vector<std::uint8_t>> sab_bytes_for(const ModelerData& data) {
    if (data.is_binary && !data.sab_data.empty()) return data.sab_data;
    if (data.sat_text.empty()) return std::nullopt;
    auto model = parse_sat(data.sat_text);
    if (!model) return std::nullopt;
    return write_sab_model(*model);
}

}  // namespace tessark
