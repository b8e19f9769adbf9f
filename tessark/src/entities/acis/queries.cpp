#include "entities/acis/queries.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "entities/acis/byte_order.hpp"
#include "entities/acis/sab.hpp"
#include "entities/acis/writer.hpp"

namespace tessark {

namespace {

double load_double(const std::uint8_t* p) { return acis_bytes::load_le<double>(p); }
float load_float(const std::uint8_t* p) { return acis_bytes::load_le<float>(p); }

bool is_ascii_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

void append_text_numbers(std::string_view text, std::vector<double>& out) {
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_ascii_space(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !is_ascii_space(text[i])) ++i;
        if (start == i) return;
        const auto x = parse_acis_real(text.substr(start, i - start));
        if (!x) return;
        out.push_back(*x);
    }
}

// The text of a counted SAB string value when it is UTF-8.
void append_raw_text_numbers(const AcisValue& v, std::size_t width, std::vector<double>& out) {
    if (v.bytes.size() < width) return;
    const std::string_view text(reinterpret_cast<const char*>(v.bytes.data()) + width, v.bytes.size() - width);
    if (is_valid_utf8(text)) append_text_numbers(text, out);
}

const AcisRecord* first_record_named(const std::vector<AcisRecord>& records, std::string_view name) {
    for (const AcisRecord& record : records)
        if (record.type_name == name) return &record;
    return nullptr;
}

}  // namespace

Vector3 AcisTransform::apply(const Vector3& p) const {
    const auto& r = rotation;
    return {scale * (p.x * r[0] + p.y * r[3] + p.z * r[6]) + translation[0],
            scale * (p.x * r[1] + p.y * r[4] + p.z * r[7]) + translation[1],
            scale * (p.x * r[2] + p.y * r[5] + p.z * r[8]) + translation[2]};
}

std::string strip_acis_terminator(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t lf = text.find('\n', pos);
        std::string_view line;
        if (lf == std::string_view::npos) {
            line = text.substr(pos);
            pos = text.size();
        } else {
            line = text.substr(pos, lf - pos);
            if (line.ends_with('\r')) line.remove_suffix(1);
            pos = lf + 1;
        }
        if (line.starts_with(kEndOfAcisData) || line.starts_with(kEndOfAsmData)) break;
        out += line;
        out.push_back('\n');
    }
    return out;
}

void append_acis_numbers(const AcisValue& v, std::vector<double>& out) {
    switch (v.kind) {
        case AcisValue::Kind::Integer:
            out.push_back(static_cast<double>(v.integer));
            return;
        case AcisValue::Kind::Real:
            out.push_back(v.real);
            return;
        case AcisValue::Kind::CountedText:
            append_text_numbers(v.text, out);
            return;
        case AcisValue::Kind::Raw:
            break;
        default:
            return;
    }
    const std::size_t n = v.bytes.size();
    switch (v.tag) {
        case 6:
            if (n == 8) out.push_back(load_double(v.bytes.data()));
            return;
        case 5:
            if (n == 4) out.push_back(static_cast<double>(load_float(v.bytes.data())));
            return;
        case 19:
        case 20:
        case 22: {
            const std::size_t count = v.tag == 22 ? 2 : 3;
            if (n != count * 8) return;
            for (std::size_t i = 0; i < count; ++i) out.push_back(load_double(v.bytes.data() + 8 * i));
            return;
        }
        case 7: case 13: case 14:
            append_raw_text_numbers(v, 1, out);
            return;
        case 8:
            append_raw_text_numbers(v, 2, out);
            return;
        case 9: case 18:
            append_raw_text_numbers(v, 4, out);
            return;
        default:
            return;
    }
}

AcisTransform find_transform_records(const std::vector<AcisRecord>& records) {
    AcisTransform transform;
    const AcisRecord* record = first_record_named(records, "transform");
    if (!record) return transform;
    std::vector<double> numbers;
    for (const AcisValue& v : record->values) {
        if (numbers.size() > 12) break;
        append_acis_numbers(v, numbers);
    }
    if (numbers.size() < 13) return transform;
    std::copy_n(numbers.begin(), 9, transform.rotation.begin());
    std::copy_n(numbers.begin() + 9, 3, transform.translation.begin());
    transform.scale = numbers[12];
    return transform;
}

std::optional<Vector3> acis_bounding_box(const ModelerData& data) {
    const auto model = parse_acis_data(data);
    if (!model || model->records.empty()) return std::nullopt;
    const AcisTransform transform = find_transform_records(model->records);
    constexpr double big = std::numeric_limits<double>::max();
    Vector3 lo{big, big, big}, hi{-big, -big, -big};
    std::size_t count = 0;
    std::vector<double> numbers;
    for (const AcisRecord& record : model->records) {
        if (record.type_name != "point") continue;
        numbers.clear();
        // The same numbers as the transform reader takes, so that points of
        // SAB data (stored as position items) are measured as well.
        for (const AcisValue& v : record.values) append_acis_numbers(v, numbers);
        if (numbers.size() < 3) continue;
        const std::size_t k = numbers.size() - 3;
        const Vector3 p = transform.apply({numbers[k], numbers[k + 1], numbers[k + 2]});
        auto widen = [](double value, double& low, double& high) {
            if (std::isnan(value)) return;
            low = std::min(low, value);
            high = std::max(high, value);
        };
        widen(p.x, lo.x, hi.x);
        widen(p.y, lo.y, hi.y);
        widen(p.z, lo.z, hi.z);
        ++count;
    }
    if (count == 0) return std::nullopt;
    return Vector3{(lo.x + hi.x) * 0.5, (lo.y + hi.y) * 0.5, (lo.z + hi.z) * 0.5};
}

std::optional<Vector3> find_acis_transform(const ModelerData& data) {
    const auto model = parse_acis_data(data);
    if (!model || !first_record_named(model->records, "transform")) return std::nullopt;
    const AcisTransform t = find_transform_records(model->records);
    return Vector3{t.translation[0], t.translation[1], t.translation[2]};
}

void transform_acis_body(ModelerData& data, const Matrix4& m) {
    auto model = parse_acis_data(data);
    if (!model) return;
    const AcisTransform old = find_transform_records(model->records);
    const auto& r = old.rotation;
    const auto& t = old.translation;

    std::vector<AcisValue> values;
    values.reserve(17);
    values.push_back(AcisValue::reference(-1));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double a = old.scale * (r[static_cast<std::size_t>(i * 3)] * m(j, 0) +
                                          r[static_cast<std::size_t>(i * 3 + 1)] * m(j, 1) +
                                          r[static_cast<std::size_t>(i * 3 + 2)] * m(j, 2));
            values.push_back(AcisValue::real_value(a));
        }
    for (int j = 0; j < 3; ++j)
        values.push_back(AcisValue::real_value(m(j, 0) * t[0] + m(j, 1) * t[1] + m(j, 2) * t[2] + m(j, 3)));
    values.push_back(AcisValue::real_value(1.0));
    values.push_back(AcisValue::integer_value(0));
    values.push_back(AcisValue::integer_value(0));
    values.push_back(AcisValue::integer_value(1));

    auto& records = model->records;
    auto existing = std::find_if(records.begin(), records.end(),
                                 [](const AcisRecord& rec) { return rec.type_name == "transform"; });
    if (existing != records.end()) {
        existing->values = std::move(values);
    } else {
        std::optional<AcisRecord> end_record;
        auto end_it = std::find_if(records.begin(), records.end(), [](const AcisRecord& rec) {
            return rec.type_name.size() >= 6 && rec.type_name.starts_with("End-of");
        });
        if (end_it != records.end()) {
            end_record = std::move(*end_it);
            records.erase(end_it);
        }
        const auto n = static_cast<std::int32_t>(records.size());
        AcisRecord transform;
        transform.type_name = "transform";
        transform.values = std::move(values);
        records.push_back(std::move(transform));
        ++model->record_count;
        auto body = std::find_if(records.begin(), records.end(),
                                 [](const AcisRecord& rec) { return rec.type_name == "body"; });
        if (body != records.end() && body->values.size() >= 4) body->values[3] = AcisValue::reference(n);
        if (end_record) records.push_back(std::move(*end_record));
    }
    ModelerData rewritten;
    rewritten.sat_text = strip_acis_terminator(write_sat(*model));
    data = std::move(rewritten);
}

}  // namespace tessark
