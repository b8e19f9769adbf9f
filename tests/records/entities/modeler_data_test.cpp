// The modeler-data block of REGION, 3DSOLID and BODY records: its bits for
// known bodies in every target, the SAT byte substitution, the bounds on
// what a record states, the kept stored forms, the data store of AC1027,
// and the bodies of the fixture drawings through every target.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "../../builder/builder_support.hpp"
#include "../../conversion/conversion_support.hpp"
#include "entities/acis/parser.hpp"
#include "entities/acis/sab.hpp"
#include "entities/acis/writer.hpp"
#include "io/dwg/records/entities/modeler_entities.hpp"
#include "io/dwg/sections/data_store.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "records/support/record_harness.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

template <class K>
WrittenBody write_solid(DwgVersion v, const K& k, ModelerEntityForm form) {
    return write_with(context_for(v), k, [&](RecordWriteCodec& c, const K& x) { modeler_entity_fields(c, x, form); });
}

template <class K>
K read_solid(const WrittenBody& body, DwgVersion v, ModelerEntityForm form, bool in_data_store = false,
             bool* bounded = nullptr) {
    const RecordContext ctx = context_for(v);
    ObjectReader r = reader_over(body, ctx);
    RecordReadCodec c(r, ctx);
    K k;
    k.common.has_ds_data = in_data_store;
    modeler_entity_fields(c, k, form);
    if (bounded) *bounded = c.count_was_bounded();
    return k;
}

Solid3D solid_with_text(std::string text) {
    Solid3D s;
    s.modeler_data.sat_text = std::move(text);
    return s;
}

// The trailer of AC1027 records with nothing stored: B, BL, BS, BS, 8 raw bytes, BL.
KnownBits& empty_trailer(KnownBits& k) { return k.bits("0").bl(0).bs(0).bs(0).raw(0, 8).bl(0); }

}  // namespace

TEST(ModelerData, SatSubstitutionMirrorsOnlyThePrintableBytes) {
    const struct {
        std::uint8_t in, out;
    } cases[] = {{33, 126}, {126, 33}, {'a', 0x3E}, {'!', 0x7E}, {32, 32}, {10, 10}, {0, 0}, {127, 127}, {0xC3, 0xC3},
                 {0xBC, 0xBC}, {0xFF, 0xFF}};
    for (const auto& t : cases) {
        EXPECT_EQ(sat_substituted(t.in), t.out) << int(t.in);
        EXPECT_EQ(sat_substituted(t.out), t.in) << int(t.out);
    }
}

// The bits of a solid with the text "a!" and of an empty one, by target.
TEST(ModelerData, KnownBitsByTarget) {
    const auto text_block = [](KnownBits& k) -> KnownBits& {
        return k.bits("0").bits("0").bs(1).bl(2).byte(0x3E).byte(0x7E).bl(0);
    };
    struct Case {
        DwgVersion version;
        bool empty;
        bool in_data_store;
        KnownBits main, handles;
    };
    std::vector<Case> cases;
    {
        Case c{DwgVersion::AC1015, false, false, {}, {}};
        text_block(c.main).bits("0").bits("0");  // no wireframe, the closing bit
        cases.push_back(c);
    }
    {
        Case c{DwgVersion::AC1015, true, false, {}, {}};
        c.main.bits("1").bits("0").bits("0");  // empty, no wireframe, the closing bit
        cases.push_back(c);
    }
    {
        Case c{DwgVersion::AC1021, false, false, {}, {}};
        text_block(c.main).bits("0").bits("0").bl(0);  // and no references
        c.handles.h(4, 0);                              // the history handle
        cases.push_back(c);
    }
    {
        // AC1027: the body is in the data store; the bits 1 0 (no references) and the identifier block.
        Case c{DwgVersion::AC1027, false, true, {}, {}};
        empty_trailer(c.main.bits("0").bits("10"));
        c.handles.h(4, 0);
        cases.push_back(c);
    }
    {
        Case c{DwgVersion::AC1027, true, false, {}, {}};
        empty_trailer(c.main.bits("0").bits("10"));
        c.handles.h(4, 0);
        cases.push_back(c);
    }
    for (const Case& t : cases) {
        SCOPED_TRACE(std::string(display_dwg_version(t.version)) + (t.empty ? " empty" : " a!"));
        Solid3D s = solid_with_text(t.empty ? "" : "a!");
        s.common.has_ds_data = t.in_data_store;
        const WrittenBody w = write_solid(t.version, s, ModelerEntityForm::Solid);
        expect_stream_bits(w, t.main, t.handles);
        const Solid3D back = read_solid<Solid3D>(body_of(t.main, t.handles), t.version, ModelerEntityForm::Solid,
                                                 t.in_data_store);
        EXPECT_EQ(back.modeler_data.sat_text, t.version < DwgVersion::AC1027 ? s.modeler_data.sat_text : "");
        EXPECT_EQ(back.modeler_data.is_binary, t.in_data_store);
    }
}

// The history handle: the solid's from AC1021, the body's from AC1021 while
// its body is not in the data store, never the region's.
TEST(ModelerData, HistoryHandleByKindAndTarget) {
    const struct {
        ModelerEntityForm form;
        DwgVersion version;
        bool in_data_store;
        bool handle;
    } cases[] = {
        {ModelerEntityForm::Solid, DwgVersion::AC1018, false, false},
        {ModelerEntityForm::Solid, DwgVersion::AC1021, false, true},
        {ModelerEntityForm::Solid, DwgVersion::AC1027, true, true},
        {ModelerEntityForm::Body, DwgVersion::AC1024, false, true},
        {ModelerEntityForm::Body, DwgVersion::AC1027, true, false},
        {ModelerEntityForm::Body, DwgVersion::AC1027, false, true},
        {ModelerEntityForm::Region, DwgVersion::AC1024, false, false},
    };
    for (const auto& t : cases) {
        Body b;
        b.common.has_ds_data = t.in_data_store;
        b.history_handle = 0x2A;
        const WrittenBody w = write_solid(t.version, b, t.form);
        EXPECT_EQ(w.handles_bits, t.handle ? 16u : 0u) << int(t.form) << " " << display_dwg_version(t.version);
        if (t.handle)
            EXPECT_EQ(read_solid<Body>(w, t.version, t.form, t.in_data_store).history_handle, std::optional<Handle>(0x2A));
    }
}

// Everything the block holds comes back in every target.
TEST(ModelerData, WireframeRoundTripsInEveryTarget) {
    Solid3D s = solid_with_text("400 0 1 0\n@8 unknown 12 ACIS 7.0 NT 24 Mon Jan 01 00:00:00 2001\n1 9.9999999999999995e-07 1e-10\n");
    ModelerData& md = s.modeler_data;
    md.wireframe_present = md.point_present = md.isolines_present = true;
    md.isoline_count = 4;
    md.acis_empty_flag = true;
    s.point = {1, 2, 3};
    ModelerWire a;
    a.wire_type = 2;
    a.selection_marker = -7;
    a.wire_color = Color::index(5);
    a.acis_index = 11;
    a.points = {{0, 0, 0}, {1, 2, 3}};
    ModelerWire b = a;
    b.has_transform = true;
    b.axis_x = {0, 1, 0};
    b.translation = {4, 5, 6};
    b.wire_scale = {2, 2, 2};
    b.has_reflection = true;
    b.wire_color = Color::by_block();
    s.wires = {a, b};
    ModelerSilhouette sil;
    sil.viewport_id = 0x1234567890ull;
    sil.target = {1, 1, 1};
    sil.view_direction = {0, 0, 1};
    sil.up_direction = {0, 1, 0};
    sil.is_perspective = true;
    sil.has_wires = true;
    sil.wires = {b};
    s.silhouettes = {sil, ModelerSilhouette{}};
    for (DwgVersion v : kTargets) {
        SCOPED_TRACE(display_dwg_version(v));
        Solid3D in = s;
        in.common.has_ds_data = v >= DwgVersion::AC1027;
        const Solid3D back = read_solid<Solid3D>(write_solid(v, in, ModelerEntityForm::Solid), v,
                                                 ModelerEntityForm::Solid, in.common.has_ds_data);
        EXPECT_EQ(back.wires, in.wires);
        EXPECT_EQ(back.silhouettes, in.silhouettes);
        EXPECT_EQ(back.point, in.point);
        EXPECT_EQ(back.modeler_data.isoline_count, 4u);
        EXPECT_TRUE(back.modeler_data.acis_empty_flag);
        if (v < DwgVersion::AC1027) EXPECT_EQ(back.modeler_data.sat_text, in.modeler_data.sat_text);
    }
}

// Text with UTF-8 bytes: the bytes of the sequences are stored unchanged and
// read back as the same text.
TEST(ModelerData, SatTextWithUtf8Survives) {
    const std::string text = "name \xC3\xBC\xE2\x82\xAC x\n";
    const WrittenBody w = write_solid(DwgVersion::AC1018, solid_with_text(text), ModelerEntityForm::Solid);
    KnownBits head;
    head.bits("0").bits("0").bs(1).bl(static_cast<std::int32_t>(text.size()));
    for (const char ch : text) head.byte(sat_substituted(static_cast<std::uint8_t>(ch)));
    EXPECT_EQ(bit_text(w.data, head.text().size()), head.text());
    EXPECT_EQ(read_solid<Solid3D>(w, DwgVersion::AC1018, ModelerEntityForm::Solid).modeler_data.sat_text, text);
}

// What a record states is bounded by what it holds: a block size past the
// bytes left ends the list; a count past the bits left keeps the record
// unknown; stored forms that the model maps are written back as stored.
TEST(ModelerData, StatedSizesAndCountsAreBounded) {
    {
        KnownBits k;
        k.bits("0").bits("0").bs(1).bl(1000).byte(0x3E).byte(0x3E).bl(0);
        const Solid3D s = read_solid<Solid3D>(body_of(k), DwgVersion::AC1015, ModelerEntityForm::Solid);
        EXPECT_TRUE(s.modeler_data.sat_text.empty());
        ASSERT_TRUE(s.modeler_data.sat_blocks.stored);
        EXPECT_EQ(s.modeler_data.sat_blocks.stored->sizes, std::vector<std::int32_t>{1000});
    }
    const struct {
        const char* what;
        std::int32_t wires, silhouettes;
    } counts[] = {{"wires", 1000000, 0}, {"silhouettes", 0, 1000000}};
    for (const auto& t : counts) {
        KnownBits k;
        k.bits("1").bits("1").bits("0").bl(0);  // empty; wireframe, no point, isolines
        if (t.wires) k.bits("1").bl(t.wires);
        else k.bits("0");
        k.bl(t.silhouettes);
        for (int i = 0; i < 4000; ++i) k.bits("10");
        bool bounded = false;
        read_solid<Solid3D>(body_of(k), DwgVersion::AC1015, ModelerEntityForm::Solid, false, &bounded);
        EXPECT_TRUE(bounded) << t.what;
    }
}

TEST(ModelerData, StoredWireFormsAreKept) {
    // Type 7 (taken as 0), colour 300 (index 44), a negative point count.
    for (DwgVersion v : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021}) {
        KnownBits k;
        k.bits("1").bits("1").bits("0").bl(0).bits("1").bl(1);
        k.byte(7).bl(0);
        if (v >= DwgVersion::AC1021) k.bl(300);
        else k.bs(300);
        k.bl(0).bl(-3).bits("0");
        k.bl(0).bits("0");  // no silhouettes, the closing bit
        if (v >= DwgVersion::AC1021) k.bl(0);  // no references
        const Solid3D s = read_solid<Solid3D>(body_of(k), v, ModelerEntityForm::Solid);
        ASSERT_EQ(s.wires.size(), 1u);
        EXPECT_EQ(s.wires[0].wire_type, 0);
        EXPECT_EQ(s.wires[0].wire_color, Color::index(44));
        EXPECT_TRUE(s.wires[0].points.empty());
        const WrittenBody w = write_solid(v, s, ModelerEntityForm::Solid);
        EXPECT_EQ(bit_text(w.data, w.data_bits), k.text()) << display_dwg_version(v);
    }
    const struct {
        std::int32_t code;
        Color color;
    } colours[] = {{0, Color::by_block()}, {256, Color::by_layer()}, {300, Color::index(44)}, {7, Color::index(7)}};
    for (const auto& t : colours) EXPECT_EQ(modeler_detail::wire_color_of(t.code), t.color) << t.code;
}

// --- records through the object writer -----------------------------------------

namespace {

// The SAT texts of the fixture drawings' solids and regions.
const std::vector<std::string>& fixture_sat_texts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        auto r = builder_test::read_bytes(builder_test::file_bytes(builder_test::dwg_fixture("ac1015_example.dwg")));
        EXPECT_TRUE(r.has_value());
        if (!r) return out;
        for (const SharedEntity& e : r->document.entities)
            if (const ModelerData* d = entity_modeler_data(*e); d && !d->sat_text.empty()) out.push_back(d->sat_text);
        return out;
    }();
    return texts;
}

// The model of a body in one form, whichever form it is stored in.
std::optional<AcisModel> canonical_model(const ModelerData& d) {
    auto m = parse_acis_data(d);
    if (!m) return std::nullopt;
    return parse_sat(write_sat(*m));
}

}  // namespace

TEST(ModelerData, Ac1027OutputHoldsEachBodyUnderItsOwnHandle) {
    const auto& texts = fixture_sat_texts();
    ASSERT_GE(texts.size(), 2u);
    Document d = document_for(DwgVersion::AC1027);
    ObjectWriter w = writer_for(d);
    Region empty;
    empty.common.handle = 0x300;
    empty.common.owner_handle = model_space(d);
    for (std::size_t i = 0; i < 2; ++i) {
        Solid3D s = solid_with_text(texts[i]);
        s.common.handle = 0x200 + i;
        s.common.owner_handle = model_space(d);
        write_entity(w, EntityType(s));
    }
    write_entity(w, EntityType(empty));
    ASSERT_EQ(w.data_store_entries.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(w.data_store_entries[i].handle, 0x200 + i);
        EXPECT_EQ(w.data_store_entries[i].bytes, sab_bytes_for(solid_with_text(texts[i]).modeler_data));
    }
    const DecodeOutput out = read_back(d, w);
    std::map<Handle, bool> bits;
    for (const SharedEntity& e : out.entities) bits[entity_common(*e).handle] = entity_common(*e).has_ds_data;
    EXPECT_EQ(bits, (std::map<Handle, bool>{{0x200, true}, {0x201, true}, {0x300, false}}));
}

// SAB bodies (as AC1027 drawings hold them) go into the records of the
// earlier targets as SAT text; bytes that do not parse stay SAB, with a note.
TEST(ModelerData, SabBodiesBecomeSatBeforeAc1027) {
    const auto& texts = fixture_sat_texts();
    ASSERT_FALSE(texts.empty());
    const auto sab = sab_bytes_for(solid_with_text(texts[0]).modeler_data);
    ASSERT_TRUE(sab);
    for (DwgVersion v : {DwgVersion::AC1015, DwgVersion::AC1024}) {
        Document d = document_for(v);
        Solid3D s;
        set_modeler_sab(s.modeler_data, *sab);
        s.common.handle = 0x200;
        s.common.owner_handle = model_space(d);
        Solid3D bad = s;
        bad.common.handle = 0x201;
        bad.modeler_data.sab_data = {1, 2, 3};
        ObjectWriter w = writer_for(d);
        write_entity(w, EntityType(s));
        write_entity(w, EntityType(bad));
        EXPECT_EQ(w.notes.size(), 1u);
        const DecodeOutput out = read_back(d, w);
        const ModelerData* back = nullptr;
        for (const SharedEntity& e : out.entities)
            if (entity_common(*e).handle == 0x200) back = entity_modeler_data(*e);
        ASSERT_NE(back, nullptr);
        EXPECT_FALSE(back->is_binary);
        EXPECT_FALSE(back->sat_text.empty());
        EXPECT_EQ(canonical_model(*back), canonical_model(s.modeler_data));
    }
}

// Writes the drawing to every target and calls `check(back)` with the
// document read back from each (under a trace naming the target).
template <class Check>
void through_every_target(Document& doc, const std::string& name, Check&& check) {
    for (DwgVersion v : conversion_test::kTargets) {
        SCOPED_TRACE(name + " -> " + std::string(display_dwg_version(v)));
        const DwgVersion source_version = doc.version;
        const auto bytes = conversion_test::write_bytes(doc, v);
        doc.version = source_version;
        auto back = builder_test::read_bytes(bytes);
        ASSERT_TRUE(back.has_value());
        check(back->document);
    }
}

// The solids and regions of the fixture drawings through every target: the
// same bodies, wires and silhouettes under the same handles.
TEST(ModelerData, FixtureBodiesSurviveEveryTarget) {
    std::size_t compared = 0;
    for (const std::string& name : builder_test::fixture_names()) {
        if (name.find("_example") == std::string::npos && name.find("allentities") == std::string::npos) continue;
        auto source = builder_test::read_bytes(builder_test::file_bytes(builder_test::dwg_fixture(name)));
        ASSERT_TRUE(source.has_value()) << name;
        Document doc = std::move(source->document);
        std::map<Handle, const EntityType*> bodies;
        for (const SharedEntity& e : doc.entities)
            if (e->is<Solid3D>() || e->is<Region>() || e->is<Body>()) bodies[entity_common(*e).handle] = e.get();
        EXPECT_FALSE(bodies.empty()) << name;
        through_every_target(doc, name, [&](const Document& back) {
            std::size_t found = 0;
            for (const SharedEntity& e : back.entities) {
                const auto it = bodies.find(entity_common(*e).handle);
                if (it == bodies.end()) continue;
                ++found;
                const ModelerData* in = entity_modeler_data(*it->second);
                const ModelerData* out = entity_modeler_data(*e);
                ASSERT_TRUE(in && out);
                EXPECT_EQ(e->kind(), it->second->kind());
                const auto a = canonical_model(*in);
                EXPECT_TRUE(a.has_value());
                EXPECT_EQ(canonical_model(*out), a);
                const auto& gi = visit_entity([](const auto& k) -> const ModelerGeometry* {
                    if constexpr (std::is_base_of_v<ModelerGeometry, std::remove_cvref_t<decltype(k)>>) return &k;
                    else return nullptr;
                }, *it->second);
                const auto& go = visit_entity([](const auto& k) -> const ModelerGeometry* {
                    if constexpr (std::is_base_of_v<ModelerGeometry, std::remove_cvref_t<decltype(k)>>) return &k;
                    else return nullptr;
                }, *e);
                ASSERT_TRUE(gi && go);
                EXPECT_EQ(go->wires, gi->wires);
                EXPECT_EQ(go->silhouettes, gi->silhouettes);
                ++compared;
            }
            EXPECT_EQ(found, bodies.size());
        });
    }
    EXPECT_GT(compared, 0u);
}

// The solids and regions of the fixture DXF files (SAT bodies of an R2000
// file, SAB bodies in the data store of an AC1032 file) written to AC1027,
// where the bodies are SAB in the data store: each reads back as the body
// it was.
TEST(ModelerData, DxfFixtureBodiesSurviveAc1027) {
    for (const char* name : {"ac1015_example.dxf", "ac1032_example.dxf"}) {
        SCOPED_TRACE(name);
        DxfReadOptions options;
        options.reader = std::make_unique<AsciiPairReader>(
            std::make_unique<std::ifstream>(std::string(TESSARK_FIXTURES_DIR) + "/dxf/" + name, std::ios::binary));
        auto read = read_dxf_document(std::move(options));
        ASSERT_TRUE(read) << read.error().to_string();
        Document& doc = *read;
        std::map<Handle, const ModelerData*> bodies;
        for (const SharedEntity& e : doc.entities)
            if (const ModelerData* d = entity_modeler_data(*e); d && (!d->sat_text.empty() || !d->sab_data.empty()))
                bodies[entity_common(*e).handle] = d;
        EXPECT_FALSE(bodies.empty());
        const auto bytes = conversion_test::write_bytes(doc, DwgVersion::AC1027);
        auto back = builder_test::read_bytes(bytes);
        ASSERT_TRUE(back.has_value());
        std::size_t found = 0;
        for (const SharedEntity& e : back->document.entities) {
            const auto it = bodies.find(entity_common(*e).handle);
            if (it == bodies.end()) continue;
            ++found;
            const ModelerData* out = entity_modeler_data(*e);
            ASSERT_NE(out, nullptr);
            const auto a = canonical_model(*it->second);
            EXPECT_TRUE(a.has_value()) << std::hex << it->first;
            EXPECT_EQ(canonical_model(*out), a) << std::hex << it->first;
        }
        EXPECT_EQ(found, bodies.size());
    }
}

// Real drawings whose solids carry wires (an AC1015 cone with by-layer wires,
// AC1021 solids with SAB bodies and index-coloured wires) through every
// target: each solid's wireframe comes back field by field.
TEST(ModelerData, RealSolidWiresSurviveEveryTarget) {
    for (const char* name : {"ac1015_cone_3dsolid.dwg", "ac1021_atmos_3dsolids_acad2009.dwg"}) {
        auto source = builder_test::read_bytes(
            builder_test::file_bytes(builder_test::fixtures_dir() + "/real-faults/" + name));
        ASSERT_TRUE(source.has_value()) << name;
        Document doc = std::move(source->document);
        std::map<Handle, const Solid3D*> solids;
        std::size_t wires = 0;
        for (const SharedEntity& e : doc.entities)
            if (const Solid3D* s = e->get_if<Solid3D>()) {
                solids[s->common.handle] = s;
                wires += s->wires.size();
            }
        ASSERT_FALSE(solids.empty()) << name;
        EXPECT_GT(wires, 0u) << name;
        through_every_target(doc, name, [&](const Document& back) {
            std::size_t found = 0;
            for (const SharedEntity& e : back.entities) {
                const Solid3D* out = e->get_if<Solid3D>();
                if (!out) continue;
                const auto it = solids.find(out->common.handle);
                if (it == solids.end()) continue;
                ++found;
                const Solid3D& in = *it->second;
                const ModelerData& a = in.modeler_data;
                const ModelerData& b = out->modeler_data;
                EXPECT_EQ(b.wireframe_present, a.wireframe_present);
                EXPECT_EQ(b.point_present, a.point_present);
                EXPECT_EQ(b.isolines_present, a.isolines_present);
                EXPECT_EQ(b.isoline_count, a.isoline_count);
                EXPECT_EQ(out->point, in.point);
                ASSERT_EQ(out->wires.size(), in.wires.size());
                for (std::size_t i = 0; i < in.wires.size(); ++i) {
                    const ModelerWire& x = in.wires[i];
                    const ModelerWire& y = out->wires[i];
                    EXPECT_EQ(y.wire_type, x.wire_type) << i;
                    EXPECT_EQ(y.selection_marker, x.selection_marker) << i;
                    EXPECT_EQ(y.wire_color, x.wire_color) << i;
                    EXPECT_EQ(y.acis_index, x.acis_index) << i;
                    EXPECT_EQ(y.points, x.points) << i;
                    EXPECT_EQ(y.has_transform, x.has_transform) << i;
                }
                EXPECT_EQ(out->silhouettes, in.silhouettes);
            }
            EXPECT_EQ(found, solids.size());
        });
    }
}
