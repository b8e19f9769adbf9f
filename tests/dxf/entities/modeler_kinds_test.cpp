// The readers of the 3-D kinds: solids, regions and bodies with their
// modeler text, surfaces, lights and OLE frames, and the ACDSDATA section
// that carries the modeler data of newer files.
#include <gtest/gtest.h>

#include <fstream>
#include <numbers>

#include "dxf/support/dxf_fixtures.hpp"
#include "dxf/support/twin_compare.hpp"
#include "dxf/support/dxf_support.hpp"
#include "entities/acis/sab.hpp"
#include "entities/entity.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dxf/reader/entities/entity_readers.hpp"
#include "io/dxf/reader/loop/kind_records.hpp"
#include "io/dxf/reader/loop/record_codes.hpp"

using namespace tessark;
using dxf_test::ascii;
using dxf_test::ascii_reader;

namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// Reads one record as kind K. `pairs` holds only what follows the record's own 0 pair, because the
// name goes to the reader separately. The failures noted here don't stop the caller: when no K
// comes back the result is a default K{}, so later checks in the test compare against defaults.
template <typename K>
K read_kind(const std::string& name, Pairs pairs, bool in_block = false) {
    // The entity reader needs a next 0 pair to see where the record ends. `pairs` is taken by
    // value, so adding it leaves the caller's list alone.
    pairs.emplace_back(0, "EOF");
    auto r = ascii_reader(ascii(pairs));
    bool unknown = false;
    auto e = read_named_entity(*r, name, in_block, unknown);
    EXPECT_TRUE(e && *e) << name;
    EXPECT_FALSE(unknown) << name;
    // `k` points into the entity owned by `e`, which goes away on return, so the value is handed
    // back as a copy.
    const K* k = e && *e ? (*e)->get_if<K>() : nullptr;
    EXPECT_NE(k, nullptr) << name;
    return k ? *k : K{};
}

// The DXF form of a SAT text: each printable character c as 159 - c.
std::string substituted(std::string_view text) {
    std::string out(text);
    // The mapping is its own inverse, so the same function codes and decodes: 33 becomes 126 and
    // 126 becomes 33, 'a' (97) becomes '>' (62). Blanks and line ends fall outside the range and
    // stay.
    for (char& c : out)
        if (c >= 33 && c <= 126) c = static_cast<char>(159 - c);
    return out;
}

// Returns an empty Document when the read fails, since the ASSERT macros can't be used in a
// function that returns a value. Handle lookups in the tests then find nothing and report it
// there.
Document read_dwg_fixture(const std::string& base) {
    std::ifstream in(dxf_test::kFixtures / "dwg" / (base + ".dwg"), std::ios::binary);
    EXPECT_TRUE(in.is_open());
    DwgReader reader;
    // The reader only points at the stream, so `in` has to live until read_dwg returns.
    reader.file = &in;
    auto dwg = read_dwg(reader);
    EXPECT_TRUE(dwg) << (dwg ? "" : dwg.error().to_string());
    return dwg ? std::move(dwg->document) : Document{};
}

// The lines of a SAT text after its three header lines (the DWG file's
// header names the date it was saved, the DXF file's does not), without
// trailing blanks.
std::vector<std::string> body_lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    for (int n = 0; pos < text.size(); ++n) {
        // Without a further line end find gives npos, and min turns that into the text's size. For
        // "a\nb" the second line runs from 2 to 3, then pos becomes 4 and the loop ends. A text
        // that ends in a line end gives no extra empty line.
        const std::size_t lf = std::min(text.find('\n', pos), text.size());
        std::string line = text.substr(pos, lf - pos);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (n >= 3) out.push_back(std::move(line));
        pos = lf + 1;
    }
    return out;
}

// Null means either that no entity has the handle or that it is of another kind. The pointer
// refers into `d`, so the document must outlive it.
template <typename K>
const K* kind_at(const Document& d, Handle h) {
    const EntityType* e = get_entity(d, h);
    return e ? e->get_if<K>() : nullptr;
}

}  // namespace

TEST(DxfModelerText, CodeThreeContinuesTheLineOfCodeOne) {
    // A line split into a 1 and a 3 pair is one line; the end marker and
    // what follows it are cut.
    const std::vector<std::pair<std::int32_t, std::string>> lines = {
        {1, "400 0 1 0"}, {1, "body $-1 -1 $-1 $1"}, {3, " $-1 $2 #"}, {1, "End-of-ACIS-data"}, {1, "more"}};
    EXPECT_EQ(modeler_text_from_lines(lines, false), "400 0 1 0\nbody $-1 -1 $-1 $1 $-1 $2 #\n");
    std::vector<std::pair<std::int32_t, std::string>> coded;
    // The end marker is coded along with the other lines, so it has to be recognised in coded text
    // too; otherwise "more" would show up in the result.
    for (const auto& [c, t] : lines) coded.emplace_back(c, substituted(t));
    EXPECT_EQ(modeler_text_from_lines(coded, true), "400 0 1 0\nbody $-1 -1 $-1 $1 $-1 $2 #\n");

    // In a record: version 1 is decoded, any other version stays as read.
    const Solid3D s = read_kind<Solid3D>(
        "3DSOLID", {{8, "Walls"}, {62, "3"}, {370, "50"}, {70, "1"}, {1, substituted("a b")}, {3, substituted(" c")},
                    {2, "{guid}"}, {100, "AcDb3dSolid"}, {350, "2E4"}});
    // The stored lines are "> =" and " <". Decoded and joined they give "a b c", with one line end
    // for the 1 and 3 pairs together.
    EXPECT_EQ(s.modeler_data.sat_text, "a b c\n");
    EXPECT_EQ(s.guid_text, "{guid}");
    EXPECT_EQ(s.common.layer, "Walls");
    EXPECT_EQ(s.common.color, Color::index(3));
    // Handles are hexadecimal text, so "2E4" is 0x2E4.
    EXPECT_EQ(s.history_handle, std::optional<Handle>(0x2E4));
    const Region g = read_kind<Region>("REGION", {{70, "2"}, {1, "xyz"}, {2, "dropped"}});
    EXPECT_EQ(g.modeler_data.sat_text, "xyz\n");
    // With no 70 pair the text is treated as version 1 and decoded: 'q' (113) comes out as '.'
    // (46).
    EXPECT_TRUE(read_kind<Body>("BODY", {{1, "q"}}).modeler_data.sat_text == substituted("q") + "\n");
}

TEST(DxfLightReader, KnownValuesLayerAndBlocks) {
    // An empty record shows the values a light has when the file gives none.
    const Light none = read_kind<Light>("LIGHT", {});
    EXPECT_EQ(none.light_color, Color::index(7));
    EXPECT_EQ(none.version, 1);
    EXPECT_EQ(none.light_type, 2);
    EXPECT_TRUE(none.is_on);
    EXPECT_FALSE(none.photometric_data);

    // The same pairs must give the same light inside and outside a block.
    for (const bool in_block : {false, true}) {
        const Light l = read_kind<Light>("LIGHT",
                                         {{8, "Lights"}, {62, "2"}, {370, "25"}, {421, "16711680"}, {280, "300"},
                                          {290, "0"}, {291, "1"}, {10, "1"}, {20, "2"}, {50, "45"}},
                                         in_block);
        // 16711680 is 0xFF0000, pure red. It sets the light's own colour, while the 62 pair sets
        // the entity colour checked below.
        EXPECT_EQ(l.light_color, Color::rgb(255, 0, 0));
        // 300 is above the range and is held at 255; the -5 further down is held at 0.
        EXPECT_EQ(l.shadow_map_softness, 255);
        EXPECT_FALSE(l.is_on);
        EXPECT_TRUE(l.plot_glyph);
        EXPECT_EQ(l.common.layer, "Lights");
        EXPECT_EQ(l.common.color, Color::index(2));
        EXPECT_EQ(l.common.line_weight, lineweight_from_number(25));
        // No 30 pair is given, so z stays 0.
        EXPECT_EQ(l.position, (Vector3{1, 2, 0}));
        // The file stores the angle in degrees and the entity in radians, so 45 becomes pi/4.
        EXPECT_DOUBLE_EQ(l.hotspot_angle, std::numbers::pi / 4);
    }
    EXPECT_EQ(read_kind<Light>("LIGHT", {{280, "-5"}}).shadow_map_softness, 0);
    // A 63 pair after the 421 pair replaces the true colour with an index.
    EXPECT_EQ(read_kind<Light>("LIGHT", {{421, "16711680"}, {63, "1"}}).light_color, Color::index(1));
    // After 295 the codes fill the photometric part.
    const Light x = read_kind<Light>("LIGHT", {{295, "0"}, {40, "2.5"}, {43, "1"}, {53, "2"}, {63, "3"}, {52, "7"}});
    ASSERT_TRUE(x.photometric_data);
    // The 295 pair switches the meaning of the codes even though its value is 0: 40 now goes to
    // physical_intensity, so intensity keeps its default of 1.
    EXPECT_EQ(x.intensity, 1.0);
    EXPECT_EQ(x.photometric_data->physical_intensity, 2.5);
    EXPECT_EQ(x.photometric_data->web_rotation, (Vector3{1, 2, 3}));
    EXPECT_EQ(x.photometric_data->web_angles[2], 7.0);
    // The 63 pair went to the z of web_rotation here, so the colour index stays 7.
    EXPECT_EQ(x.light_color, Color::index(7));
}

TEST(DxfOle2FrameReader, LinesCornersAndCommonData) {
    // Digits are taken in pairs. A digit left over at the end makes a byte of its own, so "ABC" is
    // AB and then 0C.
    EXPECT_EQ(ole_line_bytes("ABC"), (std::optional<std::vector<std::uint8_t>>{{0xAB, 0x0C}}));
    EXPECT_EQ(ole_line_bytes("+F"), (std::optional<std::vector<std::uint8_t>>{{0x0F}}));
    // One bad character refuses the whole line; the good AB before it is not returned.
    EXPECT_EQ(ole_line_bytes("AB CD"), std::nullopt);
    EXPECT_EQ(ole_line_bytes("A-"), std::nullopt);
    const Ole2Frame f = read_kind<Ole2Frame>(
        "OLE2FRAME", {{8, "Frames"}, {10, "4.0"}, {71, "7"}, {72, "5"}, {73, "1000"}, {90, "99"}, {310, "0102"}});
    // Only x is given, so y and z keep their defaults of 1 and 0.
    EXPECT_EQ(f.upper_left_corner, (Vector3{4, 1, 0}));
    EXPECT_EQ(f.lower_right_corner, (Vector3{0, 0, 0}));
    // The record holds 71 = 7, 72 = 5 and 73 = 1000, and none of these numbers is expected in the
    // entity as given.
    EXPECT_EQ(f.object_type, 2);
    EXPECT_EQ(f.tile_mode, 1);
    EXPECT_TRUE(f.in_paper_space);
    EXPECT_EQ(f.trailing_byte, 255);
    EXPECT_EQ(f.common.layer, "Frames");
}

// The same code means different things by subclass and position, so these records check where a
// value lands as well as how it is read.
TEST(DxfSurfaceReader, KindsIsolinesAndConstructionData) {
    const Surface s = read_kind<Surface>(
        "EXTRUDEDSURFACE", {{8, "S"}, {100, "AcDbModelerGeometry"}, {70, "1"}, {1, substituted("x")},
                            {100, "AcDbSurface"}, {71, "6"}, {72, "8"}, {100, "AcDbExtrudedSurface"}, {10, "1"},
                            {20, "2"}, {40, "5"}, {40, "6"}, {42, "oops"}, {48, "oops"}},
        true);
    EXPECT_EQ(s.surface_kind, 2);
    EXPECT_EQ(s.u_isolines, 6);
    EXPECT_EQ(s.v_isolines, 8);
    EXPECT_EQ(s.common.layer, "S");
    EXPECT_EQ(s.modeler_data.sat_text, "x\n");
    const auto& d = std::get<ExtrudedSurfaceData>(s.surface_data);
    EXPECT_EQ(d.sweep_vector, (Vector3{1, 2, 0}));
    EXPECT_EQ(d.sweep_options.reference_vector, (Vector3{0, 0, 1}));
    // Repeated 40 pairs fill the matrix in order from m[0]. Two are given, so the rest keeps the
    // identity, as the 1 at m[5] shows.
    EXPECT_EQ(d.extruded_entity_matrix.m[0], 5.0);
    EXPECT_EQ(d.extruded_entity_matrix.m[1], 6.0);
    EXPECT_EQ(d.extruded_entity_matrix.m[5], 1.0);
    // The unreadable 42 and 48 values don't fail the record, and the scale factor keeps its
    // default.
    EXPECT_EQ(d.sweep_options.scale_factor, 1.0);
    // The 350 pair divides the 310 handles: those before it are cross sections, those after it are
    // guides.
    const Surface l = read_kind<Surface>("LOFTEDSURFACE", {{310, "1A"}, {310, "1B"}, {350, "2C"}, {310, "3D"}});
    const auto& ld = std::get<LoftedSurfaceData>(l.surface_data);
    EXPECT_EQ(ld.cross_section_handles, (std::vector<Handle>{0x1A, 0x1B}));
    EXPECT_EQ(ld.path_handle, std::optional<Handle>(0x2C));
    EXPECT_EQ(ld.guide_handles, (std::vector<Handle>{0x3D}));
    const Surface g = read_kind<Surface>("SURFACE", {{100, "AcDbEntity"}, {92, "4"}, {310, "0102030405"}});
    // Under AcDbEntity the 310 pairs are graphics bytes. The 92 pair announces 4, so the fifth
    // byte is cut.
    EXPECT_EQ(g.common.graphics(), (std::optional<std::vector<std::uint8_t>>{{1, 2, 3, 4}}));
}

TEST(DxfAcdsData, RecordsGiveTheirSolidsSabBytesWhereverTheSectionStands) {
    const Pairs solid = {{0, "3DSOLID"}, {5, "1A3"}, {100, "AcDbModelerGeometry"}, {70, "1"}};
    const Pairs line = {{0, "LINE"}, {5, "1A4"}};
    // The first record holds the solid's data. The second names the LINE, which has no modeler
    // data. The third has its 310 before the ASM_Data name and its 320 after it, and must not
    // replace the bytes of the first.
    const Pairs acds = {{0, "ACDSRECORD"}, {90, "0"},     {2, "AcDbDs::ID"}, {280, "10"}, {320, "1A3"},
                        {2, "ASM_Data"},   {280, "15"},   {94, "3"},         {310, "41424"},
                        {0, "ACDSRECORD"}, {320, "1A4"},  {2, "ASM_Data"},   {310, "FF"},
                        {0, "ACDSRECORD"}, {310, "EE"},   {2, "ASM_Data"},   {320, "0x1A3"}};
    Pairs entities = solid;
    entities.insert(entities.end(), line.begin(), line.end());
    // With the section first, its records are read before the solid they belong to, so the bytes
    // have to be kept until the entities are there.
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before);
        auto text = before ? dxf_test::drawing({{"ACDSDATA", acds}, {"ENTITIES", entities}})
                           : dxf_test::drawing({{"ENTITIES", entities}, {"ACDSDATA", acds}});
        auto doc = dxf_test::read_text(text);
        ASSERT_TRUE(doc) << doc.error().to_string();
        const Solid3D* s = nullptr;
        for (const auto& e : doc->entities)
            if (const Solid3D* k = e->get_if<Solid3D>()) s = k;
        ASSERT_NE(s, nullptr);
        // "41424" gives 41 and 42 only. The odd last digit is dropped, although 94 announces 3
        // bytes and ole_line_bytes would keep it.
        EXPECT_EQ(s->modeler_data.sab_data, (std::vector<std::uint8_t>{0x41, 0x42}));
        // The entity's own 70 pair said 1; receiving the binary data makes it 2.
        EXPECT_EQ(s->modeler_data.format_version, 2);
        EXPECT_TRUE(s->modeler_data.is_binary);
    }
    // A section that fails to read changes nothing.
    auto r = ascii_reader(ascii({{0, "ACDSRECORD"}, {320, "1A3"}, {2, "ASM_Data"}, {310, "41"}}));
    std::vector<AcdsModelerRecord> collected;
    // A stream that ends inside the section still returns true, so a cut section doesn't fail the
    // whole file, and the half-read record is not handed on.
    EXPECT_TRUE(read_acds_data_section(*r, collected));
    EXPECT_TRUE(collected.empty());  // still open at the end of the stream
}

TEST(DxfAcdsData, ExampleSolidsAndRegionsGetTheirBodies) {
    auto dxf = dxf_test::read_fixture("ac1032_example.dxf");
    ASSERT_TRUE(dxf) << dxf.error().to_string();
    const Document dwg = read_dwg_fixture("ac1032_example");
    for (const Handle h : {Handle{0x2E1}, Handle{0x37D}, Handle{0x176}}) {
        SCOPED_TRACE(h);
        const EntityType* e = get_entity(*dxf, h);
        ASSERT_NE(e, nullptr);
        // The cast gives both arms of the conditional a common type, because Solid3D and Region
        // pointers don't convert to each other. The result is null when the entity is neither.
        const ModelerGeometry* g = e->get_if<Solid3D>() ? static_cast<const ModelerGeometry*>(e->get_if<Solid3D>())
                                                        : e->get_if<Region>();
        ASSERT_NE(g, nullptr);
        EXPECT_FALSE(g->modeler_data.sab_data.empty());
        EXPECT_EQ(g->modeler_data.format_version, 2);
        EXPECT_TRUE(g->point != Vector3{});
        EXPECT_TRUE(parse_acis_data(g->modeler_data).has_value());
        const EntityType* w = get_entity(dwg, h);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(as_entity(*w).common().layer, as_entity(*e).common().layer);
        const ModelerGeometry* wg = w->get_if<Solid3D>() ? static_cast<const ModelerGeometry*>(w->get_if<Solid3D>())
                                                         : w->get_if<Region>();
        ASSERT_NE(wg, nullptr);
        const auto& a = g->modeler_data.sab_data;
        const auto& b = wg->modeler_data.sab_data;
        // The message below steps back 16 bytes from each end, which needs at least that many.
        ASSERT_GE(a.size(), 16u);
        ASSERT_GE(b.size(), 16u);
        // Only the sizes are compared, not the contents; the last 16 bytes are printed to show
        // where two bodies part.
        EXPECT_EQ(a.size(), b.size()) << std::string(a.end() - 16, a.end()) << " / " << std::string(b.end() - 16, b.end());
    }
}

// Lights are walked from the DWG side and looked up by handle in the DXF document, so a light that
// the DXF reader lost fails the test.
TEST(DxfTwinEntities, SolidsRegionsAndLightsAgreeWithTheDwgTwin) {
    for (const char* base : {"ac1015_example", "ac1032_example"}) {
        SCOPED_TRACE(base);
        auto dxf = dxf_test::read_fixture(std::string(base) + ".dxf");
        ASSERT_TRUE(dxf) << dxf.error().to_string();
        const Document dwg = read_dwg_fixture(base);
        std::size_t lights = 0;
        for (const auto& e : dwg.entities) {
            const Light* w = e->get_if<Light>();
            if (!w) continue;
            const Light* x = kind_at<Light>(*dxf, w->common.handle);
            ASSERT_NE(x, nullptr);
            EXPECT_EQ(x->name, w->name);
            EXPECT_EQ(x->light_type, w->light_type);
            EXPECT_EQ(x->light_color, w->light_color);
            // Numbers with fractions pass through decimal text in the DXF file, so they are
            // compared with a tolerance.
            EXPECT_TRUE(dxf_test::near(x->position, w->position));
            EXPECT_TRUE(dxf_test::near(x->target, w->target));
            EXPECT_TRUE(dxf_test::near(x->intensity, w->intensity));
            EXPECT_TRUE(dxf_test::near(x->hotspot_angle, w->hotspot_angle)) << x->hotspot_angle << " " << w->hotspot_angle;
            EXPECT_TRUE(dxf_test::near(x->falloff_angle, w->falloff_angle));
            EXPECT_EQ(x->is_on, w->is_on);
            EXPECT_EQ(x->cast_shadows, w->cast_shadows);
            EXPECT_EQ(x->shadow_map_size, w->shadow_map_size);
            EXPECT_EQ(x->shadow_map_softness, w->shadow_map_softness);
            EXPECT_EQ(x->common.layer, w->common.layer);
            ++lights;
        }
        // Without this count a DWG document with no lights would skip the loop's checks and pass.
        EXPECT_EQ(lights, 1u);
        if (std::string(base) != "ac1015_example") continue;
        // The SAT text of the 2000 file is the DWG record's text.
        for (const Handle h : {Handle{0x2E1}, Handle{0x37D}, Handle{0x176}}) {
            SCOPED_TRACE(h);
            const EntityType* e = get_entity(*dxf, h);
            const EntityType* w = get_entity(dwg, h);
            ASSERT_TRUE(e && w);
            // An entity of another kind gives empty data, which the check on sat_text then
            // reports. The data is returned by value so that the three returns agree on one type.
            const auto text = [](const EntityType& t) {
                if (const auto* s = t.get_if<Solid3D>()) return s->modeler_data;
                if (const auto* r = t.get_if<Region>()) return r->modeler_data;
                return ModelerData{};
            };
            const ModelerData a = text(*e), b = text(*w);
            EXPECT_FALSE(a.sat_text.empty());
            // The header lines are left out and trailing blanks ignored, so only the body has to
            // match.
            EXPECT_EQ(body_lines(a.sat_text), body_lines(b.sat_text));
            EXPECT_TRUE(parse_acis_data(a).has_value());
            EXPECT_EQ(as_entity(*e).common().layer, as_entity(*w).common().layer);
        }
    }
}
