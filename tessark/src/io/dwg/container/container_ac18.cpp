/*
 * Reads and writes the paged container of AC1018 and the later DWG versions that share it. Reading
 * fills one DwgFileHeader in a fixed order: header fields, inner header, page map, then section
 * map, after which a section's bytes can be asked for by name. Writing goes the other way:
 * sections append pages to the output and to the writer's page list, and the closing call appends
 * both maps and the second header, then goes back to offset 0 for the file head. The output must
 * therefore hold room for that head before the first section is added. A page's number is its
 * position in the writer's list plus one, and the page map stores sizes without offsets, so pages
 * must follow one another in the file in list order.
 */
#include "io/dwg/container/container_ac18.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "io/dwg/container/crc.hpp"
#include "io/dwg/container/decompressor_ac18.hpp"
#include "io/dwg/container/section_reader.hpp"
#include "platform/encoding.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"
#include "io/workers.hpp"
#include "platform/thread_pool.hpp"

namespace tessark {

namespace {

using Bytes = std::vector<std::uint8_t>;

// These sizes tie the section map's reader and writer together. The head is five 32-bit values (20
// bytes), a descriptor is 32 bytes of numbers plus the 64-byte name field (96), and a page entry
// is 4 + 4 + 8 bytes (16). A field added on one side needs the same change on the other.
constexpr std::size_t kSectionMapHeadSize = 20;
constexpr std::size_t kDescriptorSize = 96;
constexpr std::size_t kDescriptorPageSize = 16;
constexpr std::size_t kNameFieldSize = 64;

// Pages go to the pool in batches of twice its workers (at least one counted).
std::size_t page_batch_size() { return 2 * std::max<std::size_t>(1, platform::worker_count()); }

// A section's pages are read and decompressed in batches of at least this
// many: the pool takes a batch only when the one before is done and placed,
// so small batches leave its workers waiting on the reads.
constexpr std::size_t kMinReadBatch = 64;
// The most file bytes one read of a batch's pages takes at once.
constexpr std::uint64_t kMaxBatchSpan = 8 * 1024 * 1024;

// The file bytes behind a batch of data pages, read at once where the page
// map places the pages close together: a page's header and data are then
// taken from here instead of by two reads each. A page that reaches past
// what was read (its header claims more than the map) is read on its own.
struct PageSpan {
    // File offset of bytes[0]. In an empty span it stays 0 and a request for one or more bytes is
    // turned down, which sends the caller to the file.
    std::uint64_t first = 0;
    Bytes bytes;

    // The `count` bytes at file offset `offset`, if the span holds them all.
    std::optional<Bytes> take(std::uint64_t offset, std::size_t count) const {
        // The tests subtract rather than add, so a huge offset or count from the file cannot wrap
        // past them. With first = 1000 and 500 bytes held, offset 1400 leaves 100 bytes: a count
        // of 100 is served, a count of 101 is not.
        if (offset < first || offset - first > bytes.size() || count > bytes.size() - (offset - first))
            return std::nullopt;
        const auto at = bytes.begin() + static_cast<std::ptrdiff_t>(offset - first);
        return Bytes(at, at + static_cast<std::ptrdiff_t>(count));
    }
};

// Reads the file range that the pages' map entries cover, where it is no
// larger than kMaxBatchSpan and the pages fill most of it; an empty span
// otherwise, or where the file does not hold the range (the pages are then
// read one by one, with the errors that gives).
PageSpan read_page_span(DwgReader& reader, const DwgFileHeader& header, std::span<const SectionPageEntry> pages) {
    // The lower end starts at the largest value so that the first page always replaces it. With no
    // pages at all hi - lo would wrap, which is why the later test asks for an empty list first.
    std::uint64_t lo = ~std::uint64_t{0}, hi = 0, covered = 0;
    for (const SectionPageEntry& page : pages) {
        const auto entry = header.page_map.find(static_cast<std::uint32_t>(page.page_number));
        // One page that is not in the map, or is too small for its own header, gives up the joint
        // read for the whole batch. No error is raised here; the caller meets the page again and
        // decides.
        if (entry == header.page_map.end() || entry->second.size < static_cast<std::int64_t>(kAc18DataPageHeaderSize))
            return {};
        const auto size = static_cast<std::uint64_t>(entry->second.size);
        const std::uint64_t offset = entry->second.offset;
        // Rules out a wrapped offset + size before it is computed.
        if (size > kMaxBatchSpan || offset > ~std::uint64_t{0} - size) return {};
        lo = std::min(lo, offset);
        hi = std::max(hi, offset + size);
        covered += size;
    }
    // The range may be at most twice the bytes the pages cover: pages of 100 KiB in total are read
    // jointly across 200 KiB, but not across 201 KiB. A page listed twice counts twice in covered.
    if (pages.empty() || hi - lo > kMaxBatchSpan || hi - lo > 2 * covered) return {};
    auto bytes = read_exact_at(reader, lo, static_cast<std::size_t>(hi - lo));
    if (!bytes) return {};
    return PageSpan{lo, std::move(*bytes)};
}

// Gives 0 for 0, 32 for 32 and 64 for 33.
std::uint64_t round_up_32(std::uint64_t v) { return (v + 31) / 32 * 32; }

// ---------------------------------------------------------------------------
// Reading.

// Reads a system page (page map or section map) and returns its data.
Result<Bytes> read_system_page(DwgReader& reader, std::uint64_t offset, std::string_view what) {
    // The fields read here lie where write_system_page_ac18 puts them: page type at 0,
    // decompressed size at 4, compressed size at 8, compression type at 12 and checksum at 16.
    auto head = read_exact_at(reader, offset, kAc18SystemPageHeaderSize);
    if (!head) return fail(head.error());
    const std::uint32_t decompressed_size = load_u32_le(head->data() + 4);
    const std::uint32_t compressed_size = load_u32_le(head->data() + 8);
    const std::uint32_t compression_type = load_u32_le(head->data() + 12);
    // The size comes from the file and decides how much is read next, so it is bounded before the
    // read. A size of 0 is refused as well.
    if (compressed_size < 1 || compressed_size > kAc18MaxCompressedPageSize) {
        return fail(CadError::invalid_file_format(
            fmt::format("Invalid AC18 {} compressed size: {}", what, compressed_size)));
    }
    auto raw = read_exact_at(reader, offset + kAc18SystemPageHeaderSize, compressed_size);
    if (!raw) return fail(raw.error());
    // Type 2 is the compressed form and the one this writer produces; with another type the stored
    // bytes are taken as the data, and the decompressed size is not used.
    if (compression_type != 2) return raw;
    auto data = decompress_ac18(*raw, decompressed_size);
    if (!data) {
        return fail(CadError::decompression(fmt::format("AC18 {}: {}", what, data.error().text_value())));
    }
    return data;
}

// The one error for a section map that ends before its head, a descriptor or a descriptor's page
// entries are complete.
Status failed_to_fill() { return fail(CadError::io("failed to fill whole buffer")); }

}  // namespace

// The name ends at the first zero byte, or at the field's end when there is none, so a name may
// use all 64 bytes without a terminator. A field that starts with zero gives an empty name, which
// read_section_map_ac18 uses to pass over a descriptor.
std::string section_name_from_field(std::span<const std::uint8_t> field) {
    field = field.first(std::min(field.size(), kNameFieldSize));
    const auto zero = std::find(field.begin(), field.end(), std::uint8_t{0});
    return platform::decode(platform::Encoding::Utf8,
                            field.first(static_cast<std::size_t>(zero - field.begin())));
}

// Rebuilds page offsets from a list of (number, size) pairs, as the map stores no offsets: each
// page starts where the sizes before it add up to, counted from the end of the file head. Records
// (1, 1024), (-1, 512), (2, 2048) put page 1 at the head's end and page 2 another 1536 bytes on.
// Fewer than 8 bytes left at the end are ignored.
Status read_page_map_ac18(DwgReader& reader, DwgFileHeader& header, std::uint64_t page_map_offset) {
    auto data = read_system_page(reader, page_map_offset, "page map");
    if (!data) return fail(data.error());
    std::uint64_t offset = kAc18FileHeadSize;
    for (std::size_t at = 0; at + 8 <= data->size(); at += 8) {
        const auto number = static_cast<std::int32_t>(load_u32_le(data->data() + at));
        const auto size = static_cast<std::int32_t>(load_u32_le(data->data() + at + 4));
        // A negative size cast to unsigned would throw the running offset far off and misplace the
        // pages after it, so such a record neither registers a page nor moves the offset.
        if (size <= 0) continue;
        // Numbers below 1 are free gaps: they take room but hold no page.
        if (number >= 1) add_page_map_entry(header, PageMapEntry{number, offset, size});
        offset += static_cast<std::uint64_t>(size);
    }
    push_notification(reader.notifications, NotificationKind::Info,
                      fmt::format("AC18: Read {} page records from page map", header.page_map.size()));
    return {};
}

// The section map is located by page number, not by address, so the page map must already be in
// the header. Sections are appended to header.sections as they are read; on an error the ones read
// so far remain there.
Status read_section_map_ac18(DwgReader& reader, DwgFileHeader& header, std::uint32_t section_map_id) {
    const auto page = header.page_map.find(section_map_id);
    if (page == header.page_map.end()) {
        return fail(CadError::invalid_file_format(
            fmt::format("AC18 section map page {} not found in page records", section_map_id)));
    }
    auto data = read_system_page(reader, page->second.offset, "section map");
    if (!data) return fail(data.error());
    const Bytes& map = *data;
    if (map.size() < kSectionMapHeadSize) return failed_to_fill();
    const auto count = static_cast<std::int32_t>(load_u32_le(map.data()));
    std::size_t at = kSectionMapHeadSize;
    // The count is signed, so a negative one reads as no sections. A count that is too large ends
    // in an error when the data runs out.
    for (std::int32_t k = 0; k < count; ++k) {
        // Since at only moves over bytes already checked, it never passes map.size() and this
        // subtraction cannot wrap.
        if (map.size() - at < kDescriptorSize) return failed_to_fill();
        const std::uint8_t* d = map.data() + at;
        SectionDescriptor section;
        // The values at d + 16 and d + 24 are not kept; the writer puts a constant 1 and the
        // section id there.
        section.total_size = load_u64_le(d);
        const auto page_count = static_cast<std::int32_t>(load_u32_le(d + 8));
        section.max_page_size = load_u32_le(d + 12);
        section.compressed = load_u32_le(d + 20);
        section.encrypted = load_u32_le(d + 28);
        section.name = section_name_from_field(std::span(d + 32, kNameFieldSize));
        at += kDescriptorSize;
        if (page_count > 0) {
            const auto pages = static_cast<std::size_t>(page_count);
            // Dividing the bytes left avoids the overflow a multiplied page count could give, and
            // it keeps the reserve below within what the map really holds. With 100 bytes left
            // there is room for 6 entries, so a claim of 7 fails.
            if ((map.size() - at) / kDescriptorPageSize < pages) return failed_to_fill();
            section.page_count = pages;
            section.pages.reserve(pages);
            for (std::size_t p = 0; p < pages; ++p, at += kDescriptorPageSize) {
                const std::uint8_t* e = map.data() + at;
                SectionPageEntry entry;
                entry.page_number = static_cast<std::int32_t>(load_u32_le(e));
                entry.compressed_size = load_u32_le(e + 4);
                entry.start_offset = load_u64_le(e + 8);
                // Page entries carry no page size of their own; each takes the limit of its
                // section.
                entry.page_size = section.max_page_size;
                section.pages.push_back(entry);
            }
        }
        // A descriptor without a name is passed over, its pages consumed.
        if (!section.name.empty()) header.sections.push_back(std::move(section));
    }
    push_notification(reader.notifications, NotificationKind::Info,
                      fmt::format("AC18: Read {} section descriptors from section map", header.sections.size()));
    return {};
}

// Runs the reading steps in the order they depend on each other: the inner header gives the page
// map's address and the section map's page number, and that number means nothing until the page
// map is read. The header is filled in place, so after a failure it may be partly filled.
Status read_paged_file_header_ac18(DwgReader& reader, DwgFileHeader& header) {
    if (reader.file == nullptr) return fail(CadError::io("no file is open"));
    std::istream& file = *reader.file;
    // A stream left in a failed state by an earlier read would refuse the seek, so the state is
    // cleared first. Offset 6 is just behind the six characters of the version code.
    file.clear();
    file.seekg(6, std::ios::beg);
    if (!file) {
        file.clear();
        return fail(CadError::io("seek to offset 6 failed"));
    }
    if (auto s = read_file_header_fields_ac18(file, header); !s) return s;
    auto record = read_exact_at(reader, kAc18InnerHeaderOffset, kAc18InnerHeaderSize);
    if (!record) return fail(record.error());
    // The record is stored masked, and the writer makes the same call as its last step. It has to
    // be undone before any field is parsed.
    mask_ac18_header_record(*record);
    auto inner = parse_ac18_inner_header(*record);
    if (!inner) return fail(inner.error());
    header.paged = true;
    push_notification(reader.notifications, NotificationKind::Info,
                      fmt::format("AC18 inner header: page_map_address=0x{:X}, section_map_id={}",
                                  inner->page_map_address, inner->section_map_id));
    if (auto s = read_page_map_ac18(reader, header, inner->page_map_address); !s) return s;
    return read_section_map_ac18(reader, header, inner->section_map_id);
}

// Results come back per job, each with its own start offset and either data or an error, so one
// damaged page does not cost the others. Pages of an uncompressed section pass through unchanged.
// max_page_size is the limit handed to the decompressor for each page.
std::vector<Ac18PageResult> decompress_pages_parallel_ac18(std::vector<Ac18PageJob> pages, bool compressed,
                                                           std::uint64_t max_page_size) {
    return platform::parallel_map<Ac18PageResult>(pages.size(), [&](std::size_t i) {
        Ac18PageJob job = std::move(pages[i]);  // the raw page is released when the job ends
        if (!compressed) return Ac18PageResult{job.start_offset, std::move(job.data)};
        return Ac18PageResult{job.start_offset, decompress_ac18(job.data, max_page_size)};
    }, [&](std::size_t i) {
        // The job may already have been moved out of the list here, but its start offset is a
        // plain number that a move leaves in place, so the failure can still be tied to its page.
        return Ac18PageResult{pages[i].start_offset, fail(CadError::decompression("the page job failed (out of memory?)"))};
    });
}

namespace {

// The pages of a small section, decompressed one at a time on the calling
// thread.
std::vector<Ac18PageResult> decompress_pages_serially_ac18(std::vector<Ac18PageJob> pages, bool compressed,
                                                           std::uint64_t max_page_size) {
    // Each page goes through the parallel function as a list of one, which keeps decompression and
    // failure handling the same on both paths. One job gives one result, so front() is valid.
    std::vector<Ac18PageResult> results;
    results.reserve(pages.size());
    for (Ac18PageJob& page : pages) {
        std::vector<Ac18PageJob> one;
        one.push_back(std::move(page));
        results.push_back(std::move(decompress_pages_parallel_ac18(std::move(one), compressed, max_page_size).front()));
    }
    return results;
}

}  // namespace

// Assembles a section from its pages. A section or page number that cannot be found, an impossible
// total size or a failed read fails the call. A page with a bad size, a start beyond the section
// or damaged data is reported as a notification and its range is left as zeros, so success does
// not mean that every page was readable.
Result<std::vector<std::uint8_t>> read_section_ac18(DwgReader& reader, const DwgFileHeader& header,
                                                    std::string_view name) {
    const SectionDescriptor* section = find_section(header, name);
    if (section == nullptr) return fail(CadError::parse(fmt::format("Section '{}' not found in AC18 file", name)));
    if (reader.file == nullptr) return fail(CadError::io("no file is open"));
    const bool compressed = section->compressed == 2;

    // The total size is a claim of the file. It may not exceed what the
    // section's pages can deliver, plus one page for a zero tail that a writer
    // leaves out: a stored page gives at most its stored bytes, a compressed
    // one at most the format's page size (and what its bytes can expand to);
    // no page holds more than the file or the largest accepted page.
    auto length = file_length(*reader.file);
    if (!length) return fail(length.error());
    const std::uint64_t readable = std::min(*length, kAc18MaxCompressedPageSize);
    const std::uint64_t page_limit =
        compressed ? std::min<std::uint64_t>(section->max_page_size, kAc18DefaultPageSize) : readable;
    // With a page limit of 1000 bytes, a compressed section of two pages that can each expand to
    // the limit gets a bound of 1000 + 2 * 1000 = 3000; a claimed total of 3001 is refused before
    // anything is allocated for it.
    std::uint64_t bound = compressed ? page_limit : 0;
    for (const SectionPageEntry& page : section->pages) {
        const std::uint64_t stored = std::min(page.compressed_size, readable);
        bound += compressed ? std::min(page_limit, max_decompressed_size_ac18(stored)) : stored;
    }
    if (section->total_size > bound) {
        return fail(CadError::invalid_file_format(
            fmt::format("AC18 section '{}' claims {} bytes, more than its {} pages can hold", name,
                        section->total_size, section->pages.size())));
    }
    // This only reports the claim; page_limit is already clamped, and reading goes on with it.
    if (compressed && section->max_page_size > kAc18DefaultPageSize)
        push_notification(reader.notifications, NotificationKind::Error,
                          fmt::format("AC18: section '{}' claims pages of {} bytes; its pages are read as at most {}",
                                      name, section->max_page_size, kAc18DefaultPageSize));

    // The buffer grows with the data placed; a range no page fills stays zero.
    Bytes output;
    // Reserving the full size up front keeps the buffer at one address while pages are placed,
    // since no page is placed beyond total_size. The huge-page request that follows is made for
    // that address, so it has to come after the reserve.
    output.reserve(static_cast<std::size_t>(section->total_size));
    platform::prefer_huge_pages(output.data(), output.capacity());
    const std::size_t batch = std::max(kMinReadBatch, page_batch_size());
    const bool serial = section->total_size < kParallelSectionBytes;
    for (std::size_t first = 0; first < section->pages.size(); first += batch) {
        const std::size_t last = std::min(section->pages.size(), first + batch);
        const PageSpan span =
            read_page_span(reader, header, std::span(section->pages).subspan(first, last - first));
        // Both reads of a page go through here: from the joint read when it holds the range,
        // otherwise from the file. The caller need not know which one served it.
        const auto read_at = [&](std::uint64_t offset, std::size_t count) -> Result<Bytes> {
            if (auto taken = span.take(offset, count)) return std::move(*taken);
            return read_exact_at(reader, offset, count);
        };
        std::vector<Ac18PageJob> jobs;
        // Runs in step with jobs: a page skipped below enters neither list, so results[r] belongs
        // to numbers[r] when a damaged page is reported.
        std::vector<std::int64_t> numbers;
        jobs.reserve(last - first);
        for (std::size_t p = first; p < last; ++p) {
            const std::int64_t number = section->pages[p].page_number;
            const auto entry = header.page_map.find(static_cast<std::uint32_t>(number));
            if (entry == header.page_map.end()) {
                return fail(CadError::parse(
                    fmt::format("AC18 page {} not found in page records for section '{}'", number, name)));
            }
            const std::uint64_t offset = entry->second.offset;
            auto page_head = read_at(offset, kAc18DataPageHeaderSize);
            if (!page_head) return fail(page_head.error());
            // The mask depends on the page's file offset, so the header has to be unmasked with
            // the offset it was written at, and before its fields are loaded.
            mask_page_header_ac18(*page_head, offset);
            // Size and start are taken from the page's own header, not from the section map's
            // entry. They sit at the offsets write_data_page_header_ac18 gives them, 8 and 16.
            const std::uint32_t size = load_u32_le(page_head->data() + 0x08);
            const std::uint64_t start = load_u64_le(page_head->data() + 0x10);
            if (size == 0 || size > kAc18MaxCompressedPageSize) {
                push_notification(reader.notifications, NotificationKind::Error,
                                  fmt::format("AC18: Invalid compressed size {} for page {} in section '{}'",
                                              static_cast<std::int32_t>(size), static_cast<std::int32_t>(number),
                                              name));
                continue;
            }
            // Besides reporting a misplaced page, this keeps total_size - start above zero, which
            // the clipping of each result below relies on.
            if (start >= section->total_size) {
                push_notification(reader.notifications, NotificationKind::Error,
                                  fmt::format("AC18: page {} of section '{}' starts at {}, past the section's {} "
                                              "bytes",
                                              number, name, start, section->total_size));
                continue;
            }
            auto bytes = read_at(offset + kAc18DataPageHeaderSize, size);
            if (!bytes) return fail(bytes.error());
            jobs.push_back(Ac18PageJob{start, std::move(*bytes)});
            numbers.push_back(number);
        }
        auto results = serial ? decompress_pages_serially_ac18(std::move(jobs), compressed, page_limit)
                              : decompress_pages_parallel_ac18(std::move(jobs), compressed, page_limit);
        for (std::size_t r = 0; r < results.size(); ++r) {
            Ac18PageResult& result = results[r];
            if (!result.data) {
                push_notification(reader.notifications, NotificationKind::Error,
                                  fmt::format("AC18: Damaged page {} in section '{}' left as zero bytes: {}",
                                              numbers[r], name, result.data.error().to_string()));
                continue;
            }
            const std::size_t at = static_cast<std::size_t>(result.start_offset);
            // Clips the last page, which decompresses to a full page although the section ends
            // inside it. For a total of 70000 bytes and a page of 29696 bytes at 59392, only 70000
            // - 59392 = 10608 bytes are placed.
            const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(section->total_size) - at,
                                                        result.data->size());
            place_bytes(output, at, std::span(result.data->data(), n));
        }
    }
    // Brings the result to its claimed length with zeros when the last pages are absent or were
    // skipped.
    output.resize(static_cast<std::size_t>(section->total_size), 0);
    return output;
}

// ---------------------------------------------------------------------------
// Writing.

namespace {

// The stream's state is cleared so that a failure travels in the returned status and the caller
// can still use the stream, for instance to seek.
Status io_failure(std::ostream& out, std::string_view what) {
    out.clear();
    return fail(CadError::io(fmt::format("{} of the output failed", what)));
}

// Flushes the output and returns its position.
Result<std::uint64_t> flushed_position(std::ostream& out) {
    // Flushing first makes pending write errors show up here, before a position is trusted. tellp
    // reports failure as -1, hence the test for a negative value.
    out.flush();
    if (!out) return fail(io_failure(out, "flush").error());
    const auto pos = out.tellp();
    if (!out || pos < 0) return fail(io_failure(out, "position query").error());
    return static_cast<std::uint64_t>(pos);
}

// Also moves the write position to the end, which callers depend on as much as on the returned
// number: write_ac18_file_header ends with it after writing the head at offset 0.
Result<std::uint64_t> end_position(std::ostream& out) {
    out.flush();
    if (!out) return fail(io_failure(out, "flush").error());
    out.seekp(0, std::ios::end);
    if (!out) return fail(io_failure(out, "seek").error());
    return flushed_position(out);
}

Status write_bytes(std::ostream& out, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {};
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return io_failure(out, "write");
    return {};
}

// Emits the low byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12. The
// 64-bit version writes its low half first, which gives the same order over eight bytes.
void write_u32_le(Bytes& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}
void write_u16_le(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void write_u64_le(Bytes& out, std::uint64_t v) {
    write_u32_le(out, static_cast<std::uint32_t>(v));
    write_u32_le(out, static_cast<std::uint32_t>(v >> 32));
}

// Writes the first `count` bytes of the pad sequence (count < 32).
Status write_pad_bytes(std::ostream& out, std::size_t count) {
    const auto pad = dwg_pad_sequence();
    return write_bytes(out, std::span(pad.data(), count));
}

// The alignment step before each page: pads the output to a multiple of 32.
Status write_padding_ac18(std::ostream& out) {
    // At position 70 the remainder is 6, so 26 bytes are added and the next page starts at 96. The
    // position is that of the whole stream, so the container is expected to start at the stream's
    // offset 0.
    auto pos = flushed_position(out);
    if (!pos) return fail(pos.error());
    if (*pos % 32 == 0) return {};
    return write_pad_bytes(out, static_cast<std::size_t>(32 - *pos % 32));
}

// Numbers follow the list: the first page is 1. The list may only be appended to, because section
// records and the header refer to pages by these numbers.
void push_page_record(Ac18ContainerWriter& writer, WrittenPage page) {
    page.page_number = static_cast<std::uint32_t>(writer.pages.size() + 1);
    writer.pages.push_back(page);
}

// Compresses the data, fills in the record's sizes and checksum, writes the
// 20-byte header and the compressed data.
Status write_system_page_ac18(MatchTable& table, std::ostream& out, WrittenPage& page,
                              std::span<const std::uint8_t> data) {
    // The record must already carry its page type and compression type, as both go into the
    // header; the sizes and the checksum are filled in here. The file offset and size_in_file are
    // left to the caller.
    const Bytes packed = compress_ac18(table, data);
    Bytes head;
    head.reserve(kAc18SystemPageHeaderSize);
    write_u32_le(head, page.page_type);
    write_u32_le(head, static_cast<std::uint32_t>(data.size()));
    write_u32_le(head, static_cast<std::uint32_t>(packed.size()));
    write_u32_le(head, page.compression_type);
    // The checksum is computed with its own field at zero and stored into it afterwards. It covers
    // the header first and then, seeded with that result, the packed bytes; data pages chain the
    // two the other way round.
    write_u32_le(head, 0);
    const std::uint32_t checksum = page_checksum(page_checksum(0, head), packed);
    store_u32_le(head.data() + 16, checksum);
    page.compressed_size = packed.size();
    page.data_size = data.size();
    page.header_checksum = checksum;
    if (auto s = write_bytes(out, head); !s) return s;
    return write_bytes(out, packed);
}

// The pointer refers into writer.sections and holds until that list is changed.
const WrittenSection* find_written_section(const Ac18ContainerWriter& writer, std::string_view name) {
    for (const auto& s : writer.sections)
        if (s.name == name) return &s;
    return nullptr;
}

// The file-head address of a section: its first page's data, else 0.
std::uint32_t section_address(const Ac18ContainerWriter& writer, std::string_view name) {
    const WrittenSection* s = find_written_section(writer, name);
    if (s == nullptr || s->pages.empty()) return 0;
    // The 0x20 steps over the data page header, whose fields add up to 32 bytes, so the address
    // points at the page's stored bytes.
    return static_cast<std::uint32_t>(s->pages.front().file_offset + 0x20);
}

// A version outside the three named ones is written as AC1018, in line with
// ac18_maintenance_version, which gives such versions 0. The code must stay six characters long,
// as the rest of the file head is laid out behind it.
std::string_view version_code(DwgVersion v) {
    switch (v) {
        case DwgVersion::AC1024: return "AC1024";
        case DwgVersion::AC1027: return "AC1027";
        case DwgVersion::AC1032: return "AC1032";
        default: return "AC1018";
    }
}

}  // namespace

std::uint8_t ac18_maintenance_version(DwgVersion version) {
    switch (version) {
        case DwgVersion::AC1024: return 30;
        case DwgVersion::AC1027: return 29;
        case DwgVersion::AC1032: return 4;
        default: return 0;
    }
}

Ac18ContainerWriter new_ac18_container_writer(DwgVersion version, std::uint16_t code_page) {
    Ac18ContainerWriter writer;
    writer.version = version;
    writer.code_page = code_page;
    writer.maintenance_version = ac18_maintenance_version(version);
    return writer;
}

// Produces the unmasked 32-byte header: four 32-bit values, the 64-bit start offset, then the two
// checksums. add_section_ac18 calls it twice per page, first to compute the header checksum and
// then with that checksum filled in.
void write_data_page_header_ac18(std::vector<std::uint8_t>& out, std::uint32_t section_id,
                                 const WrittenPage& page, std::uint32_t page_type) {
    write_u32_le(out, page_type);
    write_u32_le(out, section_id);
    write_u32_le(out, static_cast<std::uint32_t>(page.compressed_size));
    write_u32_le(out, static_cast<std::uint32_t>(page.recorded_page_size));
    write_u64_le(out, page.start_offset);
    write_u32_le(out, page.header_checksum);
    write_u32_le(out, page.data_checksum);
}

// Turns each input into the bytes stored for one page. Input beyond page_size is cut off and
// shorter input is zero-filled, so each page stands for exactly page_size bytes, while data_length
// keeps the real count. A job that fails comes back with its failed flag set instead of ending the
// batch.
std::vector<Ac18PageOutput> compress_pages_ac18(std::span<const Ac18PageInput> pages, std::uint32_t page_size,
                                                bool compressed) {
    return platform::parallel_map<Ac18PageOutput>(pages.size(), [&](std::size_t i) {
        const Ac18PageInput& in = pages[i];
        const auto data = in.data.first(std::min<std::size_t>(in.data.size(), page_size));
        // A full page is compressed where it lies; only a short one is
        // copied, and only its missing end is zero-filled.
        const auto padded = [&] {
            Bytes b(data.begin(), data.end());
            b.resize(page_size, 0);
            return b;
        };
        Ac18PageOutput out{in.start_offset, in.data_length, {}};
        if (!compressed) {
            out.bytes = padded();
        } else {
            // One match table per thread, kept from page to page.
            thread_local MatchTable table;
            out.bytes = data.size() == page_size ? compress_ac18(table, data) : compress_ac18(table, padded());
        }
        // Taken over the bytes as stored, after compression, since those are what the page holds
        // in the file.
        out.data_checksum = page_checksum(0, out.bytes);
        return out;
    }, [&](std::size_t i) { return Ac18PageOutput{pages[i].start_offset, pages[i].data_length, {}, true}; });
}

namespace {

// A name that was written before keeps its id, so writing a section again does not change it. Next
// come the fixed ids, and only a name found in neither place uses up a new one.
std::uint32_t ac18_section_id(Ac18ContainerWriter& writer, std::string_view name) {
    for (const WrittenSection& s : writer.sections)
        if (s.name == name) return s.section_id;
    for (const auto& [known, id] : kAc18SectionIds)
        if (known == name) return id;
    // Sections real files do not name get ids after the fixed ones.
    return std::max<std::uint32_t>(writer.next_section_id++, kAc18FirstFreeSectionId);
}

}  // namespace

// Cuts the data into pages, compresses them in batches and appends them to the output, then
// records the section in the writer. The stream must stand where the new pages belong, right
// behind the last one. A section with no data, or with only a short run of zeros, gets a record
// but no page. When a write fails, the section is not recorded.
Status add_section_ac18(Ac18ContainerWriter& writer, std::ostream& out, std::string_view name,
                        std::span<const std::uint8_t> data, bool compressed, std::uint32_t page_size) {
    const bool perf = platform::get_env("PERF").has_value();
    const double started = perf ? platform::monotonic_ms() : 0.0;
    // The page size divides the data length below, so zero has to be refused first.
    if (page_size == 0) {
        return fail(CadError::invalid_file_format(fmt::format("Page size 0 for section '{}'", name)));
    }

    WrittenSection section;
    section.name = std::string(name);
    section.total_size = data.size();
    section.page_size = page_size;
    section.compressed = compressed ? 2 : 1;
    // The id goes into every page header, so it is settled before any page is written.
    section.section_id = ac18_section_id(writer, name);

    // Full pages, then the tail when it holds a non-zero byte (a reader
    // zero-fills what no page covers).
    std::vector<Ac18PageInput> inputs;
    // 70000 bytes at a page size of 29696 give 2 full pages and a tail of 10608 bytes at 59392.
    // Full pages are written even when they are all zeros; only the tail can be left out.
    const std::size_t full = data.size() / page_size;
    inputs.reserve(full + 1);
    for (std::size_t p = 0; p < full; ++p) {
        const std::size_t start = p * page_size;
        inputs.push_back({start, page_size, data.subspan(start, page_size)});
    }
    const std::size_t tail_start = full * page_size;
    const auto tail = data.subspan(tail_start);
    if (std::any_of(tail.begin(), tail.end(), [](std::uint8_t b) { return b != 0; })) {
        inputs.push_back({tail_start, tail.size(), tail});
    }
    // Stored pages are each page_size bytes long, so they need no filler exactly when page_size is
    // a multiple of 32. Testing it here returns the error before any byte is written.
    if (!compressed && !inputs.empty() && page_size % 32 != 0) {
        return fail(CadError::invalid_file_format("Uncompressed page has non-zero compression padding"));
    }

    // A small section's pages are compressed one at a time, on the calling thread.
    const std::size_t batch = data.size() < kParallelWrittenSectionBytes ? 1 : page_batch_size();
    // The pages follow one another in the output: their file offsets are
    // counted from where the section starts rather than asked of the stream
    // at every page.
    std::uint64_t position = 0;
    if (!inputs.empty()) {
        auto start = flushed_position(out);
        if (!start) return fail(start.error());
        position = *start;
    }
    // Writes a compressed batch's pages in order, each after its header.
    const auto write_batch = [&](std::vector<Ac18PageOutput>& done) -> Status {
        for (Ac18PageOutput& page_out : done) {
            if (page_out.failed) return fail(CadError::compression("a page could not be compressed (out of memory?)"));
            // Each page starts at a multiple of 32.
            const std::uint64_t alignment = (32 - position % 32) % 32;
            if (auto s = write_pad_bytes(out, static_cast<std::size_t>(alignment)); !s) return s;
            position += alignment;
            const std::uint64_t file_offset = position;

            WrittenPage page;
            page.start_offset = page_out.start_offset;
            page.compressed_size = page_out.bytes.size();
            page.data_size = page_out.data_length;
            page.file_offset = file_offset;
            page.data_checksum = page_out.data_checksum;
            // 1000 compressed bytes leave a remainder of 8, so 24 bytes of padding follow, and the
            // recorded size is 1000 + 24 + the header's length.
            const std::uint64_t padding = (32 - page.compressed_size % 32) % 32;
            page.recorded_page_size = page.compressed_size + padding + kAc18DataPageHeaderSize;

            Bytes head;
            head.reserve(kAc18DataPageHeaderSize);
            write_data_page_header_ac18(head, section.section_id, page, section.page_type);
            // The header is built twice because its checksum covers the header itself: the first
            // pass goes without it, seeded with the data checksum, and the second carries the
            // result. Masking comes last, so the checksum is over the plain header.
            page.header_checksum = page_checksum(page.data_checksum, head);
            head.clear();
            write_data_page_header_ac18(head, section.section_id, page, section.page_type);
            mask_page_header_ac18(head, page.file_offset);
            if (auto s = write_bytes(out, head); !s) return s;
            if (auto s = write_bytes(out, page_out.bytes); !s) return s;
            if (auto s = write_pad_bytes(out, static_cast<std::size_t>(padding)); !s) return s;

            ++section.page_count;
            position += head.size() + page_out.bytes.size() + padding;
            // Covers header, stored bytes and padding. This is the size that goes into the page
            // map, from which readers work out where the next page starts.
            page.size_in_file = position - page.file_offset;
            // The number has to be set before the record is copied into both lists, so that the
            // section map and the page map name the same page.
            page.page_number = static_cast<std::uint32_t>(writer.pages.size() + 1);
            section.pages.push_back(page);
            writer.pages.push_back(page);
        }
        return {};
    };
    const auto compress_batch = [&](std::size_t first) {
        return compress_pages_ac18(std::span(inputs).subspan(first, std::min(batch, inputs.size() - first)), page_size,
                                   compressed);
    };
    // A large section's next batch is compressed while the one before it is
    // written: the copies into the file no longer hold up the compression.
    std::vector<Ac18PageOutput> done;
    // The first batch has no predecessor to be written beside, so it is compressed ahead of the
    // loop.
    if (!inputs.empty()) done = compress_batch(0);
    for (std::size_t first = 0; first < inputs.size(); first += batch) {
        const std::size_t following = first + batch;
        std::vector<Ac18PageOutput> next;
        Status written;
        // The two tasks share nothing they change: one fills next from the inputs, the other
        // writes done and updates the section and the writer. With a batch of one page the steps
        // run in turn, and the next page is not compressed after a failed write.
        if (following < inputs.size() && batch > 1) {
            platform::run_side_by_side([&] { next = compress_batch(following); }, [&] { written = write_batch(done); });
        } else {
            written = write_batch(done);
            if (written && following < inputs.size()) next = compress_batch(following);
        }
        if (!written) return written;
        done = std::move(next);
    }

    // Copied out because the section is moved into the writer before the timing line prints these
    // values.
    const std::uint32_t page_count = section.page_count;
    const std::uint64_t total = section.total_size;
    auto existing = std::find_if(writer.sections.begin(), writer.sections.end(),
                                 [&](const WrittenSection& s) { return s.name == name; });
    // A section written again under the same name replaces its record. The earlier pages stay in
    // writer.pages, as their bytes are still in the file and later offsets count on their sizes.
    if (existing != writer.sections.end()) {
        *existing = std::move(section);
    } else {
        writer.sections.push_back(std::move(section));
    }

    if (perf) {
        const std::string line =
            fmt::format("[perf] dwg-write-section name={} format=ac18 time={:.1f}ms bytes={} pages={} compressed={}\n",
                        name, platform::monotonic_ms() - started, total, page_count, compressed);
        std::fputs(line.c_str(), stderr);
    }
    return {};
}

// Builds the masked 108-byte record that goes both at the end of the file and into the file head.
// The writer's page numbers, counts and addresses must all be final before the call.
std::vector<std::uint8_t> build_ac18_header_record(const Ac18ContainerWriter& writer) {
    Bytes r;
    r.reserve(kAc18InnerHeaderSize);
    const char id[] = "AcFssFcA";
    r.insert(r.end(), id, id + 8);
    write_u32_le(r, kAc18InnerHeaderTag);
    write_u32_le(r, 0);
    write_u32_le(r, static_cast<std::uint32_t>(kAc18InnerHeaderSize));
    write_u32_le(r, 4);
    write_u32_le(r, 0);  // root tree node gap
    write_u32_le(r, 0);  // lowermost left tree node gap
    write_u32_le(r, 0);  // lowermost right tree node gap
    write_u32_le(r, 1);
    write_u32_le(r, writer.last_page_number);
    write_u64_le(r, writer.last_page_end_address);
    write_u64_le(r, writer.second_header_address);
    write_u32_le(r, writer.gap_amount);
    write_u32_le(r, writer.page_amount);
    write_u32_le(r, 0x20);
    write_u32_le(r, 0x80);
    write_u32_le(r, 0x40);
    write_u32_le(r, writer.page_map_page_number);
    // Stored relative to the end of the file head, so a page map directly behind the head would be
    // written as 0.
    write_u64_le(r, writer.page_map_address >= kAc18FileHeadSize ? writer.page_map_address - kAc18FileHeadSize : 0);
    write_u32_le(r, writer.section_map_page_number);
    write_u32_le(r, writer.page_array_size);
    write_u32_le(r, 0);  // gap array size
    write_u32_le(r, 0);  // CRC-32, computed over the record with this field 0
    // 0x68 is byte 104, the last of the record's 27 four-byte units. The CRC needs that field
    // still zero and the record still unmasked, so masking follows it.
    store_u32_le(r.data() + 0x68, crc32(r));
    mask_ac18_header_record(r);
    return r;
}

namespace {

// The alignment step and the record of a system page that starts here.
Result<WrittenPage> begin_system_page(std::ostream& out, std::uint32_t page_type) {
    // The filler has to be written before the position is asked for, so that the record's offset
    // is the page's own start.
    if (auto s = write_padding_ac18(out); !s) return fail(s.error());
    auto at = flushed_position(out);
    if (!at) return fail(at.error());
    WrittenPage page;
    page.page_type = page_type;
    page.compression_type = 2;
    page.file_offset = *at;
    return page;
}

Status write_ac18_section_info(Ac18ContainerWriter& writer, std::ostream& out) {
    // As real files hold it: an unnamed entry of id 0 first, then the
    // sections by descending id.
    std::vector<const WrittenSection*> ordered;
    ordered.reserve(writer.sections.size());
    for (const WrittenSection& s : writer.sections) ordered.push_back(&s);
    // Sorts pointers, leaving writer.sections in the order the sections were added. Sections with
    // equal ids keep that order too.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const WrittenSection* a, const WrittenSection* b) { return a->section_id > b->section_id; });
    Bytes map;
    // The extra one counts the unnamed entry, which has the full 96 bytes of a descriptor but no
    // pages. read_section_map_ac18 consumes it and drops it for its empty name.
    const auto count = static_cast<std::uint32_t>(writer.sections.size() + 1);
    write_u32_le(map, count);
    write_u32_le(map, 2);
    write_u32_le(map, kAc18DefaultPageSize);
    write_u32_le(map, 0);
    write_u32_le(map, count);
    write_u64_le(map, 0);
    write_u32_le(map, 0);
    write_u32_le(map, kAc18DefaultPageSize);
    write_u32_le(map, 1);
    write_u32_le(map, 2);
    write_u32_le(map, 0);
    write_u32_le(map, 0);
    map.insert(map.end(), kNameFieldSize, 0);
    for (const WrittenSection* section : ordered) {
        const WrittenSection& s = *section;
        write_u64_le(map, s.total_size);
        write_u32_le(map, s.page_count);
        write_u32_le(map, s.page_size);
        write_u32_le(map, 1);
        write_u32_le(map, s.compressed);
        write_u32_le(map, s.section_id);
        write_u32_le(map, s.encrypted);
        // The buffer starts zeroed, so a short name is followed by zeros. A name of 64 bytes or
        // more fills the field without a terminator, which section_name_from_field accepts.
        std::uint8_t name[kNameFieldSize] = {};
        std::memcpy(name, s.name.data(), std::min(s.name.size(), kNameFieldSize));
        map.insert(map.end(), name, name + kNameFieldSize);
        for (const WrittenPage& p : s.pages) {
            if (p.page_number == 0) continue;
            write_u32_le(map, p.page_number);
            write_u32_le(map, static_cast<std::uint32_t>(p.compressed_size));
            write_u64_le(map, p.start_offset);
        }
    }

    auto page = begin_system_page(out, kAc18SectionMapPageType);
    if (!page) return fail(page.error());
    const std::uint64_t start = page->file_offset;
    if (auto s = write_system_page_ac18(writer.system_page_table, out, *page, map); !s) return s;
    auto here = flushed_position(out);
    if (!here) return fail(here.error());
    if (auto s = write_pad_bytes(out, static_cast<std::size_t>((32 - (*here - start) % 32) % 32)); !s) return s;
    auto end = end_position(out);
    if (!end) return fail(end.error());
    // Measured only after the padding, so the recorded size takes the reader to the page map that
    // follows.
    page->size_in_file = *end - start;
    push_page_record(writer, *page);
    return {};
}

}  // namespace

// Closes the container, so it comes after the last section. Page numbers are fixed ahead of the
// writing: with n = 5 data pages the section map becomes page 6, the page map page 7, and 7 is the
// page count. This holds only while each of the two maps adds exactly one page, in that order.
Status write_ac18_file_header(Ac18ContainerWriter& writer, std::ostream& out) {
    const auto n = static_cast<std::uint32_t>(writer.pages.size());
    writer.page_array_size = n + 2;
    writer.page_map_page_number = n + 2;
    writer.section_map_page_number = n + 1;

    if (auto s = write_ac18_section_info(writer, out); !s) return s;

    auto map_page = begin_system_page(out, kAc18PageMapPageType);
    if (!map_page) return fail(map_page.error());
    const std::uint64_t map_offset = map_page->file_offset;
    // The page map lists itself, so its size has to be entered before the map is packed. It is
    // taken from the record count: with n = 5 there are 7 records of 8 bytes, 56 in all, rounded
    // up to 64.
    map_page->size_in_file = round_up_32(8ull * (n + 2));
    // Must come before the loop below, which would otherwise leave the page map's own record out.
    // From here on the record in writer.pages is the one to update, not map_page.
    push_page_record(writer, *map_page);

    Bytes page_map;
    page_map.reserve(writer.pages.size() * 8);
    for (const WrittenPage& p : writer.pages) {
        write_u32_le(page_map, p.page_number);
        write_u32_le(page_map, static_cast<std::uint32_t>(p.size_in_file));
    }
    if (auto s = write_system_page_ac18(writer.system_page_table, out, writer.pages.back(), page_map); !s) return s;

    writer.last_page_number = n + 2;
    const std::uint64_t map_end = map_offset + writer.pages.back().size_in_file;
    writer.last_page_end_address = map_end >= kAc18FileHeadSize ? map_end - kAc18FileHeadSize : 0;
    writer.page_amount = n + 2;
    writer.page_map_address = map_offset;
    writer.gap_amount = 0;

    auto second = end_position(out);
    if (!second) return fail(second.error());
    // The record contains its own address, so the end of the output is taken before the record is
    // built and written there.
    writer.second_header_address = *second;
    const Bytes record = build_ac18_header_record(writer);
    if (auto s = write_bytes(out, record); !s) return s;

    Bytes head;
    head.reserve(kAc18FileHeadSize);
    const std::string_view code = version_code(writer.version);
    head.insert(head.end(), code.begin(), code.end());
    head.insert(head.end(), 5, 0);
    head.push_back(writer.maintenance_version);
    head.push_back(0x03);
    // A section that was not written, or has no pages, leaves 0 here. These addresses are known
    // only now, which is why the head is written last.
    write_u32_le(head, section_address(writer, "AcDb:Preview"));
    head.push_back(0x21);
    head.push_back(writer.maintenance_version);
    write_u16_le(head, writer.code_page);
    // Real files repeat the version byte and the maintenance version here.
    head.push_back(0);
    head.push_back(0x21);
    head.push_back(writer.maintenance_version);
    write_u32_le(head, 0);  // security flags
    write_u32_le(head, 0);
    write_u32_le(head, section_address(writer, "AcDb:SummaryInfo"));
    write_u32_le(head, 0);  // VBA project
    write_u32_le(head, 0x80);
    write_u32_le(head, section_address(writer, "AcDb:AppInfo"));
    head.insert(head.end(), 80, 0);
    // The fields before this add up to 128 bytes, so the record lies at byte 128 and ends at 128 +
    // 108 = 236. The filler is taken from the pad sequence at that same index, and a changed field
    // above would shift both.
    head.insert(head.end(), record.begin(), record.end());
    const auto pad = dwg_pad_sequence();
    head.insert(head.end(), pad.begin() + 236, pad.end());

    out.flush();
    out.seekp(0, std::ios::beg);
    if (!out) return io_failure(out, "seek");
    if (auto s = write_bytes(out, head); !s) return s;
    // Flushes the head and leaves the stream at the end of the file instead of just behind the
    // head.
    auto end = end_position(out);
    if (!end) return fail(end.error());
    return {};
}

}  // namespace tessark
