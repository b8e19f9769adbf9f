// The builder's phases and the table records' rules, with small built inputs.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

#include "builder_support.hpp"
#include "entities/entity.hpp"
#include "io/dwg/dwg_document_builder/dwg_document_builder.hpp"
#include "io/dwg/dwg_document_builder/owner_links.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "io/dwg/records/record_type_codes.hpp"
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

// The document written as version `v` and read back by the file reader.
Result<DwgReadResult> written_and_read_back(Document& doc, DwgVersion v) {
    doc.version = v;
    std::ostringstream out(std::ios::binary);
    if (auto written = write_dwg(out, doc); !written) return std::unexpected(written.error());
    const std::string bytes = out.str();
    return read_bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// A block "Door" under `handle`, its begin and end records under `begin` and
// the handle after it.
BlockRecord door_block(Handle handle, Handle begin) {
    BlockRecord door;
    door.name = "Door";
    door.handle = handle;
    door.block_entity_handle = begin;
    door.end_block_handle = begin + 1;
    return door;
}

// The built "Door" block, whose begin and end records must hold distinct
// handles below the map's limit (null, with a failure, when it is missing).
const BlockRecord* door_with_fresh_brackets(const Document& doc) {
    const BlockRecord* built = doc.block_records.get("Door");
    EXPECT_NE(built, nullptr);
    if (!built) return nullptr;
    EXPECT_LT(built->block_entity_handle, kMapHandleLimit);
    EXPECT_LT(built->end_block_handle, kMapHandleLimit);
    EXPECT_NE(built->block_entity_handle, built->end_block_handle);
    return built;
}

}  // namespace

TEST(Catalogue, RecordTypesAndFailures) {
    // Size 10; BS code 1 then 0x12: type 18, the bit size RL 0, then the
    // record's own handle 0x20 (code 0, one byte). From AC1024 the MC
    // handle-stream size follows the size, and OT code 1 adds 496.
    const std::vector<std::uint8_t> ac18 = {0x0A, 0x00, 0x44, 0x80, 0, 0, 0, 0, 0x48, 0, 0, 0};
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
    EXPECT_EQ(record_type_code_for_class("MULTILEADER"), 65533);
}

// The tables of a class list are kept and given again for an equal list;
// a list that differs in a number, a name or an item class gets its own.
TEST(Catalogue, SharedClassTables) {
    const auto make = [](std::string second_name, std::uint16_t second_item) {
        ClassCollection classes;
        for (auto [dxf, number, item] : {std::tuple{std::string("acdbgeodata"), 505, 499},
                                         std::tuple{std::move(second_name), 506, int{second_item}}}) {
            ClassRecord r = new_class_record(dxf, "Impl" + dxf);
            r.class_number = static_cast<std::int16_t>(number);
            r.item_class_id = static_cast<std::uint16_t>(item);
            classes.insert(r);
        }
        return classes;
    };
    const ClassCollection base = make("SOMETHING_ELSE", 499);
    const auto first = shared_class_tables(base);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(shared_class_tables(make("SOMETHING_ELSE", 499)), first);
    const ClassTables built = build_class_tables(base);
    EXPECT_EQ(first->type_codes, built.type_codes);
    EXPECT_EQ(first->entity_classes, built.entity_classes);
    EXPECT_EQ(first->maps.class_names_by_number, built.maps.class_names_by_number);
    EXPECT_EQ(first->maps.class_dxf_names_by_number, built.maps.class_dxf_names_by_number);
    EXPECT_EQ(first->maps.entity_class_numbers, built.maps.entity_class_numbers);

    const auto renamed = shared_class_tables(make("multileader", 498));
    EXPECT_NE(renamed, first);
    EXPECT_EQ(renamed->type_codes.at(506), 65533);
    EXPECT_TRUE(renamed->entity_classes.contains(506));
    EXPECT_EQ(renamed->maps.class_dxf_names_by_number.at(506), "multileader");
    EXPECT_EQ(shared_class_tables(base), first);
    const auto entity = shared_class_tables(make("SOMETHING_ELSE", 498));
    EXPECT_TRUE(entity->maps.entity_class_numbers.contains(506));
    EXPECT_FALSE(first->maps.entity_class_numbers.contains(506));
    EXPECT_FALSE(first->type_codes.contains(506));
    ClassCollection renumbered = make("SOMETHING_ELSE", 499);
    ClassRecord moved = new_class_record("SCALE", "AcDbScale");
    moved.class_number = 507;
    renumbered.insert(moved);
    EXPECT_EQ(shared_class_tables(renumbered)->type_codes.at(507), 126);
    // A name read from a file may hold a NUL byte: the key keeps it apart.
    EXPECT_NE(shared_class_tables(make(std::string("SOMETHING_ELSE\0", 15), 499)), first);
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
    // Text styles without a name, viewports and viewport entity headers of
    // one name: the name, NUL and the handle in hexadecimal, the same form
    // for each table.
    auto keys_of = [](auto table, const std::string& name) {
        for (Handle h : {0x2A, 0x2B, 0x2C}) {
            typename decltype(table.entries)::mapped_type e;
            e.name = name;
            e.handle = h;
            make_unique_name(table, e);
        }
        std::vector<std::string> keys;
        for (const auto& [k, e] : table.entries) keys.push_back(k);
        return keys;
    };
    EXPECT_EQ(keys_of(Table<TextStyle>{}, ""),
              (std::vector<std::string>{"", std::string("\0" "2B", 3), std::string("\0" "2C", 3)}));
    const std::vector<std::string> active = {"*ACTIVE", std::string("*ACTIVE\0" "2B", 10),
                                             std::string("*ACTIVE\0" "2C", 10)};
    EXPECT_EQ(keys_of(Table<VPort>{}, "*Active"), active);
    EXPECT_EQ(keys_of(Table<ViewportEntityHeader>{}, "*Active"), active);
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

// The links kept beside the catalogue answer as a table keyed by handle
// would: the last link of a handle wins, handles outside the catalogue and
// links to 0 are kept too, and a lookup finds its handle from any cursor
// (lists and entities in handle order, against it, and at random).
TEST(Ownership, LinksBesideTheCatalogueAnswerAsATableByHandle) {
    std::vector<CatalogEntry> records;
    for (Handle h = 0x10; h < 0x10 + 3000; h += (h % 7 == 0 ? 5 : 1)) records.push_back(CatalogEntry{h, h * 8, 1, 1});
    records.insert(records.begin() + 100, records[100]);  // a handle the catalogue holds twice
    std::mt19937 random(7);
    const Handle top = records.back().handle + 40;
    std::uniform_int_distribution<Handle> any(1, top);
    for (int round = 0; round < 4; ++round) {
        OwnerLinks links(records);
        std::map<Handle, Handle> expected;
        OwnerLinks::Cursor cursor;
        auto link = [&](Handle e, Handle owner) {
            links.link(e, owner, cursor);
            expected[e] = owner;
        };
        if (round == 0)
            for (Handle h = 1; h < top; ++h) link(h, 0x2A);  // one ascending list over every handle
        if (round <= 1)
            for (Handle h = top; h-- > 1;)
                if (h % 3 == 0) link(h, 0x2B);  // a later list, descending, takes some of them
        for (int i = 0; i < 3000; ++i) link(any(random), static_cast<Handle>(random() % 4));  // 0 included
        EXPECT_EQ(links.size(), expected.size()) << round;
        OwnerLinks::Cursor ascending, descending, scattered;
        for (Handle h = 0; h <= top; ++h) {
            const auto it = expected.find(h);
            const std::optional<Handle> want = it == expected.end() ? std::nullopt : std::optional(it->second);
            EXPECT_EQ(links.find(h, ascending), want) << round << " " << h;
            EXPECT_EQ(links.find(top - h, descending), expected.contains(top - h)
                                                           ? std::optional(expected[top - h])
                                                           : std::nullopt);
            const Handle r = any(random);
            EXPECT_EQ(links.find(r, scattered), expected.contains(r) ? std::optional(expected[r]) : std::nullopt);
        }
    }
    OwnerLinks none;
    OwnerLinks::Cursor cursor;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.find(0x10, cursor), std::nullopt);
    none.link(0x10, 0x2A, cursor);
    EXPECT_EQ(none.find(0x10, cursor), std::optional<Handle>(0x2A));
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
    OwnerLinks links;
    OwnerLinks::Cursor cursor;
    links.link(0x70, 0x2A, cursor);
    doc.block_entity_lists[0x2A] = {0x70, 0x71, 0x72};
    assign_entity_owners(doc, &links, nullptr);
    EXPECT_EQ(doc.block_records.get("B")->entities, (std::vector<Handle>{0x70, 0x72}));
    EXPECT_EQ(entity_common(*get_entity(doc, 0x70)).owner_handle, 0x2Au);
    EXPECT_EQ(entity_common(*get_entity(doc, 0x71)).owner_handle, model);
    EXPECT_EQ(entity_common(*get_entity(doc, 0x73)).owner_handle, model);
    EXPECT_EQ(doc.block_records.get("*Model_Space")->entities, (std::vector<Handle>{0x71, 0x73}));
}

namespace {

// Every handle the document gives a record, with the record it names.
std::vector<std::pair<Handle, std::string>> record_handles(const Document& doc) {
    std::vector<std::pair<Handle, std::string>> out;
    auto table = [&](const char* what, const auto& t) {
        out.emplace_back(t.control_handle, std::string(what) + " control");
        for (const auto& [key, e] : t.entries) out.emplace_back(e.handle, std::string(what) + " " + e.name);
    };
    table("block", doc.block_records);
    table("layer", doc.layers);
    table("style", doc.text_styles);
    table("ltype", doc.line_types);
    table("view", doc.views);
    table("ucs", doc.ucss);
    table("vport", doc.vports);
    table("appid", doc.app_ids);
    table("dimstyle", doc.dim_styles);
    for (const auto& [key, b] : doc.block_records.entries) {
        out.emplace_back(b.block_entity_handle, "begin of " + b.name);
        out.emplace_back(b.end_block_handle, "end of " + b.name);
    }
    for (const auto& [h, o] : doc.objects) out.emplace_back(h, "object");
    for (const SharedEntity& e : doc.entities) out.emplace_back(entity_common(*e).handle, "entity");
    return out;
}

}  // namespace

// A space that the header names but the file lacks is recreated; when
// another record holds the handle the header names (an entry or the control
// of any table, another block's begin entity), the space takes a fresh
// handle, so that no handle names two records.
TEST(Repair, RecreatedSpaceNeverTakesAHandleInUse) {
    struct Case {
        const char* what;
        std::function<Handle(const Document&)> holder;
    };
    const std::vector<Case> cases = {
        {"text style", [](const Document& d) { return d.text_styles.get("Standard")->handle; }},
        {"line-type control", [](const Document& d) { return d.line_types.control_handle; }},
        {"UCS control", [](const Document& d) { return d.ucss.control_handle; }},
        {"application id", [](const Document& d) { return d.app_ids.get("ACAD")->handle; }},
        {"dimension style", [](const Document& d) { return d.dim_styles.get("Standard")->handle; }},
        {"begin of another block", [](const Document& d) { return d.block_records.get("Door")->block_entity_handle; }},
    };
    // With the handle seed of a damaged header (1), fresh handles must still
    // pass over every handle in use.
    for (const Case& c : cases)
        for (const bool low_seed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (low_seed ? ", seed 1" : ""));
            Document doc = new_document();
            BlockRecord door;
            door.name = "Door";
            door.handle = give_out_handle(doc);
            door.block_entity_handle = give_out_handle(doc);
            door.end_block_handle = give_out_handle(doc);
            ASSERT_TRUE(add_block_record(doc.block_records, door));
            const Handle held = c.holder(doc);
            ASSERT_NE(held, 0u);
            doc.header.model_space_block_handle = held;
            if (low_seed) doc.header.HANDSEED = doc.next_handle = 1;
            build_dwg_document(input_over({}, DwgVersion::AC1018), doc);

            const BlockRecord* model = doc.block_records.get("*Model_Space");
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(doc.header.model_space_block_handle, model->handle);
            std::map<Handle, std::string> seen;
            for (const auto& [h, what] : record_handles(doc)) {
                if (h == 0) continue;
                const auto [at, fresh] = seen.emplace(h, what);
                EXPECT_TRUE(fresh) << "handle " << h << " of " << what << " is also " << at->second;
            }
        }
}

// A block's begin or end handle at or past the map's limit (a damaged
// record's) takes a fresh handle: the file reader leaves map entries there
// out, so a written bracket under it would be lost on the next read.
TEST(Repair, DamagedBracketHandlesTakeFreshOnes) {
    for (const Handle damaged : {kMapHandleLimit, kHandleCeiling - 1, kHandleCeiling + 5}) {
        SCOPED_TRACE(damaged);
        Document doc = new_document();
        ASSERT_TRUE(add_block_record(doc.block_records, door_block(give_out_handle(doc), damaged)));
        build_dwg_document(input_over({}, DwgVersion::AC1018), doc);

        ASSERT_NE(door_with_fresh_brackets(doc), nullptr);
        EXPECT_LT(doc.header.HANDSEED, kMapHandleLimit);
    }
}

// A drawing whose handles reach the map's limit: the handles made afresh
// (the block brackets by the read, a 2-D polyline's vertices and SEQEND by
// every write) come from the unused ones below it, and each written file
// keeps every record under a handle its reader holds.
TEST(Repair, FreshHandlesOfADrawingAtTheLimitComeFromBelow) {
    Document doc = new_document();
    const BlockRecord door = door_block(kMapHandleLimit - 1, kMapHandleLimit);
    ASSERT_TRUE(add_block_record(doc.block_records, door));
    Polyline2D outline;
    outline.common.handle = kMapHandleLimit - 2;
    outline.common.owner_handle = door.handle;
    outline.vertices = {{{0, 0, 0}}, {{1, 0, 0}}, {{1, 1, 0}}};
    ASSERT_TRUE(add_entity(doc, outline));
    doc.header.HANDSEED = kMapHandleLimit;
    build_dwg_document(input_over({}, DwgVersion::AC1018), doc);

    const BlockRecord* built = door_with_fresh_brackets(doc);
    ASSERT_NE(built, nullptr);
    for (DwgVersion v : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1027}) {
        SCOPED_TRACE(std::string(display_dwg_version(v)));
        auto back = written_and_read_back(doc, v);
        ASSERT_TRUE(back.has_value()) << back.error().to_string();
        const Document& got = back->document;
        const BlockRecord* b = got.block_records.get("Door");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->block_entity_handle, built->block_entity_handle);
        EXPECT_EQ(b->end_block_handle, built->end_block_handle);
        const auto at = got.entity_index.find(outline.common.handle);
        ASSERT_NE(at, got.entity_index.end());
        const auto* p = got.entities[at->second]->get_if<Polyline2D>();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->vertices.size(), 3u);
        EXPECT_EQ(p->common.owner_handle, door.handle);
        for (const auto& n : got.notifications.entries)
            EXPECT_EQ(n.message.find("damaged"), std::string::npos) << n.message;
    }
}

// Block records of one name: the first in handle order keeps it, the others
// are numbered with the first number no block record has, so no definition
// is lost. The file is written with two records named "A" beside one named
// "A0".
TEST(Repair, EqualBlockNamesAreNumberedPastNamesInUse) {
    Document doc = new_document();
    std::vector<Handle> handles;
    for (const char* key : {"A", "A0", "SECOND A"}) {
        BlockRecord b;
        b.name = std::string(key) == "A0" ? "A0" : "A";
        b.handle = give_out_handle(doc);
        b.block_entity_handle = give_out_handle(doc);
        b.end_block_handle = give_out_handle(doc);
        b.base_point = {static_cast<double>(handles.size() + 1), 0, 0};
        handles.push_back(b.handle);
        doc.block_records.entries.try_emplace(key, std::move(b));
    }
    // An insert of the second "A" (found by its entry's key when written)
    // reads back naming that block by its new name.
    Insert insert;
    insert.common.owner_handle = doc.header.model_space_block_handle;
    insert.block_name = "SECOND A";
    ASSERT_TRUE(add_entity(doc, insert));
    for (DwgVersion v : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1024}) {
        SCOPED_TRACE(std::string(display_dwg_version(v)));
        auto back = written_and_read_back(doc, v);
        ASSERT_TRUE(back.has_value()) << back.error().to_string();
        const Document& got = back->document;
        const BlockRecord* a = got.block_records.get("A");
        const BlockRecord* a0 = got.block_records.get("A0");
        const BlockRecord* a1 = got.block_records.get("A1");
        ASSERT_TRUE(a && a0 && a1);
        EXPECT_EQ(a->handle, handles[0]);
        EXPECT_EQ(a0->handle, handles[1]);
        EXPECT_EQ(a1->handle, handles[2]);
        EXPECT_EQ(a1->base_point, (Vector3{3, 0, 0}));
        EXPECT_EQ(got.block_records.size(), doc.block_records.size());
        std::vector<std::string> inserted;
        for (const SharedEntity& e : got.entities)
            if (const auto* i = e->get_if<Insert>()) inserted.push_back(i->block_name);
        EXPECT_EQ(inserted, std::vector<std::string>{"A1"});
    }
}

// Block headers whose owned list and preview run past 100,000 items keep
// them whole, and the handles after the list read from their place.
TEST(TableRecords, LargeOwnedListsAndPreviewsAreKeptWhole) {
    BlockRecord b;
    b.name = "Big";
    b.block_entity_handle = 0x20;
    b.end_block_handle = 0x21;
    b.insert_handles = {0x30};
    b.layout_handle = 0x40;
    b.preview_data.assign(150000, 0x5A);
    std::vector<Handle> owned(120000);
    for (std::size_t i = 0; i < owned.size(); ++i) owned[i] = 0x1000 + i;
    const BlockHeaderRecord image = block_header_record(b, owned, {1, 2, 3});
    for (DwgVersion v : {DwgVersion::AC1018, DwgVersion::AC1024, DwgVersion::AC1032}) {
        SCOPED_TRACE(std::string(display_dwg_version(v)));
        const auto back = codec_round_trip(image, v, [](auto& c, auto& k) { block_header_fields(c, k); });
        EXPECT_EQ(back.owned.size(), owned.size());
        EXPECT_EQ(back.owned.back(), owned.back());
        EXPECT_EQ(back.preview_data.size(), b.preview_data.size());
        EXPECT_EQ(back.end_block_entity, 0x21u);
        EXPECT_EQ(back.insert_handles, b.insert_handles);
        EXPECT_EQ(back.layout, 0x40u);
    }
}

// The drawing's lighting units are photometric when the variable holds "2"
// once surrounding white space is removed: one rule for the whole read.
TEST(Build, LightingUnitsRule) {
    const std::pair<const char*, bool> cases[] = {{"2", true},   {" 2\t", true}, {"\r\n2 ", true}, {"1", false},
                                                  {"", false},   {"  ", false},  {"22", false},    {"2 2", false}};
    for (const auto& [text, photometric] : cases) EXPECT_EQ(photometric_flag_from_text(text), photometric) << text;
}

// A block's entities take the order of the block's stored entity list:
// entities it does not name go last in their own order, and a handle it
// names twice takes its last place. Records in a few ascending runs (as
// polylines completed after their vertices leave them) and in many come
// out alike.
TEST(Ownership, OrderOfTheStoredEntityList) {
    struct Case {
        std::vector<Handle> in_file;  // the entities' record order
        std::vector<Handle> stored;   // the block's stored list
        std::vector<Handle> expected;
    };
    std::vector<Case> cases = {
        {{0x70, 0x71, 0x72}, {0x72, 0x70, 0x71}, {0x72, 0x70, 0x71}},
        {{0x70, 0x71, 0x72, 0x73}, {0x73, 0x71}, {0x73, 0x71, 0x70, 0x72}},
        {{0x70, 0x71, 0x72}, {0x70, 0x72, 0x70, 0x71}, {0x72, 0x70, 0x71}},
        {{0x75, 0x74}, {0x99, 0x98}, {0x75, 0x74}},
        {{0x80, 0x81, 0x82, 0x60, 0x61, 0x90}, {0x60, 0x80, 0x61, 0x81, 0x82}, {0x60, 0x80, 0x61, 0x81, 0x82, 0x90}},
        {{0x85, 0x86, 0x70, 0x71, 0x50}, {0x50, 0x70, 0x71, 0x85, 0x86}, {0x50, 0x70, 0x71, 0x85, 0x86}},
        // An ascending stored list that leaves some out: those follow, in record order.
        {{0x90, 0x70, 0x95, 0x71, 0x60, 0x8F}, {0x60, 0x70, 0x71}, {0x60, 0x70, 0x71, 0x90, 0x95, 0x8F}},
    };
    // Records in descending handle order: one run per record.
    Case many;
    for (Handle h = 0x7F; h >= 0x60; --h) many.in_file.push_back(h);
    many.stored.assign(many.in_file.rbegin(), many.in_file.rend());
    many.expected = many.stored;
    cases.push_back(many);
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
