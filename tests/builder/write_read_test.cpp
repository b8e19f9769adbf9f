// Whole drawings written by the writer and read back by the builder: the
// table records, block base points and block contents survive.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "builder_support.hpp"
#include "entities/entity.hpp"
#include "io/dwg/dwg_writer.hpp"

using namespace tessark;
using namespace builder_test;

namespace {

const DwgVersion kWriteTargets[] = {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                                    DwgVersion::AC1027};

template <class E>
std::vector<std::string> names(const Table<E>& t) {
    std::vector<std::string> out;
    for (const auto& [key, e] : t.entries) out.push_back(e.name);
    return out;
}

// The entities of a block that are not kept as unknown records.
std::size_t known_entities(const Document& doc, const BlockRecord& b) {
    std::size_t n = 0;
    for (Handle h : b.entities)
        if (const EntityType* e = get_entity(doc, h); e && !e->is<UnknownEntity>()) ++n;
    return n;
}

}  // namespace

// A block with a base point away from the origin keeps it in every target,
// so that its inserts are not displaced; the layer keeps its properties.
TEST(WriteRead, BlockBasePointsAndLayerProperties) {
    Document doc = new_document();
    Layer walls;
    walls.name = "Walls";
    walls.handle = give_out_handle(doc);
    walls.color = Color::index(3);
    walls.locked = true;
    walls.line_weight = LineWeight::of(50);
    walls.transparency = 64;
    ASSERT_TRUE(add_layer(doc.layers, walls));
    BlockRecord block;
    block.name = "Door";
    block.handle = give_out_handle(doc);
    block.base_point = {5, 7, 0};
    ASSERT_TRUE(add_block_record(doc.block_records, block));
    Line line;
    line.common.owner_handle = block.handle;
    line.common.layer = "Walls";
    line.start_point = {5, 7, 0};
    line.end_point = {6, 9, 0};
    ASSERT_TRUE(add_entity(doc, line));

    for (DwgVersion v : kWriteTargets) {
        SCOPED_TRACE(std::string(display_dwg_version(v)));
        doc.version = v;
        auto back = read_bytes(write_bytes(doc));
        ASSERT_TRUE(back.has_value()) << back.error().to_string();
        const Document& got = back->document;
        const BlockRecord* door = got.block_records.get("Door");
        ASSERT_NE(door, nullptr);
        EXPECT_EQ(door->base_point, (Vector3{5, 7, 0}));
        ASSERT_EQ(door->entities.size(), 1u);
        const EntityType* e = get_entity(got, door->entities[0]);
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->is<Line>());
        EXPECT_EQ(entity_common(*e).layer, "Walls");
        const Layer* w = got.layers.get("Walls");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->color, Color::index(3));
        EXPECT_TRUE(w->locked);
        EXPECT_TRUE(w->plotted);
        EXPECT_EQ(w->line_weight, LineWeight::of(50));
        EXPECT_EQ(w->transparency, 64);
        for (const auto& n : got.notifications.entries)
            if (n.kind == NotificationKind::Error) ADD_FAILURE() << n.message;
    }
}

// Every fixture, written for each target and read back, keeps its table
// records and its blocks with their base points and entity counts.
TEST(WriteRead, FixturesKeepTheirTablesAndBlocks) {
    for (const std::string& name : fixture_names()) {
        auto first = read_bytes(file_bytes(dwg_fixture(name)));
        ASSERT_TRUE(first.has_value()) << name;
        Document& doc = first->document;
        // The fixtures' blocks sit at the origin: each block but the two
        // spaces is moved away from it, so that a base point taken from
        // anywhere but the block record shows.
        double step = 1;
        for (auto& [key, b] : doc.block_records.entries) {
            if (key == "*MODEL_SPACE" || key.starts_with("*PAPER_SPACE")) continue;
            b.base_point = {step, -2 * step, 0.25 * step};
            step += 1;
        }
        for (DwgVersion v : kWriteTargets) {
            SCOPED_TRACE(name + " as " + std::string(display_dwg_version(v)));
            doc.version = v;
            auto back = read_bytes(write_bytes(doc));
            ASSERT_TRUE(back.has_value()) << back.error().to_string();
            const Document& got = back->document;
            for (const auto& n : got.notifications.entries)
                if (n.kind == NotificationKind::Error) ADD_FAILURE() << n.message;
            EXPECT_EQ(names(got.layers), names(doc.layers));
            EXPECT_EQ(names(got.line_types), names(doc.line_types));
            EXPECT_EQ(names(got.text_styles), names(doc.text_styles));
            EXPECT_EQ(names(got.dim_styles), names(doc.dim_styles));
            EXPECT_EQ(names(got.app_ids).size(), names(doc.app_ids).size());
            EXPECT_EQ(got.vports.size(), doc.vports.size());
            EXPECT_EQ(got.views.size(), doc.views.size());
            EXPECT_EQ(got.ucss.size(), doc.ucss.size());
            for (const auto& [key, l] : doc.layers.entries) {
                const Layer* g = got.layers.get(l.name);
                ASSERT_NE(g, nullptr) << l.name;
                EXPECT_EQ(g->color, l.color) << l.name;
                EXPECT_EQ(g->line_type, l.line_type) << l.name;
                EXPECT_EQ(g->frozen, l.frozen);
                EXPECT_EQ(g->off, l.off);
                EXPECT_EQ(g->locked, l.locked);
                EXPECT_EQ(g->plotted, l.plotted);
                EXPECT_EQ(g->line_weight, l.line_weight) << l.name;
            }
            ASSERT_EQ(got.block_records.size(), doc.block_records.size());
            auto a = doc.block_records.entries.begin();
            for (const auto& [key, b] : got.block_records.entries) {
                const BlockRecord& want = a->second;
                ++a;
                EXPECT_EQ(b.base_point, want.base_point) << want.name;
                // Unknown entities are copied only into their own version.
                EXPECT_EQ(known_entities(got, b), known_entities(doc, want)) << want.name;
                EXPECT_EQ(b.handle, want.handle) << want.name;
            }
        }
    }
}

// Text and dimension styles marked annotative (an "AcadAnnotative" extended
// data item on the style record) read back annotative in every target; the
// others stay plain.
TEST(WriteRead, AnnotativeStylesStayAnnotative) {
    Document doc = new_document();
    if (!doc.app_ids.get("AcadAnnotative")) {
        ASSERT_TRUE(add_app_id(doc.app_ids, AppId{"AcadAnnotative", give_out_handle(doc)}));
    }
    TextStyle text;
    text.name = "Notes";
    text.handle = give_out_handle(doc);
    text.font_file = "txt";
    text.annotative = true;
    insert_by_upper_name(doc.text_styles, text);
    DimStyle dim;
    dim.name = "Scaled";
    dim.handle = give_out_handle(doc);
    dim.annotative = true;
    ASSERT_TRUE(add_dim_style(doc.dim_styles, dim));
    for (DwgVersion v : kWriteTargets) {
        SCOPED_TRACE(std::string(display_dwg_version(v)));
        doc.version = v;
        auto back = read_bytes(write_bytes(doc));
        ASSERT_TRUE(back.has_value()) << back.error().to_string();
        const Document& got = back->document;
        ASSERT_NE(got.text_styles.get("Notes"), nullptr);
        ASSERT_NE(got.dim_styles.get("Scaled"), nullptr);
        EXPECT_TRUE(got.text_styles.get("Notes")->annotative);
        EXPECT_TRUE(got.dim_styles.get("Scaled")->annotative);
        EXPECT_FALSE(got.text_styles.get("Standard")->annotative);
        EXPECT_FALSE(got.dim_styles.get("Standard")->annotative);
    }
}

// Anonymous blocks go out under their bare prefix ("*D"), as real files
// hold them; read back, the one read first keeps the name and the others are
// numbered, and the inserts and dimensions, which name their block by
// handle, get the names their blocks now have.
TEST(WriteRead, AnonymousBlocksKeepTheirInsertsAndDimensions) {
    Document doc = new_document();
    Handle handles[2] = {};
    const char* names[2] = {"*D1", "*D2"};
    const Handle model = doc.header.model_space_block_handle;
    for (int i = 0; i < 2; ++i) {
        BlockRecord b;
        b.name = names[i];
        b.anonymous = true;
        b.handle = handles[i] = give_out_handle(doc);
        ASSERT_TRUE(add_block_record(doc.block_records, b));
        Line l;
        l.common.owner_handle = b.handle;
        l.end_point = {1.0 + i, 0, 0};
        ASSERT_TRUE(add_entity(doc, l));
        Insert in = new_insert(names[i], {5, 5.0 + i, 0});
        in.common.owner_handle = model;
        ASSERT_TRUE(add_entity(doc, in));
        Dimension dim{new_dimension_linear({0, 0, 0}, {3.0 + i, 0, 0})};
        dim.data().block_name = names[i];
        EntityType dimension(std::move(dim));
        entity_common_mut(dimension).owner_handle = model;
        ASSERT_TRUE(add_entity(doc, dimension));
    }
    for (DwgVersion v : kWriteTargets) {
        SCOPED_TRACE(std::string(display_dwg_version(v)));
        doc.version = v;
        auto back = read_bytes(write_bytes(doc));
        ASSERT_TRUE(back.has_value()) << back.error().to_string();
        const Document& got = back->document;
        const std::string read_names[2] = {"*D", "*D0"};
        for (int i = 0; i < 2; ++i) {
            const BlockRecord* b = got.block_records.get(read_names[i]);
            ASSERT_NE(b, nullptr) << read_names[i];
            EXPECT_EQ(b->handle, handles[i]);
        }
        std::size_t seen = 0;
        for (const SharedEntity& e : got.entities) {
            const auto* in = e->get_if<Insert>();
            const auto* d = e->get_if<Dimension>();
            if (!in && !d) continue;
            // Which of the two: the y of the insertion, the length of the dimension.
            const int i = in ? static_cast<int>(in->insertion_point.y - 5.0)
                             : static_cast<int>(std::get<DimensionLinear>(d->kind).second_point.x - 3.0);
            ASSERT_TRUE(i == 0 || i == 1);
            EXPECT_EQ(in ? in->block_name : d->data().block_name, read_names[i]);
            ++seen;
        }
        EXPECT_EQ(seen, 4u);
    }
}

// A drawing large enough for the build to gather, sort and merge its handles
// in parts on the pool: every line comes back, in ascending handle order and
// in the model space's stored order, with one worker and with eight alike.
TEST(WriteRead, LargeDrawingKeepsEveryEntityInHandleOrder) {
    constexpr std::size_t kLines = 70000;
    Document doc = new_document();
    doc.version = DwgVersion::AC1018;
    for (std::size_t i = 0; i < kLines; ++i) {
        Line l;
        l.start_point = {static_cast<double>(i), 0, 0};
        l.end_point = {static_cast<double>(i), 1, 0};
        ASSERT_TRUE(add_entity(doc, l));
    }
    const auto bytes = write_bytes(doc);
    auto one = read_bytes(bytes, 1);
    auto eight = read_bytes(bytes, 8);
    ASSERT_TRUE(one.has_value() && eight.has_value());
    for (const Document* got : {&one->document, &eight->document}) {
        std::vector<Handle> lines;
        for (const SharedEntity& e : got->entities)
            if (const auto* l = e->get_if<Line>()) {
                EXPECT_EQ(l->start_point.x, static_cast<double>(lines.size()));
                lines.push_back(entity_common(*e).handle);
            }
        ASSERT_EQ(lines.size(), kLines);
        EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
        EXPECT_EQ(std::adjacent_find(lines.begin(), lines.end()), lines.end());
        const BlockRecord* model = got->block_records.get("*Model_Space");
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->entities, lines);
    }
    ASSERT_EQ(one->document.entities.size(), eight->document.entities.size());
    for (std::size_t i = 0; i < one->document.entities.size(); ++i)
        ASSERT_TRUE(*one->document.entities[i] == *eight->document.entities[i]) << i;
}

// The DIMSTYLE control of a real AC1015+ file counts one further reference
// after its entries, to a dimension style. It is read, and written back with
// its count in every target from AC1015; a counted reference whose record is
// not in the output is left out together with its count.
TEST(WriteRead, TheDimensionStyleControlWritesItsCountWithItsReferences) {
    for (const char* name : {"ac1015_example.dwg", "ac1018_example.dwg", "ac1021_example.dwg", "ac1032_example.dwg"}) {
        auto first = read_bytes(file_bytes(dwg_fixture(name)));
        ASSERT_TRUE(first.has_value()) << name;
        Document& doc = first->document;
        EXPECT_EQ(doc.dim_style_control_extras, std::vector<Handle>{0x27}) << name;
        for (DwgVersion v : kWriteTargets) {
            SCOPED_TRACE(std::string(name) + " as " + std::string(display_dwg_version(v)));
            doc.version = v;
            auto back = read_bytes(write_bytes(doc));
            ASSERT_TRUE(back.has_value());
            EXPECT_EQ(back->document.dim_style_control_extras, std::vector<Handle>{0x27});
        }
    }
    auto first = read_bytes(file_bytes(dwg_fixture("ac1014_example_r14.dwg")));
    ASSERT_TRUE(first.has_value());
    Document& doc = first->document;
    EXPECT_TRUE(doc.dim_style_control_extras.empty());
    const Handle first_style = doc.dim_styles.entries.begin()->second.handle;
    // A reference to a record that no output holds, beside a sound one.
    doc.dim_style_control_extras = {0xFFFF0, first_style};
    for (DwgVersion v : kWriteTargets) {
        SCOPED_TRACE(display_dwg_version(v));
        doc.version = v;
        auto back = read_bytes(write_bytes(doc));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->document.dim_style_control_extras, std::vector<Handle>{first_style});
        // The records after the control still read: the dimension styles
        // come back whole.
        EXPECT_EQ(names(back->document.dim_styles), names(doc.dim_styles));
    }
}

namespace {

// The handles of every table control and entry of a document, sorted.
std::vector<Handle> table_handles(const Document& d) {
    std::vector<Handle> out;
    auto add = [&](const auto& t) {
        out.push_back(t.control_handle);
        for (const auto& [key, e] : t.entries) out.push_back(e.handle);
    };
    add(d.block_records), add(d.layers), add(d.text_styles), add(d.line_types), add(d.views);
    add(d.ucss), add(d.vports), add(d.app_ids), add(d.dim_styles), add(d.vp_ent_headers);
    std::erase(out, Handle{0});
    std::sort(out.begin(), out.end());
    return out;
}

template <class E>
std::vector<std::string> sorted_names(const Table<E>& t) {
    std::vector<std::string> out = names(t);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// A drawing whose records sit on the handles a new document gives its
// default entries: the file's "ACAD" on the default "AcadAnnotative"'s handle
// and its dimension style control on the default "AcCmTransparency"'s. The
// defaults move; the file's records keep their handles, and no two table
// records of any target share one.
TEST(WriteRead, DefaultTableEntriesGiveWayToTheFilesRecordsOnTheirHandles) {
    auto first = read_bytes(file_bytes(fixtures_dir() + "/real-faults/ac1015_mech_acadmech6.dwg"));
    ASSERT_TRUE(first.has_value());
    Document& doc = first->document;
    EXPECT_EQ(doc.dim_styles.control_handle, Handle{0x1E});
    EXPECT_EQ(doc.header.dimstyle_control_handle, Handle{0x1E});
    ASSERT_NE(doc.app_ids.get("ACAD"), nullptr);
    EXPECT_EQ(doc.app_ids.get("ACAD")->handle, Handle{0x1D});
    const std::vector<Handle> handles = table_handles(doc);
    EXPECT_EQ(std::adjacent_find(handles.begin(), handles.end()), handles.end());
    for (DwgVersion v : kWriteTargets) {
        SCOPED_TRACE(display_dwg_version(v));
        doc.version = v;
        auto back = read_bytes(write_bytes(doc));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->document.dim_styles.control_handle, Handle{0x1E});
        EXPECT_EQ(sorted_names(back->document.app_ids), sorted_names(doc.app_ids));
        EXPECT_EQ(sorted_names(back->document.dim_styles), sorted_names(doc.dim_styles));
        const std::vector<Handle> again = table_handles(back->document);
        EXPECT_EQ(std::adjacent_find(again.begin(), again.end()), again.end());
    }
}
