/*
 * Decodes the stored form of one file into a plain Ac21Layout value and prints that value as text.
 * survey_ac21 decodes the prefix and metadata straight from the bytes, then opens the same bytes
 * through OpenedFile, whose page map and section list supply the rest. It stops at the first
 * failure, leaving ok false, the reason in error and the later fields at their defaults, so
 * callers look at ok before anything else. A rule that does not hold is no failure: the values are
 * recorded as found, and judging them is left to the tests.
 */
#pragma once
// A look at the stored layout of an AC1021 file: the prefix, the file
// header's record and metadata, the pages map in file order and the sections
// map with the sizes of every page (data, stored, coded and padded). Tests
// compare our outputs with the real files through it; with AC21_DUMP set in
// the environment they print what they saw.
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "container_helpers.hpp"
#include "io/dwg/container/decompressor_ac21.hpp"
#include "io/dwg/container/reed_solomon.hpp"

namespace ac21_test {

struct PagesMapRecord {
    // Size and number stay signed, so a negative value in a record shows as negative and not as a
    // huge count.
    std::int64_t size = 0;
    std::int64_t number = 0;
    std::uint64_t offset = 0;  // from 0x480
};

struct SurveyedPage {
    tessark::SectionPageEntry entry;
    // Stays 0 when the pages map has no page of this number.
    std::uint64_t recorded_size = 0;  // its size in the pages map
    std::uint64_t coded_size = 0;     // bytes that hold its data (coded, or raw for encoding 1)
};

struct SurveyedSection {
    tessark::SectionDescriptor descriptor;
    std::vector<SurveyedPage> pages;
};

struct Ac21Layout {
    bool ok = false;
    std::string error;
    std::uint64_t file_size = 0;
    Bytes prefix;
    // Negative when the metadata is stored without compression.
    std::int32_t compr_len = 0;
    tessark::Ac21Metadata meta;
    std::vector<PagesMapRecord> pages_map;
    std::uint64_t pages_map_size = 0;  // bytes of the decoded pages map
    Bytes sections_map;                 // the decoded sections map
    std::vector<SurveyedSection> sections;
    // Whether the data area of each of the four system pages holds its
    // stored bytes (padded to a multiple of 8) as many times as its repeat
    // factor says.
    bool system_pages_repeated = true;
};

// Whether a system page's data area repeats its stored bytes f times.
inline bool repeats_stored_bytes(const Bytes& file, std::uint64_t offset, std::uint64_t stored, std::uint64_t factor) {
    // Each copy starts on a multiple of 8. With 100 stored bytes and a factor of 4, a copy takes
    // 104 bytes, the four take 416, and these need 2 blocks of 239 data bytes, which are 510 bytes
    // in the file.
    const std::uint64_t aligned = (stored + 7) / 8 * 8;
    const std::uint64_t blocks = (aligned * factor + 238) / 239;
    // Must come before the subspan below, which does not check its range itself.
    if (aligned == 0 || offset + tessark::kAc21PagesBase + blocks * 255 > file.size()) return false;
    // Asks for the full data capacity of the blocks, not just the stored size, so that the later
    // copies are in the result too.
    const Bytes area = tessark::rs_deinterleave(std::span(file).subspan(offset + tessark::kAc21PagesBase, blocks * 255),
                                                blocks * 239, blocks, 239);
    // Compares every later copy with the first. The padding between copies is not compared, and a
    // factor of 1 leaves nothing to compare.
    for (std::uint64_t r = 1; r < factor; ++r)
        if (!std::equal(area.begin(), area.begin() + static_cast<std::ptrdiff_t>(stored),
                        area.begin() + static_cast<std::ptrdiff_t>(r * aligned)))
            return false;
    return true;
}

inline Ac21Layout survey_ac21(const Bytes& bytes) {
    using namespace tessark;
    Ac21Layout out;
    out.file_size = bytes.size();
    // The spans below are taken without further checks, so a short file has to end here.
    if (bytes.size() < kAc21PagesBase) {
        out.error = "file shorter than its header";
        return out;
    }
    out.prefix.assign(bytes.begin(), bytes.begin() + kAc21PrefixSize);
    const std::span<const std::uint8_t> header(bytes.data() + kAc21PrefixSize, kAc21FileHeaderSize);
    const Bytes data = rs_deinterleave(header.first(kAc21HeaderBlocks * 255), kAc21HeaderDataSize, kAc21HeaderBlocks,
                                       kRsSystemDataBytes);
    out.compr_len = static_cast<std::int32_t>(load_u32_le(data.data() + 24));
    std::array<std::uint8_t, kAc21MetadataSize> raw{};
    // The sign of the length picks the form: a negative one means the metadata lies as it is at
    // byte 32, any other is the size of the compressed stream that starts there.
    if (out.compr_len < 0) {
        std::copy_n(data.begin() + 32, kAc21MetadataSize, raw.begin());
    } else if (auto r = decompress_ac21_to(data, 32, static_cast<std::uint32_t>(out.compr_len), raw); !r) {
        out.error = "metadata: " + r.error().to_string();
        return out;
    }
    out.meta = parse_ac21_metadata(raw);

    OpenedFile file(bytes);
    if (auto st = file.open(); !st) {
        out.error = st.error().to_string();
        return out;
    }
    // The pages map is reached by its offset from the metadata, while the sections map below is
    // known by page number and needs a lookup.
    auto pages_map = read_ac21_system_page(file.stream, out.meta.pages_map_offset, out.meta.pages_map_size_compressed,
                                           out.meta.pages_map_size_uncompressed, out.meta.pages_map_correction);
    if (!pages_map) {
        out.error = pages_map.error().to_string();
        return out;
    }
    out.pages_map_size = pages_map->size();
    std::uint64_t offset = 0;
    for (std::size_t pos = 0; pos + 16 <= pages_map->size(); pos += 16) {
        PagesMapRecord r;
        r.size = static_cast<std::int64_t>(load_u64_le(pages_map->data() + pos));
        r.number = static_cast<std::int64_t>(load_u64_le(pages_map->data() + pos + 8));
        // An all-zero record ends the list. pages_map_size still counts the bytes from there on,
        // so the tests can tell that something follows the last record.
        if (r.size == 0 && r.number == 0) break;
        // Records hold no offsets: a page starts where the sizes before it add up to. Sizes 0x400
        // and 0x800 put the third page at 0xC00.
        r.offset = offset;
        offset += static_cast<std::uint64_t>(r.size);
        out.pages_map.push_back(r);
    }
    const auto sections_page = file.header.page_map.find(static_cast<std::uint32_t>(out.meta.sections_map_id));
    const auto sections_page2 = file.header.page_map.find(static_cast<std::uint32_t>(out.meta.sections_map2_id));
    if (sections_page == file.header.page_map.end() || sections_page2 == file.header.page_map.end()) {
        out.error = "a sections map page is not in the pages map";
        return out;
    }
    auto sections_map = read_ac21_system_page(file.stream, sections_page->second.offset,
                                              out.meta.sections_map_size_compressed,
                                              out.meta.sections_map_size_uncompressed, out.meta.sections_map_correction);
    if (!sections_map) {
        out.error = sections_map.error().to_string();
        return out;
    }
    out.sections_map = std::move(*sections_map);
    const auto& m = out.meta;
    // Both copies of each map are checked with the same sizes and factor, as the metadata holds
    // one set for the pair. A false result does not stop the survey.
    out.system_pages_repeated =
        repeats_stored_bytes(bytes, m.pages_map_offset, m.pages_map_size_compressed, m.pages_map_correction) &&
        repeats_stored_bytes(bytes, m.pages_map2_offset, m.pages_map_size_compressed, m.pages_map_correction) &&
        repeats_stored_bytes(bytes, sections_page->second.offset, m.sections_map_size_compressed,
                             m.sections_map_correction) &&
        repeats_stored_bytes(bytes, sections_page2->second.offset, m.sections_map_size_compressed,
                             m.sections_map_correction);
    for (const SectionDescriptor& s : file.header.sections) {
        SurveyedSection section;
        section.descriptor = s;
        for (const SectionPageEntry& p : s.pages) {
            SurveyedPage page;
            page.entry = p;
            const auto it = file.header.page_map.find(static_cast<std::uint32_t>(p.page_number));
            if (it != file.header.page_map.end()) page.recorded_size = static_cast<std::uint64_t>(it->second.size);
            if (s.compressed == kAc21EncodingStored) {
                page.coded_size = p.compressed_size;
            } else {
                // Coded in blocks of 251 data bytes that take 255 each: 1000 compressed bytes need
                // 4 blocks, so 1020 bytes. The tests expect the pages map to record that rounded
                // up to 32, here 1024.
                const std::uint64_t s8 = (p.compressed_size + 7) / 8 * 8;
                page.coded_size = (s8 + 250) / 251 * 255;
            }
            section.pages.push_back(page);
        }
        out.sections.push_back(std::move(section));
    }
    out.ok = true;
    return out;
}

inline std::string describe_ac21(const Ac21Layout& l) {
    if (!l.ok) return "unreadable: " + l.error + "\n";
    std::string s;
    s += fmt::format("file size {}  ComprLen {}\n", l.file_size, l.compr_len);
    s += "prefix:";
    for (std::size_t i = 0; i < 0x30; ++i) s += fmt::format(" {:02X}", l.prefix[i]);
    s += "\n";
    // Back in byte form, the metadata can be listed as 34 eight-byte fields labelled by offset,
    // 0x000 to 0x108.
    const auto fields = tessark::copy_ac21_metadata(l.meta);
    for (std::size_t i = 0; i < 34; ++i)
        s += fmt::format("  meta 0x{:03X} = 0x{:X}\n", 8 * i, tessark::load_u64_le(fields.data() + 8 * i));
    s += fmt::format("pages map: {} records\n", l.pages_map.size());
    for (const auto& r : l.pages_map) s += fmt::format("  page {:4} size {:7} at 0x{:X}\n", r.number, r.size, r.offset);
    for (const auto& sec : l.sections) {
        const auto& d = sec.descriptor;
        s += fmt::format("section '{}' size {} max page {} encoding {} encrypted {} id 0x{:X} pages {}\n", d.name,
                         d.total_size, d.max_page_size, d.compressed, d.encrypted, d.id, d.page_count);
        for (const auto& p : sec.pages) {
            // The padding is subtracted as signed numbers, so a page recorded smaller than its
            // coded size prints a negative padding.
            s += fmt::format("    page {:4} at {:7} page size {} data {:6} stored {:6} coded {:6} recorded {:6} "
                             "padding {:4} checksum 0x{:X}\n",
                             p.entry.page_number, p.entry.start_offset, p.entry.page_size, p.entry.uncompressed_size,
                             p.entry.compressed_size, p.coded_size, p.recorded_size,
                             static_cast<std::int64_t>(p.recorded_size) - static_cast<std::int64_t>(p.coded_size),
                             p.entry.checksum);
        }
    }
    return s;
}

// Being set is enough; the value is not looked at, so an empty one counts too.
inline bool dump_requested() { return std::getenv("AC21_DUMP") != nullptr; }

}  // namespace ac21_test
