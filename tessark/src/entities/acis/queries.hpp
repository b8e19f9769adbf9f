#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/geometry.hpp"
#include "entities/acis/modeler_data.hpp"
#include "entities/acis/types.hpp"

namespace tessark {

// The transform of a "transform" record: a point p (a row vector) maps to
// s * (p * R) + t.
struct AcisTransform {
    std::array<double, 9> rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};  // r00 .. r22 by rows
    std::array<double, 3> translation{0, 0, 0};
    double scale = 1.0;
    bool operator==(const AcisTransform&) const = default;

    Vector3 apply(const Vector3& p) const;
};

// The text cut before its first line that begins with an end marker; lines
// end at LF (one CR before it is dropped) and are joined again with LF.
std::string strip_acis_terminator(std::string_view text);

// The transform of the first "transform" record, the identity when there is
// none or it holds fewer than 13 numbers.
AcisTransform find_transform_records(const std::vector<AcisRecord>& records);

// Appends the numbers a value carries: integers and reals, the numbers of
// counted texts, and the doubles of SAB number items.
void append_acis_numbers(const AcisValue& value, std::vector<double>& out);

// The centre of the box around the data's transformed "point" records; none
// when the data does not parse or holds no point.
std::optional<Vector3> acis_bounding_box(const ModelerData& data);

// The translation of the data's first "transform" record; none when the
// data does not parse or holds no such record.
std::optional<Vector3> find_acis_transform(const ModelerData& data);

// Moves the stored body by `matrix` (applied after its own transform): its
// transform record is set to the composed transform in the layout of real
// files of the body's version. Only the body's SAT text or SAB bytes are
// replaced, in the form they were held in; data that does not parse stays
// unchanged.
void transform_acis_body(ModelerData& data, const Matrix4& matrix);

}  // namespace tessark
