// The OBJECTS section: every record of the real drawings is in the document
// by kind, the twins' DXF and DWG read the same objects, the values of
// single records, and converted drawings keep their objects.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "dxf/support/dxf_fixtures.hpp"
#include "dxf/support/dxf_support.hpp"
#include "io/dwg/dwg_document_builder/dwg_document_builder.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "classes/class_collection.hpp"

using namespace tessark;
using namespace dxf_test;
namespace fs = std::filesystem;

namespace {

// The DXF record name of an object of a kind the DXF reader reads; the
// unknown objects by the name they were read under.
std::string object_name(const NonGraphicalObject& o) {
    // Types that carry their own record name are asked first, and the fixed table below serves the
    // rest. An unknown, wrapped or associative object has no single name per kind, so looking it
    // up by kind alone would merge different records into one count.
    if (const auto* u = o.get_if<UnknownObject>()) return u->name;
    if (const auto* w = o.get_if<WrappedObject>()) return w->dxf_name;
    if (const auto* s = o.get_if<StubObject>()) {
        // The array is indexed by the numeric value of the stub's kind, so its order must follow
        // that enumeration. Inserting a kind in the middle without a matching entry here would
        // shift the names after it. A value past the end gives the plain "stub".
        static constexpr const char* stubs[] = {"BREAKPOINTREF", "BREAKDATA", "CELLSTYLEMAP", "ACDSRECORD",
                                                "ACDSSCHEMA", "DUMMY", "IDBUFFER", "INDEX", "LAYER_INDEX",
                                                "LONG_TRANSACTION", "OBJECT_PTR", "PARTIAL_VIEWING_FILTER",
                                                "TABLEGEOMETRY"};
        const auto k = static_cast<std::size_t>(s->kind);
        return k < std::size(stubs) ? stubs[k] : "stub";
    }
    if (const auto* a = o.get_if<AssocObject>()) return a->dxf_name;
    if (const auto* e = o.get_if<EvalGraphObject>()) return e->dxf_name;
    // An empty class name falls back to a name looked up by the index of the alternative that kind
    // holds, so reordering those alternatives changes the name found here.
    if (const auto* n = o.get_if<NamedObject>())
        return n->class_name.empty() ? std::string(named_object_dxf_name(static_cast<std::uint8_t>(n->kind.index())))
                                     : n->class_name;
    // Static, so the table is built on the first call and then reused. That matters because the
    // function runs once per object when counting.
    static const std::map<ObjectKind, std::string> names = {
        {ObjectKind::Dictionary, "DICTIONARY"},      {ObjectKind::DictionaryWithDefault, "ACDBDICTIONARYWDFLT"},
        {ObjectKind::DictionaryVariable, "DICTIONARYVAR"}, {ObjectKind::XRecord, "XRECORD"},
        {ObjectKind::Layout, "LAYOUT"},              {ObjectKind::PlotSettings, "PLOTSETTINGS"},
        {ObjectKind::Group, "GROUP"},                {ObjectKind::Scale, "SCALE"},
        {ObjectKind::DbColor, "DBCOLOR"},            {ObjectKind::PlaceHolder, "ACDBPLACEHOLDER"},
        {ObjectKind::VisualStyle, "VISUALSTYLE"},    {ObjectKind::Material, "MATERIAL"},
        {ObjectKind::MLineStyle, "MLINESTYLE"},      {ObjectKind::SortEntitiesTable, "SORTENTSTABLE"},
        {ObjectKind::RasterVariables, "RASTERVARIABLES"}, {ObjectKind::WipeoutVariables, "WIPEOUTVARIABLES"},
        {ObjectKind::ImageDefinition, "IMAGEDEF"},   {ObjectKind::TableContent, "TABLECONTENT"},
        {ObjectKind::MultiLeaderStyle, "MLEADERSTYLE"}, {ObjectKind::TableStyle, "TABLESTYLE"},
        {ObjectKind::Field, "FIELD"},                {ObjectKind::FieldList, "FIELDLIST"},
        {ObjectKind::GeoData, "GEODATA"},            {ObjectKind::SpatialFilter, "SPATIAL_FILTER"},
        {ObjectKind::ImageDefinitionReactor, "IMAGEDEF_REACTOR"},
        {ObjectKind::ProxyObject, "ACAD_PROXY_OBJECT"},
    };
    const auto it = names.find(o.kind());
    // A kind missing from the table still gets a distinct name such as "kind 12". It is then
    // counted and shows up as a difference when the counts are compared, rather than being
    // dropped.
    return it == names.end() ? "kind " + std::to_string(static_cast<int>(o.kind())) : it->second;
}

// Filter for comparisons that go through DWG. The spellings must be those object_name returns,
// since it is matched against that result: CELLSTYLEMAP and TABLEGEOMETRY, for instance, come from
// the stub names. Kinds such as FIELD or GEODATA have a name there but are left out here, so a
// filtered count ignores them.
const std::set<std::string> kReadKinds = {"DICTIONARY", "ACDBDICTIONARYWDFLT", "DICTIONARYVAR", "XRECORD",
                                          "LAYOUT",     "PLOTSETTINGS",        "GROUP",         "SCALE",
                                          "DBCOLOR",    "ACDBPLACEHOLDER",     "VISUALSTYLE",   "MATERIAL",
                                          "MLINESTYLE", "SORTENTSTABLE", "RASTERVARIABLES", "WIPEOUTVARIABLES",
                                          "IMAGEDEF",   "MLEADERSTYLE",  "TABLESTYLE",      "CELLSTYLEMAP",
                                          "TABLEGEOMETRY"};

// Tallies the document's objects by the name object_name gives. With read_kinds_only set, a name
// outside kReadKinds gets no key at all, not a zero, so two filtered results can be compared whole
// with ==.
Counts objects_by_name(const Document& doc, bool read_kinds_only = false) {
    Counts out;
    for (const auto& [h, o] : doc.objects) {
        const std::string name = object_name(o);
        if (!read_kinds_only || kReadKinds.contains(name)) ++out[name];
    }
    return out;
}

// The records of the OBJECTS section of an ASCII DXF file by name, counted
// from its pairs.
Counts objects_in_file(const fs::path& path) {
    // Reads the text without the DXF reader, so the counts are an independent measure of what that
    // reader should find. Binary mode keeps line ends as they are, and trim removes the '\r' of
    // files with CRLF lines.
    std::ifstream in(path, std::ios::binary);
    Counts out;
    std::string code, value;
    // section_open is true just for the pair that follows "0 SECTION". Group 2 is also common
    // inside records, and without this flag such a value could switch in_objects on or off in the
    // middle of a section.
    bool in_objects = false, section_open = false;
    const auto trim = [](std::string s) {
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
        while (!s.empty() && s.front() == ' ') s.erase(s.begin());
        return s;
    };
    // A pair is two lines, the code and then the value, so both reads must succeed. A lone last
    // line ends the loop uncounted.
    while (std::getline(in, code) && std::getline(in, value)) {
        code = trim(code);
        value = trim(value);
        if (code == "0" && value == "SECTION") {
            section_open = true;
            continue;
        }
        // For "0 SECTION" followed by "2 OBJECTS" this turns counting on. The pair itself is not
        // counted, because its code is not 0. Any other section name turns counting off.
        if (section_open && code == "2") in_objects = value == "OBJECTS";
        section_open = false;
        if (!in_objects || code != "0") continue;
        // ENDSEC has code 0 like a record start, so it must be caught before the count below or it
        // would appear as an object kind.
        if (value == "ENDSEC") {
            in_objects = false;
            continue;
        }
        ++out[value];
    }
    return out;
}

std::uint64_t total(const Counts& c) {
    std::uint64_t n = 0;
    for (const auto& [k, v] : c) n += v;
    return n;
}

// Reads a DWG from memory. The reader holds just a pointer to the local stream, which therefore
// has to outlive the read_dwg call.
Result<DwgReadResult> read_dwg_bytes(const std::string& bytes) {
    std::istringstream in(bytes);
    DwgReader reader;
    reader.file = &in;
    return read_dwg(reader);
}

// Returns a pointer into doc, valid only while the document lives and the object stays in it. If
// several layouts share the name, the first in the order of doc.objects wins; if none has it, the
// result is null.
const Layout* layout_named(const Document& doc, std::string_view name) {
    for (const auto& [h, o] : doc.objects)
        if (const Layout* l = o.get_if<Layout>(); l && l->name == name) return l;
    return nullptr;
}

// Wraps the pairs as the OBJECTS section of a small drawing and reads it. A failed read is
// recorded with EXPECT, because ASSERT needs a function returning void; the caller then goes on
// with an empty document, and its own null checks stop the test. Callers begin their pairs with a
// DICTIONARY, which becomes the root dictionary.
Document read_objects(const std::vector<std::pair<int, std::string>>& pairs) {
    auto doc = read_text(drawing({{"OBJECTS", pairs}}));
    EXPECT_TRUE(doc) << doc.error().to_string();
    return doc ? std::move(*doc) : Document{};
}

// Looks up one object by handle and type. A missing handle and an object of another kind both give
// null, so callers check the pointer with ASSERT before reading through it. The pointer belongs to
// doc.
template <typename K>
const K* only(const Document& doc, Handle h) {
    const auto it = doc.objects.find(h);
    return it == doc.objects.end() ? nullptr : it->second.get_if<K>();
}

}  // namespace

// Every record of each drawing's OBJECTS section is an object of the
// document, by kind.
TEST(DxfObjects, FixturesKeepEveryObjectByKind) {
    // Record totals per drawing, written out as numbers. They are a second check beside the count
    // taken from the file, and the only one for the binary drawing.
    const std::map<std::string, std::uint64_t> totals = {
        {"ac1015_example.dxf", 423}, {"ac1021_sample.dxf", 176},   {"ac1032_example.dxf", 166},
        {"ac1027_acad_table.dxf", 101}, {"ac1014_small_r14.dxf", 45}, {"ac1015_binary.dxf", 19},
    };
    for (const auto& [name, want] : totals) {
        SCOPED_TRACE(name);
        auto doc = read_fixture(name);
        ASSERT_TRUE(doc) << doc.error().to_string();
        const Counts got = objects_by_name(*doc);
        // The two extra objects are the layouts supplied for the old drawing's spaces, so its 45
        // records give 47 objects.
        EXPECT_EQ(total(got), want + (name == "ac1014_small_r14.dxf" ? 2 : 0));
        // objects_in_file splits text into lines, which a binary DXF does not have, so this
        // drawing is checked by its total alone.
        if (name == "ac1015_binary.dxf") continue;
        Counts in_file = objects_in_file(kFixtures / "dxf" / name);
        // A drawing before AC1015 has no layouts of its own: it gets those
        // of its two spaces.
        if (name == "ac1014_small_r14.dxf") in_file["LAYOUT"] += 2;
        // The whole maps are compared, so a kind that is missing, surplus or read under another
        // name fails here even when the totals happen to match.
        EXPECT_EQ(got, in_file);
    }
    auto doc = read_fixture("ac1015_example.dxf");
    ASSERT_TRUE(doc);
    const Counts got = objects_by_name(*doc);
    // These seven kinds make up 392 of the drawing's 423 objects; the other 31 are covered by the
    // comparison with the file above.
    const Counts want = {{"XRECORD", 256}, {"DICTIONARY", 72}, {"VISUALSTYLE", 24}, {"SCALE", 17},
                         {"DICTIONARYVAR", 16}, {"MATERIAL", 4}, {"LAYOUT", 3}};
    for (const auto& [kind, n] : want) EXPECT_EQ(got.at(kind), n) << kind;
    // The header names the file's root dictionary.
    const Dictionary* root = only<Dictionary>(*doc, doc->header.named_objects_dictionary_handle);
    ASSERT_NE(root, nullptr);
    // Owner 0 marks the top of the ownership tree: the root dictionary belongs to no other object.
    EXPECT_EQ(root->owner_handle, 0u);
    EXPECT_FALSE(root->entries.empty());
}

// The DXF and the DWG file of one drawing hold the same objects of the
// kinds the DXF reader reads, with the same dictionary entries, layouts and
// scales.
TEST(DxfObjects, TwinsAgreeWithTheirDwg) {
    for (const char* base : {"ac1015_example", "ac1032_example"}) {
        SCOPED_TRACE(base);
        auto dxf = read_fixture(std::string(base) + ".dxf");
        ASSERT_TRUE(dxf) << dxf.error().to_string();
        std::ifstream in(kFixtures / "dwg" / (std::string(base) + ".dwg"), std::ios::binary);
        ASSERT_TRUE(in.is_open());
        DwgReader reader;
        reader.file = &in;
        auto dwg = read_dwg(reader);
        ASSERT_TRUE(dwg) << dwg.error().to_string();
        const Document& a = *dxf;
        const Document& b = dwg->document;
        // The two files were saved apart: their handles differ, and the DWG
        // holds a few dictionaries and records more. The named objects agree.
        Counts na = objects_by_name(a, true), nb = objects_by_name(b, true);
        // Indexing with [] gives 0 for a kind that a file lacks, so a kind absent from both sides
        // agrees as 0 and 0. That insertion is also why the two counts are not const.
        for (const char* kind : {"LAYOUT", "SCALE", "VISUALSTYLE", "MATERIAL", "DICTIONARYVAR", "MLINESTYLE", "GROUP",
                                 "ACDBPLACEHOLDER", "ACDBDICTIONARYWDFLT", "MLEADERSTYLE", "TABLESTYLE"})
            EXPECT_EQ(na[kind], nb[kind]) << kind;
        EXPECT_LE(na["DICTIONARY"], nb["DICTIONARY"]);
        EXPECT_LE(na["XRECORD"], nb["XRECORD"]);
        // Turns the comparable objects into one line of text each, leaving handles out because
        // they differ between the files. Each line starts with its kind, so a scale and a material
        // of the same name cannot be mistaken for one another.
        const auto values = [](const Document& d) {
            // A multiset sorts the lines, which makes the order of the objects irrelevant, and it
            // keeps duplicates, so two equal entries on one side do not match a single one on the
            // other.
            std::multiset<std::string> out;
            for (const auto& [h, o] : d.objects) {
                if (const auto* l = o.get_if<Layout>()) {
                    std::ostringstream t;
                    // Stream output prints floating-point values with six significant digits by
                    // default, so differences in the last bits between the text and binary forms
                    // do not count as a mismatch.
                    t << "layout " << l->name << " " << l->tab_order << " " << l->settings.scale_type << " "
                      << l->settings.paper_units << " " << l->settings.plot_rotation << " " << l->settings.paper_size
                      << " " << l->settings.plot_layout_flags.residual;
                    // The flags are compared in full: the residual value first, then each single
                    // bit as a 0 or 1.
                    for (bool bit : l->settings.plot_layout_flags.bits) t << bit;
                    out.insert(t.str());
                } else if (const auto* s = o.get_if<Scale>()) {
                    std::ostringstream t;
                    t << "scale " << s->name << " " << s->paper_units << " " << s->drawing_units << " " << s->is_unit_scale;
                    out.insert(t.str());
                } else if (const auto* v = o.get_if<VisualStyle>()) {
                    out.insert("visual style " + v->description + " " + std::to_string(v->style_type));
                } else if (const auto* m = o.get_if<Material>()) {
                    out.insert("material " + m->name);
                } else if (const auto* dv = o.get_if<DictionaryVariable>()) {
                    out.insert("variable " + dv->value);
                } else if (const auto* mls = o.get_if<MultiLeaderStyle>()) {
                    std::ostringstream t;
                    t << "mleader style " << mls->description << " " << mls->text_height << " " << mls->arrow_size
                      << " " << mls->max_leader_points;
                    out.insert(t.str());
                } else if (const auto* ts = o.get_if<TableStyle>()) {
                    std::ostringstream t;
                    // A table style of a drawing from AC1024 on gives its rows
                    // from the table's own cell style, not the DXF's rows.
                    t << "table style " << ts->description << " " << ts->horizontal_margin << " "
                      << ts->vertical_margin;
                    out.insert(t.str());
                } else if (const auto* ml = o.get_if<MLineStyle>()) {
                    out.insert("mline style " + ml->name + " " + std::to_string(ml->elements.size()));
                }
            }
            return out;
        };
        EXPECT_EQ(values(a), values(b));
        // Collects the entry names of the root dictionary the header points to. A handle that
        // finds nothing, or finds something other than a dictionary, gives an empty set.
        const auto root_names = [](const Document& d) {
            std::set<std::string> out;
            const auto it = d.objects.find(d.header.named_objects_dictionary_handle);
            if (it != d.objects.end())
                if (const auto* r = it->second.get_if<Dictionary>())
                    for (const DictionaryEntry& e : r->entries) out.insert(e.name);
            return out;
        };
        const std::set<std::string> ra = root_names(a), rb = root_names(b);
        // Without this check a root dictionary that was not found would leave the loop below with
        // nothing to test, and it would pass. The loop looks in one direction only, since the DWG
        // may have further names.
        EXPECT_FALSE(ra.empty());
        for (const std::string& n : ra) EXPECT_TRUE(rb.contains(n)) << n;
    }
    // The right-aligned numbers of a real layout.
    auto dxf = read_fixture("ac1032_example.dxf");
    ASSERT_TRUE(dxf);
    const Layout* l = layout_named(*dxf, "Layout1");
    ASSERT_NE(l, nullptr);
    // 688 is 512 + 128 + 32 + 16. Both sides go through the same split into bits and residual, so
    // the test does not depend on how that split is laid out.
    EXPECT_EQ(l->settings.plot_layout_flags, split_plot_layout_flags(688));
    EXPECT_EQ(l->settings.scale_type, 16);
}

// Converted to each target and read back, a drawing keeps its objects of
// the kinds read, and every handle the output holds resolves.
TEST(DxfObjects, ConvertedDrawingsKeepTheirObjects) {
    for (const char* name : {"ac1015_example.dxf", "ac1032_example.dxf", "ac1021_sample.dxf", "ac1014_small_r14.dxf",
                             "ac1027_acad_table.dxf", "ac1015_binary.dxf"}) {
        SCOPED_TRACE(name);
        auto doc = read_fixture(name);
        ASSERT_TRUE(doc) << doc.error().to_string();
        // Counted once from the source drawing and then held against the result for each target.
        // Both sides use the filter, so an object outside kReadKinds may be lost in conversion
        // without failing here.
        const Counts want = objects_by_name(*doc, true);
        for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                                  DwgVersion::AC1027}) {
            SCOPED_TRACE(static_cast<int>(target));
            std::ostringstream out;
            // A failed ASSERT leaves the whole test, so the remaining targets and drawings are not
            // tried; the two traces tell which drawing and version it was.
            ASSERT_TRUE(write_dwg(out, *doc, target));
            // The output is read back from memory, so no temporary file is needed and the targets
            // cannot disturb each other.
            auto back = read_dwg_bytes(out.str());
            ASSERT_TRUE(back) << back.error().to_string();
            Counts got = objects_by_name(back->document, true);
            EXPECT_EQ(got, want);
            // Every dictionary entry names an object of the output.
            for (const auto& [h, o] : back->document.objects)
                if (const auto* d = o.get_if<Dictionary>())
                    for (const DictionaryEntry& e : d->entries)
                        EXPECT_TRUE(e.handle == 0 || back->document.objects.contains(e.handle) ||
                                    back->document.entity_index.contains(e.handle))
                            << d->handle << " " << e.name;
        }
    }
}

// Objects keep the extended data of their records, and every target holds
// it, in its own string form, under the application's handle.
TEST(DxfObjects, ExtendedDataOfObjectsGoesToEveryTarget) {
    auto doc = read_fixture("ac1015_example.dxf");
    ASSERT_TRUE(doc) << doc.error().to_string();
    // The drawing's objects with extended data: its visual styles, a
    // material and a multileader style.
    Counts with_xdata;
    for (const auto& [h, records] : doc->object_xdata) {
        const auto it = doc->objects.find(h);
        // Extended data must belong to an object that was kept. Stopping here also protects the
        // at(h) lookup in the next loop from a missing handle.
        ASSERT_NE(it, doc->objects.end()) << h;
        ++with_xdata[object_name(it->second)];
    }
    EXPECT_EQ(with_xdata, (Counts{{"VISUALSTYLE", 24}, {"MATERIAL", 1}, {"MLEADERSTYLE", 1}}));
    for (const auto& [h, records] : doc->object_xdata) {
        if (!doc->objects.at(h).is<VisualStyle>()) continue;
        // Each visual style is expected to carry exactly one record, under ACAD, with two values:
        // a string and the 16-bit number 0.
        const std::vector<XDataRecord> want{
            {"ACAD", {XDataValue::string("AcDbSavedByObjectVersion"), XDataValue::int16(0)}}};
        EXPECT_EQ(records, want) << h;
    }
    for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                              DwgVersion::AC1027}) {
        SCOPED_TRACE(static_cast<int>(target));
        std::ostringstream out;
        ASSERT_TRUE(write_dwg(out, *doc, target));
        auto back = read_dwg_bytes(out.str());
        ASSERT_TRUE(back) << back.error().to_string();
        const Document& b = back->document;
        std::size_t checked = 0;
        for (const auto& [h, records] : doc->object_xdata) {
            if (!b.objects.contains(h)) continue;  // a kind the target cannot hold
            // Documents hold extended data in two forms. The DXF reader gives decoded records
            // under an application name, while the DWG reader gives raw bytes under an application
            // handle, so the check has to translate from one to the other.
            const auto items = b.object_extended_data.find(h);
            ASSERT_NE(items, b.object_extended_data.end()) << h;
            ASSERT_EQ(items->second.size(), records.size()) << h;
            // Items are matched by position, so the writer has to keep the order of the records
            // and not merely their number.
            for (std::size_t i = 0; i < records.size(); ++i) {
                // The name leads through the output's application table to the handle that the
                // item must carry. An application that was not written to that table gives null
                // here and ends the test.
                const AppId* app = b.app_ids.get(records[i].application);
                ASSERT_NE(app, nullptr);
                EXPECT_EQ(items->second[i].application, app->handle);
                // The flag selects the string form: from AC1021 on, DWG strings are Unicode,
                // before that they are in a code page. It has to match the target just written or
                // the bytes decode wrongly. The application name is handed in, so it is the handle
                // check above that proves the application.
                const auto decoded = decode_extended_data_item(items->second[i].bytes, records[i].application,
                                                               target >= DwgVersion::AC1021, {});
                ASSERT_TRUE(decoded) << h;
                EXPECT_EQ(*decoded, records[i]) << h;
            }
            ++checked;
        }
        // 26 is the 24 visual styles, the material and the multileader style counted above. It
        // shows that the skip at the top of the loop was not taken for any of them, in any target.
        EXPECT_EQ(checked, 26u);
    }
}

// The values that single records give.
TEST(DxfObjects, RecordValues) {
    {
        // An object no reader knows keeps its pairs but the handle and owner.
        Document doc = read_objects({{0, "DICTIONARY"}, {5, "C"}, {0, "WIDGET"}, {5, "2A"}, {330, ""}, {330, "1F"},
                                     {330, "20"}, {1, "x"}});
        const auto* u = only<UnknownObject>(doc, 0x2A);
        ASSERT_NE(u, nullptr);
        // The empty 330 is passed over and the next one, 1F, becomes the owner. The third, 20, is
        // ordinary data and stays among the pairs below.
        EXPECT_EQ(u->owner_handle, 0x1Fu);
        ASSERT_TRUE(u->dxf_pairs);
        const std::vector<std::pair<std::int32_t, std::string>> pairs = {{330, "20"}, {1, "x"}};
        EXPECT_EQ(*u->dxf_pairs, pairs);
        bool noted = false;
        for (const Notification& n : doc.notifications.entries)
            noted = noted || n.message == "Object not supported, read as Unknown: WIDGET";
        EXPECT_TRUE(noted);
    }
    {
        // Entries, reactors outside the owner, the default cloning flag.
        Document doc = read_objects({{0, "DICTIONARY"}, {5, "B"}, {0, "DICTIONARY"}, {5, "C"},
                                     {102, "{ACAD_REACTORS"}, {330, "1A"}, {102, "}"}, {330, "B"}, {3, "A"}, {350, "1F"}, {3, "B"}, {3, "C"}, {360, "20"},
                                     {350, "21"}, {0, "DICTIONARY"}, {5, "D"}, {330, "C"}, {102, "{ACAD_REACTORS"},
                                     {330, "C"}, {102, "}"}, {281, "   2"}});
        const auto* d = only<Dictionary>(doc, 0xC);
        ASSERT_NE(d, nullptr);
        // An entry needs a name and then a handle. A takes 1F; B is followed by another name
        // before any handle and is dropped; C takes 20 from a 360, which counts like a 350; the
        // last handle, 21, has no name waiting and is ignored.
        const std::vector<DictionaryEntry> entries = {{"A", 0x1F}, {"C", 0x20}};
        EXPECT_EQ(d->entries, entries);
        EXPECT_EQ(d->cloning_flag, 1);
        EXPECT_EQ(d->owner_handle, 0xBu);
        // The 330 between the ACAD_REACTORS braces goes to the reactors, and the one after the
        // closing brace is the owner. Mixing them up would give 1A as the owner.
        EXPECT_EQ(doc.object_reactors.at(0xC), std::vector<Handle>{0x1A});
        const auto* e = only<Dictionary>(doc, 0xD);
        ASSERT_NE(e, nullptr);
        // This record has the owner first and the reactors after it, the other way round from C,
        // so the owner must be found in either order.
        EXPECT_EQ(e->owner_handle, 0xCu);
        EXPECT_EQ(e->cloning_flag, 2);
        // The first dictionary of the section is the root, whatever dictionaries follow it.
        EXPECT_EQ(doc.header.named_objects_dictionary_handle, 0xBu);
    }
    {
        // The extended record of the example: the cloning flag is the 280
        // right after the marker, a later 280 is data.
        Document doc = read_objects({{0, "DICTIONARY"}, {5, "C"}, {0, "XRECORD"}, {5, "2B"}, {102, "{ACAD_REACTORS"},
                                     {330, "1A"}, {102, "}"}, {330, "1B"}, {100, "AcDbXrecord"}, {280, "1"},
                                     {1, "abc"}, {10, "1.5"}, {20, "2.5"}, {40, "3"}, {330, "1C"}, {280, " 9 "},
                                     {70, " 7 "}, {70, "1e3"}, {310, "0AFFZZ1"}, {10, "4"}, {40, "5"}});
        const auto* x = only<XRecord>(doc, 0x2B);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->owner_handle, 0x1Bu);
        EXPECT_EQ(x->links.reactors, std::vector<Handle>{0x1A});
        EXPECT_EQ(x->cloning_flag, 1);
        // Values are typed by their group code. 10 and 20 join into one point, and a 10 with no 20
        // after it gets zeros for the rest. " 9 " and " 7 " are read without their blanks, while
        // "1e3" is no integer and stays text. The hex data stops at the first pair that is not
        // hex, so "0AFFZZ1" gives 0A and FF.
        const std::vector<GroupPair> items = {
            {1, std::string("abc")},        {10, Vector3{1.5, 2.5, 0.0}},
            {40, 3.0},                      {330, HandleValue{0x1C}},
            {280, std::int16_t{9}},         {70, std::int16_t{7}},
            {70, std::string("1e3")},       {310, std::vector<std::uint8_t>{0x0A, 0xFF}},
            {10, Vector3{4.0, 0.0, 0.0}},   {40, 5.0},
        };
        EXPECT_EQ(x->items, items);
        // The handle among the data appears twice: as an item in its place and in this list, with
        // one kind byte at the same position in trailing_kinds. The owner 1B and the reactor 1A
        // are not part of it.
        EXPECT_EQ(x->trailing_handles, std::vector<Handle>{0x1C});
        EXPECT_EQ(x->trailing_kinds, std::vector<std::uint8_t>{3});
    }
    {
        // Layouts: the owner before the marker, the block record after it,
        // plot numbers as written; the maximum extents default.
        Document doc = read_objects({{0, "DICTIONARY"}, {5, "C"}, {0, "LAYOUT"}, {5, "30"}, {330, "1A"},
                                     {100, "AcDbPlotSettings"}, {70, "   688"}, {74, "9"}, {75, "    16"},
                                     {100, "AcDbLayout"}, {1, "Sheet"}, {71, "    2"}, {330, "1B"}});
        const auto* l = only<Layout>(doc, 0x30);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->owner_handle, 0x1Au);
        EXPECT_EQ(l->block_record, 0x1Bu);
        EXPECT_EQ(l->settings.plot_layout_flags, split_plot_layout_flags(688));
        EXPECT_EQ(l->settings.plot_type, 9);
        EXPECT_EQ(l->settings.scale_type, 16);
        EXPECT_EQ(l->tab_order, 2);
        // The record gives no extents, so this is the value a layout has before any pair is read.
        EXPECT_EQ(l->extents_max, (Vector3{12.0, 9.0, 0.0}));
    }
    {
        // A sort table: the owner before the marker, the block after it.
        Document doc = read_objects({{0, "DICTIONARY"}, {5, "C"}, {0, "SORTENTSTABLE"}, {5, "60"},
                                     {102, "{ACAD_REACTORS"}, {330, "61"}, {102, "}"}, {330, "61"},
                                     {100, "AcDbSortentsTable"}, {330, "1F"}, {331, "70"}, {5, "71"}, {331, "72"},
                                     {5, "73"}});
        const auto* t = only<SortEntitiesTable>(doc, 0x60);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->owner_handle, 0x61u);
        EXPECT_EQ(t->block, 0x1Fu);
        // After the marker a 331 names the entity and the 5 behind it gives its sort handle. Such
        // a 5 must not be taken for the object's own handle, which is why the table is still found
        // under 60.
        const std::vector<SortEntry> entries = {{0x70, 0x71}, {0x72, 0x73}};
        EXPECT_EQ(t->entries, entries);
    }
    {
        // Scales, colours, materials.
        Document doc = read_objects({{0, "DICTIONARY"}, {5, "C"}, {0, "SCALE"}, {5, "40"}, {300, "1:2"},
                                     {140, "1.0"}, {141, "2.0"}, {0, "DBCOLOR"}, {5, "41"}, {62, "257"},
                                     {0, "MATERIAL"}, {5, "42"}, {1, "Global"}, {70, "1"}, {90, "255"},
                                     {90, "7"}});
        const auto* s = only<Scale>(doc, 0x40);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->name, "1:2");
        EXPECT_EQ(s->drawing_units, 2.0);
        EXPECT_TRUE(s->is_unit_scale);
        const auto* c = only<DbColor>(doc, 0x41);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->color, color_from_index(257));
        const auto* m = only<Material>(doc, 0x42);
        ASSERT_NE(m, nullptr);
        // Group 90 occurs twice in the material and is told apart by its place: the first, 255, is
        // the ambient colour and the second, 7, goes to scale_2.
        EXPECT_EQ(m->ambient_color.color_value, 255u);
        EXPECT_EQ(m->scale_2, 7.0);
    }
}

// Objects without a handle, or with one already in use, take fresh ones
// and never replace another; an empty section keeps the root dictionary;
// EOF ends the section.
TEST(DxfObjects, HandlesSectionEndsAndEmptySections) {
    {
        Document doc = read_objects({{0, "DICTIONARY"}, {5, "C"}, {0, "SCALE"}, {5, "40"}, {300, "A"},
                                     {0, "SCALE"}, {5, "40"}, {300, "B"}, {0, "SCALE"}, {300, "C"}});
        std::set<std::string> names;
        for (const auto& [h, o] : doc.objects)
            if (const auto* s = o.get_if<Scale>()) {
                names.insert(s->name);
                // The handle stored in an object and its key in the document must agree, also for
                // the two scales that were given a fresh handle.
                EXPECT_EQ(s->handle, h);
            }
        // Three names prove that nothing was overwritten: A and B both ask for 40, and C asks for
        // none. The first to claim a handle keeps it, so A is the one found under 40.
        EXPECT_EQ(names, (std::set<std::string>{"A", "B", "C"}));
        EXPECT_EQ(only<Scale>(doc, 0x40)->name, "A");
        bool noted = false;
        for (const Notification& n : doc.notifications.entries) noted = noted || n.message.find("new handles") != std::string::npos;
        EXPECT_TRUE(noted);
    }
    {
        Document doc = read_objects({});
        EXPECT_NE(only<Dictionary>(doc, doc.header.named_objects_dictionary_handle), nullptr);
    }
    {
        // Built without drawing() so that the section has no ENDSEC. EOF has code 0 like a record
        // start, and the loop below makes sure it did not become an unknown object.
        auto doc = read_text(ascii({{0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {0, "EOF"}}));
        ASSERT_TRUE(doc) << doc.error().to_string();
        for (const auto& [h, o] : doc->objects) EXPECT_FALSE(o.is<UnknownObject>()) << object_name(o);
    }
}

// Counts in hostile records build nothing by themselves: each record reads
// in bounded time and memory and is kept.
TEST(DxfObjects, HostileCountsBuildOnlyWhatIsGiven) {
    // Each record announces far more than it holds: 10000 values with two given, 100000 with one
    // handle, 20000 with none. The last count, 2147483648, is one more than a signed 32-bit
    // integer can hold.
    const std::vector<std::vector<std::pair<int, std::string>>> records = {
        {{0, "ACDB_HATCHSCALECONTEXTDATA_CLASS"}, {5, "50"}, {78, "10000"}, {49, "1.0"}, {49, "2.0"}},
        {{0, "ACDB_MTEXTOBJECTCONTEXTDATA_CLASS"}, {5, "51"}, {90, "100000"}, {330, "1F"}},
        {{0, "FIELD"}, {5, "52"}, {93, "20000"}},
        {{0, "LSDEFINITION"}, {5, "53"}, {93, "2147483648"}},
    };
    std::vector<std::pair<int, std::string>> pairs = {{0, "DICTIONARY"}, {5, "C"}};
    for (const auto& r : records) pairs.insert(pairs.end(), r.begin(), r.end());
    const auto start = std::chrono::steady_clock::now();
    Document doc = read_objects(pairs);
    // A steady clock is not moved by changes to the system time. Five seconds is a loose limit,
    // meant to catch loops driven by the announced counts rather than to measure speed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // Only the presence of each record is checked, under the handle it was given; what was read
    // into it is left open.
    for (Handle h : {0x50, 0x51, 0x52, 0x53}) EXPECT_TRUE(doc.objects.contains(h)) << h;
}
