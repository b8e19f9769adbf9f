/*
 * Reads and changes the placement of a body held as ACIS data. The queries parse the data anew,
 * collect plain numbers from record values with append_acis_numbers, and take rotation,
 * translation and scale from the first "transform" record. transform_acis_body combines that
 * placement with a matrix, lets transform_values build the new record contents, and writes the
 * model back in the form, binary or text, in which it was held. Nothing is cached between calls,
 * and data that cannot be parsed is left alone.
 */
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

// The pointer carries no length, so callers check the byte count before loading.
double load_double(const std::uint8_t* p) { return acis_bytes::load_le<double>(p); }
float load_float(const std::uint8_t* p) { return acis_bytes::load_le<float>(p); }

bool is_ascii_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// Numbers are appended up to the first word that is not a real, and those before it stay: "1 2 x
// 3" adds 1 and 2.
void append_text_numbers(std::string_view text, std::vector<double>& out) {
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_ascii_space(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !is_ascii_space(text[i])) ++i;
        // Only white space was left, so there is no word to read.
        if (start == i) return;
        const auto x = parse_acis_real(text.substr(start, i - start));
        if (!x) return;
        out.push_back(*x);
    }
}

// The text of a counted SAB string value when it is UTF-8.
void append_raw_text_numbers(const AcisValue& v, std::size_t width, std::vector<double>& out) {
    // The first `width` bytes stand in front of the text and are skipped. Without this check the
    // subtraction below would wrap around for a shorter value.
    if (v.bytes.size() < width) return;
    const std::string_view text(reinterpret_cast<const char*>(v.bytes.data()) + width, v.bytes.size() - width);
    if (is_valid_utf8(text)) append_text_numbers(text, out);
}

// The pointer leads into `records` and is valid only until that vector changes. It is null when no
// name matches.
const AcisRecord* first_record_named(const std::vector<AcisRecord>& records, std::string_view name) {
    for (const AcisRecord& record : records)
        if (record.type_name == name) return &record;
    return nullptr;
}

}  // namespace

// The point is treated as a row vector: it is multiplied by the matrix from the left, then scaled,
// then moved. With the rows (0,1,0), (-1,0,0), (0,0,1), scale 2 and translation (5,0,0), the point
// (1,0,0) becomes (5,2,0).
Vector3 AcisTransform::apply(const Vector3& p) const {
    const auto& r = rotation;
    return {scale * (p.x * r[0] + p.y * r[3] + p.z * r[6]) + translation[0],
            scale * (p.x * r[1] + p.y * r[4] + p.z * r[7]) + translation[1],
            scale * (p.x * r[2] + p.y * r[5] + p.z * r[8]) + translation[2]};
}

// Copies the lines up to the first one that begins with an end marker and drops the rest. Each
// copied line ends in a single line feed, even a last line that had none: "a\r\nb" gives "a\nb\n".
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

// Adds the numbers a value holds, which may be none, one or several. References, booleans and
// words add nothing, so callers can pass whole records and still count positions among the numbers
// alone.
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
    // Raw values are told apart by their tag. A fixed-size value whose byte count does not match
    // exactly is ignored rather than read in part.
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
            // Tag 22 needs 16 bytes for two doubles, the other two tags 24 bytes for three.
            const std::size_t count = v.tag == 22 ? 2 : 3;
            if (n != count * 8) return;
            for (std::size_t i = 0; i < count; ++i) out.push_back(load_double(v.bytes.data() + 8 * i));
            return;
        }
        // The tag fixes how many bytes precede the text: one here, two or four in the cases below.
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
    // This default is returned unchanged when there is no such record or it holds fewer than 13
    // numbers, so a short record is never applied in part.
    AcisTransform transform;
    const AcisRecord* record = first_record_named(records, "transform");
    if (!record) return transform;
    std::vector<double> numbers;
    for (const AcisValue& v : record->values) {
        // Thirteen numbers are enough: nine for the matrix by rows, three for the translation and
        // one for the scale. A value can add several at once, and any surplus is ignored.
        if (numbers.size() > 12) break;
        append_acis_numbers(v, numbers);
    }
    if (numbers.size() < 13) return transform;
    std::copy_n(numbers.begin(), 9, transform.rotation.begin());
    std::copy_n(numbers.begin() + 9, 3, transform.translation.begin());
    transform.scale = numbers[12];
    return transform;
}

// Gives the centre of the box around the transformed points, not its corners. Points (0,0,0) and
// (4,2,6) give (2,1,3) when the transform changes nothing. None is returned without readable data
// or without a usable point.
std::optional<Vector3> acis_bounding_box(const ModelerData& data) {
    const auto model = parse_acis_data(data);
    if (!model || model->records.empty()) return std::nullopt;
    const AcisTransform transform = find_transform_records(model->records);
    constexpr double big = std::numeric_limits<double>::max();
    // The limits start inverted, so the first ordinary coordinate replaces both of them.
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
        // The coordinates are the last three numbers, whatever precedes them: with four numbers
        // `k` is 1 and the first is skipped.
        const std::size_t k = numbers.size() - 3;
        const Vector3 p = transform.apply({numbers[k], numbers[k + 1], numbers[k + 2]});
        auto widen = [](double value, double& low, double& high) {
            // A coordinate that is not a number leaves the limits of its axis as they were.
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
    // Checked separately, because find_transform_records gives a default for a missing record and
    // the caller could not tell it from a stored one.
    if (!model || !first_record_named(model->records, "transform")) return std::nullopt;
    const AcisTransform t = find_transform_records(model->records);
    return Vector3{t.translation[0], t.translation[1], t.translation[2]};
}

namespace {

// Expands along the first row. The size of the result gives the uniform scale and its sign tells
// whether the matrix mirrors.
double determinant(const std::array<double, 9>& a) {
    return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
           a[2] * (a[3] * a[7] - a[4] * a[6]);
}

// The tolerance is 1e-9 for expected values up to 1 in size and grows with larger ones. A NaN
// compares false and so is near nothing.
bool near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b)); }

// Whether the rows of `a` are orthonormal.
bool is_orthonormal(const std::array<double, 9>& a) {
    // Each row must have length 1 and be perpendicular to the others, so the dot product is 1 for
    // equal indices and 0 otherwise.
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            const double dot = a[3 * i] * a[3 * j] + a[3 * i + 1] * a[3 * j + 1] + a[3 * i + 2] * a[3 * j + 2];
            if (!near(dot, i == j ? 1.0 : 0.0)) return false;
        }
    return true;
}

// Compares exactly with zero, so even a tiny rounding rest off the diagonal makes the matrix count
// as not diagonal.
bool is_diagonal(const std::array<double, 9>& a) {
    return a[1] == 0 && a[2] == 0 && a[3] == 0 && a[5] == 0 && a[6] == 0 && a[7] == 0;
}

// The values of a "transform" record as real files hold them: the matrix by
// rows, the translation, the scale and the three logicals, behind the null
// reference of the older layout for data before version 700. A matrix that
// is a uniform scale of a rotation is stored as the rotation and that
// scale; any other matrix whole, with scale 1 and the shear logical set.
std::vector<AcisValue> transform_values(std::array<double, 9> matrix, const std::array<double, 3>& translation,
                                        bool legacy_layout) {
    double scale = 1.0;
    const double det = determinant(matrix);
    // A uniform scale k multiplies the determinant by k cubed, so the cube root recovers it:
    // diag(2,2,2) has determinant 8 and gives 2.
    double k = std::cbrt(std::fabs(det));
    // Rounding of a composed rotation leaves its scale a little off 1.
    if (std::fabs(k - 1.0) <= 1e-12) k = 1.0;
    bool shear = true;
    // A singular matrix gives 0 and must not be divided by. It stays whole, as does one whose
    // determinant is not finite.
    if (std::isfinite(k) && k > 0) {
        // The division works on a copy, so a matrix that fails the test keeps its own values.
        // diag(1,2,4) also gives k = 2, but diag(0.5,1,2) is not orthonormal, so it is stored
        // whole as shear.
        std::array<double, 9> unit = matrix;
        for (double& x : unit) x /= k;
        if (is_orthonormal(unit)) {
            matrix = unit;
            scale = k;
            shear = false;
        }
    }
    const bool reflect = det < 0;
    // Tested after the scale was taken out, so a pure uniform scale counts as the identity and is
    // written as "no_rotate".
    const bool identity = matrix == std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1};
    // A mirroring along the axes, such as diag(-1,1,1), is a reflection without rotation.
    // diag(-1,-1,1) has a positive determinant and is therefore written as "rotate".
    const bool rotate = !identity && !(reflect && is_diagonal(matrix));

    std::vector<AcisValue> values;
    // At most 17 values: the null reference, nine for the matrix, three for the translation, the
    // scale and three logicals.
    values.reserve(17);
    if (legacy_layout) values.push_back(AcisValue::reference(-1));
    for (double x : matrix) values.push_back(AcisValue::real_value(x));
    for (double x : translation) values.push_back(AcisValue::real_value(x));
    values.push_back(AcisValue::real_value(scale));
    values.push_back(AcisValue::word(rotate ? "rotate" : "no_rotate"));
    values.push_back(AcisValue::word(reflect ? "reflect" : "no_reflect"));
    values.push_back(AcisValue::word(shear ? "shear" : "no_shear"));
    return values;
}

}  // namespace

// Places the body so that its new transform equals the old one followed by `m`. `data` is written
// only at the very end, so it is unchanged when parsing or binary writing fails.
void transform_acis_body(ModelerData& data, const Matrix4& m) {
    auto model = parse_acis_data(data);
    if (!model) return;
    const AcisTransform old = find_transform_records(model->records);
    const auto& r = old.rotation;
    const auto& t = old.translation;

    // The stored matrix acts on row vectors while `m` acts on columns, so each stored row is
    // multiplied by the rows of `m`. The old scale is folded in here, and transform_values
    // separates it again where it can.
    std::array<double, 9> matrix{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            const int c = static_cast<int>(j);
            matrix[3 * i + j] = old.scale * (r[3 * i] * m(c, 0) + r[3 * i + 1] * m(c, 1) + r[3 * i + 2] * m(c, 2));
        }
    std::array<double, 3> translation{};
    for (std::size_t j = 0; j < 3; ++j) {
        const int c = static_cast<int>(j);
        // The old translation passes through the linear part of `m` before the new offset is
        // added: (1,0,0) under a scale of 2 and an offset of (0,0,5) becomes (2,0,5).
        translation[j] = m(c, 0) * t[0] + m(c, 1) * t[1] + m(c, 2) * t[2] + m(c, 3);
    }
    std::vector<AcisValue> values = transform_values(matrix, translation, model->major_version < 7);

    auto& records = model->records;
    auto existing = std::find_if(records.begin(), records.end(),
                                 [](const AcisRecord& rec) { return rec.type_name == "transform"; });
    if (existing != records.end()) {
        // Replacing the values in place keeps the record's index, so references to it from other
        // records still hold.
        existing->values = std::move(values);
    } else {
        // An end record has to remain last. It is taken out first, so that the new transform is
        // placed before it and no index counts it.
        std::optional<AcisRecord> end_record;
        auto end_it = std::find_if(records.begin(), records.end(), [](const AcisRecord& rec) {
            return rec.type_name.size() >= 6 && rec.type_name.starts_with("End-of");
        });
        if (end_it != records.end()) {
            end_record = std::move(*end_it);
            records.erase(end_it);
        }
        // Taken before the record is appended, this is the index the new record gets: with five
        // records, 0 to 4, it is 5.
        const auto n = static_cast<std::int32_t>(records.size());
        AcisRecord transform;
        transform.type_name = "transform";
        transform.values = std::move(values);
        records.push_back(std::move(transform));
        // A stored count of 0 (SAB of version 700 and later) stays 0.
        if (model->record_count != 0) ++model->record_count;
        // Searched after the append, since growing the vector can invalidate iterators into it.
        auto body = std::find_if(records.begin(), records.end(),
                                 [](const AcisRecord& rec) { return rec.type_name == "body"; });
        // The fourth value of the body is its reference to the transform. A body with fewer values
        // is left as it is.
        if (body != records.end() && body->values.size() >= 4) body->values[3] = AcisValue::reference(n);
        if (end_record) records.push_back(std::move(*end_record));
    }
    // Only the body changes: data held as SAB stays SAB, text stays text,
    // and everything the record keeps beside the body stays as it was.
    if (data.is_binary) {
        auto bytes = write_sab_model(*model);
        if (!bytes) return;
        data.sab_data = std::move(*bytes);
    } else {
        // The text is kept without its end-marker line, so the line is cut off again after
        // writing.
        data.sat_text = strip_acis_terminator(write_sat(*model));
    }
}

}  // namespace tessark
