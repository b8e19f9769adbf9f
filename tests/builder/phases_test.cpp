// The builder's phases and the table records' rules, with small built inputs.
#include <gtest/gtest.h>

#include <set>

#include "builder_support.hpp"
#include "entities/entity.hpp"
#include "io/dwg/dwg_document_builder/dwg_document_builder.hpp"
#include "table_codec_support.hpp"

using namespace tessark;
using namespace builder_test;

namespace {

ObjectSectionInput input_over(std::vector<std::uint8_t> bytes, DwgVersion v) {
    ObjectSectionInput in;
    in.bytes = share_bytes(std::move(bytes));
    in.version = v;
    in.family = stream_format_family(v);
    return in;
}

}  // namespace

TEST(Catalogue, RecordTypesAndFailures) {
    // Size 10; BS code 1 then 0x12: type 18. From AC1024 the MC handle-stream
    // size follows the size, and OT code 1 adds 496.
    const std::vector<std::uint8_t> ac18 = {0x0A, 0x00, 0x44, 0x80, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(read_record_type_at(ac18, 0, FormatFamily::AC18, DwgVersion::AC1018), 18);
    const std::vector<std::uint8_t> ac24 = {0x0A, 0x00, 0x03, 0x44, 0x80, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(read_record_type_at(ac24, 0, FormatFamily::AC24, DwgVersion::AC1024), 514);
    const std::vector<std::uint8_t> empty = {0x00, 0x00, 0x44};
    EXPECT_EQ(read_record_type_at(empty, 0, FormatFamily::AC18, DwgVersion::AC1018), std::nullopt);
    EXPECT_EQ(read_record_type_at(ac18, 99, FormatFamily::AC18, DwgVersion::AC1018), std::nullopt);

    ObjectSectionInput in = input_over(ac18, DwgVersion::AC1018);
    in.handle_map[0x1F] = -5;
    in.handle_map[0x20] = 0;
    ClassTables classes;
    const Catalog c = catalog_records({0x1F, 0x20, 0x21}, in, classes);
    ASSERT_EQ(c.entries.size(), 1u);
    EXPECT_EQ(c.entries[0].handle, 0x20u);
    EXPECT_EQ(c.entries[0].type_code, 18);
    ASSERT_EQ(c.failures.size(), 2u);
    EXPECT_EQ(c.failures[0].kind, CatalogFailureKind::NegativeSourceOffset);
    EXPECT_EQ(c.failures[0].offset, -5);
    EXPECT_EQ(c.failures[1].kind, CatalogFailureKind::NoSourceOffset);

    Document doc = new_document();
    const BuildOutcome out = build_dwg_document(std::move(in), doc);
    ASSERT_GE(out.notifications.entries.size(), 2u);
    EXPECT_EQ(out.notifications.entries[0].message, "Negative source offset -5 for handle 0x1F");
    EXPECT_EQ(out.notifications.entries[1].message,
              "DWG build summary: 1 of 2 handles processed, 1 records skipped (0 table, 0 entity/object)");
}

TEST(Catalogue, ClassTables) {
    ClassCollection classes;
    auto add = [&](std::string dxf, std::int16_t number, std::uint16_t item) {
        ClassRecord r = new_class_record(dxf, "Impl" + dxf);
        r.class_number = number;
        r.item_class_id = item;
        classes.insert(r);
    };
    add("acdbgeodata", 505, 499);
    add("SOMETHING_ELSE", 506, 499);
    add("ACAD_PROXY_ENTITY", 507, 498);
    const ClassTables t = build_class_tables(classes);
    EXPECT_EQ(t.type_codes.at(505), 131);
    EXPECT_FALSE(t.type_codes.contains(506));
    EXPECT_EQ(t.type_codes.at(507), 498);
    EXPECT_TRUE(t.entity_classes.contains(507));
    EXPECT_EQ(t.maps.class_dxf_names_by_number.at(506), "SOMETHING_ELSE");
    EXPECT_EQ(class_type_code("MULTILEADER"), 65533);
}

TEST(Build, EmptyMapAndProgress) {
    std::vector<std::uint16_t> seen;
    ObjectSectionInput in = input_over({}, DwgVersion::AC1018);
    in.progress = std::make_shared<std::function<void(std::uint16_t)>>([&](std::uint16_t p) { seen.push_back(p); });
    Document doc = new_document();
    const BuildOutcome out = build_dwg_document(std::move(in), doc);
    EXPECT_EQ(seen, (std::vector<std::uint16_t>{55, 75, 110, 875, 925}));
    EXPECT_EQ(out.records_read, 0u);
    EXPECT_EQ(out.records_skipped, 0u);
    EXPECT_FALSE(out.nothing_read);
    EXPECT_TRUE(out.notifications.entries.empty());
    // With no objects at all a root dictionary without entries is made.
    const auto root = doc.objects.find(doc.header.named_objects_dictionary_handle);
    ASSERT_NE(root, doc.objects.end());
    EXPECT_TRUE(root->second.get_if<Dictionary>()->entries.empty());
    EXPECT_GT(doc.header.HANDSEED, doc.header.named_objects_dictionary_handle);
    // The spaces the header names are recreated with handles of their own.
    ASSERT_NE(doc.block_records.get("*Model_Space"), nullptr);
    ASSERT_NE(doc.block_records.get("*Paper_Space"), nullptr);
    std::set<Handle> handles;
    for (const auto& [key, b] : doc.block_records.entries)
        for (Handle h : {b.handle, b.block_entity_handle, b.end_block_handle}) EXPECT_TRUE(handles.insert(h).second) << h;
    EXPECT_FALSE(handles.contains(doc.header.named_objects_dictionary_handle));
}

TEST(TableRecords, FlagTrio) {
    using namespace tessark;
    auto trip = [](TableEntryFlags f, DwgVersion v) {
        return codec_round_trip(f, v, [](auto& c, auto& k) { table_entry_flags(c, k); });
    };
    EXPECT_EQ(trip({true, true, false}, DwgVersion::AC1018), (TableEntryFlags{true, true, false}));
    EXPECT_EQ(trip({false, false, true}, DwgVersion::AC1021), (TableEntryFlags{true, true, true}));
    EXPECT_EQ(trip({false, false, false}, DwgVersion::AC1021), (TableEntryFlags{true, false, false}));
}

TEST(TableRecords, LayerFlagsWordAndOldLayers) {
    const RecordContext r2000 = make_record_context(DwgVersion::AC1015, Encoding::Windows1252);
    LayerRecord r;
    r.has_flags_word = true;
    r.flags_word = 0x3F1;  // index 31, frozen, plotted
    Layer l = layer_entry(r);
    EXPECT_TRUE(l.frozen && l.plotted && !l.off && !l.locked);
    EXPECT_EQ(l.line_weight, LineWeight::default_weight());
    EXPECT_EQ(layer_record(l, 0, 0, r2000).flags_word, 0x3F1);
    r.flags_word = 28 << 5;
    EXPECT_EQ(layer_entry(r).line_weight, LineWeight::by_layer());
    EXPECT_EQ(layer_record(layer_entry(r), 0, 0, r2000).flags_word >> 5, 29);
    // A layer of an AC1012/AC1014 file has no flags word: it is plotted, with the default weight.
    LayerRecord old;
    old.locked = true;
    const Layer o = layer_entry(old);
    EXPECT_TRUE(o.plotted);
    EXPECT_TRUE(o.locked);
    EXPECT_EQ(o.line_weight, LineWeight::default_weight());
}

TEST(TableRecords, TextStyleGenerationFlagsAndLastHeight) {
    TextStyle s;
    s.name = "Mirror";
    s.backwards = true;
    s.upside_down = true;
    s.last_height = 0;
    const TextStyleRecord r = text_style_record(s);
    EXPECT_EQ(r.generation, 6);
    EXPECT_EQ(r.last_height, 2.5);
    for (DwgVersion v : kTargets) {
        const TextStyle back =
            text_style_entry(codec_round_trip(r, v, [](auto& c, auto& k) { text_style_fields(c, k); }));
        EXPECT_TRUE(back.backwards && back.upside_down);
    }
}

TEST(TableRecords, LineTypeTextArea) {
    LineType t;
    t.name = "Gas";
    LineTypeElement dash;
    dash.length = 0.5;
    LineTypeElement text;
    text.kind = LineTypeElement::Kind::Text;
    text.text = "GAS";
    t.elements = {dash, text, dash};
    const RecordContext r14 = make_record_context(DwgVersion::AC1014, Encoding::Windows1252);
    const RecordContext r2000 = make_record_context(DwgVersion::AC1015, Encoding::Windows1252);
    const RecordContext r2007 = make_record_context(DwgVersion::AC1021, Encoding::Windows1252);
    EXPECT_EQ(line_type_record(t, r2000).dashes[1].shape_code, 0);
    EXPECT_EQ(line_type_record(t, r14).dashes[1].shape_code, 1);
    EXPECT_EQ(line_type_record(t, r2000).text_area.size(), 256u);
    EXPECT_EQ(line_type_record(t, r2007).text_area.size(), 512u);
    LineType plain = t;
    plain.elements = {dash};
    EXPECT_TRUE(line_type_record(plain, r2007).text_area.empty());
    for (DwgVersion v : kTargets) {
        const RecordContext ctx = make_record_context(v, Encoding::Windows1252);
        const auto back = codec_round_trip(line_type_record(t, ctx), v, [](auto& c, auto& k) { line_type_fields(c, k); });
        EXPECT_EQ(line_type_entry(back, ctx).elements, t.elements);
    }

    // A text that does not fit reads back empty, never as another dash's text.
    LineType full = t;
    LineTypeElement big = text;
    big.text = std::string(150, 'X');
    full.elements = {text, big, big};
    for (DwgVersion v : {DwgVersion::AC1015, DwgVersion::AC1021}) {
        const RecordContext ctx = make_record_context(v, Encoding::Windows1252);
        const auto back = codec_round_trip(line_type_record(full, ctx), v, [](auto& c, auto& k) { line_type_fields(c, k); });
        const LineType got = line_type_entry(back, ctx);
        ASSERT_EQ(got.elements.size(), 3u);
        EXPECT_EQ(got.elements[0].text, "GAS");
        EXPECT_EQ(got.elements[1].text, big.text);
        EXPECT_EQ(got.elements[2].text, "");
    }

    // More than 255 elements: the count byte and the elements agree.
    LineType many = t;
    many.elements.assign(300, dash);
    const auto back = codec_round_trip(line_type_record(many, r2000), DwgVersion::AC1015,
                                       [](auto& c, auto& k) { line_type_fields(c, k); });
    EXPECT_EQ(back.dashes.size(), 255u);

    // A flag-0 dash with non-default values is a shape.
    LineTypeRecord r;
    r.dashes.push_back({});
    r.dashes[0].scale = 2;
    EXPECT_EQ(line_type_entry(r, r2000).elements[0].kind, LineTypeElement::Kind::Shape);
}

TEST(TableRecords, BlockHeaderInsertsAndOwnedHandles) {
    BlockRecord b;
    b.name = "A";
    b.insert_handles = {0x40, 0x41, 0x42};
    b.insert_count_bytes = {};  // a document built elsewhere may lack the run
    const BlockHeaderRecord image = block_header_record(b, {0x70, 0x71, 0x72}, {1, 2, 3});
    EXPECT_EQ(image.insert_count_bytes, (std::vector<std::uint8_t>{1, 1, 1}));
    for (DwgVersion v : kTargets) {
        const auto back = codec_round_trip(image, v, [](auto& c, auto& k) { block_header_fields(c, k); });
        EXPECT_EQ(back.base_point, (Vector3{1, 2, 3}));
        EXPECT_EQ(back.insert_handles, v >= DwgVersion::AC1015 ? b.insert_handles : std::vector<Handle>{});
        EXPECT_EQ(back.owned, v >= DwgVersion::AC1018 ? std::vector<Handle>({0x70, 0x71, 0x72}) : std::vector<Handle>{});
    }
    // An external reference lists no owned handles.
    b.is_xref = true;
    const auto xref = codec_round_trip(block_header_record(b, {0x70}, {}), DwgVersion::AC1018,
                                       [](auto& c, auto& k) { block_header_fields(c, k); });
    EXPECT_FALSE(xref.has_owned_list);
    EXPECT_TRUE(xref.owned.empty());
}

TEST(TableRecords, VPortAspectAndDimStyleRules) {
    VPortRecord r = vport_reading_start();
    r.port.view_height = 0;
    r.aspect_value = 5;
    EXPECT_EQ(vport_entry(r).aspect_ratio, 1.0);
    r.port.view_height = 2;
    r.aspect_value = 3;
    EXPECT_EQ(vport_entry(r).aspect_ratio, 1.5);
    r.port.render_mode = 9;
    EXPECT_EQ(vport_entry(r).render_mode, 0);
    EXPECT_EQ(vport_record(vport_entry(r)).aspect_value, 3.0);

    const RecordContext r2007 = make_record_context(DwgVersion::AC1021, Encoding::Windows1252);
    DimStyle d;
    d.DIMJOGANG = 3.0;
    EXPECT_EQ(dim_style_record(d, r2007).style.DIMJOGANG, 1.5708);
    d.DIMJOGANG = 0;
    EXPECT_EQ(dim_style_record(d, r2007).style.DIMJOGANG, 0.0872665);
    DimStyleRecord colours;
    colours.clrt = Color::rgb(129, 129, 129);
    const DimStyle e = dim_style_entry(colours);
    EXPECT_EQ(e.DIMCLRT, 8);
    EXPECT_EQ(e.DIMCLRT_color, Color::rgb(129, 129, 129));
    colours.clrd = Color::index(3);
    EXPECT_FALSE(dim_style_entry(colours).DIMCLRD_color.has_value());
}

TEST(TableRecords, AppIdNames) {
    EXPECT_EQ(sanitize_app_id_name("A<B|C"), "ABC");
    EXPECT_EQ(sanitize_app_id_name("<>|"), "");
    EXPECT_EQ(sanitize_app_id_name("Ünïcode"), "Ünïcode");
}

TEST(Tables, UniqueKeysHaveOneForm) {
    Table<TextStyle> styles;
    for (Handle h : {0x2A, 0x2B, 0x2C}) {
        TextStyle s;
        s.name = "";
        s.handle = h;
        make_unique_name(styles, s);
    }
    std::vector<std::string> keys;
    for (const auto& [k, s] : styles.entries) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"", std::string("\0" "2B", 3), std::string("\0" "2C", 3)}));
}

TEST(ExtendedData, Items) {
    HandleMap<std::string> layers;
    layers[0x10] = "Walls";
    auto decode = [&](std::vector<std::uint8_t> b, bool utf16) { return decode_extended_data_item(b, "APP", utf16, layers); };
    EXPECT_FALSE(decode({0x01, 0x00}, false));
    auto close = decode({0x02, 0x01}, false);
    ASSERT_TRUE(close);
    EXPECT_EQ(*close->values[0].as_text(), "}");
    EXPECT_EQ(*decode({0x02, 0x07}, false)->values[0].as_text(), "{");
    auto layer = decode({0x03, 0x11, 0, 0, 0, 0, 0, 0, 0}, false);
    ASSERT_TRUE(layer);
    EXPECT_EQ(*layer->values[0].as_text(), "");
    auto bom = decode({0x00, 0x04, 0x1E, 0x00, 0xEF, 0xBB, 0xBF, 0x41}, false);
    ASSERT_TRUE(bom);
    EXPECT_EQ(*bom->values[0].as_text(), "A");
    // A narrow text is read in its own code page, stored high byte first as
    // real files hold it (00 1E for ANSI_1252): byte 0x81 is "ü" in DOS437
    // (11), "Ѓ" in ANSI_1251 (29), and U+0081 in ANSI_1252 (30).
    struct Narrow {
        std::uint8_t page;
        const char* text;
    };
    for (const Narrow& c : {Narrow{11, "\xC3\xBC"}, Narrow{29, "\xD0\x83"}, Narrow{30, "\xC2\x81"}}) {
        auto narrow = decode({0x00, 0x01, 0x00, c.page, 0x81}, false);
        ASSERT_TRUE(narrow);
        EXPECT_EQ(*narrow->values[0].as_text(), c.text) << int(c.page);
    }
    auto wide = decode({0x00, 0x02, 0x00, 0x41, 0x00, 0x42, 0x00}, true);
    ASSERT_TRUE(wide);
    EXPECT_EQ(*wide->values[0].as_text(), "AB");
    EXPECT_FALSE(decode({0x00, 0x02, 0x00, 0x41, 0x00, 0x42, 0x00}, false));
    auto none = decode({}, false);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->values.empty());
}

TEST(Ownership, OwnersAndOrder) {
    Document doc = new_document();
    const Handle model = doc.header.model_space_block_handle;
    ASSERT_NE(doc.block_records.get("*Model_Space"), nullptr);
    BlockRecord b;
    b.name = "B";
    b.handle = 0x2A;
    ASSERT_TRUE(add_block_record(doc.block_records, b));
    auto put = [&](Handle h, Handle owner) {
        Line l;
        l.common.handle = h;
        l.common.owner_handle = owner;
        doc.entity_index[h] = doc.entities.size();
        doc.entities.push_back(std::make_shared<EntityType>(l));
    };
    put(0x72, 0x2A);
    put(0x70, 0x1234);  // listed by B
    put(0x71, 0);
    put(0x73, 0x72);  // owner is an entity
    HandleMap<Handle> links;
    links[0x70] = 0x2A;
    doc.block_entity_lists[0x2A] = {0x70, 0x71, 0x72};
    assign_entity_owners(doc, &links, nullptr);
    EXPECT_EQ(doc.block_records.get("B")->entities, (std::vector<Handle>{0x70, 0x72}));
    EXPECT_EQ(entity_common(*get_entity(doc, 0x70)).owner_handle, 0x2Au);
    EXPECT_EQ(entity_common(*get_entity(doc, 0x71)).owner_handle, model);
    EXPECT_EQ(entity_common(*get_entity(doc, 0x73)).owner_handle, model);
    EXPECT_EQ(doc.block_records.get("*Model_Space")->entities, (std::vector<Handle>{0x71, 0x73}));
}

// A block's entities take the order of the block's stored entity list:
// entities it does not name go last in their own order, and a handle it
// names twice takes its last place.
TEST(Ownership, OrderOfTheStoredEntityList) {
    struct Case {
        std::vector<Handle> in_file;  // the entities' record order
        std::vector<Handle> stored;   // the block's stored list
        std::vector<Handle> expected;
    };
    const Case cases[] = {
        {{0x70, 0x71, 0x72}, {0x72, 0x70, 0x71}, {0x72, 0x70, 0x71}},
        {{0x70, 0x71, 0x72, 0x73}, {0x73, 0x71}, {0x73, 0x71, 0x70, 0x72}},
        {{0x70, 0x71, 0x72}, {0x70, 0x72, 0x70, 0x71}, {0x72, 0x70, 0x71}},
        {{0x75, 0x74}, {0x99, 0x98}, {0x75, 0x74}},
    };
    for (const Case& c : cases) {
        Document doc = new_document();
        BlockRecord b;
        b.name = "B";
        b.handle = 0x2A;
        ASSERT_TRUE(add_block_record(doc.block_records, b));
        for (const Handle h : c.in_file) {
            Line l;
            l.common.handle = h;
            l.common.owner_handle = 0x2A;
            doc.entity_index[h] = doc.entities.size();
            doc.entities.push_back(std::make_shared<EntityType>(l));
        }
        doc.block_entity_lists[0x2A] = c.stored;
        assign_entity_owners(doc, nullptr, nullptr);
        EXPECT_EQ(doc.block_records.get("B")->entities, c.expected);
    }
}
