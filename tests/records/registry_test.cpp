// The entity rows as the one list of entity facts: every writer row writes
// a record under the code of the form it chooses and reads it back through
// the row of that code; the other lists agree with the rows; and no writer
// names a type code or class name itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "io/dwg/dwg_document_builder/dwg_document_builder.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dwg/records/record_type_codes.hpp"
#include "records/support/record_round_trip.hpp"

using namespace tessark;
using namespace record_writer_test;

namespace {

// A sample of every stored form that a writer row writes, with the record
// name of the row whose code it goes out under.
std::vector<std::pair<std::string, EntityType>> form_samples() {
    std::vector<std::pair<std::string, EntityType>> out;
    out.emplace_back("POINT", EntityType(new_point()));
    out.emplace_back("LINE", EntityType(new_line()));
    Circle circle = new_circle();
    circle.radius = 2;
    out.emplace_back("CIRCLE", EntityType(circle));
    Arc arc = new_arc();
    arc.radius = 1;
    arc.end_angle = 1;
    out.emplace_back("ARC", EntityType(arc));
    Ellipse ellipse = new_ellipse();
    ellipse.major_axis = {2, 0, 0};
    ellipse.minor_axis_ratio = 0.5;
    out.emplace_back("ELLIPSE", EntityType(ellipse));
    out.emplace_back("RAY", EntityType(Ray(new_ray({0, 0, 0}, {1, 0, 0}))));
    out.emplace_back("XLINE", EntityType(XLine(new_ray({0, 0, 0}, {0, 1, 0}))));
    out.emplace_back("SOLID", EntityType(new_solid({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0})));
    Solid trace = new_solid({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
    trace.is_trace = true;
    out.emplace_back("TRACE", EntityType(trace));
    out.emplace_back("3DFACE", EntityType(new_face3d({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0})));
    out.emplace_back("SHAPE", EntityType(new_shape()));
    out.emplace_back("TOLERANCE", EntityType(new_tolerance()));
    out.emplace_back("VIEWPORT", EntityType(new_viewport()));
    out.emplace_back("OLE2FRAME", EntityType(new_ole2frame()));
    Text text = new_text();
    text.value = "a";
    out.emplace_back("TEXT", EntityType(text));
    out.emplace_back("ATTRIB", EntityType(new_attribute("T", "v")));
    out.emplace_back("ATTDEF", EntityType(new_attribute_definition("T", "p", "v")));
    MText mtext = new_mtext();
    mtext.contents = "m";
    out.emplace_back("MTEXT", EntityType(mtext));
    out.emplace_back("INSERT", EntityType(new_insert("*Model_Space", {1, 2, 3})));
    Insert minsert = new_insert("*Model_Space", {0, 0, 0});
    minsert.column_count = 2;
    minsert.row_count = 3;
    out.emplace_back("MINSERT", EntityType(minsert));
    LwPolyline lw = new_lw_polyline();
    lw.vertices.push_back({});
    lw.vertices.push_back({});
    out.emplace_back("LWPOLYLINE", EntityType(lw));
    Polyline2D p2 = new_polyline_2d();
    p2.vertices.resize(2);
    out.emplace_back("POLYLINE_2D", EntityType(p2));
    Polyline3D p3 = new_polyline_3d();
    p3.vertices.resize(2);
    out.emplace_back("POLYLINE_3D", EntityType(p3));
    Polyline plain;
    plain.vertices.resize(2);
    out.emplace_back("POLYLINE_3D", EntityType(plain));
    PolyfaceMesh pface = new_polyface_mesh();
    pface.vertices.resize(3);
    pface.faces.resize(1);
    out.emplace_back("POLYLINE_PFACE", EntityType(pface));
    PolygonMesh mesh = new_polygon_mesh();
    mesh.vertices.resize(4);
    out.emplace_back("POLYLINE_MESH", EntityType(mesh));
    Spline spline = new_spline();
    spline.degree = 3;
    spline.control_points = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
    out.emplace_back("SPLINE", EntityType(spline));
    Helix helix = new_helix();
    helix.spline.degree = 3;
    helix.spline.control_points = {{1, 0, 0}, {0, 1, 0.5}, {-1, 0, 1}, {0, -1, 1.5}};
    out.emplace_back("HELIX", EntityType(helix));
    Leader leader = new_leader();
    leader.vertices = {{0, 0, 0}, {1, 1, 0}};
    out.emplace_back("LEADER", EntityType(leader));
    MLine mline = new_mline();
    mline.vertices.resize(2);
    out.emplace_back("MLINE", EntityType(mline));
    MultiLeader mleader = new_multileader();
    mleader.context.roots.resize(1);
    mleader.context.roots[0].lines.resize(1);
    mleader.context.roots[0].lines[0].points = {{0, 0, 0}, {1, 1, 0}};
    out.emplace_back("MULTILEADER", EntityType(mleader));
    BoundaryPath path;
    path.edges = {LineEdge{{0, 0}, {1, 0}}, LineEdge{{1, 0}, {0, 1}}, LineEdge{{0, 1}, {0, 0}}};
    Hatch hatch = new_hatch();
    hatch.boundary_paths = {path};
    out.emplace_back("HATCH", EntityType(hatch));
    hatch.is_mpolygon = true;
    out.emplace_back("MPOLYGON", EntityType(hatch));
    out.emplace_back("DIMENSION_ALIGNED", EntityType(Dimension{DimensionAligned{}}));
    out.emplace_back("DIMENSION_LINEAR", EntityType(Dimension{DimensionLinear{}}));
    out.emplace_back("DIMENSION_RADIUS", EntityType(Dimension{DimensionRadius{}}));
    out.emplace_back("DIMENSION_DIAMETER", EntityType(Dimension{DimensionDiameter{}}));
    out.emplace_back("DIMENSION_ANG2LN", EntityType(Dimension{DimensionAngular2Line{}}));
    out.emplace_back("DIMENSION_ANG3PT", EntityType(Dimension{DimensionAngular3Point{}}));
    out.emplace_back("DIMENSION_ORDINATE", EntityType(Dimension{DimensionOrdinate{}}));
    out.emplace_back("ARC_DIMENSION", EntityType(Dimension{ArcDimension{}}));
    out.emplace_back("LARGE_RADIAL_DIMENSION", EntityType(Dimension{LargeRadialDimension{}}));
    out.emplace_back("IMAGE", EntityType(new_raster_image({}, 2, 2)));
    out.emplace_back("WIPEOUT", EntityType(new_wipeout()));
    out.emplace_back("MESH", EntityType(new_mesh()));
    out.emplace_back("ACAD_TABLE", EntityType(new_table_cell_grid(2, 3)));
    Solid3D solid;
    solid.modeler_data.sat_text = "400 0 1 0\n";
    out.emplace_back("3DSOLID", EntityType(solid));
    out.emplace_back("REGION", EntityType(Region{}));
    out.emplace_back("BODY", EntityType(Body{}));
    for (std::uint8_t kind = 0; kind < 3; ++kind) {
        Underlay u;
        u.underlay_kind = kind;
        out.emplace_back(std::string(u.object_name()), EntityType(u));
    }
    return out;
}

// The handles of what a read filed: entities, owners waiting for their
// vertices, attributes waiting for their insert.
std::vector<std::pair<Handle, EntityKind>> filed(const DecodeOutput& out) {
    std::vector<std::pair<Handle, EntityKind>> r;
    for (const auto& e : out.entities) r.emplace_back(entity_common(*e).handle, e->kind());
    for (const auto& [h, e] : out.pending_entities) r.emplace_back(h, e.kind());
    for (const auto& [owner, e] : out.attribute_records) r.emplace_back(entity_common(e).handle, e.kind());
    return r;
}

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of writer sources below `root` that pass a type code or a
// quoted class name to a writer call.
std::vector<std::string> literal_sites(const std::vector<std::filesystem::path>& files) {
    static const std::regex kLiteral(
        R"(\b(write_[a-z_]+|output_class_number|note_not_written|entity_code_in_output)\(w, *([0-9]|"))");
    std::vector<std::string> hits;
    for (const auto& file : files) {
        // A file that is not there (moved, say) is a hit, so that the guard never passes unread.
        if (!std::filesystem::is_regular_file(file)) {
            hits.push_back("missing " + file.string());
            continue;
        }
        std::istringstream in(read_file(file));
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            if (std::regex_search(line, kLiteral)) hits.push_back(file.filename().string() + ":" + std::to_string(n));
    }
    return hits;
}

std::vector<std::filesystem::path> sources_in(const std::filesystem::path& dir,
                                              const std::set<std::string>& skipped = {}) {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const auto ext = e.path().extension();
        if ((ext == ".cpp" || ext == ".hpp") && !skipped.contains(e.path().filename().string()))
            out.push_back(e.path());
    }
    return out;
}

const std::filesystem::path kDwg = std::filesystem::path(TESSARK_SOURCE_DIR) / "tessark/src/io/dwg";

}  // namespace

TEST(EntityRegistry, EveryWriterRowRoundTripsEachFormUnderItsRowsCode) {
    std::set<std::string> covered;
    for (const DwgVersion v : kTargets) {
        Document d = document_for(v);
        const ClassTables classes = build_class_tables(d.classes);
        for (auto [name, e] : form_samples()) {
            SCOPED_TRACE(name + " " + std::string(display_dwg_version(v)));
            const EntityRow* form = entity_row_named(name);
            ASSERT_NE(form, nullptr);
            EntityCommon& common = entity_common_mut(e);
            common.handle = 0x100;
            common.owner_handle = model_space(d);
            ObjectWriter w = writer_for(d);
            ASSERT_TRUE(entity_is_writable(w, e));
            write_entity(w, e);
            ASSERT_FALSE(w.map_entries.empty());
            const std::optional<std::uint16_t> code = entity_code_in_output(w, *form);
            ASSERT_TRUE(code);
            EXPECT_EQ(record_type(w, w.map_entries[0].offset, v), *code);
            // Read back as the reader finds it: a class number stands for
            // the catalogue's code of its class.
            const std::uint16_t read_code =
                form->class_name.empty() ? *code : classes.type_codes.at(static_cast<std::int16_t>(*code));
            EXPECT_EQ(read_code, form->type_code);
            const EntityRow* reader = entity_row_for_code(read_code);
            ASSERT_NE(reader, nullptr);
            ASSERT_NE(reader->read, nullptr);
            ObjectSectionContext s;
            s.data = share_bytes(w.output);
            s.version = v;
            s.family = w.family;
            const RecordLookups lookups = lookups_of(d);
            RecordReadContext ctx{&s, &lookups, &classes.maps, false};
            DecodeOutput out;
            out.model_space_block = model_space(d);
            out.paper_space_block = paper_space(d);
            auto f = read_object_record(s, w.map_entries[0].offset);
            ASSERT_TRUE(f);
            read_object(ctx, CatalogEntry{0x100, w.map_entries[0].offset, f->type, read_code}, std::move(f->reader),
                        out);
            const auto got = filed(out);
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].first, 0x100u);
            // A plain polyline comes back as the 3-D polyline it is written as.
            EXPECT_EQ(got[0].second, e.is<Polyline>() ? EntityKind::Polyline3D : e.kind());
            covered.insert(name);
        }
    }
    // Every form of every kind with a writer row is sampled, but the
    // vertices (written by their owners, above), the view reference, the
    // light and the surfaces (new documents hold no class for them; the
    // surfaces' forms are written under their classes in surface_test.cpp).
    for (const EntityRow& r : entity_rows()) {
        const EntityRow* writer = entity_writer_row(r.kind);
        if (!writer || r.kind == EntityKind::UnknownEntity || r.kind == EntityKind::ExtendedEntity) continue;
        if (r.dxf_name == "VERTEX" || r.name == "ACDBVIEWREPBLOCKREFERENCE" || r.name == "LIGHT" ||
            r.kind == EntityKind::Surface || r.type_code == 0)
            continue;
        EXPECT_TRUE(covered.contains(std::string(r.name))) << r.name;
    }
}

TEST(EntityRegistry, OtherListsAgreeWithTheRows) {
    const RecordClassMaps no_classes;
    // The entity codes are the rows' codes and the catalogue's entity classes.
    for (std::uint32_t code = 0; code < 500; ++code) {
        const auto c = static_cast<std::uint16_t>(code);
        EXPECT_EQ(is_entity_code(c, no_classes), entity_row_of_stored_code(c) != nullptr) << code;
    }
    for (const ClassTypeCode& c : kClassTypeCodes) EXPECT_EQ(is_entity_code(c.code, no_classes), c.entity) << c.dxf_name;
    // Every class-numbered row is in the catalogue under its code, and
    // the builder routes the class to that code.
    for (const EntityRow& r : entity_rows()) {
        if (r.class_name.empty()) continue;
        // A class without a code of its own is routed by its program name.
        if (!r.program_class.empty()) {
            EXPECT_EQ(record_type_code_for_class(r.class_name), std::nullopt) << r.name;
            EXPECT_EQ(r.type_code, 0u) << r.name;
            continue;
        }
        EXPECT_EQ(record_type_code_for_class(r.class_name), r.type_code) << r.name;
    }
    // Kept kinds with fixed codes are named by their rows.
    UnknownEntity u = new_unknown_entity("DWG_TYPE_38");
    u.dwg_type = 38;
    EXPECT_EQ(record_kind_label(EntityType(u)), "UnknownEntity 3DSOLID");
}

// No writer passes a literal type code or a quoted class name to a writer
// call: the codes and class names come from the rows.
TEST(EntityRegistry, EntityWritersNameNoTypeCodeOrClassName) {
    std::vector<std::filesystem::path> files = sources_in(kDwg / "records/entities",
                                                          // The extended entity family keeps its class list for now.
                                                          {"named_entities.cpp", "named_entity_fields.hpp"});
    files.push_back(kDwg / "records/kept_records.cpp");
    files.push_back(kDwg / "records/record_dispatch.cpp");
    files.push_back(kDwg / "sections/objects_section_writer.cpp");
    ASSERT_GT(files.size(), 10u);
    EXPECT_EQ(literal_sites(files), std::vector<std::string>{});
}

// The same guard over the object writers, for when the object rows give
// their codes and class names.
TEST(EntityRegistry, ObjectWritersNameNoTypeCodeOrClassName) {
    EXPECT_EQ(literal_sites(sources_in(kDwg / "records/objects")), std::vector<std::string>{});
}
