// The readers of the leader and the multiline: LEADER records (the vertex
// path, the dimension style, the annotation and the four vectors of the
// leader's plane) and MLINE records.
#include <cstdint>

#include "entities/kinds/leader.hpp"
#include "entities/kinds/mline.hpp"
#include "io/dxf/reader/loop/kind_records.hpp"

namespace tessark {

namespace {

// Reads leaders and multilines, two kinds whose vertices arrive as runs of repeated codes. Single
// values go through code tables, and a handler gathers the run. A vertex has no closing code: it
// is stored when the next one opens or when the record ends, so both readers close the last vertex
// themselves after the loop.
bool take_flag_is_one(const DxfPair& p, bool& f) {
    const auto v = p.value.as_i16();
    if (v) f = *v == 1;
    return v.has_value();
}
// The range is checked before the cast, so 0 to 2 are taken over and a value such as 3 becomes
// None.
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
    // A record without a 73 pair keeps Text; one whose 73 is out of range ends up with None
    // instead.
    e.annotation_kind = LeaderAnnotationKind::Text;
    auto pts = points(210, 211, 212, 213);
    PointAccumulator vertex;
    bool pending = false;
    // Stores the gathered vertex if a 10 opened it and its coordinates suffice, then resets the
    // state in either case, so that no coordinate leaks into the next vertex.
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
                // A 20 or 30 with no 10 before it is consumed and dropped.
                if (pending) add_coordinate(vertex, p);
                return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    // No further 10 follows the last vertex, so without this call the path would lose its end
    // point.
    close_vertex();
    pts.assign(e, {&Leader::normal, &Leader::horizontal_direction, &Leader::block_offset, &Leader::annotation_offset});
    return std::optional<EntityType>(EntityType(std::move(e)));
}

// The reader of MLINE records: the style, the start point and the vertices
// with the parameters of each style element.

namespace {

bool take_justification(const DxfPair& p, std::uint16_t& f) {
    const auto v = p.value.as_i16();
    // 0 and 2 are kept, and every other number is stored as 1.
    if (v) f = (*v == 0 || *v == 2) ? static_cast<std::uint16_t>(*v) : 1;
    return v.has_value();
}
bool take_low_flags(const DxfPair& p, std::uint16_t& f) {
    const auto v = p.value.as_i16();
    // Keeps the low four bits, so 19 is stored as 3.
    if (v) f = static_cast<std::uint16_t>(*v & 0x0F);
    return v.has_value();
}

constexpr CodeRow<MLine> kMLineCodes[] = {
    Rows<MLine>::at<&MLine::style_name, take_text>(2),
    Rows<MLine>::at<&MLine::scale_factor, take_real>(40),
    Rows<MLine>::at<&MLine::justification, take_justification>(70),
    Rows<MLine>::at<&MLine::flags, take_low_flags>(71),
    Rows<MLine>::at<&MLine::style_handle, take_optional_handle>(340),
};

// The vertex run: 11 opens a vertex, 74 an element of it, 41/42 its
// parameters, 75 switches to the area-fill parameters.
struct MLineRun {
    std::vector<MLineVertex> vertices;
    std::optional<MLineVertex> open;
    std::optional<MLineElement> element;
    // Values of the element being read; close_element moves them into it.
    std::vector<double> parameters, area_fill;
    bool area_fill_mode = false;
    PointSet<3> pts = points(11, 12, 13);

    // Moves the gathered values into the element and the element into the open vertex. With either
    // of them absent nothing is stored, but the lists are emptied all the same.
    void close_element() {
        if (element && open) {
            element->parameters = std::move(parameters);
            element->area_fill_parameters = std::move(area_fill);
            open->elements.push_back(std::move(*element));
        }
        element.reset();
        parameters.clear();
        area_fill.clear();
    }
    void close_vertex() {
        if (!open) return;
        // The element goes first, because it is added to the vertex that is moved away below.
        close_element();
        // The points come from the shared set, with the x and y axes as fallbacks for the
        // direction and the miter.
        open->position = pts.get(0, {});
        open->direction = pts.get(1, {1, 0, 0});
        open->miter_direction = pts.get(2, {0, 1, 0});
        vertices.push_back(std::move(*open));
        open.reset();
    }
    bool take(const DxfPair& p) {
        switch (p.code) {
            case 11:
                // The old vertex must be closed before the points are cleared, since its position
                // and directions are still in them.
                close_vertex();
                // close_vertex returns early when no vertex is open, so an element begun before
                // the first 11 is still here and would otherwise join the new vertex.
                element.reset();
                parameters.clear();
                area_fill.clear();
                for (auto& a : pts.acc) a.clear();
                pts.take(p);
                open = MLineVertex{};
                area_fill_mode = false;
                return true;
            case 21:
            case 31:
            case 12:
            case 22:
            case 32:
            case 13:
            case 23:
            case 33: return pts.take(p);
            case 74:
                close_element();
                element = MLineElement{};
                // A new element starts with line parameters again, whatever mode the previous one
                // ended in.
                area_fill_mode = false;
                return true;
            case 41:
                // The pairs 74, 41=0.5, 41=0, 75, 41=1 give the parameters 0.5 and 0 and the
                // area-fill parameter 1. Before any 74 or 75 a 41 is dropped.
                if (const auto d = p.value.as_double()) {
                    if (area_fill_mode) area_fill.push_back(*d);
                    else if (element) parameters.push_back(*d);
                }
                return true;
            case 75: area_fill_mode = true; return true;
            case 42:
                // A 42 goes to the area-fill list whether or not a 75 came before it.
                if (const auto d = p.value.as_double()) area_fill.push_back(*d);
                return true;
            default: return false;
        }
    }
};

}  // namespace

EntityResult read_mline_record(DxfPairReader& r) {
    MLine e = new_mline();
    MLineRun run;
    auto pts = points(10, 210);
    // Taken from the 73 pair alone; it is not derived from the elements the vertices hold.
    std::optional<std::int16_t> count;
    auto st = read_kind_record<MLine>(r, e.common, pts, {}, kMLineCodes, e, [&](const DxfPair& p) -> Result<bool> {
        if (p.code == 73) {
            if (const auto v = p.value.as_i16()) count = *v;
            return true;
        }
        return run.take(p);
    });
    if (!st) return fail(st.error());
    // Stores the last vertex, and with it its last element; this has to happen before the list is
    // moved into the entity.
    run.close_vertex();
    pts.assign(e, {&MLine::start_point, &MLine::normal});
    // A negative count reads as none.
    e.element_count = count && *count > 0 ? static_cast<std::uint64_t>(*count) : 0;
    e.vertices = std::move(run.vertices);
    return std::optional<EntityType>(EntityType(std::move(e)));
}

}  // namespace tessark
