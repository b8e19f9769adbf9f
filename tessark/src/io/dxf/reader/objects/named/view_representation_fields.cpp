// The class-named objects of view representations: the source manager,
// the standard, orientations, section definitions, selection sets, the
// views and their model-space sources.
#include <algorithm>

#include "io/dxf/reader/objects/named/named_object_takes.hpp"

namespace tessark {

namespace {

constexpr std::string_view kViewRepMarker = "AcDbViewRep";
constexpr std::string_view kSourceMarker = "AcDbViewRepModelSpaceSource";
constexpr std::string_view kSourceMgrMarker = "AcDbViewRepSourceMgr";
constexpr std::string_view kStandardMarker = "AcDbViewRepStandard";
constexpr std::string_view kOrientationMarker = "AcDbViewRepOrientation";
constexpr std::string_view kSectionDefinitionMarker = "AcDbViewRepSectionDefinition";
constexpr std::string_view kSelectionSetMarker = "AcDbViewRepModelSpaceViewSelSet";

// A handle group's count is cut to this; the group holds one handle more.
constexpr std::int16_t kHandleGroupLimit = 10000;

// The three values have different codes, so the order of the takes is free here.
NamedObjectKind read_view_rep_source_manager(GroupBag& bag) {
    ViewRepSourceManager s;
    s.flag = bag.take_i32(kSourceMgrMarker, 290) != 0;
    s.handle = bag.take_handle(kSourceMgrMarker, 350);
    s.value = bag.take_i32(kSourceMgrMarker, 90);
    return s;
}

// The size of the array decides how many 90s are taken, one for each element in order.
NamedObjectKind read_view_rep_standard(GroupBag& bag) {
    ViewRepStandard s;
    for (std::int32_t& v : s.values) v = bag.take_i32(kStandardMarker, 90);
    return s;
}

// The bag is left untouched: this kind has no fields to fill, and the default object is the
// result.
NamedObjectKind read_view_rep_orientation_definition(GroupBag&) { return ViewRepOrientationDefinition{}; }

// The first two vectors share code 10 and are told apart by their order; the third has code 210 to
// itself.
NamedObjectKind read_view_rep_orientation(GroupBag& bag) {
    ViewRepOrientation o;
    o.vectors[0] = bag.take_point3(kOrientationMarker, 10);
    o.vectors[1] = bag.take_point3(kOrientationMarker, 10);
    o.vectors[2] = bag.take_point3(kOrientationMarker, 210);
    return o;
}

// The three 90s go to value_1, value_2 and value_3 in that order.
NamedObjectKind read_view_rep_section_definition(GroupBag& bag) {
    constexpr std::string_view m = kSectionDefinitionMarker;
    ViewRepSectionDefinition s;
    s.value_1 = bag.take_i32(m, 90);
    s.double_1 = bag.take_f64(m, 40);
    s.value_2 = bag.take_i32(m, 90);
    s.value_3 = bag.take_i32(m, 90);
    return s;
}

// The first 90 is a value of its own and the second is the number of handles.
NamedObjectKind read_model_space_view_selection_set(GroupBag& bag) {
    constexpr std::string_view m = kSelectionSetMarker;
    ModelSpaceViewSelectionSet s;
    s.value = bag.take_i32(m, 90);
    take_counted(bag, m, bag.take_i32(m, 90), kNamedListLimit, {330},
                 [&] { s.handles.push_back(bag.take_handle(m, 330)); });
    return s;
}

// A transform: sixteen code-40 values, row by row.
void take_view_rep_matrix(GroupBag& bag, std::string_view m, std::array<double, 16>& out) {
    // Sixteen 40s are used up on each call, so a caller has to place it exactly between its other
    // code 40 takes.
    for (double& d : out) d = bag.take_f64(m, 40);
}

// An identifier as view representations give it: a 90, two 70 and eight
// 280 bytes.
void take_view_rep_guid(GroupBag& bag, std::string_view m, Guid& g) {
    // The casts keep the bits of signed values: -1 becomes 4294967295 here and 65535 in the two
    // 16-bit parts.
    g.data1 = static_cast<std::uint32_t>(bag.take_i32(m, 90));
    g.data2 = static_cast<std::uint16_t>(bag.take_i16(m, 70));
    g.data3 = static_cast<std::uint16_t>(bag.take_i16(m, 70));
    for (std::uint8_t& b : g.data4) bag_byte32(bag, m, 280, b);
}

// Takes the head numbers first and uses the first of them as the length of the list. `take` reads
// one entry, and `code` must be the code it reads.
template <class T, class F>
void take_curve_list(GroupBag& bag, std::string_view m, ViewRepCurveList<T>& list, std::int32_t code, F&& take) {
    for (std::int32_t& h : list.head) h = bag.take_i32(m, 90);
    take_counted(bag, m, list.head[0], kNamedListLimit, {code}, [&] { list.entries.push_back(take()); });
}

// Writes three coordinates for each point, so `points` times three must not exceed N. Elements
// behind the last point are left alone.
template <std::size_t N>
void take_points_into(GroupBag& bag, std::string_view m, std::array<double, N>& out, std::size_t points) {
    for (std::size_t p = 0; p < points; ++p) {
        const Vector3 v = bag.take_point3(m, 10);
        out[p * 3] = v.x;
        out[p * 3 + 1] = v.y;
        out[p * 3 + 2] = v.z;
    }
}

// The geometry kind decides which further codes belong to the component. Kinds without a branch
// take nothing and leave the geometry at its default. A branch that took one value too many or too
// few would shift flag_2 or the components after it, as they all draw on the same codes.
ViewRepRecord take_view_rep_component(GroupBag& bag) {
    constexpr std::string_view m = kViewRepMarker;
    ViewRepRecord r;
    r.values[0] = bag.take_i32(m, 90);
    r.values[1] = bag.take_i32(m, 90);
    // The 290s of these pairs come before the component's own flag, so the list must be finished
    // first.
    take_counted(bag, m, bag.take_i32(m, 90), kNamedListLimit, {330, 290}, [&] {
        ViewRepHandleFlag x;
        x.handle = bag.take_handle(m, 330);
        x.flag = bag.take_i32(m, 290) != 0;
        r.handle_flags.push_back(x);
    });
    r.value = bag.take_i32(m, 90);
    r.flag = bag.take_i32(m, 290) != 0;
    r.geometry_kind = bag.take_i32(m, 90);
    // Three points fill elements 0 to 8, and four code 40 values fill 9 to 12.
    if (r.geometry_kind == 11) {
        std::array<double, 13> g{};
        take_points_into(bag, m, g, 3);
        for (std::size_t i = 9; i < g.size(); ++i) g[i] = bag.take_f64(m, 40);
        r.geometry = g;
    } else if (r.geometry_kind == 19 || r.geometry_kind == 23) {
        // Both kinds hold two points, which fill the six elements exactly.
        std::array<double, 6> g{};
        take_points_into(bag, m, g, 2);
        r.geometry = g;
    } else if (r.geometry_kind == 42) {
        ViewRepCurve c;
        c.flag_1 = bag.take_i32(m, 70) != 0;
        c.flag_2 = bag.take_i32(m, 70) != 0;
        // Stored under the 32-bit code 90 but kept as 16 bits: 70000 would become 4464.
        c.short_1 = static_cast<std::int16_t>(bag.take_i32(m, 90));
        c.double_1 = bag.take_f64(m, 40);
        // All three lists take their head numbers from code 90, and the first two also share code
        // 40, so each must be finished before the next begins.
        take_curve_list(bag, m, c.list_1, 40, [&] { return bag.take_f64(m, 40); });
        take_curve_list(bag, m, c.list_2, 40, [&] { return bag.take_f64(m, 40); });
        take_curve_list(bag, m, c.points, 10, [&] { return bag.take_point3(m, 10); });
        r.geometry = std::move(c);
    }
    r.flag_2 = bag.take_i32(m, 290) != 0;
    return r;
}

// Turns the signed value into an unsigned one with the same bits, so -1 becomes
// 18446744073709551615.
std::uint64_t take_view_rep_id(GroupBag& bag, std::string_view m) {
    return static_cast<std::uint64_t>(take_bag_i64(bag, m, 160));
}

// One long sequence in which codes 90, 290, 330, 40 and others return many times with new
// meanings. The steps can't be reordered, and a nested list must be taken completely before the
// fields behind it.
NamedObjectKind read_view_rep(GroupBag& bag) {
    constexpr std::string_view m = kViewRepMarker;
    ViewRep v;
    for (std::int32_t& x : v.head_values) x = bag.take_i32(m, 90);
    v.text_1 = bag.take_text(m, 1);
    for (std::int32_t& x : v.values_2) x = bag.take_i32(m, 90);
    v.text_2 = bag.take_text(m, 1);
    v.long_1 = take_view_rep_id(bag, m);
    v.flag_1 = bag.take_i32(m, 290) != 0;
    v.value_3 = bag.take_i32(m, 90);
    v.long_2 = take_view_rep_id(bag, m);
    take_view_rep_guid(bag, m, v.guid);
    // The identifier has used eight 280s, so this is the ninth.
    bag_byte32(bag, m, 280, v.byte_1);
    take_view_rep_matrix(bag, m, v.doubles);
    v.value_4 = bag.take_i32(m, 90);
    v.long_3 = take_view_rep_id(bag, m);
    v.value_5 = bag.take_i32(m, 90);
    v.value_6 = bag.take_i32(m, 90);
    take_counted(bag, m, bag.take_i32(m, 90), kNamedListLimit, {90, 330, 290, 10, 40, 70},
                 [&] { v.records.push_back(take_view_rep_component(bag)); });
    // One code for each slot of handles_1, which therefore may not have more slots than this
    // table. Slots 0, 1, 5 and 6 draw on code 330 in turn, and the 340 and the two 360s must be
    // used up here before handle_2 and link_handle ask for theirs.
    constexpr std::int32_t kFirstHandleCodes[] = {330, 330, 340, 360, 360, 330, 330};
    for (std::size_t i = 0; i < v.handles_1.size(); ++i) v.handles_1[i] = bag.take_handle(m, kFirstHandleCodes[i]);
    v.raw_pair = bag.take_point2(m, 10);
    v.double_1 = bag.take_f64(m, 40);
    v.handle_2 = bag.take_handle(m, 340);
    v.flag_2 = bag.take_i32(m, 290) != 0;
    v.short_1 = bag.take_i16(m, 70);
    v.handle_3 = bag.take_handle(m, 330);
    v.handle_4 = bag.take_handle(m, 330);
    take_counted(bag, m, bag.take_i32(m, 90), kNamedListLimit, {1, 70, 330}, [&] {
        ViewRepHandleGroup g;
        g.name = bag.take_text(m, 1);
        const std::int16_t stored = bag.take_i16(m, 70);
        // A negative count can't be told from the number of handles later, so it is kept
        // separately. A stored 3 asks for four handles, -1 is kept and asks for one, and 20000 is
        // cut to 10000 and asks for 10001.
        if (stored < 0) g.stored_count.stored = stored;
        const std::int16_t count = std::clamp<std::int16_t>(stored, 0, kHandleGroupLimit);
        // One handle more than the count, as far as the handles go.
        take_counted(bag, m, count + 1, kHandleGroupLimit + 1, {330},
                     [&] { g.handles.push_back(bag.take_handle(m, 330)); });
        v.handle_groups.push_back(std::move(g));
    });
    v.link_flag = bag.take_i32(m, 90);
    // The 360 is taken on a nonzero flag alone; otherwise link_handle keeps its default.
    if (v.link_flag != 0) v.link_handle = bag.take_handle(m, 360);
    v.flag_3 = bag.take_i32(m, 290) != 0;
    v.handle_5 = bag.take_handle(m, 330);
    for (std::int32_t& x : v.values_7) x = bag.take_i32(m, 90);
    v.long_4 = take_view_rep_id(bag, m);
    for (std::int32_t& x : v.values_8) x = bag.take_i32(m, 90);
    v.long_5 = take_view_rep_id(bag, m);
    // This flag says whether the extra block follows. When it is zero, its codes are not taken and
    // v.extra stays unset.
    if (bag.take_i32(m, 290) != 0) {
        ViewRepExtra e;
        e.text = bag.take_text(m, 1);
        e.value = bag.take_i32(m, 90);
        // The entries are counted by code 91, unlike the other lists here, which use 90.
        take_counted(bag, m, bag.take_i32(m, 91), kNamedListLimit, {281, 280, 332}, [&] {
            ViewRepExtraEntry x;
            bag_byte32(bag, m, 281, x.byte_1);
            bag_byte32(bag, m, 280, x.byte_2);
            x.handle = bag.take_handle(m, 332);
            e.entries.push_back(x);
        });
        v.extra = std::move(e);
    }
    v.last_handle = bag.take_handle(m, 340);
    return v;
}

// The identifier takes a 90 itself, so it must be read after value_3 and before value_4; elsewhere
// it would take one of their numbers.
NamedObjectKind read_view_rep_model_space_source(GroupBag& bag) {
    constexpr std::string_view m = kSourceMarker;
    ViewRepModelSpaceSource s;
    s.flag = bag.take_i32(m, 290) != 0;
    for (std::int32_t& x : s.values_1) x = bag.take_i32(m, 90);
    take_view_rep_matrix(bag, m, s.doubles);
    s.value_2 = bag.take_i32(m, 90);
    s.value_3 = bag.take_i32(m, 90);
    // The object's second code 5.
    s.handle_1 = bag.take_handle(m, 5);
    take_view_rep_guid(bag, m, s.guid);
    s.handle_2 = bag.take_handle(m, 330);
    s.handle_3 = bag.take_handle(m, 330);
    s.value_4 = bag.take_i32(m, 90);
    s.value_5 = bag.take_i32(m, 90);
    s.handle_4 = bag.take_handle(m, 350);
    return s;
}

// Each entry ties a kind to the reader that returns that kind's struct.
constexpr NamedKindReader kViewRepKindReaders[] = {
    {named_kind<ViewRepSourceManager>, read_view_rep_source_manager},
    {named_kind<ViewRepStandard>, read_view_rep_standard},
    {named_kind<ViewRepOrientationDefinition>, read_view_rep_orientation_definition},
    {named_kind<ViewRepOrientation>, read_view_rep_orientation},
    {named_kind<ViewRepSectionDefinition>, read_view_rep_section_definition},
    {named_kind<ModelSpaceViewSelectionSet>, read_model_space_view_selection_set},
    {named_kind<ViewRep>, read_view_rep},
    {named_kind<ViewRepModelSpaceSource>, read_view_rep_model_space_source},
};

}  // namespace

// Refers to the constant table above, which outlives every caller.
std::span<const NamedKindReader> named_view_rep_kind_readers() { return kViewRepKindReaders; }

}  // namespace tessark
