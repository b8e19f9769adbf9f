// The stored layout of our AC1021 outputs against the real AC1021 files:
// the rules that every real file follows (how pages of compressed and of
// uncompressed sections are stored, sized and padded, how the maps end and
// how system pages repeat their data) hold for every output, field by field,
// and every section of an output decodes the way a strict reader decodes it.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "entities/entity.hpp"
#include "io/dwg/container/container_ac18.hpp"
#include "io/dwg/container/crc64.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "io/dwg/sections/small_sections.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "layout_survey.hpp"

using namespace tessark;
using namespace ac21_test;

namespace {

std::uint64_t round_up(std::uint64_t v, std::uint64_t m) { return (v + m - 1) / m * m; }

// The objects and handle-map sections, which some readers always decompress.
bool always_decompressed(std::string_view name) { return name == "AcDb:AcDbObjects" || name == "AcDb:Handles"; }

// The rules seen in every real AC1021 file. `ours` changes one: a page of
// the objects or handle-map section is always a compressed stream, never
// its raw bytes (readers that decompress every page of those sections cannot
// read raw bytes there), so such a page that compression does not shorten is
// stored longer than its data, where real files store no page longer than
// its data. Every other page of ours is stored as real files store it: one
// that compression does not shorten as its own bytes.
void expect_real_file_rules(const Ac21Layout& l, const std::string& what, bool ours) {
    ASSERT_TRUE(l.ok) << what << ": " << l.error;
    const Ac21Metadata& m = l.meta;
    // Fixed metadata fields.
    EXPECT_EQ(m.header_size, 0x70u) << what;
    EXPECT_EQ(m.unknown_0x70, 0x20u) << what;
    EXPECT_EQ(m.unknown_0x78, 0x40u) << what;
    EXPECT_EQ(m.unknown_0x88, 0xF800u) << what;
    EXPECT_EQ(m.unknown_0x90, 4u) << what;
    EXPECT_EQ(m.unknown_0x98, 1u) << what;
    EXPECT_EQ(m.stream_version, 0x60100u) << what;
    EXPECT_EQ(m.crc_seed, 0u) << what;
    EXPECT_EQ(m.file_size, l.file_size) << what;
    EXPECT_EQ(m.header2_offset + kAc21PagesBase + kAc21FileHeaderSize, l.file_size) << what;
    EXPECT_EQ(m.header_crc64, crc64_metadata(copy_ac21_metadata(m)).value()) << what;

    // The pages map: one record per page and nothing after them; the counts
    // and numbers of the metadata agree with it.
    EXPECT_EQ(l.pages_map_size, 16 * l.pages_map.size()) << what;
    EXPECT_EQ(m.pages_map_size_uncompressed, l.pages_map_size) << what;
    EXPECT_EQ(m.pages_amount, l.pages_map.size()) << what;
    std::int64_t highest = 0;
    std::set<std::int64_t> numbers;
    for (const auto& r : l.pages_map) {
        EXPECT_GT(r.number, 0) << what;  // no gaps
        EXPECT_GT(r.size, 0) << what;
        EXPECT_EQ(r.size % 32, 0) << what;
        highest = std::max(highest, r.number);
        EXPECT_TRUE(numbers.insert(r.number).second) << what << " page " << r.number;
    }
    EXPECT_EQ(m.pages_max_id, static_cast<std::uint64_t>(highest)) << what;
    EXPECT_EQ(m.pages_map2_id, m.pages_map_id + 1) << what;
    EXPECT_EQ(m.sections_map2_id, m.sections_map_id + 1) << what;
    for (std::uint64_t id : {m.pages_map_id, m.pages_map2_id, m.sections_map_id, m.sections_map2_id})
        EXPECT_TRUE(numbers.contains(static_cast<std::int64_t>(id))) << what << " system page " << id;
    EXPECT_LE(l.pages_map.back().offset + static_cast<std::uint64_t>(l.pages_map.back().size) + kAc21PagesBase,
              l.file_size)
        << what;

    // System pages: the planned size rule and the repeat factor rule, the
    // stored data repeated that many times.
    for (auto [size, stored, factor] :
         {std::tuple{m.pages_map_size_uncompressed, m.pages_map_size_compressed, m.pages_map_correction},
          std::tuple{m.sections_map_size_uncompressed, m.sections_map_size_compressed, m.sections_map_correction}}) {
        EXPECT_LT(stored, size) << what;
        const std::uint64_t planned = ac21_system_page_size(size);
        const std::uint64_t m3 = (planned / 255) * 239 / round_up(stored, 8);
        EXPECT_EQ(factor, m3 >= 3 ? m3 : 2) << what;
    }
    EXPECT_TRUE(l.system_pages_repeated) << what;

    // The sections map ends with a record without name or pages, which the
    // section count of the metadata counts.
    ASSERT_GE(l.sections_map.size(), 64u) << what;
    const std::uint8_t* last = l.sections_map.data() + l.sections_map.size() - 64;
    const std::uint64_t closing[] = {0, 0xF800, 0, 0, 0, 0, 4, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(load_u64_le(last + 8 * i), closing[i]) << what << " closing field " << i;
    EXPECT_EQ(m.sections_amount, l.sections.size() + 1) << what;

    // Prefix: the version byte and maintenance version appear twice.
    EXPECT_EQ(l.prefix[0x16], l.prefix[0x11]) << what;
    EXPECT_EQ(l.prefix[0x17], l.prefix[0x12]) << what;
    EXPECT_EQ(load_u32_le(l.prefix.data() + 0x28), 0x80u) << what;

    for (const auto& s : l.sections) {
        const auto& d = s.descriptor;
        const std::string where = what + " " + d.name;
        ASSERT_TRUE(d.compressed == 1 || d.compressed == 4) << where;
        EXPECT_EQ(d.encrypted == 0 || d.name == "AcDb:FileDepList", true) << where;
        EXPECT_EQ(d.page_count, s.pages.size()) << where;
        std::uint64_t data = 0;
        for (const auto& p : s.pages) {
            const auto& e = p.entry;
            if (ours && d.compressed == 4 && always_decompressed(d.name)) {
                EXPECT_NE(e.compressed_size, e.uncompressed_size) << where << " page " << e.page_number;
            } else {
                EXPECT_LE(e.compressed_size, e.uncompressed_size) << where << " page " << e.page_number;
            }
            if (d.compressed == 4) {
                EXPECT_EQ(p.recorded_size, round_up(p.coded_size, 32)) << where << " page " << e.page_number;
            } else {
                // Raw: its page size a multiple of 0x80 (0x400 for the
                // preview) holding its data, taking that size times 255/251
                // in the file, rounded up to 32.
                EXPECT_EQ(e.compressed_size, e.uncompressed_size) << where;
                const std::uint64_t unit = d.name == "AcDb:Preview" ? 0x400 : 0x80;
                EXPECT_EQ(e.page_size % unit, 0u) << where;
                EXPECT_GE(e.page_size, e.uncompressed_size) << where;
                EXPECT_LT(e.page_size - e.uncompressed_size, unit) << where;
                EXPECT_EQ(p.recorded_size, round_up((e.page_size * 255 + 250) / 251, 32)) << where;
            }
            EXPECT_EQ(e.start_offset, data) << where;
            data += e.uncompressed_size;
        }
        EXPECT_EQ(data, d.total_size) << where;
        // A section of the uncompressed kind is one page, as big as it needs.
        if (d.compressed == 1 && !s.pages.empty() && find_ac21_section_info(d.name) &&
            find_ac21_section_info(d.name)->encoding == 1) {
            EXPECT_EQ(s.pages.size(), 1u) << where;
            EXPECT_EQ(d.max_page_size, s.pages[0].entry.page_size) << where;
        }
    }
}

// How a reader takes a page of a compressed section whose stored size is
// not below its data size. Readers differ there:
// - Decompress: every page goes through the decompressor, and one stored
//   at exactly its data size is refused (as some readers do for the objects
//   and handle-map pages);
// - RawWhenEqual: a page stored at its data size is its own bytes, every
//   other page is decompressed (real files hold such pages);
// - RawWhenNotShorter: a page stored at its data size or longer is taken as
//   its first bytes, unpacked (reader A reads the template page so: of a
//   6-byte template stored as a 9-byte literal stream it reads MEASUREMENT 0).
enum class PageRule { Decompress, RawWhenEqual, RawWhenNotShorter };

// The rule under which every section of one of our outputs must read.
PageRule rule_for_ours(std::string_view name) {
    return always_decompressed(name) ? PageRule::Decompress : PageRule::RawWhenEqual;
}

// A section decoded as a strict reader decodes it: the pages of a section
// marked uncompressed are their raw bytes; a page of a compressed section
// as `rule` says.
Result<Bytes> strict_section(const Bytes& file, const std::string& name, PageRule rule) {
    OpenedFile f(file);
    if (auto st = f.open(); !st) return fail(st.error());
    const SectionDescriptor* s = find_section(f.header, name);
    if (s == nullptr) return fail(CadError::parse("no section " + name));
    Bytes out(static_cast<std::size_t>(s->total_size), 0);
    for (const auto& p : s->pages) {
        const auto it = f.header.page_map.find(static_cast<std::uint32_t>(p.page_number));
        if (it == f.header.page_map.end()) return fail(CadError::parse("page not in the pages map"));
        const std::uint64_t pos = it->second.offset + kAc21PagesBase;
        if (p.start_offset + p.uncompressed_size > out.size()) return fail(CadError::parse("page past the section"));
        Bytes data;
        const bool raw = s->compressed == 1 ||
                         (rule == PageRule::RawWhenEqual && p.compressed_size == p.uncompressed_size) ||
                         (rule == PageRule::RawWhenNotShorter && p.compressed_size >= p.uncompressed_size);
        if (raw) {
            if (pos + p.uncompressed_size > file.size()) return fail(CadError::parse("page past the file"));
            data.assign(file.begin() + static_cast<std::ptrdiff_t>(pos),
                        file.begin() + static_cast<std::ptrdiff_t>(pos + p.uncompressed_size));
        } else {
            if (p.compressed_size == p.uncompressed_size)
                return fail(CadError::parse(fmt::format("page {} of {} stored as {} bytes for {} bytes of data",
                                                        p.page_number, name, p.compressed_size, p.uncompressed_size)));
            const std::uint64_t blocks = (round_up(p.compressed_size, 8) + 250) / 251;
            if (pos + blocks * 255 > file.size()) return fail(CadError::parse("page past the file"));
            Bytes source = rs_deinterleave(std::span(file).subspan(static_cast<std::size_t>(pos), blocks * 255),
                                           static_cast<std::size_t>(p.compressed_size), blocks, 251);
            source.resize(source.size() + 64, 0);
            data.assign(static_cast<std::size_t>(p.uncompressed_size) + 64, 0);
            auto produced = decompress_ac21(source, 0, static_cast<std::uint32_t>(p.compressed_size), data);
            if (!produced) return fail(produced.error());
            if (*produced < p.uncompressed_size) return fail(CadError::parse("page decompresses short"));
            data.resize(static_cast<std::size_t>(p.uncompressed_size));
        }
        std::copy(data.begin(), data.end(), out.begin() + static_cast<std::ptrdiff_t>(p.start_offset));
    }
    return out;
}

Bytes to_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes write_ac1021(Document& doc) {
    doc.version = DwgVersion::AC1021;
    std::ostringstream out(std::ios::binary);
    const Status st = write_dwg(out, doc);
    EXPECT_TRUE(st) << (st ? "" : st.error().to_string());
    return to_bytes(out.str());
}

Result<DwgReadResult> read_back(const Bytes& file) {
    std::istringstream in(std::string(file.begin(), file.end()));
    DwgReader reader;
    reader.file = &in;
    return read_dwg(reader);
}

// Every section of an output decodes strictly to what our reader reads:
// a real file's under RawWhenEqual, ours each under its section's rule.
void expect_strictly_readable(const Bytes& file, const std::string& what, bool real = false) {
    OpenedFile f(file);
    ASSERT_TRUE(f.open()) << what;
    for (const auto& s : f.header.sections) {
        auto strict = strict_section(file, s.name, real ? PageRule::RawWhenEqual : rule_for_ours(s.name));
        ASSERT_TRUE(strict) << what << " " << s.name << ": " << strict.error().to_string();
        auto ours = extract_section(f, s.name);
        ASSERT_TRUE(ours) << what << " " << s.name;
        EXPECT_EQ(*strict, *ours) << what << " " << s.name;
    }
}

std::vector<std::string> dwg_fixtures() {
    std::vector<std::string> out;
    for (const char* dir : {"dwg", "demo"}) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(fixture(dir), ec))
            if (e.path().extension() == ".dwg") out.push_back(e.path().string());
    }
    std::sort(out.begin(), out.end());
    if (out.size() < 15) ADD_FAILURE() << "DWG fixtures missing in " << TESSARK_FIXTURES_DIR;
    return out;
}

// The entities that the model-space block record owns.
std::vector<Handle> model_space_list(const Document& doc) {
    for (const auto& [key, b] : doc.block_records.entries) {
        std::string upper = b.name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper == "*MODEL_SPACE") return b.entities;
    }
    ADD_FAILURE() << "no model space";
    return {};
}

std::size_t count_kind(const Document& doc, std::string_view kind) {
    std::size_t n = 0;
    for (const auto& e : doc.entities) n += as_entity(*e).object_name() == kind;
    return n;
}

}  // namespace

TEST(Ac21Layout, RealFilesFollowTheRules) {
    for (const char* name : kRealFiles) {
        const Ac21Layout l = survey_ac21(read_file(fixture(name)));
        if (dump_requested()) std::cout << "==== " << name << "\n" << describe_ac21(l);
        expect_real_file_rules(l, name, false);
        expect_strictly_readable(read_file(fixture(name)), name, true);
    }
}

// Every DWG fixture written as AC1021 follows the real files' rules and
// reads strictly; each drawing keeps its MEASUREMENT under every reading of
// its template page.
TEST(Ac21Layout, OutputsFollowTheRealFilesRules) {
    for (const std::string& path : dwg_fixtures()) {
        SCOPED_TRACE(path);
        std::ifstream in(path, std::ios::binary);
        DwgReader reader;
        reader.file = &in;
        auto source = read_dwg(reader);
        ASSERT_TRUE(source) << source.error().to_string();
        const std::int16_t measurement = source->document.header.MEASUREMENT;
        const Bytes file = write_ac1021(source->document);
        const Ac21Layout l = survey_ac21(file);
        if (dump_requested()) std::cout << "==== ours from " << path << "\n" << describe_ac21(l);
        expect_real_file_rules(l, path, true);
        expect_strictly_readable(file, path);
        for (const PageRule rule : {PageRule::RawWhenEqual, PageRule::RawWhenNotShorter}) {
            auto templ = strict_section(file, "AcDb:Template", rule);
            ASSERT_TRUE(templ) << templ.error().to_string();
            EXPECT_EQ(read_template_measurement(*templ, DwgVersion::AC1021), measurement);
        }
    }
}

// The template page of a metric drawing reads MEASUREMENT 1 under the
// reading of the reader that takes a page stored at its data size or longer
// as its first bytes, as in the real file; its page is stored as the real
// one is, its 6 bytes as they are.
TEST(Ac21Layout, MetricDrawingKeepsItsMeasurementForAStrictReader) {
    const Bytes real = read_file(fixture("dwg/ac1021_example.dwg"));
    std::istringstream in(std::string(real.begin(), real.end()));
    DwgReader reader;
    reader.file = &in;
    auto source = read_dwg(reader);
    ASSERT_TRUE(source);
    ASSERT_EQ(source->document.header.MEASUREMENT, 1);
    const Bytes file = write_ac1021(source->document);
    for (const Bytes* f : {&real, &file}) {
        auto templ = strict_section(*f, "AcDb:Template", PageRule::RawWhenNotShorter);
        ASSERT_TRUE(templ) << templ.error().to_string();
        EXPECT_EQ(read_template_measurement(*templ, DwgVersion::AC1021), 1);
        OpenedFile opened(*f);
        ASSERT_TRUE(opened.open());
        const SectionDescriptor* t = find_section(opened.header, "AcDb:Template");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->compressed, 4u);
        ASSERT_EQ(t->pages.size(), 1u);
        EXPECT_EQ(t->pages[0].compressed_size, 6u);
        EXPECT_EQ(t->pages[0].uncompressed_size, 6u);
    }
    auto back = read_back(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->document.header.MEASUREMENT, 1);
}

// Drawings whose handle map compresses to exactly its size or to more, and
// one whose objects page does not compress: each reads back whole, with its
// entities and layer "0", through our reader and the strict decoding.
TEST(Ac21Layout, IncompressiblePagesOfDxfCases) {
    const std::pair<const char*, const char*> cases[] = {
        {"handle_map_incompressible_equal.dxf", "LINE"},
        {"handle_map_incompressible_longer.dxf", "LINE"},
        {"incompressible_lwpolyline_page.dxf", "LWPOLYLINE"},
    };
    for (const auto& [name, kind] : cases) {
        SCOPED_TRACE(name);
        auto dxf = read_dxf_file(fixture(std::string("dxf-cases/") + name));
        ASSERT_TRUE(dxf) << dxf.error().to_string();
        const std::size_t entities = count_kind(*dxf, kind);
        ASSERT_GE(entities, 1u);
        const Bytes file = write_ac1021(*dxf);
        if (dump_requested()) std::cout << "==== " << name << "\n" << describe_ac21(survey_ac21(file));
        expect_real_file_rules(survey_ac21(file), name, true);
        expect_strictly_readable(file, name);
        auto back = read_back(file);
        ASSERT_TRUE(back) << back.error().to_string();
        EXPECT_EQ(count_kind(back->document, kind), entities);
        EXPECT_TRUE(back->document.layers.contains("0"));
        EXPECT_EQ(back->report.records_skipped, 0u);
    }
}

// Points in model space: the block header's list of their handles, of two
// bytes each, holds no match worth its bytes. With 20,900 the list shares
// its pages with other records; with 45,000 it fills a page alone, and its
// handles take three bytes each. Every page of the objects section
// compresses shorter than its data (a longer one is what the independent
// readers refuse), and the drawing reads back whole, its list handle for
// handle.
TEST(Ac21Layout, LongEntityListsCompressShorter) {
    for (const int points : {20900, 45000}) {
        SCOPED_TRACE(points);
        std::string text = "  0\nSECTION\n  2\nENTITIES\n";
        for (int i = 0; i < points; ++i) text += fmt::format("  0\nPOINT\n  8\n0\n 10\n{}\n 20\n0\n 30\n0\n", i);
        text += "  0\nENDSEC\n  0\nEOF\n";
        const auto path = std::filesystem::temp_directory_path() / "ac21_long_entity_list.dxf";
        {
            std::ofstream out(path, std::ios::binary);
            out << text;
        }
        auto dxf = read_dxf_file(path.string());
        std::filesystem::remove(path);
        ASSERT_TRUE(dxf) << dxf.error().to_string();
        const Bytes file = write_ac1021(*dxf);
        const Ac21Layout layout = survey_ac21(file);
        ASSERT_TRUE(layout.ok) << layout.error;
        std::size_t pages = 0;
        for (const SurveyedSection& s : layout.sections) {
            if (s.descriptor.name != "AcDb:AcDbObjects") continue;
            for (const SurveyedPage& p : s.pages) {
                ++pages;
                EXPECT_LT(p.entry.compressed_size, p.entry.uncompressed_size) << "page at " << p.entry.start_offset;
            }
        }
        EXPECT_GT(pages, 5u);
        expect_strictly_readable(file, "points");
        auto back = read_back(file);
        ASSERT_TRUE(back) << back.error().to_string();
        EXPECT_EQ(count_kind(back->document, "POINT"), static_cast<std::size_t>(points));
        EXPECT_EQ(model_space_list(back->document), model_space_list(*dxf));
    }
}

// 30,000 lines: a large objects section and handle map, read back whole.
TEST(Ac21Layout, ThirtyThousandLinesReadBackWhole) {
    std::ifstream in(fixture("dxf-cases/handle_map_incompressible_equal.dxf"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::size_t at = text.find("ENTITIES");
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = text.find("ENDSEC", at);
    ASSERT_NE(end, std::string::npos);
    std::string lines = "ENTITIES\n";
    constexpr int kLines = 30000;
    for (int i = 0; i < kLines; ++i)
        lines += fmt::format("  0\nLINE\n  5\n{:X}\n330\n17\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n{}.0\n 20\n{}.5\n"
                             " 30\n0.0\n 11\n{}.25\n 21\n{}.0\n 31\n0.0\n",
                             0x1000 + i, i % 997, i / 7, i % 13, i % 101);
    lines += "  0\n";
    text = text.substr(0, at) + lines + text.substr(end);
    const auto path = std::filesystem::temp_directory_path() / "ac21_thirty_thousand_lines.dxf";
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    auto dxf = read_dxf_file(path.string());
    std::filesystem::remove(path);
    ASSERT_TRUE(dxf) << dxf.error().to_string();
    ASSERT_EQ(count_kind(*dxf, "LINE"), static_cast<std::size_t>(kLines));
    const Bytes file = write_ac1021(*dxf);
    expect_real_file_rules(survey_ac21(file), "30000 lines", true);
    expect_strictly_readable(file, "30000 lines");
    auto back = read_back(file);
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(count_kind(back->document, "LINE"), static_cast<std::size_t>(kLines));
    // The model space's owned list of 30,000 handles (a record several pages
    // long) comes back handle for handle.
    const std::vector<Handle> owned = model_space_list(back->document);
    EXPECT_EQ(owned.size(), static_cast<std::size_t>(kLines));
    EXPECT_EQ(owned, model_space_list(*dxf));
    EXPECT_TRUE(back->document.layers.contains("0"));
    EXPECT_EQ(back->report.records_skipped, 0u);
}

namespace {

// The file header of an AC1018-layout file: its sections and pages.
Result<DwgFileHeader> paged_header(const std::string& bytes) {
    std::istringstream in(bytes);
    DwgReader reader;
    reader.file = &in;
    DwgFileHeader h;
    in.seekg(6);
    if (auto st = read_file_header_fields_ac18(in, h); !st) return fail(st.error());
    if (auto st = read_paged_file_header_ac18(reader, h); !st) return fail(st.error());
    return h;
}

}  // namespace

// The AC1018 layout of AC1024 and AC1027 outputs, against the real files of
// those versions: the version bytes repeated in the prefix, and no page
// stored longer than a real file stores a page: a compressed page holds at
// most what the literal form of a whole incompressible page takes (real
// files store such a page as 29,817 bytes for its 29,696), an uncompressed
// one its page size.
TEST(Ac18Layout, OutputsStorePagesAsRealFilesDo) {
    constexpr std::uint64_t kLongestStored = 29817;
    const auto expect_rules = [&](const std::string& bytes, const std::string& what) {
        ASSERT_GT(bytes.size(), 0x100u) << what;
        EXPECT_EQ(bytes[0x16], bytes[0x11]) << what;
        EXPECT_EQ(bytes[0x17], bytes[0x12]) << what;
        auto h = paged_header(bytes);
        ASSERT_TRUE(h) << what << ": " << h.error().to_string();
        for (const auto& s : h->sections)
            for (const auto& p : s.pages)
                EXPECT_LE(p.compressed_size, s.compressed == 2 ? kLongestStored : s.max_page_size)
                    << what << " " << s.name;
    };
    for (const char* real : {"dwg/ac1018_example.dwg", "dwg/ac1024_example.dwg", "dwg/ac1027_example.dwg"}) {
        const Bytes b = read_file(fixture(real));
        expect_rules(std::string(b.begin(), b.end()), real);
    }
    for (const std::string& path : dwg_fixtures()) {
        std::ifstream in(path, std::ios::binary);
        DwgReader reader;
        reader.file = &in;
        auto source = read_dwg(reader);
        ASSERT_TRUE(source) << path;
        for (DwgVersion v : {DwgVersion::AC1024, DwgVersion::AC1027}) {
            source->document.version = v;
            std::ostringstream out(std::ios::binary);
            ASSERT_TRUE(write_dwg(out, source->document)) << path;
            expect_rules(out.str(), path + " as " + std::string(display_dwg_version(v)));
        }
    }
}
