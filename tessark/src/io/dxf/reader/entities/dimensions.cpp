// The readers of DIMENSION records (seven kinds by code 70) and of
// ARC_DIMENSION and LARGE_RADIAL_DIMENSION records, whose codes mean what
// the subclass marker in force says.
#include <cmath>
#include <cstdint>

#include "document/table.hpp"
#include "entities/kinds/dimension.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dxf/reader/loop/kind_records.hpp"
#include "io/dwg/records/entities/dimensions.hpp"

namespace tessark {

namespace {

// What a dimension record gives before its kind is known.
struct DimensionRead {
    // with_head copies this whole into the kind being built and restores only that kind's own
    // dimension_type, so every head field a row sets reaches the entity.
    DimensionData d;
    // Empty until a 42 pair sets it. The builders rely on that to tell a stored 0.0 from no value,
    // which some kinds replace with one worked out from their points.
    std::optional<double> measurement;
    double rotation = 0.0, oblique_angle = 0.0, leader_length = 0.0;
    double arc_start = 0.0, arc_end = 0.0;
    // The low bits of code 70 as build_dimension switches on them, 0 to 6; a record without a 70
    // pair keeps 0 and becomes a linear dimension.
    std::uint8_t type = 0;
    bool x_type = false, partial = false, has_leader = false;
};

using DR = Rows<DimensionRead>;

// The comma expression assigns and then yields true, which reports the pair as taken; the other
// one-line takes use the same form.
bool take_dim_text(const DxfPair& p, DimensionRead& s) { return s.d.text = p.text, true; }
bool take_dim_block(const DxfPair& p, DimensionRead& s) { return s.d.block_name = p.text, true; }
bool take_dim_style(const DxfPair& p, DimensionRead& s) { return s.d.style_name = p.text, true; }
bool take_spacing_factor(const DxfPair& p, DimensionRead& s) { return take_real(p, s.d.line_spacing_factor); }
// A value that is no real is refused and leaves the measurement empty, so build_dimension falls
// back to the points. The row for 42 in the special table stores 0.0 instead.
bool take_measurement(const DxfPair& p, DimensionRead& s) {
    if (const auto d = p.value.as_double()) return s.measurement = *d, true;
    return false;
}
bool take_horizontal_direction(const DxfPair& p, DimensionRead& s) { return take_degrees(p, s.d.horizontal_direction); }
bool take_text_rotation(const DxfPair& p, DimensionRead& s) { return take_degrees(p, s.d.text_rotation); }
// The low four bits choose the kind, 64 marks an x-type ordinate and 128 a text position set by
// the user. 163 is 128 + 32 + 3: kind 3 (diameter), user text position set, x-type clear; the 32
// is not kept. Low values 7 to 15 become 0. A value that is no integer changes none of the three
// fields.
bool take_dimension_type(const DxfPair& p, DimensionRead& s) {
    const auto v = p.value.as_i16();
    if (!v) return false;
    const int low = *v & 15;
    s.type = low < 7 ? static_cast<std::uint8_t>(low) : 0;
    s.d.user_text_position = (*v & 128) != 0;
    s.x_type = (*v & 64) != 0;
    return true;
}
// 71: 1 to 9, else (also for a value that is no integer) 5.
bool take_attachment(const DxfPair& p, DimensionRead& s) {
    const auto v = p.value.as_i16();
    s.d.attachment_point = (v && *v >= 1 && *v <= 9) ? static_cast<std::uint8_t>(*v) : 5;
    return true;
}
// A value that is no integer sets style 1 and still counts as taken, as take_attachment does with
// its 5.
bool take_spacing_style(const DxfPair& p, DimensionRead& s) {
    const auto v = p.value.as_i16();
    s.d.line_spacing_style = v ? static_cast<std::uint16_t>(*v) : 1;
    return true;
}

// These rows name no subclass marker, because read_dimension_record turns marker gating on only
// for the special kinds. Each code therefore has one meaning here, and what a point means is
// settled later by the kind.
constexpr CodeRow<DimensionRead> kDimensionCodes[] = {
    DR::with(1, take_dim_text),
    DR::with(2, take_dim_block),
    DR::with(3, take_dim_style),
    DR::at<&DimensionRead::leader_length, take_real>(40),
    DR::with(41, take_spacing_factor),
    DR::with(42, take_measurement),
    DR::at<&DimensionRead::rotation, take_degrees>(50),
    DR::with(51, take_horizontal_direction),
    DR::at<&DimensionRead::oblique_angle, take_degrees>(52),
    DR::with(53, take_text_rotation),
    DR::with(70, take_dimension_type),
    DR::with(71, take_attachment),
    DR::with(72, take_spacing_style),
};

// The special kinds: a value of the wrong type sets the rule's fallback.
constexpr std::string_view kDim = "AcDbDimension";
// The marker decides between rows of the same code. Under this one a 40 is the start of the arc,
// under the large radial marker it is the leader length; a 70 of 1 sets partial here, while under
// AcDbDimension only its bit 128 is looked at.
constexpr std::string_view kArc = "AcDbArcDimension";
constexpr std::string_view kLarge = "AcDbRadialDimensionLarge";

double value_or_fallback(const DxfPair& p, double fallback) { return p.value.as_double().value_or(fallback); }

// One code may have several rows as long as their markers differ. Rows without a marker, such as
// 2, 3 and the components of the normal, apply in any group.
constexpr CodeRow<DimensionRead> kSpecialDimensionCodes[] = {
    DR::with(1, take_dim_text, kDim),
    DR::with(2, take_dim_block),
    DR::with(3, take_dim_style),
    DR::with(40, [](const DxfPair& p, DimensionRead& s) { return s.arc_start = value_or_fallback(p, 0.0), true; }, kArc),
    DR::with(40, [](const DxfPair& p, DimensionRead& s) { return s.leader_length = value_or_fallback(p, 0.0), true; }, kLarge),
    DR::with(41, [](const DxfPair& p, DimensionRead& s) { return s.arc_end = value_or_fallback(p, 0.0), true; }, kArc),
    DR::with(41, [](const DxfPair& p, DimensionRead& s) { return s.d.line_spacing_factor = value_or_fallback(p, 1.0), true; }, kDim),
    DR::with(42, [](const DxfPair& p, DimensionRead& s) { return s.measurement = value_or_fallback(p, 0.0), true; }, kDim),
    // The direction is taken in any group, as DIMENSION takes it.
    DR::with(51, take_horizontal_direction),
    DR::with(53,
             [](const DxfPair& p, DimensionRead& s) { return s.d.text_rotation = value_or_fallback(p, 0.0) * 0.017453292519943295, true; },
             kDim),
    DR::with(70,
             [](const DxfPair& p, DimensionRead& s) {
                 // Only the text position bit is read. The kind bits are not needed, since the
                 // entity row has already told the arc and the large radial dimension apart.
                 s.d.user_text_position = (p.value.as_i16().value_or(0) & 128) != 0;
                 return true;
             },
             kDim),
    DR::with(70, [](const DxfPair& p, DimensionRead& s) { return s.partial = p.value.as_i16().value_or(0) != 0, true; }, kArc),
    DR::with(71, take_attachment, kDim),
    DR::with(71, [](const DxfPair& p, DimensionRead& s) { return s.has_leader = p.value.as_i16().value_or(0) != 0, true; }, kArc),
    DR::with(72, take_spacing_style, kDim),
    DR::with(210, [](const DxfPair& p, DimensionRead& s) { return s.d.normal.x = value_or_fallback(p, 0.0), true; }),
    DR::with(220, [](const DxfPair& p, DimensionRead& s) { return s.d.normal.y = value_or_fallback(p, 0.0), true; }),
    DR::with(230, [](const DxfPair& p, DimensionRead& s) { return s.d.normal.z = value_or_fallback(p, 1.0), true; }),
};

// The points of a dimension record by code: 10, 11, 13 to 17 (12, the
// insertion point for clones, is dropped), 210 the normal.
enum DimPoint : std::size_t { P10, P11, P13, P14, P15, P16, P17, PNormal };

// Makes a kind with the shared head filled in. The builders must call it before they set anything
// in k.data, because the whole of that data is assigned here.
template <typename K>
K with_head(const DimensionRead& s, const PointSet<8>& pts) {
    K k;
    // Saved before the assignment below, which would otherwise replace the type that K gives
    // itself with the one in the reading state.
    const std::uint8_t type = k.data.dimension_type;
    k.data = s.d;
    k.data.dimension_type = type;
    k.data.text_midpoint = pts.get(P11, {});
    return k;
}

// The same codes name different points in each kind: 10 is the dimension line point of an aligned
// dimension, the center of a radius and the origin of an ordinate. A point the record lacks reads
// as {}.
Dimension build_dimension(const DimensionRead& s, const PointSet<8>& pts) {
    const auto at = [&](DimPoint i) { return pts.get(i, {}); };
    // Kept apart from the value, since at(P10) gives {} for a missing point and could not be told
    // from a real origin.
    const bool has_definition = pts.acc[P10].complete();
    const auto distance = [](const Vector3& a, const Vector3& b) { return (b - a).length(); };
    Dimension out;
    switch (s.type) {
        case 1: {
            auto k = with_head<DimensionAligned>(s, pts);
            k.first_point = at(P13);
            k.second_point = at(P14);
            k.dimension_line_point = at(P10);
            k.oblique_angle = s.oblique_angle;
            // Without a 42 pair the measurement is the straight distance: points (0,0,0) and
            // (3,4,0) give 5.
            k.data.measurement = s.measurement.value_or(distance(k.first_point, k.second_point));
            out.kind = std::move(k);
            break;
        }
        case 2: {
            auto k = with_head<DimensionAngular2Line>(s, pts);
            k.arc_point = at(P16);
            k.first_line_start = at(P13);
            k.first_line_end = at(P14);
            k.second_line_start = at(P15);
            // The second line runs from the 15 point to the 10 point; there is no code of its own
            // for its end.
            k.second_line_end = at(P10);
            // An angular dimension without a stored measurement gets 0.0; no angle is worked out
            // from its points.
            k.data.measurement = s.measurement.value_or(0.0);
            out.kind = std::move(k);
            break;
        }
        case 3: {
            auto k = with_head<DimensionDiameter>(s, pts);
            k.chord_point = at(P15);
            k.far_chord_point = at(P10);
            k.leader_length = s.leader_length;
            k.data.measurement = s.measurement.value_or(distance(k.far_chord_point, k.chord_point));
            out.kind = std::move(k);
            break;
        }
        case 4: {
            auto k = with_head<DimensionRadius>(s, pts);
            k.chord_point = at(P15);
            k.center = at(P10);
            k.leader_length = s.leader_length;
            k.data.measurement = s.measurement.value_or(distance(k.center, k.chord_point));
            out.kind = std::move(k);
            break;
        }
        case 5: {
            auto k = with_head<DimensionAngular3Point>(s, pts);
            k.arc_point = at(P10);
            k.first_point = at(P13);
            k.second_point = at(P14);
            k.vertex = at(P15);
            k.data.measurement = s.measurement.value_or(0.0);
            out.kind = std::move(k);
            break;
        }
        case 6: {
            auto k = with_head<DimensionOrdinate>(s, pts);
            k.origin = at(P10);
            k.feature_location = at(P13);
            k.leader_endpoint = at(P14);
            k.is_x_type = s.x_type;
            // Set before the measurement, which is worked out from the whole of k. A 42 value in
            // the record is not used for this kind.
            k.data.normal = pts.get(PNormal, k.data.normal);
            k.data.measurement = dimension_measurement(k);
            out.kind = std::move(k);
            break;
        }
        default: {
            auto k = with_head<DimensionLinear>(s, pts);
            k.first_point = at(P13);
            k.second_point = at(P14);
            k.dimension_line_point = at(P10);
            k.rotation = s.rotation;
            k.oblique_angle = s.oblique_angle;
            // The points, rotation and normal must all be in k before the next line, which hands k
            // over to have the measurement worked out when the record has none.
            k.data.normal = pts.get(PNormal, k.data.normal);
            k.data.measurement = s.measurement.value_or(linear_dimension_measurement(k));
            out.kind = std::move(k);
            break;
        }
    }
    // Runs after the switch because it needs the finished kind: anchor() can only answer once the
    // kind's points are set.
    std::visit(
        [&](auto& k) {
            // Without a 210 point the normal that came with the head stays.
            k.data.normal = pts.get(PNormal, k.data.normal);
            // The definition point is the kind's anchor, as the DWG reader
            // and `translate` keep it (a radius or diameter dimension's
            // chord point).
            if (has_definition) k.data.definition_point = k.anchor();
        },
        out.kind);
    return out;
}

// Unlike build_dimension this takes no normal from the points: codes 210, 220 and 230 went
// straight into s.d and arrive through with_head.
Dimension build_special_dimension(const DimensionRead& s, const PointSet<8>& pts, bool arc) {
    const auto at = [&](DimPoint i) { return pts.get(i, {}); };
    const bool has_definition = pts.acc[P10].complete();
    Dimension out;
    if (arc) {
        auto k = with_head<ArcDimension>(s, pts);
        k.arc_point = at(P10);
        k.first_point = at(P13);
        k.second_point = at(P14);
        k.arc_center = at(P15);
        k.arc_start_param = s.arc_start;
        k.arc_end_param = s.arc_end;
        k.leader_point1 = at(P16);
        k.leader_point2 = at(P17);
        k.is_partial = s.partial;
        k.has_leader = s.has_leader;
        out.kind = std::move(k);
    } else {
        auto k = with_head<LargeRadialDimension>(s, pts);
        k.center = at(P10);
        k.chord_point = at(P15);
        k.leader_length = s.leader_length;
        k.override_center = at(P14);
        k.jog_point = at(P13);
        out.kind = std::move(k);
    }
    std::visit(
        [&](auto& k) {
            // Neither special kind derives a measurement from its points; a record without one
            // gets 0.0.
            k.data.measurement = s.measurement.value_or(0.0);
            if (has_definition) k.data.definition_point = k.anchor();
        },
        out.kind);
    return out;
}

}  // namespace

// The row's form picks the table, the gating and the builder together, so a new special kind has
// to be added to all of these choices.
EntityResult read_dimension_record(DxfPairReader& r, const EntityRow& row) {
    const bool arc = row.form == ArcDimensionDescriptor::form;
    const bool special = arc || row.form == LargeRadialDimensionDescriptor::form;
    DimensionRead s;
    EntityCommon common;
    // The order must match DimPoint, whose values index these slots.
    auto pts = points(10, 11, 13, 14, 15, 16, 17, 210);
    // Changing the slot's code keeps the point collector from claiming the 210 group, so its pairs
    // reach the table rows, where each component of the wrong type gets its own fallback (0, 0 and
    // 1).
    if (special) {
        // The normal's components are set one by one.
        pts.x_codes[PNormal] = 1000000;
    }
    const RecordLoopOptions options{.marker_gating = special};
    const std::span<const CodeRow<DimensionRead>> table =
        special ? std::span<const CodeRow<DimensionRead>>(kSpecialDimensionCodes)
                : std::span<const CodeRow<DimensionRead>>(kDimensionCodes);
    auto st = read_kind_record(r, common, pts, options, table, s);
    if (!st) return fail(st.error());
    Dimension d = special ? build_special_dimension(s, pts, arc) : build_dimension(s, pts);
    // Set last, because the builder returns a fresh entity that knows nothing of the common data
    // collected in the loop.
    d.entity_common() = std::move(common);
    return std::optional<EntityType>(EntityType(std::move(d)));
}

}  // namespace tessark
