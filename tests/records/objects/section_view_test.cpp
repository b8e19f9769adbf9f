// The section manager, section settings and the detail and section view
// styles: every kind written to every target and read back, the fields
// that only some versions store, the bounded counts, and the name dispatch
// of the class-named objects shown on the view styles.
#include <gtest/gtest.h>

#include "io/dwg/records/objects/named/section_view_fields.hpp"
#include "records/support/named_records.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

SectionGeometrySettings geometry_setting(std::int32_t n) {
    SectionGeometrySettings g;
    g.value_1 = n;
    g.value_2 = 2;
    g.value_3 = 3;
    g.color = Color::index(static_cast<std::uint8_t>(n));
    g.layer = "0";
    g.line_type = "ByLayer";
    g.line_type_scale = 1.0;
    g.plot_style = "ByColor";
    g.line_weight = 25;
    g.face_transparency = 10;
    g.edge_transparency = 20;
    g.hatch_pattern_type = 1;
    g.hatch_pattern_name = "ANSI31";
    g.hatch_angle = 0.5;
    g.hatch_scale = 2.0;
    g.hatch_spacing = 0.25;
    return g;
}

SectionSettings sample_section_settings() {
    SectionSettings s;
    s.current_section_type = 2;
    SectionTypeSettings a;
    a.section_type = 1;
    a.generation_options = 3;
    a.source_objects = {0x51, 0x52};
    a.destination_block = 0x53;
    a.destination_file = "out.dwg";
    a.geometry_settings = {geometry_setting(1), geometry_setting(2)};
    SectionTypeSettings b;
    b.section_type = 2;
    b.geometry_settings = {geometry_setting(3)};
    s.type_settings = {a, b};
    return s;
}

DetailViewStyle sample_detail_view_style() {
    DetailViewStyle s;
    s.head = {1, "Imperial", true, "Imperial24", 3};
    s.style_class_version = 2;
    s.flags = 5;
    s.identifier_text_style = 0x61;
    s.identifier_color = Color::index(30);
    s.identifier_height = 0.25;
    s.identifier_exclude_characters = "IOQSXZ";
    s.identifier_offset = 0.75;
    s.identifier_placement = 2;
    s.arrow_symbol = 0x62;
    s.arrow_symbol_color = Color::by_block();
    s.arrow_symbol_size = 0.2;
    s.boundary_line_type = 0x63;
    s.boundary_line_weight = -2;
    s.boundary_line_color = Color::index(1);
    s.view_label_text_style = 0x64;
    s.view_label_text_color = Color::by_layer();
    s.view_label_text_height = 0.3;
    s.view_label_attachment = 1;
    s.view_label_offset = 0.5;
    s.view_label_alignment = 1;
    s.view_label_pattern = "%<\\AcVar ViewType \\f \"%tc1\">%";
    s.connection_line_type = 0x65;
    s.connection_line_weight = 30;
    s.connection_line_color = Color::index(3);
    s.border_line_type = 0x66;
    s.border_line_weight = 35;
    s.border_line_color = Color::index(4);
    s.model_edge = 1;
    return s;
}

SectionViewStyle sample_section_view_style() {
    SectionViewStyle s;
    s.head = {1, "Metric", false, "Metric50", 1};
    s.style_class_version = 3;
    s.flags = 0x1F;
    s.identifier_text_style = 0x71;
    s.identifier_color = Color::index(2);
    s.identifier_height = 5.0;
    s.arrow_start_symbol = 0x72;
    s.arrow_end_symbol = 0x73;
    s.arrow_symbol_color = Color::index(9);
    s.arrow_symbol_size = 2.5;
    s.identifier_exclude_characters = "IO";
    s.arrow_symbol_extension_length = 1.25;
    s.plane_line_type = 0x74;
    s.plane_line_weight = 50;
    s.plane_line_color = Color::by_block();
    s.bend_line_type = 0x75;
    s.bend_line_weight = 18;
    s.bend_line_color = Color::index(5);
    s.bend_line_length = 3.0;
    s.end_line_overshoot = 0.5;
    s.view_label_text_style = 0x76;
    s.view_label_text_color = Color::index(6);
    s.view_label_text_height = 4.0;
    s.view_label_attachment = 2;
    s.view_label_offset = 6.0;
    s.view_label_alignment = 1;
    s.view_label_pattern = "SECTION %<\\AcVar ViewType>%";
    s.hatch_color = Color::index(8);
    s.hatch_background_color = Color::none();
    s.hatch_pattern = "ANSI31";
    s.hatch_scale = 1.5;
    s.hatch_transparency = 40;
    s.flag_1 = true;
    s.identifier_position = 3;
    s.identifier_offset = 2.0;
    s.arrow_position = 1;
    s.end_line_length = 2.5;
    s.hatch_angles = {0.0, 1.5707963267948966};
    return s;
}

// What a target keeps of a view style: the head's last two fields are
// stored in AC1032 files only.
template <class S>
S as_stored_in(S s, DwgVersion v) {
    if (v < DwgVersion::AC1032) {
        s.head.display_name.clear();
        s.head.view_style_flags = 0;
    }
    return s;
}

}  // namespace

TEST(SectionViews, EveryKindSurvivesEveryTarget) {
    for (const DwgVersion v : kAllVersions) {
        if (v < DwgVersion::AC1015) continue;
        const struct {
            const char* class_name;
            NamedObjectKind kind;
        } cases[] = {
            {"SECTION_MANAGER", SectionManager{true, {0x41, 0x42}}},
            {"SECTION_MANAGER", SectionManager{false, {}}},
            {"SECTION_SETTINGS", sample_section_settings()},
            {"ACDBDETAILVIEWSTYLE", as_stored_in(sample_detail_view_style(), v)},
            {"ACDBSECTIONVIEWSTYLE", as_stored_in(sample_section_view_style(), v)},
        };
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(display_dwg_version(v)) + " " + k.class_name);
            const Document d = document_with_class(v, k.class_name);
            EXPECT_EQ(kind_back(named_round_trip(d, k.kind)), k.kind);
        }
    }
}

// The view-style head stores a display name and flags in AC1032 files
// only, after the modified flag; an AC1027 record reads neither.
TEST(SectionViews, ViewStyleHeadStoresItsNameFromAC1032) {
    const DetailViewStyle s = sample_detail_view_style();
    for (const DwgVersion v : {DwgVersion::AC1027, DwgVersion::AC1032}) {
        SCOPED_TRACE(display_dwg_version(v));
        const WrittenBody w = write_streams(v, [&](RecordWriteCodec& c) { view_style_head_fields(c, s.head); });
        // BS 1, B 1 (the texts in the string stream), then BL 3 in AC1032 only.
        KnownBits main;
        main.bs(1).bits("1");
        if (v == DwgVersion::AC1032) main.bl(3);
        EXPECT_EQ(bit_text(w.data, w.data_bits), main.text());
        const ViewStyleHead back = round_trip(v, s.head, [](auto& c, auto& h) { view_style_head_fields(c, h); });
        EXPECT_EQ(back, as_stored_in(s, v).head);
    }
}

// A geometry setting stores its line weight from AC1015 on, between the
// plot style and the face transparency.
TEST(SectionViews, GeometrySettingStoresItsLineWeightFromAC1015) {
    for (const DwgVersion v : {DwgVersion::AC1014, DwgVersion::AC1015}) {
        SCOPED_TRACE(display_dwg_version(v));
        KnownBits main;
        main.bl(1).bl(2).bl(3).bs(7);     // three values, colour 7
        main.bs(0).bs(0).bd(1.0).bs(0);   // empty layer and line type, scale 1, empty plot style
        if (v == DwgVersion::AC1015) main.bl(25);
        main.bs(5).bs(6).bs(1).bs(0);     // transparencies, pattern type, empty pattern name
        main.bd(0.0).bd(1.0).bd(0.0);
        NamedFieldsEnv env;
        const SectionGeometrySettings g = read_known_fields<SectionGeometrySettings>(
            v, main, KnownBits(), [](auto& c, auto& k, auto&) { section_geometry_settings_fields(c, k); }, env);
        EXPECT_EQ(g.line_weight, v == DwgVersion::AC1015 ? 25 : 0);
        EXPECT_EQ(g.face_transparency, 5);
        EXPECT_EQ(g.hatch_scale, 1.0);
        const WrittenBody w = write_streams(v, [&](RecordWriteCodec& c) { section_geometry_settings_fields(c, g); });
        EXPECT_EQ(bit_text(w.data, w.data_bits), main.text());
    }
}

// Counts: a section settings record holds at most four types (one that
// announces more reads four and is kept as read), a count that cannot fit
// is bounded by the bits left, and a section manager's negative count
// reads no sections.
TEST(SectionViews, CountsAreBoundedBeforeTheyAreRead) {
    const struct {
        const char* name;
        std::int32_t types;
        std::size_t stored;
        std::size_t read;
        bool bounded;
        bool exact;
    } cases[] = {
        {"two types", 2, 2, 2, false, true},
        {"six types announced and stored", 6, 6, 4, false, false},
        {"a million types announced, one stored", 1000000, 1, 1, true, true},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        KnownBits main, handles;
        main.bl(1).bl(t.types);
        for (std::size_t i = 0; i < t.stored; ++i) {
            main.bl(static_cast<std::int32_t>(i)).bl(0).bl(0).bs(0).bl(0);  // no sources, no file, no settings
            handles.h(4, 0x20 + i);
        }
        NamedFieldsEnv env;
        bool bounded = false;
        const SectionSettings s = read_known_fields<SectionSettings>(
            DwgVersion::AC1018, main, handles, [](auto& c, auto& k, auto& e) { section_settings_fields(c, k, e); },
            env, &bounded);
        // A bounded count reads no more types than the bits left can hold.
        if (t.bounded)
            EXPECT_LE(s.type_settings.size(), 2u);
        else
            EXPECT_EQ(s.type_settings.size(), t.read);
        EXPECT_EQ(bounded, t.bounded);
        EXPECT_EQ(env.exact, t.exact);
        for (std::size_t i = 0; i < std::min(s.type_settings.size(), t.stored); ++i)
            EXPECT_EQ(s.type_settings[i].destination_block, 0x20 + i);
    }
    for (const std::int16_t count : {0, -1}) {
        NamedFieldsEnv env;
        const SectionManager m = read_known_fields<SectionManager>(
            DwgVersion::AC1018, KnownBits().bits("1").bs(count), KnownBits().h(5, 0x30),
            [](auto& c, auto& k, auto& e) { section_manager_fields(c, k, e); }, env);
        EXPECT_TRUE(m.sections.empty());
        EXPECT_EQ(env.exact, count == 0);
    }
}

// The class name is compared upper-cased with the names a kind is read
// under; a record read under another of its names keeps that name and is
// written under it again; a name no kind has keeps the record as it is.
TEST(NamedObjectNames, ClassNamesAreReadUpperCasedAndWrittenAsRead) {
    const struct {
        const char* class_name;
        bool read;
        const char* kept;
    } cases[] = {
        {"ACDBDETAILVIEWSTYLE", true, ""},
        {"AcDbDetailViewStyle", true, ""},
        {"DETAILVIEWSTYLE", true, "DETAILVIEWSTYLE"},
        {"detailviewstyle", true, "DETAILVIEWSTYLE"},
        {"DetailViewStyle", true, "DETAILVIEWSTYLE"},
        {"DETAILVIEWSTYLES", false, ""},
        {"SUNS", false, ""},
    };
    const DetailViewStyle style = as_stored_in(sample_detail_view_style(), DwgVersion::AC1024);
    for (const auto& t : cases) {
        SCOPED_TRACE(t.class_name);
        const Document d = document_with_class(DwgVersion::AC1024, t.class_name);
        const NonGraphicalObject back = named_round_trip(d, style, to_upper_full(t.class_name));
        ASSERT_EQ(back.is<NamedObject>(), t.read);
        if (!t.read) {
            EXPECT_EQ(back.get_if<UnknownObject>()->name, to_upper_full(t.class_name));
            continue;
        }
        const NamedObject& n = *back.get_if<NamedObject>();
        EXPECT_EQ(n.kind, NamedObjectKind(style));
        EXPECT_EQ(n.class_name, t.kept);
        // Written again, the record is stored under the class it was read under.
        ObjectWriter w = writer_for(d);
        write_nongraphical_object(w, back);
        ASSERT_EQ(w.map_entries.size(), 1u);
        EXPECT_EQ(record_type(w, w.map_entries[0].offset, DwgVersion::AC1024), class_number(d, t.class_name));
    }
}
