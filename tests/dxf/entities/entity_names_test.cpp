// Which DXF record names the entity readers take, and that each one is found
// through an entity row (its DXF name) or a checked alias.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dxf/support/dxf_support.hpp"
#include "entities/entity.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dxf/reader/entities/entity_readers.hpp"

using namespace tessark;

namespace {

bool is_row_dxf_name(std::string_view name) {
    for (const EntityRow& row : entity_rows())
        if (row.dxf_name == name) return true;
    return false;
}

// Every name the lookup can answer: the rows' DXF names and the aliases.
std::set<std::string> accepted_names() {
    std::set<std::string> out;
    for (const EntityRow& row : entity_rows())
        if (dxf_entity_row(row.dxf_name)) out.emplace(row.dxf_name);
    for (const DxfEntityAlias& a : dxf_entity_aliases())
        if (dxf_entity_row(a.dxf_name)) out.emplace(a.dxf_name);
    return out;
}

}  // namespace

TEST(DxfEntityNames, EveryAcceptedNameIsARowOrAnAlias) {
    const std::set<std::string> want = {
        "3DFACE",  "3DLINE",      "ACAD_TABLE", "ACDBVIEWREPBLOCKREFERENCE", "ARC",           "ARC_DIMENSION", "ATTDEF",
        "ATTRIB",  "CIRCLE",      "DGNUNDERLAY",               "DIMENSION",     "DWFUNDERLAY",   "ELLIPSE",
        "HATCH",   "HELIX",       "IMAGE",                     "INSERT",        "LARGE_RADIAL_DIMENSION",
        "LEADER",  "LINE",        "LWPOLYLINE",                "MESH",          "MLEADER",       "MLINE",
        "MPOLYGON", "MTEXT",      "MULTILEADER",               "PDFUNDERLAY",   "POINT",         "POLYLINE",
        "RAY",     "SEQEND",      "SHAPE",                     "SOLID",         "SPLINE",        "TABLE",         "TEXT",
        "TOLERANCE", "TRACE",     "VIEWPORT",                  "WIPEOUT",       "XLINE",
        // The modeler-data kinds, lights and OLE frames.
        "3DSOLID", "REGION", "BODY", "SURFACE", "PLANESURFACE", "EXTRUDEDSURFACE", "LOFTEDSURFACE",
        "REVOLVEDSURFACE", "SWEPTSURFACE", "NURBSURFACE", "LIGHT", "OLE2FRAME",
        // The section symbols and view borders of drawing views.
        "SECTIONLINE", "DRAWINGVIEW"};
    EXPECT_EQ(accepted_names(), want);
    for (const std::string& name : want) {
        const EntityRow* row = dxf_entity_row(name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_TRUE(has_dxf_entity_reader(row->kind)) << name;
        bool alias = false;
        for (const DxfEntityAlias& a : dxf_entity_aliases()) alias |= a.dxf_name == name;
        EXPECT_TRUE(alias || row->dxf_name == name) << name << " found the row " << row->name;
    }
    // An alias is no row's DXF name, and names the DXF name of a row whose
    // kind has a reader.
    for (const DxfEntityAlias& a : dxf_entity_aliases()) {
        EXPECT_FALSE(is_row_dxf_name(a.dxf_name)) << a.dxf_name;
        EXPECT_TRUE(is_row_dxf_name(a.row_dxf_name)) << a.row_dxf_name;
        EXPECT_EQ(dxf_entity_row(a.dxf_name), dxf_entity_row(a.row_dxf_name)) << a.dxf_name;
    }
    // Every kind with a reader is reached by some name.
    std::set<EntityKind> reached;
    for (const std::string& name : want) reached.insert(dxf_entity_row(name)->kind);
    for (std::size_t k = 0; k < kEntityKindCount; ++k)
        if (has_dxf_entity_reader(static_cast<EntityKind>(k))) {
            EXPECT_TRUE(reached.contains(static_cast<EntityKind>(k))) << "no name reaches the reader of kind " << k;
        }
}

// Names of rows that a DXF file does not store as entities of their own, or
// whose kinds have no DXF reader yet, and names in another case: none finds
// a reader, each becomes an unknown entity.
TEST(DxfEntityNames, NamesWithoutAReaderStayUnknown) {
    for (const char* name : {"MINSERT", "VERTEX", "BLOCK", "ENDBLK", "dimension", "line", "Line", "EOF", "HATCH_X"}) {
        EXPECT_EQ(dxf_entity_row(name), nullptr) << name;
        auto doc = dxf_test::read_text(dxf_test::drawing({{"ENTITIES", {{0, name}, {8, "0"}}}}));
        ASSERT_TRUE(doc) << name;
        ASSERT_EQ(doc->entities.size(), 1u) << name;
        EXPECT_TRUE(doc->entities[0]->get_if<UnknownEntity>()) << name;
    }
}

// Each name read as a record of its own gives the kind of its row (the
// POLYLINE reader gives the form its flags say; a lone SEQEND gives none).
TEST(DxfEntityNames, EachNameReadsTheKindOfItsRow) {
    for (const std::string& name : accepted_names()) {
        auto doc = dxf_test::read_text(dxf_test::drawing({{"ENTITIES", {{0, name}, {8, "L"}}}}));
        ASSERT_TRUE(doc) << name;
        const EntityRow* row = dxf_entity_row(name);
        if (row->kind == EntityKind::Seqend) {
            EXPECT_TRUE(doc->entities.empty()) << name;
            continue;
        }
        ASSERT_EQ(doc->entities.size(), 1u) << name;
        const EntityKind got = doc->entities[0]->kind();
        const EntityKind want = row->kind == EntityKind::Polyline ? EntityKind::Polyline2D : row->kind;
        EXPECT_EQ(got, want) << name;
        if (const Solid* s = doc->entities[0]->get_if<Solid>()) {
            EXPECT_EQ(s->is_trace, name == "TRACE");
        }
    }
}
