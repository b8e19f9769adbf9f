// Geographic data and spatial filters.
#include "io/dxf/reader/objects/object_readers.hpp"

namespace tessark {

namespace dxf_geo_objects {
namespace {

// The most mesh points and faces one geographic record keeps.
constexpr std::size_t kGeoMeshLimit = 100000;
// The most boundary points one spatial filter keeps.
constexpr std::size_t kFilterBoundaryLimit = 100000;

void take_double(const DxfPair& p, double& field) { take_real(p, field); }

// Handles pairs as they arrive. Values that span several pairs wait in optionals until the last
// pair of their group completes them.
Result<NonGraphicalObject> read_geo_data(DxfObjectCall& call) {
    GeoData g;
    // These defaults stand for records that leave the pairs out. The version also decides how a
    // 303 text is used, so it needs a value before any 90 is read.
    g.version = 2;
    g.horizontal_unit_scale = g.vertical_unit_scale = 1.0;
    g.user_scale_factor = 1.0;
    g.v1_scale_vector = {1.0, 1.0, 1.0};
    // True between the two marker texts, where codes such as 14, 24, 93 and 94 fill the v1 members
    // instead of their usual targets.
    bool in_civil = false;
    std::optional<double> source_x, source_y, destination_x;
    std::optional<std::int32_t> face_a, face_b;
    RecordState& state = call.state;
    auto st = read_object_record(call.reader, state, [&](const DxfPair& p) -> Result<bool> {
        const int c = p.code;
        if (c == 330) {
            if (!state.owner) return false;  // the owner: the loop's
            g.host_block = parse_hex_handle(p.text);
            return true;
        }
        // The comma expression sets both flags and then returns true. has_civil_data stays set
        // after the end marker, which clears in_civil only. Other texts under codes 3 and 4 aren't
        // claimed.
        if (c == 3 && p.text == "CIVIL3D_DATA_BEGIN") return g.has_civil_data = in_civil = true, true;
        if (c == 4 && p.text == "CIVIL3D_DATA_END") return in_civil = false, true;
        // Must come before the general switch, or a 14 and 24 inside the block would be taken for
        // mesh destinations. Codes not listed here break out and are still handled by the general
        // switch.
        if (in_civil) {
            const auto real = [&] { return p.value.as_double().value_or(0.0); };
            switch (c) {
                case 14: g.v1_point_1.x = real(); return true;
                case 24: g.v1_point_1.y = real(); return true;
                case 15: g.v1_point_2.x = real(); return true;
                case 25: g.v1_point_2.y = real(); return true;
                case 16: g.v1_point_3.x = real(); return true;
                case 26: g.v1_point_3.y = real(); return true;
                case 17: g.v1_point_4.x = real(); return true;
                case 27: g.v1_point_4.y = real(); return true;
                case 54: g.v1_real_1 = real(); return true;
                case 140: g.v1_real_2 = real(); return true;
                case 292: take_bool(p, g.v1_flag_1); return true;
                case 293: take_bool(p, g.v1_flag_2); return true;
                case 93: g.v1_long_1 = p.value.as_i32().value_or(0); return true;
                case 94: g.v1_long_2 = p.value.as_i32().value_or(0); return true;
                default: break;
            }
        }
        switch (c) {
            case 13: source_x = p.value.as_double(); return true;
            case 23: source_y = p.value.as_double(); return true;
            case 14: destination_x = p.value.as_double(); return true;
            case 24:
                // The 24 pair closes a mesh point, which is stored only if all four numbers were
                // read: 13 = 1, 23 = 2, 14 = 5, 24 = 6 gives source (1, 2) and destination (5, 6).
                if (const auto y = p.value.as_double(); y && source_x && source_y && destination_x &&
                                                        g.mesh_points.size() < kGeoMeshLimit)
                    g.mesh_points.push_back({{*source_x, *source_y}, {*destination_x, *y}});
                // Cleared even when nothing was stored, so that leftovers of an incomplete point
                // can't be joined to the next one.
                source_x.reset(), source_y.reset(), destination_x.reset();
                return true;
            case 97: face_a = p.value.as_i32(); return true;
            case 98: face_b = p.value.as_i32(); return true;
            case 99:
                // Faces follow the same scheme: 97 and 98 wait, and 99 stores the three numbers as
                // one face if all were readable and the limit isn't reached.
                if (const auto v = p.value.as_i32(); v && face_a && face_b && g.mesh_faces.size() < kGeoMeshLimit)
                    g.mesh_faces.push_back({*face_a, *face_b, *v});
                face_a.reset(), face_b.reset();
                return true;
            case 10: take_double(p, g.design_point.x); return true;
            case 20: take_double(p, g.design_point.y); return true;
            case 30: take_double(p, g.design_point.z); return true;
            case 11: take_double(p, g.reference_point.x); return true;
            case 21: take_double(p, g.reference_point.y); return true;
            case 31: take_double(p, g.reference_point.z); return true;
            case 12: take_double(p, g.north_direction.x); return true;
            case 22: take_double(p, g.north_direction.y); return true;
            case 210: take_double(p, g.up_direction.x); return true;
            case 220: take_double(p, g.up_direction.y); return true;
            case 230: take_double(p, g.up_direction.z); return true;
            case 40: take_double(p, g.horizontal_unit_scale); return true;
            case 41: take_double(p, g.vertical_unit_scale); return true;
            case 141: take_double(p, g.user_scale_factor); return true;
            case 142: take_double(p, g.sea_level_elevation); return true;
            case 143: take_double(p, g.projection_radius); return true;
            case 70: take_i16(p, g.coordinates_type); return true;
            // Needs to come before a 303 pair to have an effect on it, since that case tests the
            // version at the moment it is met.
            case 90: take_i32(p, g.version); return true;
            case 91: take_i32(p, g.horizontal_units); return true;
            case 92: take_i32(p, g.vertical_units); return true;
            case 95: take_i32(p, g.scale_estimation); return true;
            case 294: take_bool(p, g.sea_level_correction); return true;
            // Assigns, while 303 appends for versions other than 1, so the 301 piece has to come
            // first: "AB" and then "CD" gives "ABCD".
            case 301: g.coordinate_system = p.text; return true;
            case 303:
                // Version 1 holds its datum name here; later versions the
                // rest of a long coordinate-system text.
                if (g.version == 1) g.datum_name = p.text;
                else g.coordinate_system += p.text;
                return true;
            case 302: g.geo_rss_tag = p.text; return true;
            case 305: g.observation_from_tag = p.text; return true;
            case 306: g.observation_to_tag = p.text; return true;
            case 307: g.observation_coverage_tag = p.text; return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    return NonGraphicalObject(std::move(g));
}

// Boundary points are stored as they come, but the 40 values are gathered first and split into two
// matrices after the record ends, because their meaning depends on their position.
Result<NonGraphicalObject> read_spatial_filter(DxfObjectCall& call) {
    SpatialFilter f;
    // Used when the record has no normal or display pair: the z axis, and a visible boundary.
    f.normal = {0.0, 0.0, 1.0};
    f.display_boundary = true;
    std::optional<double> pending_x;
    bool front_flag = false;
    std::vector<double> values;  // the 40 values that are no front clip
    auto st = read_object_record(call.reader, call.state, [&](const DxfPair& p) -> Result<bool> {
        switch (p.code) {
            case 10:
                if (const auto x = p.value.as_double()) pending_x = x;
                return true;
            case 20:
                if (const auto y = p.value.as_double(); y && pending_x && f.boundary.size() < kFilterBoundaryLimit)
                    f.boundary.push_back({*pending_x, *y});
                // An x serves one point only; a second 20 without a new 10 adds nothing.
                pending_x.reset();
                return true;
            case 71: {
                const auto v = p.value.as_i16();
                // Only a readable 0 hides the boundary; a value that can't be read leaves it
                // shown.
                f.display_boundary = !(v && *v == 0);
                return true;
            }
            case 72: {
                // Has to be read before the first 40, which is where the flag is used.
                const auto v = p.value.as_i16();
                front_flag = v && *v != 0;
                return true;
            }
            case 40:
                if (const auto d = p.value.as_double()) {
                    // With the flag set, the first 40 is the front clip and the next 24 are matrix
                    // values; without it, the first 24 all are. The values.empty() test keeps a
                    // flag that arrives late from taking a number out of the middle of a matrix.
                    // Numbers past the 24th are dropped.
                    if (front_flag && !f.front_clip && values.empty()) f.front_clip = *d;
                    else if (values.size() < 24) values.push_back(*d);
                }
                return true;
            case 41:
                if (const auto d = p.value.as_double()) f.back_clip = *d;
                return true;
            case 11: take_real(p, f.origin.x); return true;
            case 21: take_real(p, f.origin.y); return true;
            case 31: take_real(p, f.origin.z); return true;
            case 210: take_real(p, f.normal.x); return true;
            case 220: take_real(p, f.normal.y); return true;
            case 230: take_real(p, f.normal.z); return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    // Copies 12 numbers row by row into the upper three rows; the fourth row keeps what Matrix4
    // was built with. With from = 12, row 1 and column 2 take values[18].
    const auto fill = [&](Matrix4& m, std::size_t from) {
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) m(row, col) = values[from + static_cast<std::size_t>(row * 4 + col)];
    };
    // A matrix is filled only when all its numbers are there, which also keeps fill() within the
    // vector: 12 to 23 values set the first matrix and leave the second at its default.
    if (values.size() >= 12) fill(f.inverse_block_transform, 0);
    if (values.size() >= 24) fill(f.clip_bound_transform, 12);
    return NonGraphicalObject(std::move(f));
}

}  // namespace
}  // namespace dxf_geo_objects

std::span<const DxfKindReader> geo_object_readers() {
    // Static storage keeps the table alive after the return, as the span only refers to it.
    static constexpr DxfKindReader kReaders[] = {
        {ObjectKind::GeoData, dxf_geo_objects::read_geo_data},
        {ObjectKind::SpatialFilter, dxf_geo_objects::read_spatial_filter},
    };
    return kReaders;
}

}  // namespace tessark
