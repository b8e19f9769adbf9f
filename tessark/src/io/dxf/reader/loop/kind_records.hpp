#pragma once
// The pieces the entity kind readers share: the points of a record, the
// take of a kind (points, code table, extra rules) over the one record loop,
// and the declarations of the kind readers that live in files of their own.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "entities/entity_type.hpp"
#include "io/dxf/reader/entities/entity_readers.hpp"
#include "io/dxf/reader/loop/record_loop.hpp"

namespace tessark {

// The points of one record, each collected by the x code that names it.
template <std::size_t N>
struct PointSet {
    std::array<std::int32_t, N> x_codes;
    std::array<PointAccumulator, N> acc{};

    // The axis follows from the code (x, x + 10, x + 20), so that codes the
    // shared slot table does not list (211, 212 ...) collect points too.
    bool take(const DxfPair& p) {
        for (std::size_t i = 0; i < N; ++i) {
            const std::int32_t x = x_codes[i];
            if (p.code == x || p.code == x + 10 || p.code == x + 20) {
                if (const auto d = p.value.as_double()) {
                    PointAccumulator& a = acc[i];
                    (p.code == x ? a.x : p.code == x + 10 ? a.y : a.z) = *d;
                }
                return true;
            }
        }
        return false;
    }
    Vector3 get(std::size_t i, const Vector3& fallback) const { return acc[i].point_or(fallback); }
    // Each point into its field, in code order; a field keeps its value
    // where the record gave no point.
    template <typename K>
    void assign(K& e, const std::array<Vector3 K::*, N>& fields) const {
        for (std::size_t i = 0; i < N; ++i) e.*fields[i] = get(i, e.*fields[i]);
    }
};

template <typename... C>
PointSet<sizeof...(C)> points(C... codes) {
    return PointSet<sizeof...(C)>{{static_cast<std::int32_t>(codes)...}};
}

using EntityResult = Result<std::optional<EntityType>>;

// The take of a kind: its points, then its code table, then `extra` (the
// runs and the codes whose rule needs the stream or state of the reader).
template <typename S, std::size_t N, typename Extra>
Status read_kind_record(DxfPairReader& r, EntityCommon& common, PointSet<N>& pts, const RecordLoopOptions& options,
                        std::span<const CodeRow<S>> table, S& s, Extra&& extra) {
    RecordState state;
    auto st = read_record(
        r, options, state,
        [&](const DxfPair& p) -> Result<bool> {
            if (pts.take(p)) return true;
            if (take_by_table(table, p, s, state.marker, options.marker_gating)) return true;
            return extra(p);
        },
        [&](const DxfPair& p) { return take_entity_common_code(r, p, common, options); });
    apply_record_state(std::move(state), common);
    return st;
}

template <typename S, std::size_t N>
Status read_kind_record(DxfPairReader& r, EntityCommon& common, PointSet<N>& pts, const RecordLoopOptions& options,
                        std::span<const CodeRow<S>> table, S& s) {
    return read_kind_record(r, common, pts, options, table, s, [](const DxfPair&) -> Result<bool> { return false; });
}

// An integer of the record, 0 when the pair holds none.
inline std::int16_t i16_or_zero(const DxfPair& p) { return p.value.as_i16().value_or(0); }
inline std::int32_t i32_or_zero(const DxfPair& p) { return p.value.as_i32().value_or(0); }

// A kind read by its points and its code table alone.
template <typename K, std::size_t N>
Status read_table_kind(DxfPairReader& r, K& e, PointSet<N>& pts, std::span<const CodeRow<K>> table,
                       const RecordLoopOptions& options = {}) {
    return read_kind_record(r, e.common, pts, options, table, e);
}

template <typename K>
EntityResult done(Status st, K&& kind) {
    if (!st) return fail(st.error());
    return std::optional<EntityType>(EntityType(std::forward<K>(kind)));
}

// A display percentage (brightness, contrast, fade) of a 16-bit value,
// clamped to 0..100; false where the pair holds no integer.
bool take_display_percent(const DxfPair& p, std::uint8_t& f);

// The modeler data of SAT lines collected from codes 1 and 3 (nothing set
// when there are none); `version` is the modeler format version of code 70.
void set_sat_text(ModelerData& md, ModelerTextBuilder&& lines, int version);

// Takers of one 16-bit value rule each, for the code tables.
bool take_i16_u16(const DxfPair& p, std::uint16_t& f);
bool take_i16_s16(const DxfPair& p, std::int16_t& f);
bool take_horizontal_alignment(const DxfPair& p, std::uint8_t& f);
bool take_vertical_alignment(const DxfPair& p, std::uint8_t& f);

// The readers of the kinds read in files of their own.
EntityResult read_polyline_record(DxfPairReader& r);
EntityResult read_lwpolyline_record(DxfPairReader& r);
EntityResult read_text_record(DxfPairReader& r);
EntityResult read_mtext_record(DxfPairReader& r);
EntityResult read_attdef_record(DxfPairReader& r);
EntityResult read_attrib_record(DxfPairReader& r);
EntityResult read_insert_record(DxfPairReader& r);
EntityResult read_spline_record(DxfPairReader& r);
EntityResult read_helix_record(DxfPairReader& r);
EntityResult read_dimension_record(DxfPairReader& r, const EntityRow& row);
EntityResult read_hatch_record(DxfPairReader& r, const EntityRow& row);
EntityResult read_viewport_record(DxfPairReader& r);
EntityResult read_multileader_record(DxfPairReader& r);
EntityResult read_wipeout_record(DxfPairReader& r);
EntityResult read_raster_image_record(DxfPairReader& r);
EntityResult read_underlay_record(DxfPairReader& r, const EntityRow& row);
EntityResult read_mline_record(DxfPairReader& r);
EntityResult read_leader_record(DxfPairReader& r);
EntityResult read_mesh_record(DxfPairReader& r);
EntityResult read_solid3d_record(DxfPairReader& r);
EntityResult read_region_record(DxfPairReader& r);
EntityResult read_body_record(DxfPairReader& r);
EntityResult read_surface_record(DxfPairReader& r, const EntityRow& row);
EntityResult read_light_record(DxfPairReader& r);
EntityResult read_ole2frame_record(DxfPairReader& r);
// The bytes of one OLE2FRAME 310 line: two hexadecimal digits per byte (an
// odd last digit a byte of its own, a "+" allowed before each piece); none
// when any piece is bad.
std::optional<std::vector<std::uint8_t>> ole_line_bytes(std::string_view text);
EntityResult read_table_record(DxfPairReader& r);
EntityResult read_section_line_record(DxfPairReader& r);
EntityResult read_drawing_view_record(DxfPairReader& r);

}  // namespace tessark
