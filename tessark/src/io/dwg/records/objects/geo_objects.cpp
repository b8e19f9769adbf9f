#include "io/dwg/records/codec/handle_codec.hpp"
#include "io/dwg/records/objects/geo_objects.hpp"

#include <cmath>
#include <numbers>

#include "io/dwg/records/codec/kept_steps.hpp"

namespace tessark {

Vector2 north_of_angle(double angle) {
    const double a = std::numbers::pi / 2 - angle;
    return {std::cos(a), std::sin(a)};
}

double angle_of_north(const Vector2& north) { return std::numbers::pi / 2 - std::atan2(north.y, north.x); }

namespace {

// A flag stored as a BS, set when not 0. The word read is written back
// while it still says what the flag says; otherwise 1 or 0.
template <class C, class K>
void flag_bs(C& c, bool& flag, K& kept) {
    std::int16_t raw = 0;
    if constexpr (!C::kReading)
        raw = kept.stored && (*kept.stored != 0) == flag ? *kept.stored : static_cast<std::int16_t>(flag ? 1 : 0);
    c.bs(raw);
    if constexpr (C::kReading) {
        flag = raw != 0;
        if (raw == 0 || raw == 1)
            kept.stored.reset();
        else
            kept.stored = raw;
    }
}

// A distance that is there when its BS flag is not 0.
template <class C, class D, class K>
void optional_distance(C& c, D& distance, K& kept) {
    bool present = distance.has_value();
    flag_bs(c, present, kept);
    if (!present) return;
    if constexpr (C::kReading) {
        distance.emplace();
        c.bd(*distance);
    } else {
        c.bd(*distance);
    }
}

// The first three rows of a transform, row by row; the fourth is always
// (0, 0, 0, 1).
template <class C, class M>
void transform_rows(C& c, M& m) {
    for (std::size_t i = 0; i < 12; ++i) c.bd(m.m[i]);
    if constexpr (C::kReading) {
        m.m[12] = m.m[13] = m.m[14] = 0.0;
        m.m[15] = 1.0;
    }
}

template <class C, class S>
void spatial_filter_fields(C& c, S& s) {
    // Every boundary point is two raw doubles.
    const std::size_t n = c.count_bs(s.boundary.size(), 128);
    c.items(s.boundary, n, [&](auto& p) { c.rd2(p); });
    c.bd3(s.normal);
    c.bd3(s.origin);
    bool display = s.display_boundary;
    flag_bs(c, display, s.stored_display_boundary);
    if constexpr (C::kReading) s.display_boundary = display;
    optional_distance(c, s.front_clip, s.stored_front_flag);
    optional_distance(c, s.back_clip, s.stored_back_flag);
    transform_rows(c, s.inverse_block_transform);
    transform_rows(c, s.clip_bound_transform);
}

// Version 1's north angle: the angle read is written back while the north
// direction is still the one it gives; otherwise the direction's angle.
template <class C, class G>
void north_angle(C& c, G& g) {
    double angle = 0.0;
    if constexpr (!C::kReading)
        angle = g.stored_north_angle.stored && north_of_angle(*g.stored_north_angle.stored) == g.north_direction
                    ? *g.stored_north_angle.stored
                    : angle_of_north(g.north_direction);
    c.bd(angle);
    if constexpr (C::kReading) {
        g.stored_north_angle.stored = angle;
        g.north_direction = north_of_angle(angle);
    }
}

// Version 1 stores one unit and one unit scale for both axes.
template <class C, class G>
void version_1_head(C& c, G& g, Vector3& first_point) {
    if constexpr (C::kReading) g.reference_point = first_point;
    c.bl(g.horizontal_units);
    c.bd3(g.design_point);
    c.bd3(g.v1_vector);
    c.bd3(g.up_direction);
    north_angle(c, g);
    c.bd3(g.v1_scale_vector);
    c.t(g.coordinate_system);
    c.t(g.geo_rss_tag);
    c.bd(g.horizontal_unit_scale);
    c.t(g.datum_name);
    c.t(g.wkt);
    if constexpr (C::kReading) {
        g.vertical_units = g.horizontal_units;
        g.vertical_unit_scale = g.horizontal_unit_scale;
    }
}

template <class C, class G>
void projection_fields(C& c, G& g) {
    c.bl(g.scale_estimation);
    c.bd(g.user_scale_factor);
    c.b(g.sea_level_correction);
    c.bd(g.sea_level_elevation);
    c.bd(g.projection_radius);
}

template <class C, class G>
void later_version_head(C& c, G& g, Vector3& first_point) {
    if constexpr (C::kReading) g.design_point = first_point;
    c.bd3(g.reference_point);
    c.bd(g.horizontal_unit_scale);
    c.bl(g.horizontal_units);
    c.bd(g.vertical_unit_scale);
    c.bl(g.vertical_units);
    c.bd3(g.up_direction);
    c.rd2(g.north_direction);
    projection_fields(c, g);
    c.t(g.coordinate_system);
    c.t(g.geo_rss_tag);
}

template <class C, class G>
void version_1_tail(C& c, G& g) {
    c.b(g.has_civil_data);
    c.b(g.v1_flag_1);
    c.rd2(g.v1_point_1);
    c.rd2(g.v1_point_2);
    c.bl(g.v1_long_1);
    c.bl(g.v1_long_2);
    c.b(g.v1_flag_2);
    c.rd2(g.v1_point_3);
    c.rd2(g.v1_point_4);
    c.b(g.v1_flag_3);
    c.bd(g.v1_real_1);
    c.bd(g.v1_real_2);
    projection_fields(c, g);
}

template <class C, class G>
void geo_data_fields(C& c, G& g) {
    c.bl(g.version);
    c.h(g.host_block, 4);
    c.bs(g.coordinates_type);
    // The first point is the reference point in version 1, else the design point.
    Vector3 first_point = g.version == 1 ? g.reference_point : g.design_point;
    c.bd3(first_point);
    if (g.version == 1)
        version_1_head(c, g, first_point);
    else
        later_version_head(c, g, first_point);
    c.t(g.observation_from_tag);
    c.t(g.observation_to_tag);
    c.t(g.observation_coverage_tag);
    // A mesh point is four raw doubles; a face three BL of at least two bits.
    const std::size_t points = signed_count_bl(c, g.mesh_points.size(), 4 * 64, g.stored_point_count);
    c.items(g.mesh_points, points, [&](auto& p) {
        c.rd2(p.source);
        c.rd2(p.destination);
    });
    const std::size_t faces = signed_count_bl(c, g.mesh_faces.size(), 3 * 2, g.stored_face_count);
    c.items(g.mesh_faces, faces, [&](auto& f) {
        for (auto& index : f) c.bl(index);
    });
    if (g.version == 1) version_1_tail(c, g);
}

}  // namespace

void read_body(RecordReadCodec& c, GeoData& o) { geo_data_fields(c, o); }
void write_body(RecordWriteCodec& c, const GeoData& o) { geo_data_fields(c, o); }
void visit_body(RecordHandleCodec& c, GeoData& o) { geo_data_fields(c, o); }
void read_body(RecordReadCodec& c, SpatialFilter& o) { spatial_filter_fields(c, o); }
void write_body(RecordWriteCodec& c, const SpatialFilter& o) { spatial_filter_fields(c, o); }
void visit_body(RecordHandleCodec& c, SpatialFilter& o) { spatial_filter_fields(c, o); }

}  // namespace tessark
