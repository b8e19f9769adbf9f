// Every fixture drawing converted to each target version and read back: the
// entities of model space and of paper space by kind, every entity record by
// kind and the non-graphical objects by kind come out as many as went in.
// The kinds that some targets do not take are listed below; any other kind
// that an output lacks is a fault.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "../builder/builder_support.hpp"
#include "conversion_support.hpp"
#include "entities/entity.hpp"
#include "io/dwg/records/objects/context_data.hpp"
#include "io/dwg/records/objects/line_styles_and_stubs.hpp"
#include "io/dwg/records/objects/named_objects.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "objects/assoc_object.hpp"

using namespace tessark;
using namespace builder_test;
using conversion_test::kTargets;
using conversion_test::geometry_dependencies_taken;
using conversion_test::write_bytes;

namespace {

// Kinds that exist only from a version on: an output of an earlier version
// has none.
bool exists_in(const std::string& kind, DwgVersion v) {
    if (kind == "VisualStyle" || kind == "Material") return v >= DwgVersion::AC1015;
    return true;
}

// The kinds whose records every target takes: after a conversion they are
// as many as in the source, in every scope.
const std::set<std::string>& kinds_every_target_takes() {
    static const std::set<std::string> kinds = {
        "ACAD_TABLE", "LEADER", "MULTILEADER", "MLINE", "IMAGE", "WIPEOUT", "MESH", "PDFUNDERLAY", "DWFUNDERLAY",
        "DGNUNDERLAY", "LIGHT", "SECTIONOBJECT", "CAMERA", "ACDBVIEWBORDER", "SECTIONLINE",
        "3DSOLID", "REGION", "BODY",
        "ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS", "ACDB_BLKREFOBJECTCONTEXTDATA_CLASS",
        "ACDB_TEXTOBJECTCONTEXTDATA_CLASS", "ACDB_MTEXTOBJECTCONTEXTDATA_CLASS", "ACDB_ALDIMOBJECTCONTEXTDATA_CLASS",
        "ACDB_ANGDIMOBJECTCONTEXTDATA_CLASS", "ACDB_DMDIMOBJECTCONTEXTDATA_CLASS",
        "ACDB_RADIMOBJECTCONTEXTDATA_CLASS", "ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS",
        "ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS", "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS",
        "ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS", "ACDB_LEADEROBJECTCONTEXTDATA_CLASS",
        "ACDB_FCFOBJECTCONTEXTDATA_CLASS", "ACDB_HATCHSCALECONTEXTDATA_CLASS", "ACDB_HATCHVIEWCONTEXTDATA_CLASS",
    };
    return kinds;
}

// The name an entity record is counted under: its DXF name (every dimension
// kind but the arc and large radial ones a DIMENSION, every old-style
// polyline a POLYLINE), a kept record by the class or code it was read
// under.
std::string entity_name(const EntityType& e) {
    if (e.is<UnknownEntity>()) {
        const std::string label = record_kind_label(e);
        return label.substr(label.find(' ') + 1);
    }
    if (const auto* s = e.get_if<Solid>()) return s->is_trace ? "TRACE" : "SOLID";
    std::string name(as_entity(e).object_name());
    if (name.starts_with("DIMENSION_")) return "DIMENSION";
    return name;
}

std::string object_name(const NonGraphicalObject& o) {
    if (const auto* u = o.get_if<UnknownObject>()) return u->name;
    if (const auto* c = o.get_if<ObjectContextData>()) return std::string(context_data_class_name(*c));
    // The class-named objects by the class of their kind's row.
    if (const auto* n = o.get_if<NamedObject>())
        if (const NamedObjectRow* row = named_object_row_of(*n)) return std::string(row->class_name);
    // The evaluation-graph objects by the class they were read under.
    if (const auto* e = o.get_if<EvalGraphObject>()) return e->dxf_name;
    // The associative objects by the class they were read under.
    if (const auto* a = o.get_if<AssocObject>()) return a->dxf_name;
    // The light objects by their class (type 75 has none).
    if (const auto* s = o.get_if<StubObject>()) {
        const std::string_view name = stub_class_name(s->kind);
        return name.empty() ? "StubObject" : std::string(name);
    }
    // The class-named objects by the class they are written under.
    if (const auto* n = o.get_if<NamedObject>()) {
        if (!n->class_name.empty()) return n->class_name;
        if (const NamedObjectRow* row = named_object_row_of(*n)) return std::string(row->class_name);
    }
    return record_kind_label(o);
}

using Counts = std::map<std::string, long>;  // "scope name" -> count

Counts counts_of(const Document& doc) {
    Counts n;
    for (const auto& [key, b] : doc.block_records.entries) {
        const char* scope = key == "*MODEL_SPACE" ? "model " : key.starts_with("*PAPER_SPACE") ? "paper " : nullptr;
        if (!scope) continue;
        for (Handle h : b.entities)
            if (const EntityType* e = get_entity(doc, h)) ++n[scope + entity_name(*e)];
    }
    for (const auto& e : doc.entities)
        if (!e->is<Block>() && !e->is<BlockEnd>()) ++n["records " + entity_name(*e)];
    for (const auto& [h, o] : doc.objects) ++n["objects " + object_name(o)];
    return n;
}

std::string kind_of_key(const std::string& key) { return key.substr(key.find(' ') + 1); }

TEST(KindCounts, EveryKindOfEveryScopeSurvivesEveryTarget) {
    const auto expected = expected_counts();
    std::map<std::string, std::map<DwgVersion, long>> still_kept;  // kept kinds left out, by target
    for (const std::string& name : fixture_names()) {
        auto source = read_bytes(file_bytes(dwg_fixture(name)));
        ASSERT_TRUE(source.has_value()) << name;
        Document doc = std::move(source->document);
        const Counts in = counts_of(doc);
        // As read, the entities of the kinds every target takes are as many
        // as other programs count.
        for (const char* scope : {"model", "paper", "records"})
            for (const std::string& kind : kinds_every_target_takes()) {
                const auto it = expected.find({name, scope, kind});
                const long want = it == expected.end() ? 0 : it->second;
                const auto got = in.find(std::string(scope) + " " + kind);
                EXPECT_EQ(got == in.end() ? 0 : got->second, want) << name << " " << scope << " " << kind;
            }
        // Objects as other programs count them: the one context object of
        // the fixtures, the fields of two drawings, and the table content and
        // table geometry of the example drawings.
        auto objects_of = [&](const char* kind) {
            const auto it = in.find(std::string("objects ") + kind);
            return it == in.end() ? 0L : it->second;
        };
        const bool example = name.find("_example") != std::string::npos;
        // The detail and section view styles: one of each in twelve
        // drawings, two in the AutoCAD LT drawing, none in the two drawings
        // of AutoCAD 2000 and 2008.
        const long view_styles = name == "ac1027_lt2017_small.dwg"                  ? 2
                                 : name == "ac1015_ts1_allentities_acad2000.dwg" ||
                                           name == "ac1021_sheet_xrefs_autodesk.dwg" ? 0
                                                                                     : 1;
        const struct {
            bool applies;
            const char* kind;
            long count;
        } known[] = {
            {name == "ac1024_leader_mleader_acad2018.dwg", "ACDB_LEADEROBJECTCONTEXTDATA_CLASS", 1},
            {name == "ac1021_sheet_xrefs_autodesk.dwg", "Field", 102},
            {name == "ac1021_sheet_xrefs_autodesk.dwg", "FieldList", 1},
            {name == "ac1015_ts1_allentities_acad2000.dwg", "Field", 4},
            {name == "ac1015_ts1_allentities_acad2000.dwg", "FieldList", 1},
            {example, "TableContent", 1},
            {example, "TABLEGEOMETRY", 1},
            {example, "SUN", 1},
            {true, "ACDBDETAILVIEWSTYLE", view_styles},
            {true, "ACDBSECTIONVIEWSTYLE", view_styles},
            {example && doc.version <= DwgVersion::AC1018, "DATATABLE", 1},
            {name == "ac1015_ts1_allentities_acad2000.dwg", "DATATABLE", 1},
            // A solid's history and the evaluation graph of the example
            // drawings from AC1014 on, and the dynamic blocks of two drawings.
            {example && doc.version >= DwgVersion::AC1014, "ACSH_HISTORY_CLASS", 1},
            {example && doc.version >= DwgVersion::AC1014, "ACSH_SWEEP_CLASS", 1},
            {example && doc.version >= DwgVersion::AC1014, "ACAD_EVALUATION_GRAPH", 1},
            {name == "ac1015_ts1_allentities_acad2000.dwg", "ACSH_BOX_CLASS", 1},
            {name == "ac1015_ts1_allentities_acad2000.dwg", "ACSH_HISTORY_CLASS", 1},
            {name == "ac1021_sheet_xrefs_autodesk.dwg", "BLOCKLINEARGRIP", 2},
            {name == "ac1021_sheet_xrefs_autodesk.dwg", "ACDB_BLOCKREPRESENTATION_DATA", 2},
            {name == "ac1021_sheet_xrefs_autodesk.dwg", "BLOCKGRIPLOCATIONCOMPONENT", 4},
            {name == "ac1027_lt2017_small.dwg", "BLOCKFLIPACTION", 2},
            {name == "ac1027_lt2017_small.dwg", "BLOCKFLIPPARAMETER", 2},
            {name == "ac1027_lt2017_small.dwg", "BLOCKFLIPGRIP", 2},
            {name == "ac1027_lt2017_small.dwg", "BLOCKROTATEACTION", 3},
            {name == "ac1027_lt2017_small.dwg", "BLOCKROTATIONPARAMETER", 3},
            {name == "ac1027_lt2017_small.dwg", "BLOCKROTATIONGRIP", 3},
            {name == "ac1027_lt2017_small.dwg", "BLOCKGRIPLOCATIONCOMPONENT", 12},
            {name == "ac1027_lt2017_small.dwg", "ACAD_EVALUATION_GRAPH", 4},
        };
        for (const auto& k : known) {
            if (k.applies) {
                EXPECT_EQ(objects_of(k.kind), k.count) << name << " " << k.kind;
            }
        }
        // The associative objects of the example drawings from AC1014 on,
        // under either form of their class names: eight dimension
        // associations, two networks, one action, one of each subentity
        // manager and one each of five further associative kinds.
        if (example && doc.version >= DwgVersion::AC1014) {
            auto assoc_of = [&](const std::string& kind) {
                return objects_of(kind.c_str()) + objects_of(("ACDB" + kind).c_str());
            };
            EXPECT_EQ(assoc_of("DIMASSOC"), 8) << name;
            EXPECT_EQ(assoc_of("ASSOCNETWORK"), 2) << name;
            EXPECT_EQ(assoc_of("ASSOCACTION"), 1) << name;
            EXPECT_EQ(objects_of("PERSUBENTMGR") + objects_of("ACDBPERSSUBENTMANAGER"), 1) << name;
            EXPECT_EQ(assoc_of("ASSOCPERSSUBENTMANAGER"), 1) << name;
            long others = 0, other_kinds = 0;
            for (const auto& [key, n] : in) {
                if (!key.starts_with("objects ")) continue;
                const std::string kind = kind_of_key(key);
                const std::string bare = kind.starts_with("ACDBASSOC") ? kind.substr(4) : kind;
                if (!bare.starts_with("ASSOC") || bare == "ASSOCNETWORK" || bare == "ASSOCACTION" ||
                    bare == "ASSOCPERSSUBENTMANAGER")
                    continue;
                others += n;
                ++other_kinds;
            }
            EXPECT_EQ(other_kinds, 5) << name;
            EXPECT_EQ(others, 5) << name;
        }
        // The view styles, the solid history, the dynamic-block objects and the
        // geometry dependencies are read by their description, none kept as an
        // unknown record.
        for (const auto& [h, o] : doc.objects)
            if (const auto* u = o.get_if<UnknownObject>()) {
                EXPECT_TRUE(u->name != "ACDBDETAILVIEWSTYLE" && u->name != "ACDBSECTIONVIEWSTYLE")
                    << name << " " << u->name;
                EXPECT_FALSE(u->name.starts_with("ACSH_") || u->name.ends_with("EVALUATION_GRAPH") ||
                             u->name.starts_with("BLOCK") || u->name == "ACDBASSOCGEOMDEPENDENCY" ||
                             u->name.starts_with("ACDB_BLOCKREPRESENTATION") ||
                             u->name.starts_with("ACDB_DYNAMICBLOCK"))
                    << name << " " << u->name;
            }
        for (DwgVersion v : kTargets) {
            SCOPED_TRACE(name + " -> " + std::string(display_dwg_version(v)));
            const DwgVersion source_version = doc.version;
            const auto bytes = write_bytes(doc, v);
            doc.version = source_version;
            auto back = read_bytes(bytes);
            ASSERT_TRUE(back.has_value()) << back.error().to_string();
            const Counts out = counts_of(back->document);
            for (const auto& [key, n] : in) {
                const auto it = out.find(key);
                const long got = it == out.end() ? 0 : it->second;
                if (got == n) continue;
                const std::string kind = kind_of_key(key);
                if (got == 0 && !exists_in(kind, v)) continue;
                if (key == "objects ACDBASSOCGEOMDEPENDENCY") {
                    EXPECT_EQ(got, geometry_dependencies_taken(doc, v)) << key;
                    still_kept[kind][v] += n - got;
                    continue;
                }
                ADD_FAILURE() << key << ": " << n << " in, " << got << " out";
            }
            for (const auto& [key, n] : out)
                if (!in.contains(key)) ADD_FAILURE() << key << ": none in, " << n << " out";
        }
    }
    // The losses over the fixtures: the two dependencies of the drawings
    // from AC1027 in each earlier target, the five of the earlier drawings
    // in AC1027.
    const std::map<DwgVersion, long> geometry_dependencies_left_out = {
        {DwgVersion::AC1015, 2}, {DwgVersion::AC1018, 2}, {DwgVersion::AC1021, 2}, {DwgVersion::AC1024, 2},
        {DwgVersion::AC1027, 5}};
    EXPECT_EQ(still_kept["ACDBASSOCGEOMDEPENDENCY"], geometry_dependencies_left_out);
    for (const auto& [kind, by_target] : still_kept) {
        std::printf("written on its side of AC1027 only: %s", kind.c_str());
        for (DwgVersion v : kTargets) {
            const auto it = by_target.find(v);
            std::printf(" %s %ld", std::string(display_dwg_version(v)).c_str(), it == by_target.end() ? 0L : it->second);
        }
        std::printf("\n");
    }
}

}  // namespace
