// Every DXF fixture turned into an AC1021 file by the converter's DXF mode
// and read back through the DWG reader: the header variables the DXF gave,
// the table entries with their properties, the blocks with their base points
// and contents, and the entities by kind with the independent reader's
// counts.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "dxf/support/dxf_fixtures.hpp"
#include "entity_geometry.hpp"
#include "converter.hpp"
#include "io/dwg/dwg_reader.hpp"

using namespace tessark;
using namespace dxf_test;
namespace fs = std::filesystem;

namespace {

// Header variables that the DWG writer computes itself rather than copies
// (the drawing extents from the entities it writes, the next free handle
// from the handles it gives out, the time of the save), and those that an
// AC1021 header does not carry (the last three only AC1012 and AC1014 do).
const std::set<std::string_view> kNotCopied = {"$EXTMIN",   "$EXTMAX",      "$PEXTMIN", "$PEXTMAX", "$HANDSEED",
                                               "$TDUPDATE", "$LASTSAVEDBY", "$ATTDIA",  "$OSMODE",  "$COORDS"};

// Dates travel in a DWG file as a day and its milliseconds.
const std::set<std::string_view> kDates = {"$TDCREATE", "$TDINDWG", "$TDUSRTIMER"};

// Within the half millisecond of rounding, and the tenth of a millisecond
// that a 16-digit Julian date carries.
bool same_date(const std::string& a, const std::string& b) {
    return std::fabs(std::stod(a) - std::stod(b)) * 86400000.0 <= 0.6;
}

template <typename E>
std::string name_of(const Table<E>& t, Handle h) {
    for (const auto& [key, e] : t.entries)
        if (e.handle == h) return to_upper_full(e.name);
    return "<no entry " + std::to_string(h) + ">";
}

// A DWG header designates the current styles, line type and layer by
// handle; their names are the names of the entries it designates. A DXF
// header names them; a name its tables lack falls back to the entry that
// every drawing has. Names are compared without case, as tables key them.
std::map<std::string_view, std::string> designated_names(const Document& doc, bool by_handle) {
    const HeaderVariables& h = doc.header;
    const auto named = [](const auto& table, const std::string& name, const char* fallback) {
        return to_upper_full(table.contains(name) ? name : std::string(fallback));
    };
    if (!by_handle)
        return {{"$TEXTSTYLE", named(doc.text_styles, h.TEXTSTYLE, "Standard")},
                {"$DIMSTYLE", named(doc.dim_styles, h.DIMSTYLE, "Standard")},
                {"$CELTYPE", named(doc.line_types, h.CELTYPE, "ByLayer")},
                {"$CLAYER", named(doc.layers, h.CLAYER, "0")},
                {"$DWGCODEPAGE", to_upper_full(h.DWGCODEPAGE)}};
    return {{"$TEXTSTYLE", name_of(doc.text_styles, h.textstyle_handle)},
            {"$DIMSTYLE", name_of(doc.dim_styles, h.dimstyle_handle)},
            {"$CELTYPE", name_of(doc.line_types, h.celtype_handle)},
            {"$CLAYER", name_of(doc.layers, h.clayer_handle)},
            {"$DWGCODEPAGE", to_upper_full(h.DWGCODEPAGE)}};
}

std::size_t entities_of_read_kinds(const Document& doc) {
    std::size_t n = 0;
    for (const auto& e : doc.entities) n += !e->is<UnknownEntity>() && !e->is<Block>() && !e->is<BlockEnd>();
    return n;
}

// Kinds read by their own reader must keep the expected count; the others
// may be absent, or fewer (kept as unknown records), never more.
void expect_counts(const Counts& got, const Counts& want, const std::set<std::string>& read,
                   const std::string& what) {
    for (const auto& [kind, n] : want) {
        const std::uint64_t have = got.contains(kind) ? got.at(kind) : 0;
        if (read.contains(kind)) {
            EXPECT_EQ(have, n) << what << " " << kind;
        } else {
            EXPECT_LE(have, n) << what << " " << kind;
        }
    }
    for (const auto& [kind, n] : got)
        EXPECT_TRUE(want.contains(kind)) << what << ": " << n << " " << kind << " not in the file";
}

struct Converted {
    Document dxf;
    DwgReadResult back;
};

class DxfToDwg : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        out_dir_ = fs::temp_directory_path() /
                   ("dxf_to_dwg_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(out_dir_);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(out_dir_, ec);
    }
    // The fixture read as DXF, run through the converter program's DXF
    // mode, and its output read back.
    static std::optional<Converted> convert(const std::string& name) {
        auto dxf = read_fixture(name);
        EXPECT_TRUE(dxf) << dxf.error().to_string();
        if (!dxf) return std::nullopt;
        const std::string input = (kFixtures / "dxf" / name).string();
        const std::string output = (out_dir_ / (name + ".dwg")).string();
        EXPECT_EQ(qel_dwg::converter_main({"--to-dwg", input, output}, out_dir_.string()), 0);
        std::ifstream in(output, std::ios::binary);
        EXPECT_TRUE(in.is_open()) << output;
        if (!in) return std::nullopt;
        DwgReader reader;
        reader.file = &in;
        auto back = read_dwg(reader);
        EXPECT_TRUE(back) << back.error().to_string();
        if (!back) return std::nullopt;
        return Converted{std::move(*dxf), std::move(*back)};
    }
    static inline fs::path out_dir_;
};

TEST_F(DxfToDwg, EveryRecordReadsBackWithoutDamage) {
    for (const std::string& name : dxf_fixtures()) {
        SCOPED_TRACE(name);
        auto c = convert(name);
        ASSERT_TRUE(c);
        const DwgReadResult& back = c->back;
        EXPECT_EQ(back.document.version, DwgVersion::AC1021);
        EXPECT_TRUE(back.report.objects_built);
        EXPECT_EQ(back.report.records_skipped, 0u);
        EXPECT_EQ(back.report.error_count, 0u);
        for (const auto& d : back.report.diagnostics.entries) ADD_FAILURE() << d.code << ": " << d.message;
        for (const auto& n : back.document.notifications.entries)
            if (n.kind == NotificationKind::Error) ADD_FAILURE() << n.message;

        // Every handle an entity or block names leads to a record.
        const Document& doc = back.document;
        for (const auto& [key, b] : doc.block_records.entries)
            for (Handle h : b.entities) EXPECT_NE(get_entity(doc, h), nullptr) << b.name << " lists " << h;
        for (const auto& e : doc.entities) {
            const EntityCommon& common = entity_common(*e);
            if (e->is<Attribute>()) continue;
            EXPECT_TRUE(doc.layers.contains(common.layer)) << record_name(*e) << " on layer " << common.layer;
            bool owned = false;
            for (const auto& [key, b] : doc.block_records.entries) owned |= b.handle == common.owner_handle;
            EXPECT_TRUE(owned) << record_name(*e) << " " << common.handle << " owner " << common.owner_handle;
        }
    }
}

TEST_F(DxfToDwg, HeaderVariablesAsTheDxfGaveThem) {
    for (const std::string& name : dxf_fixtures()) {
        SCOPED_TRACE(name);
        auto c = convert(name);
        ASSERT_TRUE(c);
        const auto want = dxf_header_variable_values(c->dxf.header);
        const auto got = dxf_header_variable_values(c->back.document.header);
        const auto want_names = designated_names(c->dxf, false);
        const auto got_names = designated_names(c->back.document, true);
        ASSERT_EQ(want.size(), got.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            const std::string_view var = want[i].first;
            if (kNotCopied.contains(var)) continue;
            if (want_names.contains(var)) {
                EXPECT_EQ(got_names.at(var), want_names.at(var)) << var;
            } else if (var == "$CELWEIGHT") {
                // A DWG header holds the five bits of the line-weight index.
                EXPECT_EQ(std::stoi(got[i].second) & 0x1F, std::stoi(want[i].second) & 0x1F) << var;
            } else if (kDates.contains(var)) {
                EXPECT_PRED2(same_date, got[i].second, want[i].second) << var;
            } else {
                EXPECT_EQ(got[i].second, want[i].second) << var;
            }
        }
    }
}

TEST_F(DxfToDwg, TableEntriesAndBlocksKeepTheirProperties) {
    for (const std::string& name : dxf_fixtures()) {
        SCOPED_TRACE(name);
        auto c = convert(name);
        ASSERT_TRUE(c);
        const auto kinds = read_kinds(c->dxf);
        const TableSummary want = table_summary(c->dxf, kinds);
        const TableSummary got = table_summary(c->back.document, kinds);
        expect_entries_kept(want, got, "DWG");
        // Nothing is added but the entries every DWG file has.
        for (const auto& [table, entries] : got)
            for (const auto& [entry, props] : entries)
                if (!want.contains(table) || !want.at(table).contains(entry))
                    ADD_FAILURE() << table << " \"" << entry << "\" added";
    }
}

TEST_F(DxfToDwg, EntitiesByKindWithTheIndependentCounts) {
    const auto expected = expected_counts();
    for (const std::string& name : dxf_fixtures()) {
        SCOPED_TRACE(name);
        auto c = convert(name);
        ASSERT_TRUE(c);
        ASSERT_TRUE(expected.contains(name));
        const auto& scopes = expected.at(name);
        const auto read = read_kinds(c->dxf);
        const Document& doc = c->back.document;

        Counts want;
        for (const char* scope : {"entities-section", "blocks-section"})
            if (scopes.contains(scope))
                for (const auto& [kind, n] : scopes.at(scope))
                    if (kind != "VERTEX" && kind != "SEQEND" && kind != "BLOCK" && kind != "ENDBLK") want[kind] += n;
        expect_counts(record_counts(doc), want, read, "records");
        for (const auto& [scope, paper] : {std::pair{"model", false}, std::pair{"paper", true}})
            expect_counts(space_counts(doc, paper), scopes.contains(scope) ? scopes.at(scope) : Counts{}, read,
                          scope);
        // Every entity read with a reader of its own reaches the DWG file.
        EXPECT_EQ(entities_of_read_kinds(doc), entities_of_read_kinds(c->dxf));
    }
}

// The geometry of an entity with the names it refers to as a DWG file holds
// them: style names without case (tables key them so), anonymous blocks by
// handle (every save numbers them anew).
std::string referenced_geometry(const Document& doc, const EntityType& e) {
    if (const auto* i = e.get_if<Insert>()) {
        Insert copy = *i;
        if (const BlockRecord* b = doc.block_records.get(i->block_name); b && b->anonymous)
            copy.block_name = "anonymous block " + std::to_string(b->handle);
        return conversion_test::drawn_geometry(EntityType(std::move(copy)));
    }
    if (const auto* d = e.get_if<Dimension>()) {
        Dimension copy = *d;
        const std::string& block = d->data().block_name;
        if (const BlockRecord* b = doc.block_records.get(block); b && b->anonymous)
            copy.data().block_name = "anonymous block " + std::to_string(b->handle);
        return conversion_test::drawn_geometry(EntityType(std::move(copy)));
    }
    if (const auto* sp = e.get_if<Spline>(); sp && !sp->fit_points.empty()) {
        // A DWG file holds a spline with fit points by its fit data alone.
        Spline copy = *sp;
        copy.knots.clear();
        copy.control_points.clear();
        copy.weights.clear();
        return conversion_test::drawn_geometry(EntityType(std::move(copy)));
    }
    if (const auto* t = e.get_if<Text>()) {
        Text copy = *t;
        copy.style_name = to_upper_full(t->style_name);
        return conversion_test::drawn_geometry(EntityType(std::move(copy)));
    }
    if (const auto* m = e.get_if<MText>()) {
        MText copy = *m;
        copy.style_name = to_upper_full(m->style_name);
        return conversion_test::drawn_geometry(EntityType(std::move(copy)));
    }
    return conversion_test::drawn_geometry(e);
}

// Every entity of a kind the DXF reader reads reaches the DWG file under its
// handle, with its kind, layer and geometry.
TEST_F(DxfToDwg, EntitiesKeepTheirHandlesAndGeometry) {
    std::size_t compared = 0;
    for (const std::string& name : dxf_fixtures()) {
        SCOPED_TRACE(name);
        auto c = convert(name);
        ASSERT_TRUE(c);
        for (const auto& e : c->dxf.entities) {
            if (e->is<UnknownEntity>()) continue;
            const Handle h = entity_common(*e).handle;
            const EntityType* back = get_entity(c->back.document, h);
            if (!back) {
                ADD_FAILURE() << record_name(*e) << " " << h << " lost";
                continue;
            }
            EXPECT_EQ(record_name(*back), record_name(*e)) << h;
            EXPECT_EQ(referenced_geometry(c->back.document, *back), referenced_geometry(c->dxf, *e))
                << record_name(*e) << " " << h;
            ++compared;
        }
    }
    EXPECT_GT(compared, 1500u);
}

}  // namespace
