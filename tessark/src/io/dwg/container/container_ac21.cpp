/*
 * Reads the head of an AC1021 drawing, turns its page and section maps into entries of the shared
 * DwgFileHeader, and decodes batches of data pages. read_file_header_ac21 drives the head: it
 * undoes the Reed-Solomon interleaving of the header block, unpacks the metadata, then loads the
 * pages map and, through it, the sections map. Both maps pass through read_ac21_system_page, which
 * sizes its read with ac21_page_layout before decoding. The order is fixed, because the sections
 * map is found by page id and so needs header.page_map filled first.
 */
#include "io/dwg/container/container_ac21.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include <fmt/format.h>

#include "io/dwg/container/decompressor_ac21.hpp"
#include "io/dwg/container/file_header_ac18.hpp"
#include "io/dwg/container/reed_solomon.hpp"
#include "platform/encoding.hpp"
#include "platform/thread_pool.hpp"

namespace tessark {

// Rows are found by name and the first match wins, so a name must appear once. A row added without
// raising the 15 does not compile, while a row removed without lowering it leaves a
// value-initialized row at the end.
const std::array<Ac21SectionInfo, 15> kAc21SectionTable = {{
    {"AcDb:Header", 0x32B803D9, 4, 0x800},
    {"AcDb:AuxHeader", 0x54F0050A, 4, 0x800},
    {"AcDb:Classes", 0x3F54045F, 4, 0xF800},
    {"AcDb:Handles", 0x3F6E0450, 4, 0xF800},
    {"AcDb:Template", 0x4A1404CE, 4, 0x400},
    {"AcDb:ObjFreeSpace", 0x77E2061F, 4, 0xF800},
    {"AcDb:AcDbObjects", 0x674C05A9, 4, 0xF800},
    {"AcDb:RevHistory", 0x60A205B3, 4, 0x1000},
    {"AcDb:SummaryInfo", 0x717A060F, 1, 0x80},
    {"AcDb:Preview", 0x40AA0473, 1, 0x400},
    {"AcDb:AppInfo", 0x3FA0043E, 1, 0x300},
    {"AcDb:AppInfoHistory", 0x96DE0737, 1, 0x80},
    {"AcDb:FileDepList", 0x6C4205CA, 1, 0x100},
    {"AcDb:VBAProject", 0x586E0544, 1, 0xF800},
    {"AcDb:Security", 0x4A0204EA, 1, 0xF800},
}};

// Matches the whole name, case included. The pointer leads into the constant table, so the caller
// may keep it and must not free it; null means that the table has no such name.
const Ac21SectionInfo* find_ac21_section_info(std::string_view name) {
    for (const auto& info : kAc21SectionTable)
        if (info.name == name) return &info;
    return nullptr;
}

namespace {

using MetadataField = std::uint64_t Ac21Metadata::*;
// Entry i stands for the eight bytes at 8 * i of the metadata, so the order here is the file
// layout: unknown_0x70 is entry 14, and 14 * 8 = 0x70. Parsing and copying both walk this list, so
// a swapped pair would survive a round trip between them and show up only with real files.
constexpr std::array<MetadataField, 34> kMetadataFields = {
    &Ac21Metadata::header_size,
    &Ac21Metadata::file_size,
    &Ac21Metadata::pages_map_crc_compressed,
    &Ac21Metadata::pages_map_correction,
    &Ac21Metadata::pages_map_crc_seed,
    &Ac21Metadata::pages_map2_offset,
    &Ac21Metadata::pages_map2_id,
    &Ac21Metadata::pages_map_offset,
    &Ac21Metadata::pages_map_id,
    &Ac21Metadata::header2_offset,
    &Ac21Metadata::pages_map_size_compressed,
    &Ac21Metadata::pages_map_size_uncompressed,
    &Ac21Metadata::pages_amount,
    &Ac21Metadata::pages_max_id,
    &Ac21Metadata::unknown_0x70,
    &Ac21Metadata::unknown_0x78,
    &Ac21Metadata::pages_map_crc_uncompressed,
    &Ac21Metadata::unknown_0x88,
    &Ac21Metadata::unknown_0x90,
    &Ac21Metadata::unknown_0x98,
    &Ac21Metadata::sections_amount,
    &Ac21Metadata::sections_map_crc_uncompressed,
    &Ac21Metadata::sections_map_size_compressed,
    &Ac21Metadata::sections_map2_id,
    &Ac21Metadata::sections_map_id,
    &Ac21Metadata::sections_map_size_uncompressed,
    &Ac21Metadata::sections_map_crc_compressed,
    &Ac21Metadata::sections_map_correction,
    &Ac21Metadata::sections_map_crc_seed,
    &Ac21Metadata::stream_version,
    &Ac21Metadata::crc_seed,
    &Ac21Metadata::crc_seed_encoded,
    &Ac21Metadata::random_seed,
    &Ac21Metadata::header_crc64,
};

std::string hex64(std::uint64_t v) { return fmt::format("0x{:016X}", v); }

void info(DwgReader& reader, std::string message) {
    push_notification(reader.notifications, NotificationKind::Info, std::move(message));
}

// A UTF-16LE name: an odd last byte is ignored, trailing NULs are removed.
std::string decode_utf16le_name(std::span<const std::uint8_t> bytes) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Writing the bound as i + 1 < size keeps it right for empty input, where size - 1 would wrap.
    // Joining the bytes by shifts makes the result independent of the machine's byte order: 0x41
    // 0x00 gives U+0041.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    while (!units.empty() && units.back() == u'\0') units.pop_back();
    return platform::utf16_to_utf8(units);
}

// Reads up to `count` bytes at `position`; what the file does not hold is
// not read (the caller treats it as zero). Only a failed seek is an error.
Result<std::vector<std::uint8_t>> read_available(std::istream& file, std::uint64_t position, std::uint64_t count) {
    auto length = file_length(file);
    if (!length) return fail(length.error());
    if (position >= *length) return std::vector<std::uint8_t>{};  // as a read at the end of a file
    // An earlier read that ran into the end can leave the stream failed, and seekg does nothing on
    // a failed stream.
    file.clear();
    file.seekg(static_cast<std::streamoff>(position), std::ios::beg);
    if (!file) {
        file.clear();
        return fail(CadError::io(fmt::format("seek to offset {} failed", position)));
    }
    const std::uint64_t available = position < *length ? *length - position : 0;
    // Capping by what is available keeps a damaged count from sizing the buffer: 1530 bytes asked
    // for 1000 bytes before the end allocate 1000.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(count, available)));
    if (!bytes.empty()) {
        file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A read may stop early. Shrinking to gcount makes the vector's size the number of bytes
        // really read, which read_ac21_system_page compares with the length it needs.
        bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    }
    file.clear();
    return bytes;
}

// The length may be a product that wrapped, so the message also carries the values it was computed
// from.
CadError invalid_page_buffer(std::uint64_t length, std::uint64_t stored, std::uint64_t factor,
                             std::uint64_t aligned) {
    return CadError::invalid_file_format(fmt::format("Invalid page buffer size: {} (compressed={}, factor={}, aligned={})",
                                                     length, stored, factor, aligned));
}

}  // namespace

// A record holds only a size and a number; its offset is the sum of the sizes before it, so gaps
// must be counted too. Sizes 0x400 for page 1, 0x200 for gap -2 and 0x400 for page 3 place page 3
// at 0x600. Offsets are relative to kAc21PagesBase, which is added when a page is read. Records
// stored before a failure stay in header.page_map.
Status parse_ac21_pages_map(std::span<const std::uint8_t> map, DwgFileHeader& header) {
    // Holds the numbers whose current entry came from a gap in this call; an entry that was in
    // page_map beforehand counts as a real page.
    std::unordered_set<std::uint32_t> gaps;
    std::uint64_t offset = 0;
    std::size_t pos = 0;
    while (pos < map.size()) {
        if (map.size() - pos < 16) return fail(CadError::io("failed to fill whole buffer"));
        const auto size = static_cast<std::int64_t>(load_u64_le(map.data() + pos));
        const auto number = static_cast<std::int64_t>(load_u64_le(map.data() + pos + 8));
        pos += 16;
        // An all-zero record ends the map and whatever follows is ignored. A map that ends exactly
        // on a record boundary needs no such record.
        if (size == 0 && number == 0) break;
        // Negating in unsigned arithmetic is defined even for the smallest 64-bit value, which has
        // no positive counterpart. Number -5 gives 5.
        const std::uint64_t magnitude =
            number < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
        const auto key = static_cast<std::uint32_t>(magnitude);
        const PageMapEntry entry{static_cast<std::int32_t>(key), offset, size};
        if (number < 0) {
            // A free gap is kept under its number only while no real page has it.
            const bool real_page_there = header.page_map.contains(key) && !gaps.contains(key);
            if (!real_page_there) {
                header.page_map.insert_or_assign(key, entry);
                gaps.insert(key);
            }
        } else {
            header.page_map.insert_or_assign(key, entry);
            // Without this, a later gap with the same number would still be taken for replacing a
            // gap and would overwrite the real page.
            gaps.erase(key);
        }
        offset += static_cast<std::uint64_t>(size);  // wraps on damaged sizes; offsets are checked on use
    }
    return {};
}

// A record is a head, an optional name and page_count page entries, back to back, so every part
// must be stepped over exactly even when it is not kept. Damage ends the walk without an error,
// and the sections stored so far remain in the header.
void parse_ac21_sections_map(DwgReader& reader, std::span<const std::uint8_t> map, DwgFileHeader& header) {
    std::size_t pos = 0;
    // Each advance of pos is checked against the remaining bytes first, so pos never passes the
    // end and this unsigned subtraction cannot wrap.
    while (map.size() - pos >= kAc21SectionRecordHead) {
        const std::uint8_t* p = map.data() + pos;
        SectionDescriptor section;
        section.total_size = load_u64_le(p);
        section.max_page_size = load_u64_le(p + 0x08);
        section.encrypted = load_u64_le(p + 0x10);
        section.id = load_u64_le(p + 0x18);
        // The length counts bytes, not characters: "AcDb:Header" takes 22, or 24 with a closing
        // NUL. Read as signed, a value with the top bit set becomes negative instead of huge.
        const auto name_length = static_cast<std::int64_t>(load_u64_le(p + 0x20));
        section.compressed = load_u64_le(p + 0x30);
        section.page_count = load_u64_le(p + 0x38);
        pos += kAc21SectionRecordHead;
        if (name_length > 0) {
            // Without the end of the name the page entries cannot be located, so this section is
            // dropped and the walk stops.
            if (static_cast<std::uint64_t>(name_length) > map.size() - pos) return;
            section.name = decode_utf16le_name(map.subspan(pos, static_cast<std::size_t>(name_length)));
            pos += static_cast<std::size_t>(name_length);
        }
        // A negative name length stands for no name: nothing is skipped for it.
        bool cut = false;
        // page_count comes from the file, so the reservation is limited to the entries that the
        // remaining bytes can hold: 1000 bytes at 56 per entry give 17.
        const std::uint64_t fits = (map.size() - pos) / kAc21PageEntrySize;
        section.pages.reserve(static_cast<std::size_t>(std::min(section.page_count, fits)));
        for (std::uint64_t i = 0; i < section.page_count; ++i) {
            if (map.size() - pos < kAc21PageEntrySize) {
                // The flag delays the return until the section has been stored with the pages read
                // so far.
                cut = true;
                break;
            }
            const std::uint8_t* e = map.data() + pos;
            SectionPageEntry page;
            page.start_offset = load_u64_le(e);
            page.page_size = load_u64_le(e + 0x08);
            page.page_number = static_cast<std::int64_t>(load_u64_le(e + 0x10));
            page.uncompressed_size = load_u64_le(e + 0x18);
            page.compressed_size = load_u64_le(e + 0x20);
            page.checksum = load_u64_le(e + 0x28);
            page.crc = load_u64_le(e + 0x30);
            pos += kAc21PageEntrySize;
            info(reader, fmt::format("  Section '{}' page {}: CRC={}, Checksum={}, CompSize={}, DecompSize={}",
                                     section.name, page.page_number, hex64(page.crc), hex64(page.checksum),
                                     page.compressed_size, page.uncompressed_size));
            section.pages.push_back(page);
        }
        // A record without a name is walked only to reach the next one and is not stored.
        if (name_length > 0) header.sections.push_back(std::move(section));
        if (cut) return;
    }
}

// The reverse of parse_ac21_metadata: each field goes to its slot in little-endian order on any
// machine.
std::array<std::uint8_t, kAc21MetadataSize> copy_ac21_metadata(const Ac21Metadata& metadata) {
    std::array<std::uint8_t, kAc21MetadataSize> out{};
    for (std::size_t i = 0; i < kMetadataFields.size(); ++i) store_u64_le(out.data() + 8 * i, metadata.*kMetadataFields[i]);
    return out;
}

Ac21Metadata parse_ac21_metadata(std::span<const std::uint8_t, kAc21MetadataSize> bytes) {
    Ac21Metadata m;
    for (std::size_t i = 0; i < kMetadataFields.size(); ++i) m.*kMetadataFields[i] = load_u64_le(bytes.data() + 8 * i);
    return m;
}

// Works out how much coded data a page takes in the file. The stored size is rounded up to 8,
// multiplied by the factor and split into blocks of k data bytes, each coded as 255. Stored size
// 421 with factor 3 and k 239 gives 424, then 1272 data bytes, 6 blocks and 1530 coded bytes.
Result<Ac21PageLayout> ac21_page_layout(std::uint64_t stored_size, std::uint64_t factor, std::uint64_t k,
                                        std::uint64_t file_length) {
    const std::uint64_t aligned = (static_cast<std::uint32_t>(stored_size) + std::uint64_t{7}) & ~std::uint64_t{7};
    const std::uint64_t length = aligned * factor;  // checked below without overflow
    // Dividing the limit tests the product without computing it, as a wrapped length could look
    // small and pass. A factor of zero skips the division and is refused below through its length
    // of 0.
    const bool overflow = factor != 0 && aligned > kAc21MaxPageData / factor;
    if (overflow || length < 1 || length > kAc21MaxPageData || k == 0)
        return fail(invalid_page_buffer(length, stored_size, factor, aligned));
    if (stored_size > file_length)
        return fail(CadError::invalid_file_format(
            fmt::format("AC21 page stored size {} exceeds the file length {}", stored_size, file_length)));
    Ac21PageLayout layout;
    layout.data_length = length;
    // Rounds up, because a partly filled last block still takes its full 255 bytes. The check
    // above has already ruled out k == 0.
    layout.blocks = (length + k - 1) / k;
    layout.coded_length = layout.blocks * 255;
    return layout;
}

// Loads one map page into memory. offset counts from kAc21PagesBase, and stored_size is the
// compressed length, not the longer coded length read from the file. The sizes claimed by the file
// are tested before anything is read or decoded.
Result<std::vector<std::uint8_t>> read_ac21_system_page(std::istream& file, std::uint64_t offset,
                                                        std::uint64_t stored_size, std::uint64_t uncompressed_size,
                                                        std::uint64_t factor) {
    auto length = file_length(file);
    if (!length) return fail(length.error());
    auto layout = ac21_page_layout(stored_size, factor, kRsSystemDataBytes, *length);
    if (!layout) return fail(layout.error());
    // A map describes pages of the file: sixteen bytes per page in the pages
    // map, 56 per page in the sections map, and every page takes at least 32
    // bytes of the file. A larger claim is damage; no buffer is sized by it.
    const std::uint64_t map_limit = 4 * *length + 0x10000;
    // For a file of 1,000,000 bytes the limit is 4,065,536 bytes.
    if (uncompressed_size > map_limit)
        return fail(CadError::invalid_file_format(fmt::format(
            "AC21 system page claims {} bytes, more than a file of {} bytes can describe", uncompressed_size,
            *length)));
    // Tested by subtraction, because the sum itself would wrap and point near the start of the
    // file.
    if (offset > UINT64_MAX - kAc21PagesBase)
        return fail(CadError::io(fmt::format("seek to offset {} failed", offset)));
    auto coded = read_available(file, kAc21PagesBase + offset, layout->coded_length);
    if (!coded) return fail(coded.error());
    // A map cut off by the end of the file would read as zeros, that is as
    // a map without its records: it is a damaged map instead.
    if (coded->size() < layout->coded_length)
        return fail(CadError::invalid_file_format(
            fmt::format("AC21 system page at offset {} is cut short by the end of the file ({} of {} bytes)",
                        offset, coded->size(), layout->coded_length)));
    return decode_page_ac21(*coded, static_cast<std::size_t>(layout->data_length),
                            static_cast<std::size_t>(layout->blocks), kRsSystemDataBytes, stored_size,
                            uncompressed_size);
}

// Expects the stream to stand at the start of the header block. The maps are written straight into
// header, so after a late error it may already hold page records.
Status read_file_header_ac21(DwgReader& reader, DwgFileHeader& header) {
    if (reader.file == nullptr) return fail(CadError::io("no file is open"));
    std::istream& file = *reader.file;
    file.clear();
    const auto here = file.tellg();
    // tellg reports failure as -1, which the unsigned cast below would turn into a huge offset.
    if (here < 0) return fail(CadError::io("cannot determine the file position"));
    auto block = read_exact_at(file, static_cast<std::uint64_t>(here), kAc21FileHeaderSize);
    if (!block) return fail(block.error());

    const std::vector<std::uint8_t> data =
        rs_deinterleave(std::span(*block).first(kAc21HeaderBlocks * 255), kAc21HeaderDataSize, kAc21HeaderBlocks,
                        kRsSystemDataBytes);
    // Of the four values in this record head, only the length steers the code below; the others go
    // into the Info line.
    const std::uint64_t crc = load_u64_le(data.data());
    const std::uint64_t key = load_u64_le(data.data() + 8);
    const std::uint64_t data_crc = load_u64_le(data.data() + 16);
    const auto compr_len = static_cast<std::int32_t>(load_u32_le(data.data() + 24));
    info(reader, fmt::format("AC1021 header: CRC={}, UnknownKey={}, CompressedDataCRC={}, ComprLen={}", hex64(crc),
                             hex64(key), hex64(data_crc), compr_len));

    std::array<std::uint8_t, kAc21MetadataSize> raw{};
    constexpr std::size_t kRoom = kAc21HeaderDataSize - kAc21HeaderRecordHead;
    if (compr_len < 0) {
        // A negative length marks metadata stored without compression, so -100 copies 100 bytes
        // and the rest of raw stays zero. Widening before the negation matters for the smallest
        // 32-bit value, whose positive does not fit in 32 bits.
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(-std::int64_t{compr_len}, kAc21MetadataSize));
        std::copy_n(data.begin() + kAc21HeaderRecordHead, n, raw.begin());
    } else {
        // The compressed metadata lies inside the 717-byte block; a longer
        // claim can only be damage.
        if (static_cast<std::size_t>(compr_len) > kRoom)
            return fail(CadError::invalid_file_header(fmt::format(
                "AC1021 compressed metadata length {} exceeds the {} bytes of the header block", compr_len, kRoom)));
        auto r = decompress_ac21_to(data, static_cast<std::uint32_t>(kAc21HeaderRecordHead),
                                    static_cast<std::uint32_t>(compr_len), raw);
        if (!r) return fail(r.error());
    }
    const Ac21Metadata meta = parse_ac21_metadata(raw);
    info(reader, fmt::format("AC1021 Header CRC-64 extracted: {}", hex64(meta.header_crc64)));
    info(reader, fmt::format("AC1021 CRC Seeds: CrcSeed={}, CrcSeedEncoded={}, RandomSeed={}", hex64(meta.crc_seed),
                             hex64(meta.crc_seed_encoded), hex64(meta.random_seed)));
    info(reader, fmt::format("AC1021 Pages Map CRC: compressed={}, uncompressed={}, seed={}",
                             hex64(meta.pages_map_crc_compressed), hex64(meta.pages_map_crc_uncompressed),
                             hex64(meta.pages_map_crc_seed)));
    info(reader, fmt::format("AC1021 Sections Map CRC: compressed={}, uncompressed={}, seed={}",
                             hex64(meta.sections_map_crc_compressed), hex64(meta.sections_map_crc_uncompressed),
                             hex64(meta.sections_map_crc_seed)));

    // The metadata gives the offset of this map directly, while it names the sections map only by
    // page id. The correction value serves as the factor that multiplies the aligned size.
    auto pages_map = read_ac21_system_page(file, meta.pages_map_offset, meta.pages_map_size_compressed,
                                           meta.pages_map_size_uncompressed, meta.pages_map_correction);
    if (!pages_map) return fail(pages_map.error());
    if (auto st = parse_ac21_pages_map(*pages_map, header); !st) return st;
    info(reader, fmt::format("AC1021: Read {} page records from page map", header.page_map.size()));

    // The id is cut to 32 bits just as parse_ac21_pages_map cut the numbers it used as keys.
    const auto found = header.page_map.find(static_cast<std::uint32_t>(meta.sections_map_id));
    if (found == header.page_map.end())
        return fail(CadError::invalid_file_format(
            fmt::format("Section map page ID {} not found in page records", meta.sections_map_id)));
    auto sections_map = read_ac21_system_page(file, found->second.offset, meta.sections_map_size_compressed,
                                              meta.sections_map_size_uncompressed, meta.sections_map_correction);
    if (!sections_map) return fail(sections_map.error());
    parse_ac21_sections_map(reader, *sections_map, header);
    info(reader, fmt::format("AC1021: Read {} section descriptors from section map", header.sections.size()));
    return {};
}

// Each job touches only its own element of jobs, so the workers need no lock. A bad page is
// reported in its own result with its page number, and the other pages are still decoded.
std::vector<Ac21PageResult> decode_pages_parallel_ac21(std::vector<Ac21PageJob> jobs, std::size_t k) {
    return platform::parallel_map<Ac21PageResult>(jobs.size(), [&](std::size_t i) {
        Ac21PageJob& job = jobs[i];
        Ac21PageResult result;
        result.page_number = job.page_number;
        result.uncompressed_size = job.uncompressed_size;
        switch (job.kind) {
            case Ac21PageJob::Kind::Stored: result.bytes = std::move(job.bytes); break;
            case Ac21PageJob::Kind::Failed:
                result.failed = true;
                result.error = std::move(job.error);
                break;
            case Ac21PageJob::Kind::Encoded: {
                auto page = decode_page_ac21(job.bytes, static_cast<std::size_t>(job.data_length),
                                             static_cast<std::size_t>(job.blocks), k, job.compressed_size,
                                             job.uncompressed_size);
                // Swapping with an empty vector gives the memory back at once, where clear() would
                // keep the capacity. Otherwise the encoded bytes of the whole batch would stay in
                // memory beside the decoded pages.
                std::vector<std::uint8_t>().swap(job.bytes);
                if (page) {
                    result.bytes = std::move(*page);
                } else {
                    result.failed = true;
                    result.error = page.error().to_string();
                }
                break;
            }
        }
        return result;
    }, [&](std::size_t i) {
        // Stands in for a job that did not finish. It reads only the page number and size, which
        // the job itself never moves from or changes.
        Ac21PageResult failed;
        failed.page_number = jobs[i].page_number;
        failed.uncompressed_size = jobs[i].uncompressed_size;
        failed.failed = true;
        failed.error = "the page job failed (out of memory?)";
        return failed;
    });
}

}  // namespace tessark
