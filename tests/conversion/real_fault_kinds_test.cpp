// The real drawings whose records of described kinds were once kept as
// unknown records: converted to every target and read back, each of those
// kinds comes back as many times as it was read, as its kind, in every
// target that holds its form (the geometry dependencies of the coded
// identifiers from AC1027 only; the boundary-representation step with a body
// not in AC1027).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

#include "conversion_support.hpp"
#include "io/dwg/records/objects/named_objects.hpp"
#include "objects/assoc_object.hpp"

using namespace tessark;
using conversion_test::kTargets;
using conversion_test::read_back;
using conversion_test::geometry_dependencies_taken;
using conversion_test::write_bytes;

namespace {

// The class name an object was read under; empty for kinds without one.
std::string class_of(const NonGraphicalObject& o) {
    if (const auto* a = o.get_if<AssocObject>()) return a->dxf_name;
    if (const auto* e = o.get_if<EvalGraphObject>()) return e->dxf_name;
    if (const auto* n = o.get_if<NamedObject>()) {
        if (!n->class_name.empty()) return n->class_name;
        const NamedObjectRow* row = named_object_row_of(*n);
        return row ? std::string(row->class_name) : std::string();
    }
    if (const auto* u = o.get_if<UnknownObject>()) return u->name;
    return {};
}

struct Counts {
    std::map<std::string, long> read, unknown;
};

// The objects of the classes in `classes`, by class, read as their kinds
// and kept as unknown records.
Counts count(const Document& doc, const std::set<std::string>& classes) {
    Counts c;
    for (const auto& [h, o] : doc.objects) {
        const std::string name = class_of(o);
        if (!classes.contains(name)) continue;
        ++(o.is<UnknownObject>() ? c.unknown : c.read)[name];
    }
    return c;
}

}  // namespace

TEST(RealFaultKinds, EveryRecordOfTheFormerlyKeptKindsReachesEveryTarget) {
    const struct {
        const char* file;
        std::set<std::string> classes;
    } drawings[] = {
        {"ac1021_atmos_3dsolids_acad2009.dwg", {"ACSH_FILLET_CLASS", "ACSH_BREP_CLASS", "ACDBPERSSUBENTMANAGER"}},
        {"ac1018_surface_mesh_acad2018.dwg",
         {"ACDBASSOCEDGEACTIONPARAM", "ACDBASSOCPLANESURFACEACTIONBODY", "ACDBASSOCREVOLVEDSURFACEACTIONBODY"}},
        {"ac1032_dynblocks_large_acad2018.dwg",
         {"ACDBASSOCGEOMDEPENDENCY", "BLOCKMOVEACTION", "BLOCKSCALEACTION"}},
        {"ac1024_geodata_attribs.dwg", {"DATATABLE"}},
    };
    for (const auto& t : drawings) {
        SCOPED_TRACE(t.file);
        std::ifstream in(std::string(TESSARK_FIXTURES_DIR) + "/real-faults/" + t.file, std::ios::binary);
        ASSERT_TRUE(in.good()) << "missing fixture " << t.file;
        DwgReader reader;
        reader.file = &in;
        auto read = read_dwg(reader);
        ASSERT_TRUE(read.has_value());
        Document& doc = read->document;
        const Counts source = count(doc, t.classes);
        EXPECT_TRUE(source.unknown.empty()) << source.unknown.begin()->first;
        for (const std::string& name : t.classes) EXPECT_GT(source.read.count(name), 0u) << name;
        for (const DwgVersion v : kTargets) {
            SCOPED_TRACE(std::string(display_dwg_version(v)));
            const long dependencies = geometry_dependencies_taken(doc, v);
            auto back = read_back(write_bytes(doc, v));
            ASSERT_TRUE(back.has_value());
            const Counts written = count(back->document, t.classes);
            EXPECT_TRUE(written.unknown.empty());
            for (const auto& [name, n] : source.read) {
                const auto it = written.read.find(name);
                // A boundary-representation step with a body is left out of
                // AC1027, whose records of solids hold no body.
                const long expected = name == "ACDBASSOCGEOMDEPENDENCY"                     ? dependencies
                                      : name == "ACSH_BREP_CLASS" && v >= DwgVersion::AC1027 ? 0
                                                                                              : n;
                EXPECT_EQ(it == written.read.end() ? 0 : it->second, expected) << name;
            }
        }
    }
}
