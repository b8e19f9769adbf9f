// Which DXF record names reach the object readers: every object row and
// family row finds its reader, each name reads the kind (and form or member)
// of its row, and the readers' sources quote no record name of an entity,
// object or family row outside the rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dxf/support/dxf_support.hpp"
#include "io/dwg/records/objects/object_families.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dxf/reader/objects/object_readers.hpp"

using namespace tessark;

namespace {

// The one object a drawing of a single OBJECTS record holds.
const NonGraphicalObject* read_one(const std::string& name, Document& doc) {
    auto read = dxf_test::read_text(dxf_test::drawing({{"OBJECTS", {{0, name}, {5, "1A"}, {330, "0"}}}}));
    if (!read) return nullptr;
    doc = std::move(*read);
    const auto it = doc.objects.find(0x1A);
    return it == doc.objects.end() ? nullptr : &it->second;
}

// The names of the evaluation-graph rows that DXF files do not give: DXF
// records of those members come under the rows' class names.
const std::set<std::string> kEvalGraphNamesNotRead = {"BLOCKREPRESENTATION", "DYNAMICBLOCKPROXYNODE",
                                                      "DYNAMICBLOCKPURGEPREVENTER", "EVALUATION_GRAPH"};

template <class Rows>
std::vector<std::pair<std::string, std::size_t>> family_names(Rows rows) {
    std::vector<std::pair<std::string, std::size_t>> out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        out.emplace_back(std::string(rows[i].class_name), i);
        for (const std::string_view n : rows[i].read_names) out.emplace_back(std::string(n), i);
    }
    return out;
}

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(DxfObjectNames, EveryRowFindsItsReader) {
    std::set<ObjectKind> reached;
    for (const ObjectRow& row : object_rows()) {
        if (row.dxf_name.empty()) continue;
        const DxfObjectReading found = dxf_object_reader(row.dxf_name);
        EXPECT_NE(found.read, nullptr) << row.dxf_name;
        if (!has_dxf_object_reader(row.kind)) continue;
        EXPECT_EQ(found.row, &row) << row.dxf_name;
        reached.insert(row.kind);
    }
    for (const DxfObjectAlias& a : dxf_object_aliases()) {
        for (const ObjectRow& row : object_rows()) EXPECT_NE(row.dxf_name, a.dxf_name) << "an alias is no row's name";
        const DxfObjectReading found = dxf_object_reader(a.dxf_name);
        ASSERT_NE(found.row, nullptr) << a.dxf_name;
        EXPECT_EQ(found.row->kind, a.kind) << a.dxf_name;
        EXPECT_EQ(found.row->form, a.form) << a.dxf_name;
    }
    // Every kind with a reader is reached by some row.
    for (std::size_t k = 0; k < kObjectKindCount; ++k)
        if (has_dxf_object_reader(static_cast<ObjectKind>(k)) && static_cast<ObjectKind>(k) != ObjectKind::WrappedObject)
            EXPECT_TRUE(reached.contains(static_cast<ObjectKind>(k))) << "no row reaches kind " << k;

    const auto members = [](auto rows, const char* family, bool by_member) {
        for (const auto& [name, member] : family_names(rows)) {
            const DxfObjectReading found = dxf_object_reader(name);
            EXPECT_NE(found.read, nullptr) << family << " " << name;
            if (by_member && found.read) EXPECT_EQ(found.member, member) << family << " " << name;
        }
    };
    members(named_object_rows(), "named", true);
    members(assoc_object_rows(), "assoc", true);
    members(object_context_data_rows(), "context data", true);
    for (const auto& [name, member] : family_names(eval_graph_object_rows()))
        EXPECT_EQ(dxf_object_reader(name).read != nullptr, !kEvalGraphNamesNotRead.contains(name)) << name;
}

// Each name read as a record of its own gives the kind of its row, the form
// its row stands for, or the member of its family row.
TEST(DxfObjectNames, EachNameReadsTheKindOfItsRow) {
    Document doc;
    for (const ObjectRow& row : object_rows()) {
        if (row.dxf_name.empty() || !has_dxf_object_reader(row.kind)) continue;
        const NonGraphicalObject* o = read_one(std::string(row.dxf_name), doc);
        ASSERT_NE(o, nullptr) << row.dxf_name;
        EXPECT_EQ(o->kind(), row.kind) << row.dxf_name;
        if (const auto* s = o->get_if<StubObject>()) EXPECT_EQ(static_cast<int>(s->kind), row.form) << row.dxf_name;
        if (const auto* u = o->get_if<UnderlayDefinition>()) EXPECT_EQ(u->kind, row.form) << row.dxf_name;
        if (const auto* l = o->get_if<LineStyleObject>()) {
            EXPECT_EQ(l->definition.has_value(), row.form == 0) << row.dxf_name;
            EXPECT_EQ(l->component.has_value(), row.form != 0) << row.dxf_name;
        }
    }
    for (const DxfObjectAlias& a : dxf_object_aliases()) {
        const NonGraphicalObject* o = read_one(std::string(a.dxf_name), doc);
        ASSERT_NE(o, nullptr) << a.dxf_name;
        EXPECT_EQ(o->kind(), a.kind) << a.dxf_name;
    }
    const auto named = named_object_rows();
    for (const auto& [name, member] : family_names(named)) {
        const NonGraphicalObject* o = read_one(name, doc);
        ASSERT_TRUE(o && o->is<NamedObject>()) << name;
        EXPECT_EQ(o->get_if<NamedObject>()->kind.index(), named[member].alternative) << name;
    }
    const auto context = object_context_data_rows();
    for (std::size_t i = 0; i < context.size(); ++i) {
        const NonGraphicalObject* o = read_one(std::string(context[i].class_name), doc);
        ASSERT_TRUE(o && o->is<ObjectContextData>()) << context[i].class_name;
        const ContextDataKind& kind = o->get_if<ObjectContextData>()->kind;
        EXPECT_EQ(kind.index(), context[i].alternative) << context[i].class_name;
        // The dimension contexts' rows follow the order of the dimension classes.
        if (const auto* d = std::get_if<DimensionContext>(&kind))
            EXPECT_TRUE(context[i].holds && context[i].holds(ContextDataKind(*d))) << context[i].class_name;
    }
    const auto assoc = assoc_object_rows();
    for (const auto& [name, member] : family_names(assoc)) {
        const NonGraphicalObject* o = read_one(name, doc);
        ASSERT_TRUE(o && o->is<AssocObject>()) << name;
        EXPECT_EQ(o->get_if<AssocObject>()->body.index(), assoc[member].alternative) << name;
    }
    const auto eval = eval_graph_object_rows();
    for (const auto& [name, member] : family_names(eval)) {
        if (kEvalGraphNamesNotRead.contains(name)) continue;
        const NonGraphicalObject* o = read_one(name, doc);
        ASSERT_TRUE(o && o->is<EvalGraphObject>()) << name;
        EXPECT_EQ(o->get_if<EvalGraphObject>()->kind.index(), eval[member].alternative) << name;
    }
}

// Names in another case than the rows' and names no row gives: the kinds
// compared exactly take none of them, and none finds a reader.
TEST(DxfObjectNames, NamesOutsideTheRowsStayUnknown) {
    Document doc;
    for (const char* name : {"dictionary", "Layout", "XRECORDS", "ACDBDICTIONARY", "acdbfield", "dummy", "TABLE"}) {
        EXPECT_EQ(dxf_object_reader(name).read, nullptr) << name;
        const NonGraphicalObject* o = read_one(name, doc);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_TRUE(o->is<UnknownObject>()) << name;
    }
}

// No DXF reader source quotes the record name of an entity row, object row
// or family row: the names come from the rows.
TEST(DxfObjectNames, ReadersQuoteNoRecordNameOfTheRows) {
    std::set<std::string> names;
    for (const EntityRow& row : entity_rows())
        if (!row.dxf_name.empty()) names.emplace(row.dxf_name);
    for (const ObjectRow& row : object_rows())
        if (!row.dxf_name.empty()) names.emplace(row.dxf_name);
    for (const auto& [name, member] : family_names(named_object_rows())) names.insert(name);
    for (const auto& [name, member] : family_names(assoc_object_rows())) names.insert(name);
    for (const auto& [name, member] : family_names(eval_graph_object_rows())) names.insert(name);
    for (const auto& [name, member] : family_names(object_context_data_rows())) names.insert(name);
    ASSERT_GT(names.size(), 300u);
    // The records that frame others (a block's brackets, a polyline's
    // vertices, an insert's attributes and the end of both), read where
    // their owner is, not looked up.
    const std::set<std::string> framing = {"BLOCK", "ENDBLK", "VERTEX", "SEQEND", "ATTRIB"};
    // Names that stand for something else where they are quoted: subclass
    // markers spelt as a record name is, the entity aliases' rows (checked
    // by the entity names test), the multi-leader context's LEADER blocks,
    // and the kinds the extended entity's name table adds to its family.
    const std::set<std::string> elsewhere = {
        "objects/named/data_object_fields.cpp ACDBDATATABLE",
        "objects/assoc_objects.cpp ACDBASSOCALIGNEDDIMACTIONBODY",
        "objects/assoc_objects.cpp ACDBASSOCOSNAPPOINTREFACTIONPARAM",
        "entities/simple_entities.cpp LINE",
        "entities/simple_entities.cpp INSERT",
        "entities/simple_entities.cpp MULTILEADER",
        "entities/simple_entities.cpp ACAD_TABLE",
        "entities/simple_entities.cpp MINSERT",
        "entities/multileaders.cpp LEADER",
        "entities/named_entities.cpp OLEFRAME",
        "entities/named_entities.cpp ACAD_PROXY_ENTITY",
    };
    const std::filesystem::path root = std::filesystem::path(TESSARK_SOURCE_DIR) / "tessark/src/io/dxf/reader";
    static const std::regex kQuoted("\"([A-Z0-9_$]+)\"");
    std::vector<std::string> hits;
    std::size_t files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        const auto ext = e.path().extension();
        if (ext != ".cpp" && ext != ".hpp") continue;
        ++files;
        const std::string file = std::filesystem::relative(e.path(), root).generic_string();
        std::istringstream in(read_file(e.path()));
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            for (std::sregex_iterator it(line.begin(), line.end(), kQuoted), end; it != end; ++it) {
                const std::string name = (*it)[1];
                if (names.contains(name) && !framing.contains(name) && !elsewhere.contains(file + " " + name))
                    hits.push_back(file + ":" + std::to_string(n) + " " + name);
            }
    }
    ASSERT_GT(files, 40u);
    EXPECT_EQ(hits, std::vector<std::string>{});
}

// A wrapped object keeps the program class name of its class, whatever the
// case of its record name.
TEST(DxfObjectNames, WrappedObjectsKeepTheirProgramClassName) {
    const std::pair<const char*, const char*> cases[] = {
        {"NPOCOLLECTION", "AcDbImpNonPersistentObjectsCollection"},
        {"McDbContainer2", "McDbContainer2"},
        {"XREFPANELOBJECT", "ExAcXREFPanelObject"},
        {"ExAcXrefPanelObject", "ExAcXREFPanelObject"},
        {"ACAD_PROXY_OBJECT_WRAPPER", "AcDbProxyObjectWrapper"},
        {"aec_refedit_status_tracker", "AecDbRefEditStatusTracker"},
    };
    Document doc;
    for (const auto& [name, class_name] : cases) {
        const NonGraphicalObject* o = read_one(name, doc);
        ASSERT_TRUE(o && o->is<WrappedObject>()) << name;
        EXPECT_EQ(o->get_if<WrappedObject>()->class_name, class_name) << name;
        EXPECT_EQ(o->get_if<WrappedObject>()->dxf_name, name) << name;
    }
}
