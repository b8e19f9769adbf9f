// The class-named objects of model documentation views: the section
// manager and section settings, and the detail and section view styles.
#include <algorithm>

#include "io/dxf/reader/objects/named/named_object_takes.hpp"

namespace tessark {

namespace {

// --- Section manager and settings ------------------------------------------------

constexpr std::string_view kSectionManagerMarker = "AcDbSectionManager";
// Every take of the section settings, the nested ones included, asks under this one marker, so
// equal codes of different nesting levels can be told apart by the order of the takes alone.
constexpr std::string_view kSectionSettingsMarker = "AcDbSectionSettings";

// Takes the update flag, then the count under code 90 and as many section handles under code 330.
NamedObjectKind read_section_manager(GroupBag& bag) {
    constexpr std::string_view m = kSectionManagerMarker;
    SectionManager s;
    s.requires_full_update = bag.take_i32(m, 70) != 0;
    // The count is an argument, so its 90 is taken before the first handle. kNamedListLimit bounds
    // the list, and the braces name the code that an item takes.
    take_counted(bag, m, bag.take_i32(m, 90), kNamedListLimit, {330},
                 [&] { s.sections.push_back(bag.take_handle(m, 330)); });
    return s;
}

// The next text of the code that is not the marker text `skip` (an empty
// text, also a missing one, included).
std::string take_text_skipping(GroupBag& bag, std::string_view marker, std::int32_t code, std::string_view skip) {
    // Each pass uses up one text, so a skipped marker is gone for later takes too. With
    // "SectionTypeSettings" followed by "a.dwg", the first pass drops the marker and the second
    // returns "a.dwg". The loop ends at the latest when the texts run out, because a missing text
    // comes back empty and differs from `skip`. For that reason `skip` must not be empty.
    for (;;) {
        std::string t = bag.take_text(marker, code);
        if (t != skip) return t;
    }
}

using GeometryRows = BagRows<SectionGeometrySettings>;
// A short name that keeps the rows below on one line each; it is the same marker as the reader's
// `m`.
constexpr std::string_view kSsm = kSectionSettingsMarker;
// The fields in front of the hatch pattern name. The table stops there because the name needs a
// marker text skipped first, which a plain bag_text row does not do.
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
// The hatch values behind the pattern name. Their codes 41, 42 and 43 do not occur in the head
// table, so the split costs them nothing.
constexpr BagRow<SectionGeometrySettings> kGeometryTail[] = {
    GeometryRows::at<&SectionGeometrySettings::hatch_angle, bag_f64>(kSsm, 41),
    GeometryRows::at<&SectionGeometrySettings::hatch_spacing, bag_f64>(kSsm, 42),
    GeometryRows::at<&SectionGeometrySettings::hatch_scale, bag_f64>(kSsm, 43),
};

// Reads three levels: the settings, their section types, and the geometry settings of each type.
// The levels share codes 90, 91 and 92, so the takes must stay in this order. With one type
// holding one geometry, the first 90 is the current section type, the second is the type's own
// number and the third is the geometry's value_1. Moving one take shifts the values of all later
// takes of that code.
NamedObjectKind read_section_settings(GroupBag& bag) {
    constexpr std::string_view m = kSectionSettingsMarker;
    SectionSettings s;
    s.current_section_type = bag.take_i32(m, 90);
    // The outer 91 is the number of types. It has to be taken before the lambda runs, since the
    // next 91 holds the first type's generation options.
    take_counted(bag, m, bag.take_i32(m, 91), kMaxSectionTypes, {90, 91, 92, 93, 330, 331, 1}, [&] {
        SectionTypeSettings t;
        t.section_type = bag.take_i32(m, 90);
        t.generation_options = bag.take_i32(m, 91);
        // The type's 92 counts its source objects. It goes before the geometry settings, whose
        // value_3 also uses 92.
        take_counted(bag, m, bag.take_i32(m, 92), kNamedListLimit, {330},
                     [&] { t.source_objects.push_back(bag.take_handle(m, 330)); });
        t.destination_block = bag.take_handle(m, 331);
        // The type's marker text shares code 1 with the file name and would otherwise be stored as
        // the name. An empty name is returned as it is, without searching on. This take must also
        // come before the geometry settings, whose plot style is a code 1 text as well.
        t.destination_file = take_text_skipping(bag, m, 1, "SectionTypeSettings");
        // Code 93 counts the geometry settings of this type. They are read completely before the
        // next type starts, which keeps the shared codes in step.
        take_counted(bag, m, bag.take_i32(m, 93), kNamedListLimit, {90, 91, 92, 62, 8, 6, 40, 1, 2, 41, 42, 43}, [&] {
            SectionGeometrySettings g;
            run_bag_rows(bag, kGeometryHead, g);
            // The same skip for code 2, which carries both the geometry's marker text and the
            // hatch pattern name.
            g.hatch_pattern_name = take_text_skipping(bag, m, 2, "SectionGeometrySettings");
            run_bag_rows(bag, kGeometryTail, g);
            t.geometry_settings.push_back(std::move(g));
        });
        // Stored once its geometry list is complete; the move avoids copying the nested lists and
        // texts.
        s.type_settings.push_back(std::move(t));
    });
    return s;
}

// --- Detail and section view styles ----------------------------------------------

constexpr std::string_view kModelDocMarker = "AcDbModelDocViewStyle";
constexpr std::string_view kDetailMarker = "AcDbDetailViewStyle";
constexpr std::string_view kSectionViewMarker = "AcDbSectionViewStyle";

using HeadRows = BagRows<ViewStyleHead>;
// The part that both view styles have in common. It is asked for under its own marker, because the
// style parts use codes 70, 90 and 300 again for other fields.
constexpr BagRow<ViewStyleHead> kViewStyleHead[] = {
    HeadRows::at<&ViewStyleHead::class_version, bag_i16>(kModelDocMarker, 70),
    HeadRows::at<&ViewStyleHead::description, bag_text>(kModelDocMarker, 3),
    HeadRows::at<&ViewStyleHead::modified_for_recompute, bag_bool>(kModelDocMarker, 290),
    HeadRows::at<&ViewStyleHead::display_name, bag_text>(kModelDocMarker, 300),
    HeadRows::at<&ViewStyleHead::view_style_flags, bag_i32>(kModelDocMarker, 90),
};

using DetailRows = BagRows<DetailViewStyle>;
constexpr std::string_view kDvm = kDetailMarker;
// The order of the rows is what gives each value its meaning, since most codes repeat. The 40s,
// for example, are in turn the identifier height, the arrow size, the identifier offset, the label
// height and the label offset. The dropped 71 rows stand between the groups of fields and fill no
// member. A new row must go where its value stands among the values of the same code.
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

// Fills the nested head from the common rows first, then the style's own fields from the detail
// rows.
NamedObjectKind read_detail_view_style(GroupBag& bag) {
    DetailViewStyle s;
    run_bag_rows(bag, kViewStyleHead, s.head);
    run_bag_rows(bag, kDetailViewStyleRows, s);
    return s;
}

using SectionRows = BagRows<SectionViewStyle>;
constexpr std::string_view kSvm = kSectionViewMarker;
// Here too the order separates equal codes: the first 340 after the text style is the start arrow
// and the next one the end arrow, and the sixth and seventh 62 are the hatch colour and its
// background. The table ends at the hatch transparency because the hatch angles that follow are a
// counted list, which rows can't express.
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
// The fields behind the hatch angles. The two 290 flags differ by their order alone.
constexpr BagRow<SectionViewStyle> kSectionViewStyleTail[] = {
    // The style part's own version.
    SectionRows::at<&SectionViewStyle::style_class_version, bag_i16>(kSvm, 70),
    SectionRows::at<&SectionViewStyle::flag_1, bag_bool>(kSvm, 290),
    SectionRows::at<&SectionViewStyle::flag_2, bag_bool>(kSvm, 290),
};

NamedObjectKind read_section_view_style(GroupBag& bag) {
    // The background's default has to be set before the rows run; set afterwards, it would wipe
    // out a colour that was read.
    SectionViewStyle s;
    // Without a colour of its own the hatch has no background.
    s.hatch_background_color = Color::none();
    run_bag_rows(bag, kViewStyleHead, s.head);
    run_bag_rows(bag, kSectionViewStyleRows, s);
    // The angles must wait for the main rows. Those use up eight 90s and ten 40s, so the ninth 90
    // is the number of angles and the eleventh 40 is the first angle. Taken earlier, the count
    // would be some other field, such as the flags.
    take_counted(bag, kSvm, bag.take_i32(kSvm, 90), kNamedListLimit, {40},
                 [&] { s.hatch_angles.push_back(bag.take_f64(kSvm, 40)); });
    run_bag_rows(bag, kSectionViewStyleTail, s);
    return s;
}

// Pairs each kind with the function that reads it. The function must return the struct named in
// its own entry.
constexpr NamedKindReader kViewKindReaders[] = {
    {named_kind<SectionManager>, read_section_manager},
    {named_kind<SectionSettings>, read_section_settings},
    {named_kind<DetailViewStyle>, read_detail_view_style},
    {named_kind<SectionViewStyle>, read_section_view_style},
};

}  // namespace

// The span points at a constant array of static lifetime, so callers may keep it.
std::span<const NamedKindReader> named_view_kind_readers() { return kViewKindReaders; }

}  // namespace tessark
