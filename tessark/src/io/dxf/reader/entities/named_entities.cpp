// The readers of the extended entities: the rarer entity kinds that one
// entity kind holds as an inner value. A record name finds its inner kind
// in the registry of those kinds (the names compared upper-cased); each
// inner kind is one code table, with its own working state, over the one
// entity record loop.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "compound_file/compound_file.hpp"
#include "document/table.hpp"
#include "entities/kinds/extended_entity.hpp"
#include "entities/kinds/mtext.hpp"
#include "io/dwg/records/entities/named_entities.hpp"
#include "io/dwg/registered_class.hpp"
#include "io/dxf/reader/loop/kind_records.hpp"

namespace tessark {

// Helpers named per file: the library is compiled in batches of files.
namespace named_entity_dxf {

using Value = ExtendedEntityData::Value;

// The position of T among the alternatives of the inner value. Registry rows carry the same
// number, which is how read_inner_kind gets from a record name to a reader.
template <class T>
constexpr std::size_t alternative_of = family_detail::AlternativeIndex<T, Value>::value;

// --- takers shared by the inner kinds ------------------------------------------

template <int Axis>
bool take_axis(const DxfPair& p, PointAccumulator& a) {
    // An unreadable coordinate leaves its axis unset, unlike take_real_or_zero, which would store
    // a zero.
    const auto d = p.value.as_double();
    if (!d) return false;
    (Axis == 0 ? a.x : Axis == 1 ? a.y : a.z) = *d;
    return true;
}

// For callers that know the axis only at run time. The result is dropped, so an unreadable
// coordinate still leaves the pair counted as taken by the caller.
void take_axis_of(const DxfPair& p, PointAccumulator& a, int axis) {
    if (axis == 0) take_axis<0>(p, a);
    else if (axis == 1) take_axis<1>(p, a);
    else take_axis<2>(p, a);
}

// A real that is no real gives 0.0.
bool take_real_or_zero(const DxfPair& p, double& f) {
    f = p.value.as_double().value_or(0.0);
    return true;
}
bool take_s16(const DxfPair& p, std::int16_t& f) { return take_i16(p, f); }
bool take_s32(const DxfPair& p, std::int32_t& f) { return take_i32(p, f); }

// The three rows of a point collected into the accumulator `M`.
template <class S, PointAccumulator S::*M>
constexpr std::array<CodeRow<S>, 3> point_rows(std::int32_t x_code, std::string_view marker = {}) {
    // An x_code of 1010 gives rows for 1010, 1020 and 1030. The three share one marker, so a point
    // can be bound to its subclass as a whole.
    return {Rows<S>::template at<M, take_axis<0>>(x_code, marker),
            Rows<S>::template at<M, take_axis<1>>(x_code + 10, marker),
            Rows<S>::template at<M, take_axis<2>>(x_code + 20, marker)};
}

// Rows joined into one table.
template <class S, std::size_t... N>
constexpr auto join_rows(const std::array<CodeRow<S>, N>&... parts) {
    // The size is the sum of the parts, and i is where the next part starts: parts of 9, 6 and 3
    // rows begin at 0, 9 and 15. The rows keep the order in which they are given.
    std::array<CodeRow<S>, (N + ...)> out{};
    std::size_t i = 0;
    ((std::copy(parts.begin(), parts.end(), out.begin() + static_cast<std::ptrdiff_t>(i)), i += N), ...);
    return out;
}

// The loop of every inner kind: the kind's points and table, then `extra`,
// then the common pair step of an entity.
template <class S, std::size_t N, class Extra>
Status read_inner(DxfPairReader& r, ExtendedEntity& e, PointSet<N>& pts, const RecordLoopOptions& options,
                  std::span<const CodeRow<S>> table, S& s, Extra&& extra) {
    return read_kind_record(r, e.common, pts, options, table, s, std::forward<Extra>(extra));
}
template <class S, std::size_t N>
Status read_inner(DxfPairReader& r, ExtendedEntity& e, PointSet<N>& pts, const RecordLoopOptions& options,
                  std::span<const CodeRow<S>> table, S& s) {
    return read_kind_record(r, e.common, pts, options, table, s);
}

// Codes taken only under their subclass marker.
constexpr RecordLoopOptions kMarkerGated{.marker_gating = true};

struct NoFields {};
constexpr std::span<const CodeRow<NoFields>> kNoRows{};

// Readers move their value into the entity before looking at the status. A failed status wins
// here, and the partly filled entity is dropped.
EntityResult entity_of(Status st, ExtendedEntity&& e) {
    if (!st) return fail(st.error());
    return std::optional<EntityType>(EntityType(std::move(e)));
}

// --- parameter and grip entities -----------------------------------------------

EntityResult read_block_parameter_entity(DxfPairReader& r, std::uint8_t kind) {
    // For the parameter and grip kinds whose own data is not read: with no points and no rows,
    // just the common entity data and the kind number are kept. Kind 65 goes to
    // read_angular_constraint_entity instead.
    ExtendedEntity e;
    BlockParameterEntity k;
    k.kind = kind;
    NoFields none;
    auto pts = points();
    const auto st = read_inner(r, e, pts, RecordLoopOptions{}, kNoRows, none);
    e.data.value = std::move(k);
    return entity_of(st, std::move(e));
}

// The angular constraint parameter entity: the same code means different
// fields under different subclass markers, so every row names its marker.
struct AngularWork {
    BlockAngularConstraintParameter k;
    // The x of a two-dimensional value, held from code 10 until code 20 completes the vector.
    double pending_x = 0.0;
    // Points under collection; read_angular_constraint_entity copies them into the parameter after
    // the loop.
    PointAccumulator base, end, first, second;
    // The next free slot for a 91 pair under the two-point marker.
    std::size_t values_91 = 0;
};

constexpr std::string_view kEvalExpr = "AcDbEvalExpr";
constexpr std::string_view kBlockElement = "AcDbBlockElement";
constexpr std::string_view kBlockParameter = "AcDbBlockParameter";
constexpr std::string_view kTwoPoint = "AcDbBlock2PtParameter";
constexpr std::string_view kConstraint = "AcDbBlockConstraintParameter";
constexpr std::string_view kAngular = "AcDbBlockAngularConstraintParameterEntity";

EvalExpr& expr_of(AngularWork& w) { return w.k.two_point.parameter.element.expr; }
BlockElement& element_of(AngularWork& w) { return w.k.two_point.parameter.element; }

template <std::size_t L>
bool take_connection(const DxfPair& p, AngularWork& w) {
    // L is the list index: codes 92 to 95 append to lists 0 to 3. An unreadable number is stored
    // as 0, so the name that follows still finds an entry of its own.
    auto& list = w.k.two_point.connections[L];
    list.push_back(BlockConnection{p.value.as_i32().value_or(0), {}});
    return true;
}
template <std::size_t L>
bool take_connection_name(const DxfPair& p, AngularWork& w) {
    auto& list = w.k.two_point.connections[L];
    // Codes 301 to 304 name the newest entry of lists 0 to 3, so a name must come after its
    // number; with no entry yet it is dropped.
    if (!list.empty()) list.back().name = p.text;
    return true;
}

using AW = Rows<AngularWork>;
// The marker in each row keeps equal codes apart: 1011 is the end point under the two-point marker
// and the first point under the angular one, and 280 is a flag of two different classes. This
// works only with marker gating on in the reading call.
constexpr auto kAngularCodes = join_rows<AngularWork>(
    std::array<CodeRow<AngularWork>, 9>{
        AW::with(70, [](const DxfPair& p, AngularWork& w) { return w.k.two_point.parameter.element.expr.value_type = p.value.as_i16().value_or(0), true; }, kEvalExpr),
        AW::with(90, [](const DxfPair& p, AngularWork& w) {
            EvalExpr& x = expr_of(w);
            const std::int32_t v = p.value.as_i32().value_or(0);
            // The 70 pair must come first, as it sets value_type. After a 70 of 90, a 90 pair of 5
            // is the value itself; after a 70 of 40 the 5 goes to int_90 and the 40 pair gives the
            // value.
            if (x.value_type == 90) x.value = v;
            else x.int_90 = v;
            return true;
        }, kEvalExpr),
        AW::with(91, [](const DxfPair& p, AngularWork& w) { return expr_of(w).value = EvalExprHandle{parse_hex_handle(p.text)}, true; }, kEvalExpr),
        AW::with(98, [](const DxfPair& p, AngularWork& w) { return expr_of(w).int_98 = p.value.as_i32().value_or(0), true; }, kEvalExpr),
        AW::with(99, [](const DxfPair& p, AngularWork& w) { return expr_of(w).int_99 = p.value.as_i32().value_or(0), true; }, kEvalExpr),
        AW::with(1, [](const DxfPair& p, AngularWork& w) { return expr_of(w).value = p.text, true; }, kEvalExpr),
        AW::with(10, [](const DxfPair& p, AngularWork& w) { return w.pending_x = p.value.as_double().value_or(0.0), true; }, kEvalExpr),
        AW::with(20, [](const DxfPair& p, AngularWork& w) { return expr_of(w).value = Vector2{w.pending_x, p.value.as_double().value_or(0.0)}, true; }, kEvalExpr),
        AW::with(40, [](const DxfPair& p, AngularWork& w) { return expr_of(w).value = p.value.as_double().value_or(0.0), true; }, kEvalExpr),
    },
    std::array<CodeRow<AngularWork>, 6>{
        AW::with(300, [](const DxfPair& p, AngularWork& w) { return element_of(w).name = p.text, true; }, kBlockElement),
        AW::with(98, [](const DxfPair& p, AngularWork& w) { return element_of(w).value_98 = p.value.as_i32().value_or(0), true; }, kBlockElement),
        AW::with(99, [](const DxfPair& p, AngularWork& w) { return element_of(w).value_99 = p.value.as_i32().value_or(0), true; }, kBlockElement),
        AW::with(1071, [](const DxfPair& p, AngularWork& w) { return element_of(w).value_1071 = p.value.as_i32().value_or(0), true; }, kBlockElement),
        AW::with(280, [](const DxfPair& p, AngularWork& w) { return w.k.two_point.parameter.flag_280 = p.value.as_i16().value_or(0) != 0, true; }, kBlockParameter),
        AW::with(281, [](const DxfPair& p, AngularWork& w) { return w.k.two_point.parameter.flag_281 = p.value.as_i16().value_or(0) != 0, true; }, kBlockParameter),
    },
    point_rows<AngularWork, &AngularWork::base>(1010, kTwoPoint),
    point_rows<AngularWork, &AngularWork::end>(1011, kTwoPoint),
    std::array<CodeRow<AngularWork>, 10>{
        AW::with(91, [](const DxfPair& p, AngularWork& w) {
            // Slots fill in file order and further 91 pairs are taken but dropped, so the index
            // stays inside the array. An unreadable number takes a slot as 0.
            if (w.values_91 < w.k.two_point.values_91.size()) w.k.two_point.values_91[w.values_91++] = p.value.as_i32().value_or(0);
            return true;
        }, kTwoPoint),
        AW::with(177, [](const DxfPair& p, AngularWork& w) { return w.k.two_point.value_177 = p.value.as_i16().value_or(0), true; }, kTwoPoint),
        AW::with(92, take_connection<0>, kTwoPoint),
        AW::with(93, take_connection<1>, kTwoPoint),
        AW::with(94, take_connection<2>, kTwoPoint),
        AW::with(95, take_connection<3>, kTwoPoint),
        AW::with(301, take_connection_name<0>, kTwoPoint),
        AW::with(302, take_connection_name<1>, kTwoPoint),
        AW::with(303, take_connection_name<2>, kTwoPoint),
        AW::with(304, take_connection_name<3>, kTwoPoint),
    },
    std::array<CodeRow<AngularWork>, 1>{
        AW::with(330, [](const DxfPair& p, AngularWork& w) { return w.k.dependency_handle = parse_hex_handle(p.text), true; }, kConstraint),
    },
    std::array<CodeRow<AngularWork>, 10>{
        AW::with(96, [](const DxfPair& p, AngularWork& w) { return w.k.value_set.flags = p.value.as_i32().value_or(0), true; }, kAngular),
        AW::with(128, [](const DxfPair& p, AngularWork& w) { return take_real_or_zero(p, w.k.value_set.minimum); }, kAngular),
        AW::with(129, [](const DxfPair& p, AngularWork& w) { return take_real_or_zero(p, w.k.value_set.maximum); }, kAngular),
        AW::with(130, [](const DxfPair& p, AngularWork& w) { return take_real_or_zero(p, w.k.value_set.increment); }, kAngular),
        AW::with(131, [](const DxfPair& p, AngularWork& w) { return w.k.value_set.values.push_back(p.value.as_double().value_or(0.0)), true; }, kAngular),
        AW::with(140, [](const DxfPair& p, AngularWork& w) { return take_real_or_zero(p, w.k.value); }, kAngular),
        AW::with(280, [](const DxfPair& p, AngularWork& w) { return w.k.flag = p.value.as_i16().value_or(0) != 0, true; }, kAngular),
        AW::with(305, [](const DxfPair& p, AngularWork& w) { return w.k.first_text = p.text, true; }, kAngular),
        AW::with(306, [](const DxfPair& p, AngularWork& w) { return w.k.second_text = p.text, true; }, kAngular),
        AW::with(307, [](const DxfPair& p, AngularWork& w) { return w.k.value_set.text = p.text, true; }, kAngular),
    },
    point_rows<AngularWork, &AngularWork::first>(1011, kAngular),
    point_rows<AngularWork, &AngularWork::second>(1012, kAngular));

EntityResult read_angular_constraint_entity(DxfPairReader& r) {
    ExtendedEntity e;
    AngularWork w;
    auto pts = points();
    // Marker gating is needed here, since the table holds several rows for the same code.
    const auto st = read_inner<AngularWork>(r, e, pts, kMarkerGated, kAngularCodes, w);
    const Vector3 origin{};
    // Points that were not collected fall back to the origin.
    w.k.two_point.first_point = w.base.point_or(origin);
    w.k.two_point.second_point = w.end.point_or(origin);
    w.k.first_point = w.first.point_or(origin);
    w.k.second_point = w.second.point_or(origin);
    BlockParameterEntity k;
    // The same number that read_inner_kind tests to choose this reader, so the stored kind agrees
    // with the data beside it.
    k.kind = 65;
    k.angular_constraint = std::move(w.k);
    e.data.value = std::move(k);
    return entity_of(st, std::move(e));
}

// --- camera, remote text, arc-aligned text --------------------------------------

constexpr CodeRow<Camera> kCameraCodes[] = {
    Rows<Camera>::at<&Camera::view_handle, take_handle>(340),
};

EntityResult read_camera_entity(DxfPairReader& r) {
    ExtendedEntity e;
    Camera k;
    auto pts = points();
    // The single row collects the view handle; the rest of the record is common entity data.
    const auto st = read_inner<Camera>(r, e, pts, RecordLoopOptions{}, kCameraCodes, k);
    e.data.value = std::move(k);
    return entity_of(st, std::move(e));
}

constexpr CodeRow<RText> kRTextCodes[] = {
    Rows<RText>::at<&RText::contents, take_text>(1),
    Rows<RText>::at<&RText::style_name, take_text>(7),
    Rows<RText>::at<&RText::height, take_real>(40),
    Rows<RText>::at<&RText::rotation, take_degrees>(50),
    Rows<RText>::at<&RText::flags, take_s16>(70),
};

EntityResult read_rtext_entity(DxfPairReader& r) {
    ExtendedEntity e;
    RText k;
    // The order of the codes here fixes the order of the members in the assign call below: 10 is
    // the insertion point and 210 the normal.
    auto pts = points(10, 210);
    const auto st = read_inner<RText>(r, e, pts, RecordLoopOptions{}, kRTextCodes, k);
    pts.assign(k, {&RText::insertion_point, &RText::normal});
    // The style is known by its name only: the writer finds its entry.
    k.style_handle = 0;
    e.data.value = std::move(k);
    return entity_of(st, std::move(e));
}

// A flag of an arc-aligned text: its 16-bit word, kept where it is neither
// 0 nor 1 so that it is written again as read.
template <bool ArcAlignedText::*F, std::size_t W>
bool take_arc_text_flag(const DxfPair& p, ArcAlignedText& k) {
    // A word of 1 gives true with nothing stored, 2 gives true and stores the 2, and 0 or an
    // unreadable word gives false and clears the store. W must be a different slot for each flag,
    // or two flags would overwrite each other's word.
    const auto v = p.value.as_i16();
    k.*F = v && *v != 0;
    if (v && *v != 0 && *v != 1) k.stored_flag_words[W].stored = *v;
    else k.stored_flag_words[W].stored.reset();
    return true;
}

// The owner comes in the common part of the record (before its own
// subclass marker) and the arc after it: a 330 pair under the marker is
// the arc, any other goes to the loop's owner rule.
constexpr std::string_view kArcAlignedTextMarker = "AcDbArcAlignedText";
using AT = Rows<ArcAlignedText>;
// The flag rows use the stored-word slots 0 to 5 in the order of their codes 70, 74, 75, 76, 79
// and 280. An unreadable width factor becomes 1.0 so that the text keeps its normal width.
constexpr CodeRow<ArcAlignedText> kArcAlignedTextCodes[] = {
    AT::at<&ArcAlignedText::text, take_text>(1),
    AT::at<&ArcAlignedText::font_name, take_text>(2),
    AT::at<&ArcAlignedText::bigfont_name, take_text>(3),
    AT::at<&ArcAlignedText::style_name, take_text>(7),
    AT::at<&ArcAlignedText::radius, take_real>(40),
    AT::with(41, [](const DxfPair& p, ArcAlignedText& k) { return k.width_factor = p.value.as_double().value_or(1.0), true; }),
    AT::at<&ArcAlignedText::text_height, take_real>(42),
    AT::at<&ArcAlignedText::char_spacing, take_real>(43),
    AT::at<&ArcAlignedText::offset_from_arc, take_real>(44),
    AT::at<&ArcAlignedText::right_offset, take_real>(45),
    AT::at<&ArcAlignedText::left_offset, take_real>(46),
    AT::at<&ArcAlignedText::start_angle, take_degrees>(50),
    AT::at<&ArcAlignedText::end_angle, take_degrees>(51),
    AT::with(70, take_arc_text_flag<&ArcAlignedText::reversed_character_order, 0>),
    AT::at<&ArcAlignedText::direction, take_s16>(71),
    AT::at<&ArcAlignedText::alignment, take_s16>(72),
    AT::at<&ArcAlignedText::side, take_s16>(73),
    AT::with(74, take_arc_text_flag<&ArcAlignedText::bold, 1>),
    AT::with(75, take_arc_text_flag<&ArcAlignedText::italic, 2>),
    AT::with(76, take_arc_text_flag<&ArcAlignedText::underline, 3>),
    AT::at<&ArcAlignedText::character_set, take_s16>(77),
    AT::at<&ArcAlignedText::pitch, take_s16>(78),
    AT::with(79, take_arc_text_flag<&ArcAlignedText::font_type, 4>),
    AT::at<&ArcAlignedText::text_color, take_s32>(90),
    AT::with(280, take_arc_text_flag<&ArcAlignedText::dwg_flag, 5>),
    AT::at<&ArcAlignedText::arc_handle, take_handle>(330, kArcAlignedTextMarker),
};

EntityResult read_arc_aligned_text_entity(DxfPairReader& r) {
    ExtendedEntity e;
    ArcAlignedText k;
    auto pts = points(10, 210);
    // With gating on, the 330 row applies under the text's own marker, so an owner pair in the
    // common part does not end up as the arc.
    const auto st = read_inner<ArcAlignedText>(r, e, pts, kMarkerGated, kArcAlignedTextCodes, k);
    pts.assign(k, {&ArcAlignedText::center, &ArcAlignedText::normal});
    e.data.value = std::move(k);
    return entity_of(st, std::move(e));
}

// --- section objects ------------------------------------------------------------

// A list of vertices given point by point: a vertex with its z is appended
// at its z, one without when the next one starts or the record ends.
struct VertexRun {
    std::vector<Vector3> points;
    // The vertex being collected; it is not in points until its z arrives or flush runs.
    PointAccumulator pending;
    // Stores a vertex that had no z and drops one that is not complete. It must also run after the
    // loop, because no later pair would store the last vertex.
    void flush() {
        if (pending.complete()) points.push_back(pending.point_or({}));
        pending.clear();
    }
    void take(const DxfPair& p, int axis) {
        const double d = p.value.as_double().value_or(0.0);
        if (axis == 0) {
            // An x while a vertex is complete means that vertex had no z. The pairs 11, 21, 11, 21
            // and 31 give two vertices: the first is stored at the second 11, the other at the 31.
            if (pending.complete()) flush();
            pending.x = d;
        } else if (axis == 1) {
            pending.y = d;
        } else {
            pending.z = d;
            // The z ends the vertex. Clearing it here keeps the next x from storing it a second
            // time.
            points.push_back(pending.point_or({}));
            pending.clear();
        }
    }
};

struct SectionWork {
    SectionObject k;
    PointAccumulator vertical;
    // Two runs with separate pending points, fed by codes 11/21/31 and 12/22/32, so pairs of one
    // list do not disturb a vertex of the other.
    VertexRun vertices, back_line;
};

template <VertexRun SectionWork::*R, int Axis>
bool take_section_vertex(const DxfPair& p, SectionWork& w) {
    (w.*R).take(p, Axis);
    // True even for an unreadable coordinate, which VertexRun counts as 0.0.
    return true;
}
// Reports the pair as taken so that it goes no further, without storing it.
bool take_ignored(const DxfPair&, SectionWork&) { return true; }

constexpr std::string_view kSectionMarker = "AcDbSection";
using SW = Rows<SectionWork>;
// The scalar rows and the vertical direction are bound to the section marker, while the vertex
// rows name no marker.
constexpr auto kSectionCodes = join_rows<SectionWork>(
    std::array<CodeRow<SectionWork>, 17>{
        SW::with(1, [](const DxfPair& p, SectionWork& w) { return w.k.name = p.text, true; }, kSectionMarker),
        SW::with(40, [](const DxfPair& p, SectionWork& w) { return take_real(p, w.k.top_height); }, kSectionMarker),
        SW::with(41, [](const DxfPair& p, SectionWork& w) { return take_real(p, w.k.bottom_height); }, kSectionMarker),
        SW::with(62, [](const DxfPair& p, SectionWork& w) {
            // An unreadable color index falls back to by-layer.
            const auto v = p.value.as_i16();
            w.k.indicator_color = v ? color_from_index(*v) : Color::by_layer();
            return true;
        }, kSectionMarker),
        SW::with(70, [](const DxfPair& p, SectionWork& w) { return take_i16(p, w.k.indicator_transparency); }, kSectionMarker),
        SW::with(90, [](const DxfPair& p, SectionWork& w) { return take_i32(p, w.k.state); }, kSectionMarker),
        SW::with(91, [](const DxfPair& p, SectionWork& w) { return take_i32(p, w.k.flags); }, kSectionMarker),
        SW::with(360, [](const DxfPair& p, SectionWork& w) { return take_handle(p, w.k.section_settings_handle); }, kSectionMarker),
        SW::with(11, take_section_vertex<&SectionWork::vertices, 0>),
        SW::with(21, take_section_vertex<&SectionWork::vertices, 1>),
        SW::with(31, take_section_vertex<&SectionWork::vertices, 2>),
        SW::with(12, take_section_vertex<&SectionWork::back_line, 0>),
        SW::with(22, take_section_vertex<&SectionWork::back_line, 1>),
        SW::with(32, take_section_vertex<&SectionWork::back_line, 2>),
        // The vertex counts: the lists are as long as the vertices given.
        SW::with(92, take_ignored),
        SW::with(93, take_ignored),
        SW::with(100, take_ignored),
    },
    point_rows<SectionWork, &SectionWork::vertical>(10, kSectionMarker));

EntityResult read_section_object_entity(DxfPairReader& r) {
    ExtendedEntity e;
    SectionWork w;
    auto pts = points();
    const auto st = read_inner<SectionWork>(r, e, pts, kMarkerGated, kSectionCodes, w);
    // Both lists may end in a vertex without z, which is stored only by this flush; it has to come
    // before the points are moved out below.
    w.vertices.flush();
    w.back_line.flush();
    // A record without this direction keeps the one the section object starts with.
    w.k.vertical_direction = w.vertical.point_or(w.k.vertical_direction);
    w.k.vertices = std::move(w.vertices.points);
    w.k.back_line_vertices = std::move(w.back_line.points);
    e.data.value = std::move(w.k);
    return entity_of(st, std::move(e));
}

// --- geographic position markers ---------------------------------------------------

struct MarkerWork {
    GeoPositionMarker k;
    // The marker's position and the text's insertion point both use code 10 and are told apart by
    // the marker in their rows.
    PointAccumulator position, text_point, text_normal;
    // Filled during the loop but passed on only when embedded is set.
    MText text = new_mtext();
    // Counts of the 40 and 290 pairs seen under the marker class; the first pair and the later
    // ones go to different fields.
    std::size_t reals_40 = 0, flags_290 = 0;
    // Set by the 100 pair of the embedded text. It records that a text exists even if none of its
    // fields follow.
    bool embedded = false;
};

constexpr std::string_view kMarkerMarker = "AcDbGeoPositionMarker";
constexpr std::string_view kEmbeddedTextMarker = "AcDbMTextObjectEmbedded";
using MW = Rows<MarkerWork>;
// Codes 1, 10 and 40 occur twice, once for the marker and once for its embedded text. The 100 row
// for the embedded class stands ahead of the plain 100 row, which takes the other subclass
// markers.
constexpr auto kMarkerCodes = join_rows<MarkerWork>(
    std::array<CodeRow<MarkerWork>, 11>{
        MW::with(1, [](const DxfPair& p, MarkerWork& w) { return w.k.notes = p.text, true; }, kMarkerMarker),
        // The first 40 is the scale, every later one the landing gap; the
        // first 290 enables the frame text, every later one shows the text.
        MW::with(40, [](const DxfPair& p, MarkerWork& w) {
            // The count goes up even when the number is unreadable, so a bad first value gives a
            // radius of 0.0 and the second still lands in the gap.
            take_real_or_zero(p, w.reals_40++ == 0 ? w.k.radius : w.k.landing_gap);
            return true;
        }, kMarkerMarker),
        MW::with(90, [](const DxfPair& p, MarkerWork& w) { return take_i32(p, w.k.marker_type); }, kMarkerMarker),
        MW::with(280, [](const DxfPair& p, MarkerWork& w) {
            // Keeps the low byte: 258 gives 2 and -1 gives 255.
            w.k.text_alignment = static_cast<std::uint8_t>(p.value.as_i16().value_or(0) & 0xFF);
            return true;
        }, kMarkerMarker),
        MW::with(290, [](const DxfPair& p, MarkerWork& w) {
            // The result of take_bool is not used for the count, so an unreadable first flag does
            // not shift the second into its place.
            take_bool(p, w.flags_290++ == 0 ? w.k.flag_1 : w.k.flag_2);
            return true;
        }, kMarkerMarker),
        MW::with(100, [](const DxfPair&, MarkerWork& w) { return w.embedded = true, true; }, kEmbeddedTextMarker),
        MW::with(1, [](const DxfPair& p, MarkerWork& w) { return w.text.contents = p.text, true; }, kEmbeddedTextMarker),
        MW::with(7, [](const DxfPair& p, MarkerWork& w) { return w.text.style_name = p.text, true; }, kEmbeddedTextMarker),
        MW::with(40, [](const DxfPair& p, MarkerWork& w) { return take_real(p, w.text.text_height); }, kEmbeddedTextMarker),
        MW::with(41, [](const DxfPair& p, MarkerWork& w) { return take_real(p, w.text.reference_width); }, kEmbeddedTextMarker),
        MW::with(100, [](const DxfPair&, MarkerWork&) { return true; }),
    },
    point_rows<MarkerWork, &MarkerWork::position>(10, kMarkerMarker),
    point_rows<MarkerWork, &MarkerWork::text_point>(10, kEmbeddedTextMarker),
    point_rows<MarkerWork, &MarkerWork::text_normal>(210, kEmbeddedTextMarker));

EntityResult read_position_marker_entity(DxfPairReader& r) {
    ExtendedEntity e;
    MarkerWork w;
    auto pts = points();
    const auto st = read_inner<MarkerWork>(r, e, pts, kMarkerGated, kMarkerCodes, w);
    // Must come before the text is completed, as the text falls back to this position when it has
    // no point of its own.
    w.k.position = w.position.point_or(w.k.position);
    // Without the embedded marker the model keeps no text, rather than one made of defaults.
    if (w.embedded) {
        w.text.insertion_point = w.text_point.point_or(w.k.position);
        w.text.normal = w.text_normal.point_or({0, 0, 1});
        w.k.mtext = std::move(w.text);
    }
    e.data.value = std::move(w.k);
    return entity_of(st, std::move(e));
}

// --- coordination models -------------------------------------------------------------

// The 40 values: the placement row by row, then the units factor; later
// values are dropped.
struct CoordinationWork {
    CoordinationModel k;
    std::vector<double> values;
};
// Sixteen matrix elements and one units factor, which therefore has index 16.
constexpr std::size_t kCoordinationValues = 17;

constexpr CodeRow<CoordinationWork> kCoordinationCodes[] = {
    Rows<CoordinationWork>::with(40, [](const DxfPair& p, CoordinationWork& w) {
        // An unreadable number is stored as 0.0 instead of being skipped; skipping it would shift
        // every later element of the matrix by one.
        if (w.values.size() < kCoordinationValues) w.values.push_back(p.value.as_double().value_or(0.0));
        return true;
    }),
    Rows<CoordinationWork>::with(70, [](const DxfPair& p, CoordinationWork& w) { return w.k.value_16 = p.value.as_i16().value_or(0), true; }),
    Rows<CoordinationWork>::with(340, [](const DxfPair& p, CoordinationWork& w) { return w.k.definition_handle = parse_hex_handle(p.text), true; }),
    Rows<CoordinationWork>::with(100, [](const DxfPair&, CoordinationWork&) { return true; }),
};

EntityResult read_coordination_model_entity(DxfPairReader& r) {
    ExtendedEntity e;
    CoordinationWork w;
    auto pts = points();
    const auto st = read_inner<CoordinationWork>(r, e, pts, RecordLoopOptions{}, kCoordinationCodes, w);
    // A placement needs all its 16 values; with fewer the model stands
    // where it was defined (the identity), not collapsed to a point.
    w.k.placement = Matrix4::identity();
    // Copies the matrix part alone. With 12 values both defaults stay, with 16 the placement is
    // set and the factor is 1.0, and with 17 both come from the file.
    if (w.values.size() >= 16) std::copy_n(w.values.begin(), 16, w.k.placement.m.begin());
    w.k.value = w.values.size() >= kCoordinationValues ? w.values[16] : 1.0;
    e.data.value = std::move(w.k);
    return entity_of(st, std::move(e));
}

// --- point clouds --------------------------------------------------------------------

struct CloudWork {
    PointCloud k;
    // Collected by rows bound to the point cloud marker, apart from the points that the loop
    // gathers in pts.
    PointAccumulator origin;
};

constexpr std::string_view kPointCloudMarker = "AcDbPointCloud";
using CW = Rows<CloudWork>;
constexpr auto kPointCloudCodes = join_rows<CloudWork>(
    std::array<CodeRow<CloudWork>, 13>{
        CW::with(1, [](const DxfPair& p, CloudWork& w) { return w.k.saved_file_name = p.text, true; }, kPointCloudMarker),
        CW::with(2, [](const DxfPair& p, CloudWork& w) { return w.k.source_file_names.push_back(p.text), true; }, kPointCloudMarker),
        CW::with(3, [](const DxfPair& p, CloudWork& w) { return w.k.ucs_name = p.text, true; }, kPointCloudMarker),
        CW::with(330, [](const DxfPair& p, CloudWork& w) { return w.k.definition_handle = parse_hex_handle(p.text), true; }, kPointCloudMarker),
        CW::with(360, [](const DxfPair& p, CloudWork& w) { return w.k.reactor_handle = parse_hex_handle(p.text), true; }, kPointCloudMarker),
        CW::with(70, [](const DxfPair& p, CloudWork& w) { return w.k.class_version = p.value.as_i16().value_or(0), true; }, kPointCloudMarker),
        CW::with(92, [](const DxfPair& p, CloudWork& w) {
            const auto v = p.value.as_int();
            return w.k.point_count = v ? static_cast<std::uint64_t>(*v) : 0, true;
        }),
        CW::with(40, [](const DxfPair& p, CloudWork& w) { return take_real_or_zero(p, w.k.intensity_values[0]); }),
        CW::with(41, [](const DxfPair& p, CloudWork& w) { return take_real_or_zero(p, w.k.intensity_values[1]); }),
        CW::with(42, [](const DxfPair& p, CloudWork& w) { return take_real_or_zero(p, w.k.intensity_values[2]); }),
        CW::with(43, [](const DxfPair& p, CloudWork& w) { return take_real_or_zero(p, w.k.intensity_values[3]); }),
        CW::with(71, [](const DxfPair& p, CloudWork& w) { return w.k.intensity_scheme = p.value.as_i16().value_or(0), true; }),
        CW::with(290, [](const DxfPair& p, CloudWork& w) { return take_bool(p, w.k.show_intensity), true; }),
    },
    std::array<CodeRow<CloudWork>, 2>{
        CW::with(90, [](const DxfPair&, CloudWork&) { return true; }),
        CW::with(100, [](const DxfPair&, CloudWork&) { return true; }),
    },
    point_rows<CloudWork, &CloudWork::origin>(10, kPointCloudMarker));

EntityResult read_point_cloud_entity(DxfPairReader& r) {
    ExtendedEntity e;
    CloudWork w;
    // The numbers passed to pts.get below are places in this list: 0 is code 11, 2 is code 13 and
    // 5 is code 212. Inserting a code means renumbering the calls after it.
    auto pts = points(11, 12, 13, 210, 211, 212);
    const auto st = read_inner<CloudWork>(r, e, pts, kMarkerGated, kPointCloudCodes, w);
    // An alias into w.k, so the fields must be set before the move into the entity below.
    PointCloud& k = w.k;
    k.origin = w.origin.point_or(k.origin);
    k.extents_min = pts.get(0, k.extents_min);
    k.extents_max = pts.get(1, k.extents_max);
    k.ucs_origin = pts.get(2, k.ucs_origin);
    k.ucs_x_axis = pts.get(3, k.ucs_x_axis);
    k.ucs_y_axis = pts.get(4, k.ucs_y_axis);
    k.ucs_z_axis = pts.get(5, k.ucs_z_axis);
    e.data.value = std::move(w.k);
    return entity_of(st, std::move(e));
}

// The extended point cloud: its frame, its name and settings, and its
// crop boundaries, each opened by a 280 pair: first its point, then (after
// the 93 count) its vertices, each appended at its z.
struct CropWork {
    PointCloudClipBoundary b;
    PointAccumulator point, axis_u, axis_v, vertex;
    // The z values of the vertices, one for each entry of b.points, which holds x and y alone.
    std::vector<double> heights;
    // Tells what 13, 23 and 33 mean: the boundary's point while false, its vertices once the 93
    // pair has set it.
    bool vertex_mode = false;
    // The number of 290 pairs seen in this boundary.
    std::size_t flags = 0;
};

struct CloudExWork {
    PointCloudEx k;
    // The texts after the name, at most three.
    std::vector<std::string> more_texts;
    // The count of 71 pairs: the first goes to value_71_first, and of the later ones the last
    // stays in value_71_last.
    std::size_t values_71 = 0;
    std::int16_t value_70 = 0, value_71_first = 0, value_71_last = 0, value_72 = 0;
    std::int32_t value_90 = 0, value_91 = 0;
    double real_40 = 0.0, real_41 = 0.0;
    std::optional<CropWork> crop;

    // Finishes the open boundary and appends it to the cloud; does nothing when none is open. It
    // runs at each 280 pair, which opens the next boundary, and once after the loop for the last
    // one.
    void close_crop() {
        if (!crop) return;
        CropWork& c = *crop;
        // The heights move over together with the points, so the two lists stay equally long.
        c.b.point_heights.stored = std::move(c.heights);
        // The frame of the boundary: its point and its two axes.
        const Vector3 p = c.point.point_or({}), u = c.axis_u.point_or({1, 0, 0}), v = c.axis_v.point_or({0, 1, 0});
        c.b.frame_reals.stored = std::array<double, 9>{p.x, p.y, p.z, u.x, u.y, u.z, v.x, v.y, v.z};
        c.b.z_min = p.z;
        c.b.z_max = v.z;
        k.clip_boundaries.push_back(std::move(c.b));
        crop.reset();
    }
};

// The crop codes; none of them is crop data while no boundary is open.
Result<bool> take_crop_code(const DxfPair& p, CloudExWork& w) {
    if (p.code == 280) {
        // The boundary before must be stored first, since emplace replaces whatever crop holds.
        w.close_crop();
        w.crop.emplace();
        w.crop->b.kind = p.value.as_i16().value_or(0);
        return true;
    }
    // Returning false leaves a 290 pair before the first boundary to the caller, which keeps it as
    // a flag of the cloud itself.
    if (!w.crop) return false;
    CropWork& c = *w.crop;
    switch (p.code) {
        case 13:
        case 23:
        case 33: {
            // The axis comes from the code: 13 gives 0, 23 gives 1 and 33 gives 2.
            take_axis_of(p, c.vertex_mode ? c.vertex : c.point, (p.code - 13) / 10);
            if (c.vertex_mode && p.code == 33) {
                // Code 33 ends a vertex. Its x and y go to the boundary and its z to heights at
                // the same position, and the clear keeps old coordinates out of the next vertex.
                const Vector3 v = c.vertex.point_or({});
                c.b.points.push_back({v.x, v.y});
                c.heights.push_back(v.z);
                c.vertex.clear();
            }
            return true;
        }
        case 93: c.vertex_mode = true; return true;
        case 213:
        case 223:
        case 233: {
            take_axis_of(p, c.axis_u.complete() ? c.axis_v : c.axis_u, (p.code - 213) / 10);
            return true;
        }
        case 290: {
            bool f = false;
            take_bool(p, f);
            // The first 290 of a boundary says whether it is inverted; later ones set the second
            // flag. The count belongs to the boundary, so it starts again at the next 280.
            if (c.flags++ == 0) c.b.inverted = f;
            else c.b.flag_2.stored = f;
            return true;
        }
        default: return false;
    }
}

using XW = Rows<CloudExWork>;
constexpr CodeRow<CloudExWork> kPointCloudExCodes[] = {
    XW::with(1, [](const DxfPair& p, CloudExWork& w) {
        // The first text that is not empty becomes the name and the next three are settings; more
        // than that are dropped.
        if (w.k.name.empty()) w.k.name = p.text;
        else if (w.more_texts.size() < 3) w.more_texts.push_back(p.text);
        return true;
    }),
    XW::with(330, [](const DxfPair& p, CloudExWork& w) { return w.k.definition_handle = parse_hex_handle(p.text), true; }, kPointCloudMarker),
    XW::with(360, [](const DxfPair& p, CloudExWork& w) { return w.k.reactor_handle = parse_hex_handle(p.text), true; }, kPointCloudMarker),
    XW::with(40, [](const DxfPair& p, CloudExWork& w) { return take_real_or_zero(p, w.real_40); }),
    XW::with(41, [](const DxfPair& p, CloudExWork& w) { return take_real_or_zero(p, w.real_41); }),
    XW::with(90, [](const DxfPair& p, CloudExWork& w) { return w.value_90 = p.value.as_i32().value_or(0), true; }),
    XW::with(91, [](const DxfPair& p, CloudExWork& w) { return w.value_91 = p.value.as_i32().value_or(0), true; }),
    XW::with(70, [](const DxfPair& p, CloudExWork& w) { return w.value_70 = p.value.as_i16().value_or(0), true; }),
    XW::with(71, [](const DxfPair& p, CloudExWork& w) {
        (w.values_71++ == 0 ? w.value_71_first : w.value_71_last) = p.value.as_i16().value_or(0);
        return true;
    }),
    XW::with(72, [](const DxfPair& p, CloudExWork& w) { return w.value_72 = p.value.as_i16().value_or(0), true; }),
    XW::with(92, [](const DxfPair&, CloudExWork&) { return true; }),
    XW::with(100, [](const DxfPair&, CloudExWork&) { return true; }),
};

EntityResult read_point_cloud_ex_entity(DxfPairReader& r) {
    ExtendedEntity e;
    CloudExWork w;
    std::array<bool, 6> flags{};  // 290 (no boundary open) to 295
    auto pts = points(10, 11, 12, 210, 211, 212);
    const auto st = read_inner<CloudExWork>(
        r, e, pts, kMarkerGated, kPointCloudExCodes, w, [&](const DxfPair& p) -> Result<bool> {
            // The crop codes come first because 290 has two meanings: inside a boundary it belongs
            // to the crop, before one it is flag 0 below. An error or a taken pair ends the step
            // here.
            if (auto taken = take_crop_code(p, w); !taken || *taken) return taken;
            if (p.code >= 290 && p.code <= 295) {
                take_bool(p, flags[static_cast<std::size_t>(p.code - 290)]);
                return true;
            }
            return false;
        });
    // The last boundary has no 280 pair after it and would be lost without this call.
    w.close_crop();
    PointCloudEx& k = w.k;
    k.extents_min = pts.get(0, k.extents_min);
    k.extents_max = pts.get(1, k.extents_max);
    k.ucs_origin = pts.get(2, k.ucs_origin);
    k.ucs_x_axis = pts.get(3, k.ucs_x_axis);
    k.ucs_y_axis = pts.get(4, k.ucs_y_axis);
    k.ucs_z_axis = pts.get(5, k.ucs_z_axis);
    k.class_version = w.value_70;
    // Flag 0 is the 290 pair met while no boundary was open.
    k.locked = flags[0];
    // Pads with empty texts, so the model holds exactly three however few the record gave.
    w.more_texts.resize(3);
    k.setting_texts = std::move(w.more_texts);
    k.setting_reals = {w.real_40, w.real_41};
    k.setting_values_32 = {w.value_90, w.value_91};
    // The record's three closing flags (292 to 294) follow its 16-bit
    // settings.
    k.setting_values_16 = {w.value_71_first, w.value_71_last, w.value_72, std::int16_t{flags[2]},
                           std::int16_t{flags[3]}, std::int16_t{flags[4]}};
    // Codes 291 and 295; the flags between them went into the 16-bit settings above.
    k.name_flags.stored = std::array<bool, 2>{flags[1], flags[5]};
    e.data.value = std::move(w.k);
    return entity_of(st, std::move(e));
}

// --- proxy entities ---------------------------------------------------------------------

// The reference kinds of the model by the code of a reference in the
// entity data: 330 soft pointer, 340 hard pointer, 350 soft owner, 360 hard
// owner.
constexpr std::uint8_t proxy_reference_kind(std::int32_t code) {
    // The default is not reached from take_proxy_code, which calls this for the four listed codes
    // alone.
    switch (code) {
        case 330: return 3;
        case 340: return 4;
        case 350: return 1;
        case 360: return 2;
        default: return 0;
    }
}

struct ProxyWork {
    // True after a 93 pair: 310 to 319 then hold entity data instead of graphics, and handle codes
    // become references.
    bool entity_data_mode = false;
    // The two graphics sizes count bytes, while data_bits counts bits.
    std::uint32_t common_graphics_size = 0, graphics_size = 0, data_bits = 0;
    std::vector<std::uint8_t> common_graphics, graphics, data;
    std::vector<ObjectReference> references;
    std::int32_t v70 = 0, v71 = 0, v91 = 0, v95 = 0, v97 = 0;
    // Stands when the record has no 90 pair; take_proxy_code uses the same number when that pair
    // is unreadable.
    std::uint32_t class_id = 498;
};

// Unreadable, zero and negative sizes all become 0, which the later steps treat as nothing
// declared.
std::uint32_t positive_size(const DxfPair& p) {
    const auto v = p.value.as_i32();
    return v && *v > 0 ? static_cast<std::uint32_t>(*v) : 0u;
}

// The marker is passed in anew for each pair, because it decides whether 92 and the binary codes
// belong to the common part of the entity or to the proxy.
Result<bool> take_proxy_code(const DxfPair& p, ProxyWork& w, std::string_view marker) {
    const bool in_entity = marker == "AcDbEntity";
    switch (p.code) {
        case 70: w.v70 = p.value.as_i16().value_or(0); return true;
        case 71: w.v71 = p.value.as_i32().value_or(0); return true;
        case 90: {
            const auto v = p.value.as_i32();
            w.class_id = v ? static_cast<std::uint32_t>(*v) : 498u;
            return true;
        }
        case 91: w.v91 = p.value.as_i32().value_or(0); return true;
        case 92:
            if (in_entity) {
                w.common_graphics_size = positive_size(p);
            } else {
                w.graphics_size = positive_size(p);
                // A graphics size leaves the entity data, so the binary pairs after it are
                // graphics again.
                w.entity_data_mode = false;
            }
            return true;
        case 93:
            // This size is in bits and is compared with the bytes held only in proxy_entity_data.
            w.data_bits = positive_size(p);
            w.entity_data_mode = true;
            return true;
        case 94: return true;
        case 95: w.v95 = p.value.as_i32().value_or(0); return true;
        case 97: w.v97 = p.value.as_i32().value_or(0); return true;
        case 100: return true;
        case 160:
            if (!in_entity) return false;
            w.common_graphics_size = positive_size(p);
            return true;
        case 330:
        case 340:
        case 350:
        case 360:
            // Before the 93 pair these codes are ordinary handles such as the owner, so they are
            // left to the common step. Taking them here would cost the entity its owner and add a
            // false reference.
            if (!w.entity_data_mode) return false;
            w.references.push_back({parse_hex_handle(p.text), proxy_reference_kind(p.code)});
            return true;
        default: break;
    }
    if (p.code < 310 || p.code > 319) return false;
    if (in_entity) {
        append_hex_bytes(w.common_graphics, p.text);
    } else if (w.entity_data_mode || (w.graphics_size > 0 && w.graphics.size() >= w.graphics_size)) {
        // Also reached without a 93 pair once the declared graphics are full. With 100 bytes
        // declared and lines of 64, two lines go to the graphics and the third comes here; the 28
        // bytes too many are cut after the loop.
        append_hex_bytes(w.data, p.text);
    } else {
        append_hex_bytes(w.graphics, p.text);
        w.entity_data_mode = false;
    }
    return true;
}

// The entity data in chunks of at most 127 bytes, each with its place and
// the bits of the declared size it holds. The total never claims more bits
// than the bytes hold: a declared size beyond them would make the written
// record promise data it has not.
BinaryChunks proxy_entity_data(const std::vector<std::uint8_t>& bytes, std::uint32_t declared_bits) {
    BinaryChunks out;
    out.bit_granular = true;
    // Computed in 64 bits, so the product does not wrap before it is compared with the declared
    // size.
    const std::uint64_t held_bits = 8ull * bytes.size();
    out.total_bits = static_cast<std::uint32_t>(std::min<std::uint64_t>(declared_bits, held_bits));
    std::uint64_t offset = 0;
    // For 200 bytes and 1590 declared bits the chunks hold 127 and 73 bytes. The first has 1016
    // bits from bit 0, the second starts at bit 1016 and holds 574, not 584, and the total is
    // 1590.
    for (std::size_t at = 0, index = 0; at < bytes.size(); at += BinaryChunks::kChunkBytes, ++index) {
        const std::size_t n = std::min(BinaryChunks::kChunkBytes, bytes.size() - at);
        BinaryChunk c;
        c.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
        c.index = static_cast<std::uint32_t>(index);
        c.start_bit = static_cast<std::uint32_t>(std::min<std::uint64_t>(offset, std::numeric_limits<std::uint32_t>::max()));
        // The test comes before the subtraction because the values are unsigned and would wrap.
        // Bytes beyond the declared size are still stored, in chunks with a bit count of 0.
        const std::uint64_t left = declared_bits > offset ? declared_bits - offset : 0;
        c.bit_count = static_cast<std::uint32_t>(std::min<std::uint64_t>(8ull * n, left));
        offset += c.bit_count;
        out.chunks.push_back(std::move(c));
    }
    return out;
}

EntityResult read_proxy_entity_record(DxfPairReader& r) {
    ExtendedEntity e;
    ProxyWork w;
    // Declared outside the loop because the callback reads state.marker, the subclass marker in
    // force for the pair being taken.
    RecordState state;
    const auto st = read_record(
        r, RecordLoopOptions{}, state, [&](const DxfPair& p) { return take_proxy_code(p, w, state.marker); },
        [&](const DxfPair& p) { return take_entity_common_code(r, p, e.common, RecordLoopOptions{}); });
    // Runs after the last use of state, which is moved from here, and before the status test.
    apply_record_state(std::move(state), e.common);
    if (!st) return fail(st.error());
    // The graphics of the common part, then the proxy graphics, each as
    // long as declared; the model holds one block of graphics, so the
    // proxy graphics stand in when the common part declared none.
    if (w.common_graphics_size > 0) {
        // Cuts to the declared size without padding: with fewer bytes than declared, those held
        // are kept as they are.
        w.common_graphics.resize(std::min<std::size_t>(w.common_graphics.size(), w.common_graphics_size));
        e.common.set_graphics(std::move(w.common_graphics));
    }
    // A declared size of 0 empties the graphics, so the tests further down find nothing to set.
    w.graphics.resize(std::min<std::size_t>(w.graphics.size(), w.graphics_size));
    BinaryChunks data = proxy_entity_data(w.data, w.data_bits);
    // Data that find_registered_class recognizes becomes a wrapped record under its own names and
    // values. The rest of the function builds a plain proxy entity from the same data and
    // references.
    if (std::optional<RegisteredClass> rc = find_registered_class(data)) {
        WrappedRecord k;
        k.dxf_name = std::move(rc->dxf_name);
        k.class_name = std::move(rc->class_name);
        k.values = std::move(rc->values);
        k.data = std::move(rc->data);
        k.object_references = std::move(w.references);
        if (!w.graphics.empty()) e.common.set_graphics(std::move(w.graphics));
        e.data.value = std::move(k);
        return std::optional<EntityType>(EntityType(std::move(e)));
    }
    ProxyEntity k;
    k.proxy_class_id = w.class_id;
    k.application_class_id = static_cast<std::uint32_t>(w.v91);
    k.original_data_is_dxf = w.v70 != 0;
    // There are two ways to give the version: 71 with 97 as separate numbers, or both packed into
    // 95. The separate pair wins as soon as one of the two is not zero.
    if (w.v71 != 0 || w.v97 != 0) {
        k.drawing_format = static_cast<std::uint32_t>(w.v71);
        k.maintenance_version = static_cast<std::uint32_t>(w.v97);
    } else {
        // The low 16 bits are the format and the high ones the maintenance version: 196641 is 3 *
        // 65536 + 33 and gives 33 and 3.
        k.drawing_format = static_cast<std::uint32_t>(w.v95) & 0xFFFFu;
        k.maintenance_version = static_cast<std::uint32_t>(w.v95 >> 16);
    }
    k.proxy_data = std::move(data);
    k.object_references = std::move(w.references);
    // Graphics already set from the common part are kept; the proxy graphics fill in only where
    // there are none.
    if (!w.graphics.empty() && !e.common.graphics()) e.common.set_graphics(std::move(w.graphics));
    e.data.value = std::move(k);
    return std::optional<EntityType>(EntityType(std::move(e)));
}

// --- OLE frames, print configurations, formats and control records -----------------------

struct OleWork {
    OleFrame k;
    // The binary pairs joined in file order; they are parsed as one block after the loop.
    std::vector<std::uint8_t> bytes;
};
constexpr CodeRow<OleWork> kOleFrameCodes[] = {
    Rows<OleWork>::with(70, [](const DxfPair& p, OleWork& w) { return w.k.flags = p.value.as_i16().value_or(0), true; }),
    Rows<OleWork>::with(71, [](const DxfPair& p, OleWork& w) { return w.k.second_value = p.value.as_i16().value_or(0), true; }),
    Rows<OleWork>::with(90, [](const DxfPair&, OleWork&) { return true; }),
    Rows<OleWork>::with(100, [](const DxfPair&, OleWork&) { return true; }),
};

EntityResult read_ole_frame_entity(DxfPairReader& r) {
    ExtendedEntity e;
    OleWork w;
    auto pts = points();
    const auto st = read_inner<OleWork>(r, e, pts, RecordLoopOptions{}, kOleFrameCodes, w, [&](const DxfPair& p) -> Result<bool> {
        // The codes from 310 to 319 are treated alike; other codes that the table leaves go to the
        // common step.
        if (p.code < 310 || p.code > 319) return false;
        append_hex_bytes(w.bytes, p.text);
        return true;
    });
    // The bytes must be parsed before the next line moves them away. They are kept beside the
    // parsed form as they were read.
    w.k.ole_data = read_compound_file(w.bytes);
    w.k.source_bytes.stored = std::move(w.bytes);
    e.data.value = std::move(w.k);
    return entity_of(st, std::move(e));
}

constexpr CodeRow<LayoutPrintConfig> kLayoutPrintConfigCodes[] = {
    Rows<LayoutPrintConfig>::with(93, [](const DxfPair& p, LayoutPrintConfig& k) {
        // Read as a signed 16-bit number and stored unsigned, so -1 becomes 65535; an unreadable
        // one becomes 0.
        return k.value_2 = static_cast<std::uint16_t>(p.value.as_i16().value_or(0)), true;
    }),
    Rows<LayoutPrintConfig>::with(100, [](const DxfPair&, LayoutPrintConfig&) { return true; }),
};

EntityResult read_layout_print_config_entity(DxfPairReader& r) {
    ExtendedEntity e;
    LayoutPrintConfig k;
    auto pts = points();
    const auto st = read_inner<LayoutPrintConfig>(r, e, pts, RecordLoopOptions{}, kLayoutPrintConfigCodes, k);
    e.data.value = std::move(k);
    return entity_of(st, std::move(e));
}

// Every pair of a format record is kept in file order; all but its
// subclass markers also go to the common data.
EntityResult read_format_entity(DxfPairReader& r) {
    ExtendedEntity e;
    FormatRecord k;
    NoFields none;
    auto pts = points();
    const auto st = read_inner(r, e, pts, RecordLoopOptions{}, kNoRows, none, [&](const DxfPair& p) -> Result<bool> {
        // The points and the table are empty, so this callback sees the pairs before the common
        // step does. Returning false for other codes lets that step use them too, for example for
        // the layer.
        k.pairs.emplace_back(p.code, p.text);
        return p.code == 100;
    });
    e.data.value = std::move(k);
    return entity_of(st, std::move(e));
}

// One table serves the four control records; read_control_entity then picks the fields by name.
// Code 90 is held at 0 or above, so both -5 and an unreadable number give 0.
constexpr CodeRow<LegacyRecord> kControlCodes[] = {
    Rows<LegacyRecord>::at<&LegacyRecord::text, take_text>(1),
    Rows<LegacyRecord>::at<&LegacyRecord::real_40, take_real_or_zero>(40),
    Rows<LegacyRecord>::at<&LegacyRecord::real_41, take_real_or_zero>(41),
    Rows<LegacyRecord>::with(70, [](const DxfPair& p, LegacyRecord& k) { return k.value_70 = p.value.as_i16().value_or(0), true; }),
    Rows<LegacyRecord>::with(71, [](const DxfPair& p, LegacyRecord& k) { return k.value_71 = p.value.as_i16().value_or(0), true; }),
    Rows<LegacyRecord>::with(90, [](const DxfPair& p, LegacyRecord& k) { return k.value_90 = std::max(0, p.value.as_i32().value_or(0)), true; }),
    Rows<LegacyRecord>::with(100, [](const DxfPair&, LegacyRecord&) { return true; }),
};

// The name must already be upper-cased, because it is compared exactly.
EntityResult read_control_entity(DxfPairReader& r, std::string_view upper_name) {
    ExtendedEntity e;
    LegacyRecord read;
    auto pts = points();
    const auto st = read_inner<LegacyRecord>(r, e, pts, RecordLoopOptions{}, kControlCodes, read);
    // Each control record keeps only the fields of its kind.
    LegacyRecord k;
    // Copying into a fresh record leaves the fields of the other kinds at their defaults: a 71
    // pair in a REPEAT is read but not kept.
    if (upper_name == "REPEAT") {
        k.kind_code = 0;
        k.value_70 = read.value_70;
    } else if (upper_name == "ENDREP") {
        k.kind_code = 1;
        k.value_70 = read.value_70;
        k.value_71 = read.value_71;
    } else if (upper_name == "LOAD") {
        k.kind_code = 2;
        k.text = std::move(read.text);
    } else {
        // JUMP among the indexed control names; the branch does not test for it.
        k.kind_code = 3;
        k.value_90 = read.value_90;
        k.real_40 = read.real_40;
        k.real_41 = read.real_41;
    }
    e.data.value = std::move(k);
    return entity_of(st, std::move(e));
}

// --- the names -----------------------------------------------------------------------------

// The inner kinds by the upper-cased record name: the registry's rows,
// then the kinds that are entity rows of their own (OLEFRAME, the proxy
// entity) and the control records, which no DWG class stores.
struct NamedKindIndex {
    struct Entry {
        // A view, not a copy: the text belongs to the registry row or to a literal, and must last
        // as long as the index.
        std::string_view name;
        std::size_t alternative;
        std::uint8_t block_kind;  // the parameter and grip entities' kind
        // Null for the names added by hand in the constructor, which have no registry row; users
        // must test it.
        const NamedEntityRow* row;
    };
    std::vector<Entry> entries;  // sorted by name

    // Lists each registry row under its class name and under its other read names, adds the names
    // without a row, and sorts at the end because find relies on the order.
    NamedKindIndex() {
        for (const NamedEntityRow& row : named_entity_rows()) {
            std::uint8_t kind = 0;
            if (row.alternative == alternative_of<BlockParameterEntity>) {
                // The row does not state its block kind, so it is found by trial: an empty
                // parameter entity of each kind from 57 to 71 is offered to row.holds until one
                // fits. If none does, the kind stays 0.
                for (std::uint8_t k = 57; k <= 71 && kind == 0; ++k) {
                    BlockParameterEntity b;
                    b.kind = k;
                    if (row.holds(Value(b))) kind = k;
                }
            }
            entries.push_back({row.class_name, row.alternative, kind, &row});
            for (const std::string_view n : row.read_names) entries.push_back({n, row.alternative, kind, &row});
        }
        entries.push_back({"OLEFRAME", alternative_of<OleFrame>, 0, nullptr});
        entries.push_back({"ACAD_PROXY_ENTITY", alternative_of<ProxyEntity>, 0, nullptr});
        for (const std::string_view n : {"LOAD", "JUMP", "REPEAT", "ENDREP"})
            entries.push_back({n, alternative_of<LegacyRecord>, 0, nullptr});
        // Must stay after the last push_back, or the binary search in find could miss names.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    }
    const Entry* find(std::string_view upper) const {
        // lower_bound gives the first name not less than the one sought, which may be a different
        // name or the end, so both are tested. The search is case-sensitive, and callers
        // upper-case first.
        const auto it = std::lower_bound(entries.begin(), entries.end(), upper,
                                         [](const Entry& e, std::string_view n) { return e.name < n; });
        return it != entries.end() && it->name == upper ? &*it : nullptr;
    }
};

const NamedKindIndex& named_kind_index() {
    // Built once, on first use; the language makes that first call thread-safe. Later calls share
    // the same index, which is const.
    static const NamedKindIndex index;
    return index;
}

// Chooses the reader by the inner kind and not by the name, so the different read names of one row
// share a reader. The name is passed on for the control records, which have one alternative for
// four names.
EntityResult read_inner_kind(DxfPairReader& r, const NamedKindIndex::Entry& k, std::string_view upper) {
    const std::size_t a = k.alternative;
    if (a == alternative_of<BlockParameterEntity>)
        return k.block_kind == 65 ? read_angular_constraint_entity(r) : read_block_parameter_entity(r, k.block_kind);
    if (a == alternative_of<Camera>) return read_camera_entity(r);
    if (a == alternative_of<SectionObject>) return read_section_object_entity(r);
    if (a == alternative_of<ArcAlignedText>) return read_arc_aligned_text_entity(r);
    if (a == alternative_of<RText>) return read_rtext_entity(r);
    if (a == alternative_of<GeoPositionMarker>) return read_position_marker_entity(r);
    if (a == alternative_of<CoordinationModel>) return read_coordination_model_entity(r);
    if (a == alternative_of<PointCloud>) return read_point_cloud_entity(r);
    if (a == alternative_of<PointCloudEx>) return read_point_cloud_ex_entity(r);
    if (a == alternative_of<ProxyEntity>) return read_proxy_entity_record(r);
    if (a == alternative_of<OleFrame>) return read_ole_frame_entity(r);
    if (a == alternative_of<LayoutPrintConfig>) return read_layout_print_config_entity(r);
    if (a == alternative_of<FormatRecord>) return read_format_entity(r);
    // Reached by elimination. A new inner kind needs its own test above this line, or it would be
    // read as a control record.
    return read_control_entity(r, upper);
}

}  // namespace named_entity_dxf

using namespace named_entity_dxf;

// The upper-cased name is needed only during the search, and the result is just compared with
// null.
bool is_generic_named_entity(std::string_view name) { return named_kind_index().find(to_upper_ascii(name)) != nullptr; }

EntityResult read_generic_named_entity(DxfPairReader& reader, std::string_view name) {
    // Kept in a variable because it is used three times: for the search, for the control records
    // and for the class name at the end.
    const std::string upper = to_upper_ascii(name);
    const NamedKindIndex::Entry* k = named_kind_index().find(upper);
    // An unknown name gives an empty result, not an error, and nothing has been read from the
    // stream at that point.
    if (!k) return std::optional<EntityType>();
    EntityResult e = read_inner_kind(reader, *k, upper);
    // Written again under the class it was read under, where that is not
    // its inner kind's own.
    if (e && *e && k->row && upper != k->row->class_name)
        if (auto* x = (*e)->get_if<ExtendedEntity>()) x->class_name = upper;
    return e;
}

}  // namespace tessark
