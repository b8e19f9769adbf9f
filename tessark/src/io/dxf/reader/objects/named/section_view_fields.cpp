// The class-named objects of model documentation views: the section
// manager and section settings, the detail and section view styles, and the
// view-representation objects.
#include <algorithm>

#include "io/dxf/reader/objects/named/named_object_takes.hpp"

namespace tessark {

namespace {

// --- Section manager and settings ------------------------------------------------

constexpr std::string_view kSectionManagerMarker = "AcDbSectionManager";
constexpr std::string_view kSectionSettingsMarker = "AcDbSectionSettings";

NamedObjectKind read_section_manager(GroupBag& bag) {
    constexpr std::string_view m = kSectionManagerMarker;
    SectionManager s;
    s.requires_full_update = bag.take_i32(m, 70) != 0;
    take_counted(bag, m, bag.take_i32(m, 90), kNamedListLimit, {330},
                 [&] { s.sections.push_back(bag.take_handle(m, 330)); });
    return s;
}

// The next text of the code that is not the marker text `skip` (an empty
// text, also a missing one, included).
std::string take_text_skipping(GroupBag& bag, std::string_view marker, std::int32_t code, std::string_view skip) {
    for (;;) {
        std::string t = bag.take_text(marker, code);
        if (t != skip) return t;
    }
}

using GeometryRows = BagRows<SectionGeometrySettings>;
constexpr std::string_view kSsm = kSectionSettingsMarker;
constexpr BagRow<SectionGeometrySettings> kGeometryHead[] = {
    GeometryRows::at<&SectionGeometrySettings::value_1, bag_i32>(kSsm, 90),
    GeometryRows::at<&SectionGeometrySettings::value_2, bag_i32>(kSsm, 91),
    GeometryRows::at<&SectionGeometrySettings::value_3, bag_i32>(kSsm, 92),
    GeometryRows::at<&SectionGeometrySettings::color, bag_color>(kSsm, 62),
    GeometryRows::at<&SectionGeometrySettings::layer, bag_text>(kSsm, 8),
    GeometryRows::at<&SectionGeometrySettings::line_type, bag_text>(kSsm, 6),
    GeometryRows::at<&SectionGeometrySettings::line_type_scale, bag_f64>(kSsm, 40),
    GeometryRows::at<&SectionGeometrySettings::plot_style, bag_text>(kSsm, 1),
    GeometryRows::at<&SectionGeometrySettings::line_weight, bag_i32>(kSsm, 370),
    GeometryRows::at<&SectionGeometrySettings::face_transparency, bag_i16>(kSsm, 70),
    GeometryRows::at<&SectionGeometrySettings::edge_transparency, bag_i16>(kSsm, 71),
    GeometryRows::at<&SectionGeometrySettings::hatch_pattern_type, bag_i16>(kSsm, 72),
};
constexpr BagRow<SectionGeometrySettings> kGeometryTail[] = {
    GeometryRows::at<&SectionGeometrySettings::hatch_angle, bag_f64>(kSsm, 41),
    GeometryRows::at<&SectionGeometrySettings::hatch_spacing, bag_f64>(kSsm, 42),
    GeometryRows::at<&SectionGeometrySettings::hatch_scale, bag_f64>(kSsm, 43),
};

NamedObjectKind read_section_settings(GroupBag& bag) {
    constexpr std::string_view m = kSectionSettingsMarker;
    SectionSettings s;
    s.current_section_type = bag.take_i32(m, 90);
    take_counted(bag, m, bag.take_i32(m, 91), kMaxSectionTypes, {90, 91, 92, 93, 330, 331, 1}, [&] {
        SectionTypeSettings t;
        t.section_type = bag.take_i32(m, 90);
        t.generation_options = bag.take_i32(m, 91);
        take_counted(bag, m, bag.take_i32(m, 92), kNamedListLimit, {330},
                     [&] { t.source_objects.push_back(bag.take_handle(m, 330)); });
        t.destination_block = bag.take_handle(m, 331);
        t.destination_file = take_text_skipping(bag, m, 1, "SectionTypeSettings");
        take_counted(bag, m, bag.take_i32(m, 93), kNamedListLimit, {90, 91, 92, 62, 8, 6, 40, 1, 2, 41, 42, 43}, [&] {
            SectionGeometrySettings g;
            run_bag_rows(bag, kGeometryHead, g);
            g.hatch_pattern_name = take_text_skipping(bag, m, 2, "SectionGeometrySettings");
            run_bag_rows(bag, kGeometryTail, g);
            t.geometry_settings.push_back(std::move(g));
        });
        s.type_settings.push_back(std::move(t));
    });
    return s;
}

// --- Detail and section view styles ----------------------------------------------

constexpr std::string_view kModelDocMarker = "AcDbModelDocViewStyle";
constexpr std::string_view kDetailMarker = "AcDbDetailViewStyle";
constexpr std::string_view kSectionViewMarker = "AcDbSectionViewStyle";

using HeadRows = BagRows<ViewStyleHead>;
constexpr BagRow<ViewStyleHead> kViewStyleHead[] = {
    HeadRows::at<&ViewStyleHead::class_version, bag_i16>(kModelDocMarker, 70),
    HeadRows::at<&ViewStyleHead::description, bag_text>(kModelDocMarker, 3),
    HeadRows::at<&ViewStyleHead::modified_for_recompute, bag_bool>(kModelDocMarker, 290),
    HeadRows::at<&ViewStyleHead::display_name, bag_text>(kModelDocMarker, 300),
    HeadRows::at<&ViewStyleHead::view_style_flags, bag_i32>(kModelDocMarker, 90),
};

using DetailRows = BagRows<DetailViewStyle>;
constexpr std::string_view kDvm = kDetailMarker;
constexpr BagRow<DetailViewStyle> kDetailViewStyleRows[] = {
    DetailRows::drop(kDvm, 71),
    DetailRows::at<&DetailViewStyle::flags, bag_i32>(kDvm, 90),
    DetailRows::drop(kDvm, 71),
    DetailRows::at<&DetailViewStyle::identifier_text_style, bag_handle>(kDvm, 340),
    DetailRows::at<&DetailViewStyle::identifier_color, bag_color>(kDvm, 62),
    DetailRows::at<&DetailViewStyle::identifier_height, bag_f64>(kDvm, 40),
    DetailRows::at<&DetailViewStyle::arrow_symbol, bag_handle>(kDvm, 340),
    DetailRows::at<&DetailViewStyle::arrow_symbol_color, bag_color>(kDvm, 62),
    DetailRows::at<&DetailViewStyle::arrow_symbol_size, bag_f64>(kDvm, 40),
    DetailRows::at<&DetailViewStyle::identifier_exclude_characters, bag_text>(kDvm, 300),
    DetailRows::at<&DetailViewStyle::identifier_offset, bag_f64>(kDvm, 40),
    DetailRows::at<&DetailViewStyle::identifier_placement, bag_byte>(kDvm, 280),
    DetailRows::drop(kDvm, 71),
    DetailRows::at<&DetailViewStyle::boundary_line_type, bag_handle>(kDvm, 340),
    DetailRows::at<&DetailViewStyle::boundary_line_weight, bag_i32>(kDvm, 90),
    DetailRows::at<&DetailViewStyle::boundary_line_color, bag_color>(kDvm, 62),
    DetailRows::drop(kDvm, 71),
    DetailRows::at<&DetailViewStyle::view_label_text_style, bag_handle>(kDvm, 340),
    DetailRows::at<&DetailViewStyle::view_label_text_color, bag_color>(kDvm, 62),
    DetailRows::at<&DetailViewStyle::view_label_text_height, bag_f64>(kDvm, 40),
    DetailRows::at<&DetailViewStyle::view_label_attachment, bag_i32>(kDvm, 90),
    DetailRows::at<&DetailViewStyle::view_label_offset, bag_f64>(kDvm, 40),
    DetailRows::at<&DetailViewStyle::view_label_alignment, bag_i32>(kDvm, 90),
    DetailRows::at<&DetailViewStyle::view_label_pattern, bag_text>(kDvm, 300),
    DetailRows::drop(kDvm, 71),
    // The style part's own version.
    DetailRows::at<&DetailViewStyle::style_class_version, bag_i16>(kDvm, 70),
    DetailRows::at<&DetailViewStyle::connection_line_type, bag_handle>(kDvm, 340),
    DetailRows::at<&DetailViewStyle::connection_line_weight, bag_i32>(kDvm, 90),
    DetailRows::at<&DetailViewStyle::connection_line_color, bag_color>(kDvm, 62),
    DetailRows::at<&DetailViewStyle::border_line_type, bag_handle>(kDvm, 340),
    DetailRows::at<&DetailViewStyle::border_line_weight, bag_i32>(kDvm, 90),
    DetailRows::at<&DetailViewStyle::border_line_color, bag_color>(kDvm, 62),
    DetailRows::at<&DetailViewStyle::model_edge, bag_byte>(kDvm, 280),
};

NamedObjectKind read_detail_view_style(GroupBag& bag) {
    DetailViewStyle s;
    run_bag_rows(bag, kViewStyleHead, s.head);
    run_bag_rows(bag, kDetailViewStyleRows, s);
    return s;
}

using SectionRows = BagRows<SectionViewStyle>;
constexpr std::string_view kSvm = kSectionViewMarker;
constexpr BagRow<SectionViewStyle> kSectionViewStyleRows[] = {
    SectionRows::drop(kSvm, 71),
    SectionRows::at<&SectionViewStyle::flags, bag_i32>(kSvm, 90),
    SectionRows::drop(kSvm, 71),
    SectionRows::at<&SectionViewStyle::identifier_text_style, bag_handle>(kSvm, 340),
    SectionRows::at<&SectionViewStyle::identifier_color, bag_color>(kSvm, 62),
    SectionRows::at<&SectionViewStyle::identifier_height, bag_f64>(kSvm, 40),
    SectionRows::at<&SectionViewStyle::arrow_start_symbol, bag_handle>(kSvm, 340),
    SectionRows::at<&SectionViewStyle::arrow_end_symbol, bag_handle>(kSvm, 340),
    SectionRows::at<&SectionViewStyle::arrow_symbol_color, bag_color>(kSvm, 62),
    SectionRows::at<&SectionViewStyle::arrow_symbol_size, bag_f64>(kSvm, 40),
    SectionRows::at<&SectionViewStyle::identifier_exclude_characters, bag_text>(kSvm, 300),
    SectionRows::at<&SectionViewStyle::arrow_symbol_extension_length, bag_f64>(kSvm, 40),
    SectionRows::at<&SectionViewStyle::identifier_position, bag_i32>(kSvm, 90),
    SectionRows::at<&SectionViewStyle::identifier_offset, bag_f64>(kSvm, 40),
    SectionRows::at<&SectionViewStyle::arrow_position, bag_i32>(kSvm, 90),
    SectionRows::drop(kSvm, 71),
    SectionRows::at<&SectionViewStyle::plane_line_type, bag_handle>(kSvm, 340),
    SectionRows::at<&SectionViewStyle::plane_line_weight, bag_i32>(kSvm, 90),
    SectionRows::at<&SectionViewStyle::plane_line_color, bag_color>(kSvm, 62),
    SectionRows::at<&SectionViewStyle::bend_line_type, bag_handle>(kSvm, 340),
    SectionRows::at<&SectionViewStyle::bend_line_weight, bag_i32>(kSvm, 90),
    SectionRows::at<&SectionViewStyle::bend_line_color, bag_color>(kSvm, 62),
    SectionRows::at<&SectionViewStyle::bend_line_length, bag_f64>(kSvm, 40),
    SectionRows::at<&SectionViewStyle::end_line_overshoot, bag_f64>(kSvm, 40),
    SectionRows::at<&SectionViewStyle::end_line_length, bag_f64>(kSvm, 40),
    SectionRows::drop(kSvm, 71),
    SectionRows::at<&SectionViewStyle::view_label_text_style, bag_handle>(kSvm, 340),
    SectionRows::at<&SectionViewStyle::view_label_text_color, bag_color>(kSvm, 62),
    SectionRows::at<&SectionViewStyle::view_label_text_height, bag_f64>(kSvm, 40),
    SectionRows::at<&SectionViewStyle::view_label_attachment, bag_i32>(kSvm, 90),
    SectionRows::at<&SectionViewStyle::view_label_offset, bag_f64>(kSvm, 40),
    SectionRows::at<&SectionViewStyle::view_label_alignment, bag_i32>(kSvm, 90),
    SectionRows::at<&SectionViewStyle::view_label_pattern, bag_text>(kSvm, 300),
    SectionRows::drop(kSvm, 71),
    SectionRows::at<&SectionViewStyle::hatch_color, bag_color>(kSvm, 62),
    SectionRows::at<&SectionViewStyle::hatch_background_color, bag_color>(kSvm, 62),
    SectionRows::at<&SectionViewStyle::hatch_pattern, bag_text>(kSvm, 300),
    SectionRows::at<&SectionViewStyle::hatch_scale, bag_f64>(kSvm, 40),
    SectionRows::at<&SectionViewStyle::hatch_transparency, bag_i32>(kSvm, 90),
};
constexpr BagRow<SectionViewStyle> kSectionViewStyleTail[] = {
    // The style part's own version.
    SectionRows::at<&SectionViewStyle::style_class_version, bag_i16>(kSvm, 70),
    SectionRows::at<&SectionViewStyle::flag_1, bag_bool>(kSvm, 290),
    SectionRows::at<&SectionViewStyle::flag_2, bag_bool>(kSvm, 290),
};

NamedObjectKind read_section_view_style(GroupBag& bag) {
    SectionViewStyle s;
    // Without a colour of its own the hatch has no background.
    s.hatch_background_color = Color::none();
    run_bag_rows(bag, kViewStyleHead, s.head);
    run_bag_rows(bag, kSectionViewStyleRows, s);
    take_counted(bag, kSvm, bag.take_i32(kSvm, 90), kNamedListLimit, {40},
                 [&] { s.hatch_angles.push_back(bag.take_f64(kSvm, 40)); });
    run_bag_rows(bag, kSectionViewStyleTail, s);
    return s;
}

// --- View representations --------------------------------------------------------

constexpr std::string_view kViewRepMarker = "AcDbViewRep";
constexpr std::string_view kSourceMarker = "AcDbViewRepModelSpaceSource";
constexpr std::string_view kSourceMgrMarker = "AcDbViewRepSourceMgr";
constexpr std::string_view kStandardMarker = "AcDbViewRepStandard";
constexpr std::string_view kOrientationMarker = "AcDbViewRepOrientation";
constexpr std::string_view kSectionDefinitionMarker = "AcDbViewRepSectionDefinition";
constexpr std::string_view kSelectionSetMarker = "AcDbViewRepModelSpaceViewSelSet";

// A handle group's count is cut to this; the group holds one handle more.
constexpr std::int16_t kHandleGroupLimit = 10000;

NamedObjectKind read_view_rep_source_manager(GroupBag& bag) {
    ViewRepSourceManager s;
    s.flag = bag.take_i32(kSourceMgrMarker, 290) != 0;
    s.handle = bag.take_handle(kSourceMgrMarker, 350);
    s.value = bag.take_i32(kSourceMgrMarker, 90);
    return s;
}

NamedObjectKind read_view_rep_standard(GroupBag& bag) {
    ViewRepStandard s;
    for (std::int32_t& v : s.values) v = bag.take_i32(kStandardMarker, 90);
    return s;
}

NamedObjectKind read_view_rep_orientation_definition(GroupBag&) { return ViewRepOrientationDefinition{}; }

NamedObjectKind read_view_rep_orientation(GroupBag& bag) {
    ViewRepOrientation o;
    o.vectors[0] = bag.take_point3(kOrientationMarker, 10);
    o.vectors[1] = bag.take_point3(kOrientationMarker, 10);
    o.vectors[2] = bag.take_point3(kOrientationMarker, 210);
    return o;
}

NamedObjectKind read_view_rep_section_definition(GroupBag& bag) {
    constexpr std::string_view m = kSectionDefinitionMarker;
    ViewRepSectionDefinition s;
    s.value_1 = bag.take_i32(m, 90);
    s.double_1 = bag.take_f64(m, 40);
    s.value_2 = bag.take_i32(m, 90);
    s.value_3 = bag.take_i32(m, 90);
    return s;
}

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
    for (double& d : out) d = bag.take_f64(m, 40);
}

// An identifier as view representations give it: a 90, two 70 and eight
// 280 bytes.
void take_view_rep_guid(GroupBag& bag, std::string_view m, Guid& g) {
    g.data1 = static_cast<std::uint32_t>(bag.take_i32(m, 90));
    g.data2 = static_cast<std::uint16_t>(bag.take_i16(m, 70));
    g.data3 = static_cast<std::uint16_t>(bag.take_i16(m, 70));
    for (std::uint8_t& b : g.data4) bag_byte32(bag, m, 280, b);
}

template <class T, class F>
void take_curve_list(GroupBag& bag, std::string_view m, ViewRepCurveList<T>& list, std::int32_t code, F&& take) {
    for (std::int32_t& h : list.head) h = bag.take_i32(m, 90);
    take_counted(bag, m, list.head[0], kNamedListLimit, {code}, [&] { list.entries.push_back(take()); });
}

template <std::size_t N>
void take_points_into(GroupBag& bag, std::string_view m, std::array<double, N>& out, std::size_t points) {
    for (std::size_t p = 0; p < points; ++p) {
        const Vector3 v = bag.take_point3(m, 10);
        out[p * 3] = v.x;
        out[p * 3 + 1] = v.y;
        out[p * 3 + 2] = v.z;
    }
}

ViewRepRecord take_view_rep_component(GroupBag& bag) {
    constexpr std::string_view m = kViewRepMarker;
    ViewRepRecord r;
    r.values[0] = bag.take_i32(m, 90);
    r.values[1] = bag.take_i32(m, 90);
    take_counted(bag, m, bag.take_i32(m, 90), kNamedListLimit, {330, 290}, [&] {
        ViewRepHandleFlag x;
        x.handle = bag.take_handle(m, 330);
        x.flag = bag.take_i32(m, 290) != 0;
        r.handle_flags.push_back(x);
    });
    r.value = bag.take_i32(m, 90);
    r.flag = bag.take_i32(m, 290) != 0;
    r.geometry_kind = bag.take_i32(m, 90);
    if (r.geometry_kind == 11) {
        std::array<double, 13> g{};
        take_points_into(bag, m, g, 3);
        for (std::size_t i = 9; i < g.size(); ++i) g[i] = bag.take_f64(m, 40);
        r.geometry = g;
    } else if (r.geometry_kind == 19 || r.geometry_kind == 23) {
        std::array<double, 6> g{};
        take_points_into(bag, m, g, 2);
        r.geometry = g;
    } else if (r.geometry_kind == 42) {
        ViewRepCurve c;
        c.flag_1 = bag.take_i32(m, 70) != 0;
        c.flag_2 = bag.take_i32(m, 70) != 0;
        c.short_1 = static_cast<std::int16_t>(bag.take_i32(m, 90));
        c.double_1 = bag.take_f64(m, 40);
        take_curve_list(bag, m, c.list_1, 40, [&] { return bag.take_f64(m, 40); });
        take_curve_list(bag, m, c.list_2, 40, [&] { return bag.take_f64(m, 40); });
        take_curve_list(bag, m, c.points, 10, [&] { return bag.take_point3(m, 10); });
        r.geometry = std::move(c);
    }
    r.flag_2 = bag.take_i32(m, 290) != 0;
    return r;
}

std::uint64_t take_view_rep_id(GroupBag& bag, std::string_view m) {
    return static_cast<std::uint64_t>(take_bag_i64(bag, m, 160));
}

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
    bag_byte32(bag, m, 280, v.byte_1);
    take_view_rep_matrix(bag, m, v.doubles);
    v.value_4 = bag.take_i32(m, 90);
    v.long_3 = take_view_rep_id(bag, m);
    v.value_5 = bag.take_i32(m, 90);
    v.value_6 = bag.take_i32(m, 90);
    take_counted(bag, m, bag.take_i32(m, 90), kNamedListLimit, {90, 330, 290, 10, 40, 70},
                 [&] { v.records.push_back(take_view_rep_component(bag)); });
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
        if (stored < 0) g.stored_count.stored = stored;
        const std::int16_t count = std::clamp<std::int16_t>(stored, 0, kHandleGroupLimit);
        // One handle more than the count, as far as the handles go.
        take_counted(bag, m, count + 1, kHandleGroupLimit + 1, {330},
                     [&] { g.handles.push_back(bag.take_handle(m, 330)); });
        v.handle_groups.push_back(std::move(g));
    });
    v.link_flag = bag.take_i32(m, 90);
    if (v.link_flag != 0) v.link_handle = bag.take_handle(m, 360);
    v.flag_3 = bag.take_i32(m, 290) != 0;
    v.handle_5 = bag.take_handle(m, 330);
    for (std::int32_t& x : v.values_7) x = bag.take_i32(m, 90);
    v.long_4 = take_view_rep_id(bag, m);
    for (std::int32_t& x : v.values_8) x = bag.take_i32(m, 90);
    v.long_5 = take_view_rep_id(bag, m);
    if (bag.take_i32(m, 290) != 0) {
        ViewRepExtra e;
        e.text = bag.take_text(m, 1);
        e.value = bag.take_i32(m, 90);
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

constexpr NamedKindReader kViewKindReaders[] = {
    {named_kind<SectionManager>, read_section_manager},
    {named_kind<SectionSettings>, read_section_settings},
    {named_kind<DetailViewStyle>, read_detail_view_style},
    {named_kind<SectionViewStyle>, read_section_view_style},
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

std::span<const NamedKindReader> named_view_kind_readers() { return kViewKindReaders; }

}  // namespace tessark
