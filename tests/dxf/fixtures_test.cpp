// The real DXF drawings: entity counts against an independent reader's,
// the DXF/DWG twins' header variables, and the AC1021 files the converter
// writes from them.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "converter.hpp"
#include "entities/entity.hpp"
#include "dxf/support/dxf_fixtures.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dxf/reader/section_reader.hpp"

using namespace tessark;
using namespace dxf_test;
namespace fs = std::filesystem;

TEST(DxfFixtures, FolderIsThere) {
    ASSERT_TRUE(fs::is_directory(kFixtures / "dxf")) << kFixtures;
    EXPECT_GE(dxf_fixtures().size(), 8u);
}

TEST(DxfFixtures, EveryRecordIsKeptWithTheCountsOfAnIndependentReader) {
    const auto expected = expected_counts();
    for (const std::string& name : dxf_fixtures()) {
        SCOPED_TRACE(name);
        auto doc = read_fixture(name);
        ASSERT_TRUE(doc) << doc.error().to_string();
        ASSERT_TRUE(expected.contains(name));
        const auto& scopes = expected.at(name);

        // Every record of the ENTITIES and BLOCKS sections is one entity
        // (attributes inside their inserts, vertices inside their polylines).
        Counts want;
        for (const char* scope : {"entities-section", "blocks-section"})
            if (scopes.contains(scope))
                for (const auto& [kind, n] : scopes.at(scope))
                    if (kind != "VERTEX" && kind != "SEQEND" && kind != "BLOCK" && kind != "ENDBLK") want[kind] += n;
        Counts got;
        for (const auto& e : doc->entities) {
            ++got[record_name(*e)];
            if (const auto* ins = e->get_if<Insert>())
                if (!ins->attributes.empty()) got["ATTRIB"] += ins->attributes.size();
        }
        EXPECT_EQ(got, want);

        // Model space by name.
        if (scopes.contains("model")) {
            Counts model;
            const BlockRecord* ms = doc->block_records.get("*Model_Space");
            ASSERT_NE(ms, nullptr);
            for (Handle h : ms->entities)
                if (const EntityType* e = get_entity(*doc, h)) ++model[record_name(*e)];
            Counts want_model = scopes.at("model");
            EXPECT_EQ(model, want_model);
        }

        // The file's own table entries are all there.
        if (scopes.contains("table")) {
            const Counts& t = scopes.at("table");
            const auto at_least = [&](const char* table, std::size_t size) {
                if (t.contains(table)) {
            EXPECT_GE(size, t.at(table)) << table;
        }
            };
            at_least("LAYER", doc->layers.size());
            at_least("LTYPE", doc->line_types.size());
            at_least("STYLE", doc->text_styles.size());
            at_least("DIMSTYLE", doc->dim_styles.size());
            at_least("APPID", doc->app_ids.size());
            at_least("BLOCK_RECORD", doc->block_records.size());
            at_least("UCS", doc->ucss.size());
            at_least("VIEW", doc->views.size());
            if (t.contains("VPORT")) {
            EXPECT_EQ(doc->vports.size(), t.at("VPORT"));
        }
        }
    }
}

// Header variables that both the DXF HEADER section and the DWG header carry.
#define TWIN_VARIABLES(X)                                                                                      \
    X(LTSCALE) X(TEXTSIZE) X(TRACEWID) X(SKETCHINC) X(FILLETRAD) X(ANGBASE) X(PDSIZE) X(PLINEWID) X(DIMSCALE)  \
    X(DIMASZ) X(DIMEXO) X(DIMDLI) X(DIMEXE) X(DIMTXT) X(DIMCEN) X(DIMGAP) X(LIMMIN)                          \
    X(LIMMAX) X(INSBASE) X(PEXTMIN) X(PEXTMAX) X(PLIMMIN) X(PLIMMAX) X(UCSORG) X(UCSXDIR) X(UCSYDIR)           \
    X(LUNITS) X(LUPREC) X(AUNITS) X(AUPREC) X(ATTMODE) X(PDMODE) X(DIMTAD) X(DIMZIN) X(DIMDEC) X(DIMATFIT)    \
    X(ORTHOMODE) X(FILLMODE) X(MIRRTEXT) X(TILEMODE) X(DIMASO) X(DIMSHO) X(DIMTIH) X(DIMTOH) X(CECOLOR)       \
    X(CELTSCALE) X(INSUNITS) X(MAXACTVP) X(ISOLINES) X(TEXTQLTY) X(FACETRES) X(SPLINESEGS)     \
    X(SURFTAB1) X(SURFTAB2) X(USERI1) X(USERR1) X(ELEVATION) X(THICKNESS) X(CHAMFERA) X(CHAMFERB)

namespace {
// DXF files carry reals with 16 significant digits: they agree with the
// binary values to within a few units in the last place.
bool same(double a, double b) { return a == b || std::fabs(a - b) <= 1e-13 * std::max(std::fabs(a), std::fabs(b)); }
bool same(const Vector2& a, const Vector2& b) { return same(a.x, b.x) && same(a.y, b.y); }
bool same(const Vector3& a, const Vector3& b) { return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z); }
template <typename T>
bool same(const T& a, const T& b) {
    return a == b;
}

// Extents are left out: each file computed its own.
void expect_same_variables(const HeaderVariables& want, const HeaderVariables& got, const std::string& what) {
#define COMPARE(name) EXPECT_TRUE(same(got.name, want.name)) << what << " $" #name;
    TWIN_VARIABLES(COMPARE)
#undef COMPARE
}

// The DXF and the DWG file of one drawing, read by their readers.
std::optional<std::pair<Document, DwgReadResult>> read_twin(const std::string& base) {
    auto dxf = read_fixture(base + ".dxf");
    EXPECT_TRUE(dxf) << dxf.error().to_string();
    std::ifstream in(kFixtures / "dwg" / (base + ".dwg"), std::ios::binary);
    EXPECT_TRUE(in.is_open()) << base;
    if (!dxf || !in) return std::nullopt;
    DwgReader reader;
    reader.file = &in;
    auto dwg = read_dwg(reader);
    EXPECT_TRUE(dwg) << dwg.error().to_string();
    if (!dwg) return std::nullopt;
    return std::pair{std::move(*dxf), std::move(*dwg)};
}
}  // namespace

TEST(DxfFixtures, TwinDrawingsAgreeOnHeaderVariables) {
    for (const char* base : {"ac1015_example", "ac1032_example"}) {
        SCOPED_TRACE(base);
        auto twin = read_twin(base);
        ASSERT_TRUE(twin);
        auto& [dxf, dwg] = *twin;
        EXPECT_EQ(dxf.version, dwg.document.version);
        expect_same_variables(dwg.document.header, dxf.header, base);
        // Both give the current line weight as the DWG line-weight index.
        EXPECT_EQ(dxf.header.CELWEIGHT, dwg.document.header.CELWEIGHT);
    }
}

// The DXF and DWG files of one drawing: the same table entries with the same
// properties, and the same entities of every kind that both readers read.
TEST(DxfFixtures, TwinDrawingsAgreeOnTablesAndEntityCounts) {
    for (const char* base : {"ac1015_example", "ac1032_example"}) {
        SCOPED_TRACE(base);
        auto twin = read_twin(base);
        ASSERT_TRUE(twin);
        auto& [dxf, dwg] = *twin;
        const Document& d = dwg.document;

        std::set<std::string> both;
        const auto in_dxf = read_kinds(dxf), in_dwg = read_kinds(d);
        std::set_intersection(in_dxf.begin(), in_dxf.end(), in_dwg.begin(), in_dwg.end(),
                              std::inserter(both, both.end()));
        EXPECT_GE(both.size(), 10u);

        // The DXF lists the application names its records use, the DWG all
        // it has registered; the *Active viewport holds the view of each
        // file's last session. Reals are compared to 15 digits, as DXF
        // texts carry them.
        TableSummary from_dxf = table_summary(dxf, both);
        TableSummary from_dwg = table_summary(d, both);
        for (const auto& [table, entries] : from_dxf) {
            std::set<std::string> a, b;
            for (const auto& [entry, props] : entries) a.insert(entry);
            for (const auto& [entry, props] : from_dwg.at(table)) b.insert(entry);
            if (std::string(table) == "APPID") {
                EXPECT_TRUE(std::includes(b.begin(), b.end(), a.begin(), a.end())) << table;
            } else {
                EXPECT_EQ(a, b) << table;
            }
        }
        from_dxf.erase("VPORT");
        expect_entries_kept(from_dxf, from_dwg, "DWG twin", 15);

        const auto only_both = [&](const Counts& c) {
            Counts out;
            for (const auto& [kind, n] : c)
                if (both.contains(kind)) out[kind] = n;
            return out;
        };
        EXPECT_EQ(only_both(record_counts(d)), only_both(record_counts(dxf)));
        EXPECT_EQ(only_both(space_counts(d, false)), only_both(space_counts(dxf, false)));
        EXPECT_EQ(only_both(space_counts(d, true)), only_both(space_counts(dxf, true)));
    }
}

TEST(DxfFixtures, ConverterWritesEveryDrawingAsAc1021) {
    const fs::path out_dir = fs::temp_directory_path() / ("dxf_to_dwg_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(out_dir);
    for (const std::string& name : dxf_fixtures()) {
        SCOPED_TRACE(name);
        auto dxf = read_fixture(name);
        ASSERT_TRUE(dxf) << dxf.error().to_string();
        const std::string input = (kFixtures / "dxf" / name).string();
        const std::string output = (out_dir / (name + ".dwg")).string();
        ASSERT_EQ(qel_dwg::converter_main({"--to-dwg", input, output}, out_dir.string()), 0);
        std::ifstream log(out_dir / "qel_dwg.log");
        // The run's "to-dwg wrote" line; its summary line follows it.
        std::string line, last, final_line;
        while (std::getline(log, line)) {
            if (line.starts_with("to-dwg wrote ")) last = line;
            final_line = line;
        }
        EXPECT_EQ(last, "to-dwg wrote " + output + " (" + std::to_string(count_drawn_entities(*dxf)) + " entities)");
        EXPECT_TRUE(final_line.starts_with("to-dwg done " + output + ": ")) << final_line;

        std::ifstream in(output, std::ios::binary);
        ASSERT_TRUE(in.is_open());
        DwgReader reader;
        reader.file = &in;
        auto back = read_dwg(reader);
        ASSERT_TRUE(back) << back.error().to_string();
        EXPECT_EQ(back->document.version, DwgVersion::AC1021);
        expect_same_variables(dxf->header, back->document.header, name);
    }
    fs::remove_all(out_dir);
}
