// The reader of LEADER records: the vertex path, the dimension style, the
// annotation and the four vectors of the leader's plane.
#include <cstdint>

#include "entities/kinds/leader.hpp"
#include "io/dxf/reader/loop/kind_records.hpp"

namespace tessark {

namespace {

bool take_flag_is_one(const DxfPair& p, bool& f) {
    const auto v = p.value.as_i16();
    if (v) f = *v == 1;
    return v.has_value();
}
bool take_annotation_kind(const DxfPair& p, LeaderAnnotationKind& f) {
    const auto v = p.value.as_i16();
    if (v) f = (*v >= 0 && *v <= 2) ? static_cast<LeaderAnnotationKind>(*v) : LeaderAnnotationKind::None;
    return v.has_value();
}

constexpr CodeRow<Leader> kLeaderCodes[] = {
    Rows<Leader>::at<&Leader::dimension_style_name, take_text>(3),
    Rows<Leader>::at<&Leader::text_height, take_real>(40),
    Rows<Leader>::at<&Leader::text_width, take_real>(41),
    Rows<Leader>::at<&Leader::arrowhead_enabled, take_flag16>(71),
    Rows<Leader>::at<&Leader::is_spline, take_flag_is_one>(72),
    Rows<Leader>::at<&Leader::annotation_kind, take_annotation_kind>(73),
    Rows<Leader>::at<&Leader::hookline_along_horizontal, take_flag_is_one>(74),
    Rows<Leader>::at<&Leader::has_hookline, take_flag16>(75),
    Rows<Leader>::at<&Leader::annotation_handle, take_handle>(340),
};

}  // namespace

EntityResult read_leader_record(DxfPairReader& r) {
    Leader e = new_leader();
    e.annotation_kind = LeaderAnnotationKind::Text;
    auto pts = points(210, 211, 212, 213);
    PointAccumulator vertex;
    bool pending = false;
    const auto close_vertex = [&] {
        if (pending && vertex.complete()) e.vertices.push_back(vertex.point_or({}));
        vertex.clear();
        pending = false;
    };
    auto st = read_kind_record<Leader>(r, e.common, pts, {}, kLeaderCodes, e, [&](const DxfPair& p) -> Result<bool> {
        switch (p.code) {
            case 10:
                close_vertex();
                pending = true;
                add_coordinate(vertex, p);
                return true;
            case 20:
            case 30:
                if (pending) add_coordinate(vertex, p);
                return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    close_vertex();
    pts.assign(e, {&Leader::normal, &Leader::horizontal_direction, &Leader::block_offset, &Leader::annotation_offset});
    return std::optional<EntityType>(EntityType(std::move(e)));
}

}  // namespace tessark
