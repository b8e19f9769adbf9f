/*
 * Fetches the bytes of a named section from an open DWG file, whichever of three layouts the file
 * has. extract_section picks the layout from the file header, which must be filled in by then:
 * paged files go to read_section_ac18, flat ones need a single contiguous read, and the rest are
 * put together from AC21 pages. For those, the calling thread reads the pages of a batch from the
 * stream, the batch is decoded, and each result is placed at its own start offset. Ranges that no
 * page fills come out as zero bytes, with notifications telling of damaged pages.
 */
#include "io/dwg/container/section_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "io/dwg/container/container_ac18.hpp"
#include "io/dwg/container/container_ac21.hpp"
#include "io/workers.hpp"
#include "platform/thread_pool.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"

namespace tessark {

// Only the presence of the variable counts, not its value: PERF=0 turns the timing lines on as
// well.
bool perf_enabled() { return platform::get_env("PERF").has_value(); }

// No newline is added, so the caller's line has to end in one.
void write_perf_line(const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

// A flat section lies in one piece and is returned as it stands in the file, with no decoding. A
// missing locator is a parse error, and so is a size of zero or less: an empty section never comes
// back as an empty vector.
Result<std::vector<std::uint8_t>> read_section_flat(DwgReader& reader, const DwgFileHeader& header,
                                                    std::string_view name) {
    const auto it = header.locators.find(std::string(name));
    if (it == header.locators.end())
        return fail(CadError::parse(fmt::format("Section '{}' not found in AC15 locator records", name)));
    const SectionLocation loc = it->second;
    if (loc.size <= 0) return fail(CadError::parse(fmt::format("Section '{}' has zero size", name)));
    // This has to come before the cast to unsigned below, which would turn an offset of -1 into
    // 2^64 - 1.
    if (loc.offset < 0) return fail(CadError::io(fmt::format("seek to offset {} failed", loc.offset)));
    // read_exact_at checks the range against the file before it sizes the buffer.
    return read_exact_at(reader, static_cast<std::uint64_t>(loc.offset), static_cast<std::size_t>(loc.size));
}

namespace {

// Reads up to `count` bytes at `offset` into a zero-filled buffer; what the
// file does not hold stays zero. Only a failed seek is an error.
Result<std::vector<std::uint8_t>> read_up_to(std::istream& file, std::uint64_t offset, std::size_t count,
                                             std::uint64_t length) {
    // The buffer has the full count from the start, so a caller gets the length it asked for
    // however little the file holds.
    std::vector<std::uint8_t> bytes(count, 0);
    // Stream offsets are signed; a larger value would turn negative in the cast for seekg.
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<std::streamoff>::max()))
        return fail(CadError::io(fmt::format("seek to offset {} failed", offset)));
    if (offset >= length || count == 0) return bytes;
    // An earlier read that ran into the end of the file may have left the fail bit set, and seekg
    // does nothing while it is.
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
    if (!file) {
        file.clear();
        return fail(CadError::io(fmt::format("seek to offset {} failed", offset)));
    }
    // With a file of 5000 bytes, offset 4800 and count 1000, 200 bytes are read and the other 800
    // stay zero. The subtraction cannot wrap, since offsets at or past the end have returned
    // above.
    const std::size_t available = static_cast<std::size_t>(std::min<std::uint64_t>(count, length - offset));
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(available));
    // A short read is not reported; clearing the state leaves the shared stream usable for the
    // next page.
    file.clear();
    return bytes;
}

}  // namespace

// Writes bytes at position `at`, overwriting what is there and growing the output where needed.
// With 10 bytes of output, 5 bytes placed at 8 overwrite two and append three (size 15); placed at
// 12 they follow two zero bytes (size 17). The bytes must not be a view into output itself, as
// growing it may move its storage.
void place_bytes(std::vector<std::uint8_t>& output, std::size_t at, std::span<const std::uint8_t> bytes) {
    // Nothing to place also means no zero fill up to `at`.
    if (bytes.empty()) return;
    // After this the output reaches at least to `at`, so the subtraction in the next step cannot
    // wrap.
    if (output.size() < at) output.resize(at, 0);
    const std::size_t overlap = std::min(output.size() - at, bytes.size());
    if (overlap > 0) std::memcpy(output.data() + at, bytes.data(), overlap);
    output.insert(output.end(), bytes.begin() + static_cast<std::ptrdiff_t>(overlap), bytes.end());
}

namespace {

// Bounds how many pages are held in coded form at once: two for each worker, and still two when
// the worker count is 0.
std::size_t pool_batch_size() { return 2 * std::max<std::size_t>(1, platform::worker_count()); }

// The pages of a small section, decoded one at a time on the calling thread.
std::vector<Ac21PageResult> decode_pages_serially_ac21(std::vector<Ac21PageJob> jobs) {
    std::vector<Ac21PageResult> results;
    results.reserve(jobs.size());
    for (Ac21PageJob& job : jobs) {
        // Each job travels as a batch of its own through the same decoder as the parallel path;
        // front() relies on one result coming back per job. Results keep the order of the jobs, by
        // which the caller matches them to pages.
        std::vector<Ac21PageJob> one;
        one.push_back(std::move(job));
        results.push_back(std::move(decode_pages_parallel_ac21(std::move(one), 251).front()));
    }
    return results;
}

}  // namespace

// Checks the section's claimed size against its pages, then reads, decodes and places the pages
// batch by batch. On success the result has exactly total_size bytes, even if pages were skipped.
// With reader.failsafe unset, the first page that cannot be located or read ends the call with its
// error; with it set, that page is skipped and the others are kept.
Result<std::vector<std::uint8_t>> read_section_ac21(DwgReader& reader, const DwgFileHeader& header,
                                                    std::string_view name) {
    const SectionDescriptor* section = find_section(header, name);
    if (section == nullptr) return fail(CadError::parse(fmt::format("Section '{}' not found in file", name)));
    if (reader.file == nullptr) return fail(CadError::io("no file is open"));
    auto length = file_length(*reader.file);
    if (!length) return fail(length.error());
    // The encoding belongs to the section, so it decides the path for all of its pages.
    const bool stored = section->compressed == kAc21EncodingStored;

    // Sizes are claims of the file. A stored page holds at most the file's
    // bytes. A coded page decodes to at most twice the largest page size of
    // the layout (real files fill pages to about 1.12 times their section's
    // page size); the section holds no more than its pages.
    const std::uint64_t page_limit = stored ? *length : 2 * kAc21LargestPageSize;
    const std::size_t count = section->pages.size();
    // Each page counts for at most page_limit, so one absurd page claim cannot raise the sum.
    // Three pages of 1000 bytes allow a total_size of 3000; 3001 is refused, before any memory is
    // reserved for it.
    std::uint64_t section_limit = 0;
    for (const SectionPageEntry& page : section->pages)
        section_limit += std::min(page.uncompressed_size, page_limit);
    if (section->total_size > section_limit)
        return fail(CadError::invalid_file_format(fmt::format(
            "AC21 section '{}' claims {} bytes, more than its {} pages can hold", name, section->total_size, count)));

    std::vector<std::uint8_t> output;
    // Reserving the full size keeps the buffer from moving while pages are placed, as no page is
    // written past total_size. The huge-page request that follows is for this very allocation, so
    // it must come after the reserve.
    output.reserve(static_cast<std::size_t>(section->total_size));
    platform::prefer_huge_pages(output.data(), output.capacity());
    std::uint64_t skipped = 0;
    const std::size_t batch = pool_batch_size();
    const bool serial = section->total_size < kParallelSectionBytes;
    // With a batch of 8, a section of 20 pages is taken as pages 0 to 7, 8 to 15 and 16 to 19.
    for (std::size_t first = 0; first < count; first += batch) {
        const std::size_t last = std::min(count, first + batch);
        std::vector<Ac21PageJob> jobs;
        jobs.reserve(last - first);
        // The reads stay in this loop on one thread because the pages share one stream and its
        // position; only decoding is spread over workers.
        for (std::size_t p = first; p < last; ++p) {
            const SectionPageEntry& page = section->pages[p];
            Ac21PageJob job;
            job.page_number = page.page_number;
            job.uncompressed_size = page.uncompressed_size;
            job.compressed_size = page.compressed_size;
            // In failsafe mode this returns success after marking the job, so the job is still
            // queued. Without it, the error goes through `status` to the check at the end of the
            // loop body.
            const auto failed = [&](CadError error) -> Status {
                if (!reader.failsafe) return fail(std::move(error));
                job.kind = Ac21PageJob::Kind::Failed;
                job.error = error.to_string();
                return {};
            };
            // The cast matches the key under which add_page_map_entry files the record.
            const auto entry = header.page_map.find(static_cast<std::uint32_t>(page.page_number));
            Status status;
            if (entry == header.page_map.end()) {
                if (!reader.failsafe)
                    return fail(CadError::parse(fmt::format("Page {} not found in page map", page.page_number)));
                job.kind = Ac21PageJob::Kind::Failed;
                job.error = fmt::format("page {} not found in page map", page.page_number);
            } else if (page.uncompressed_size > page_limit) {
                status = failed(CadError::invalid_file_format(
                    fmt::format("page {} claims {} bytes, more than a page can hold ({})", page.page_number,
                                page.uncompressed_size, page_limit)));
            } else if (entry->second.offset > std::numeric_limits<std::uint64_t>::max() - kAc21PagesBase) {
                // Adding the base to such an offset would wrap around 2^64 and point near the
                // start of the file.
                status = failed(CadError::io(fmt::format("seek to offset {} failed", entry->second.offset)));
            } else {
                const std::uint64_t position = entry->second.offset + kAc21PagesBase;
                if (stored) {
                    if (page.uncompressed_size > *length) {
                        status = failed(CadError::io(fmt::format("short read: {} bytes at offset {}",
                                                                 page.uncompressed_size, position)));
                    } else if (auto bytes = read_exact_at(*reader.file, position,
                                                          static_cast<std::size_t>(page.uncompressed_size))) {
                        // Stored bytes were read in full or not at all, unlike those of a coded
                        // page, where a missing tail is tolerated.
                        job.kind = Ac21PageJob::Kind::Stored;
                        job.bytes = std::move(*bytes);
                    } else {
                        status = failed(bytes.error());
                    }
                } else if (auto layout = ac21_page_layout(page.compressed_size, 1, 251, *length); !layout) {
                    status = failed(layout.error());
                } else if (auto bytes = read_up_to(*reader.file, position,
                                                   static_cast<std::size_t>(layout->coded_length), *length)) {
                    // A page that the end of the file cuts short is decoded
                    // from what there is, and noted.
                    if (position >= *length || *length - position < layout->coded_length)
                        push_notification(reader.notifications, NotificationKind::Error,
                                          fmt::format("AC21: page {} of section '{}' is cut short by the end of "
                                                      "the file ({} of {} bytes)",
                                                      page.page_number, name,
                                                      position >= *length ? 0 : *length - position,
                                                      layout->coded_length));
                    // The bytes have the full coded length even when the file ended early, with
                    // zeros for the missing tail, so they still fit the data length and block
                    // count given here.
                    job.kind = Ac21PageJob::Kind::Encoded;
                    job.bytes = std::move(*bytes);
                    job.data_length = layout->data_length;
                    job.blocks = layout->blocks;
                } else {
                    status = failed(bytes.error());
                }
            }
            if (!status) return fail(status.error());
            // Failed pages are queued too: result r must belong to page first + r.
            jobs.push_back(std::move(job));
        }
        auto results =
            serial ? decode_pages_serially_ac21(std::move(jobs)) : decode_pages_parallel_ac21(std::move(jobs), 251);
        for (std::size_t r = 0; r < results.size(); ++r) {
            Ac21PageResult& result = results[r];
            const SectionPageEntry& page = section->pages[first + r];
            // Each page goes to its own offset, so that a damaged page never
            // moves the pages after it.
            const std::uint64_t at = page.start_offset;
            // Tested before anything else, since `room` below would wrap for such a page. It is
            // dropped in either mode and is not counted in `skipped`.
            if (at >= section->total_size) {
                push_notification(reader.notifications, NotificationKind::Error,
                                  fmt::format("AC21: page {} of section '{}' starts at {}, past the section's {} "
                                              "bytes",
                                              page.page_number, name, at, section->total_size));
                continue;
            }
            if (result.failed) {
                ++skipped;
                push_notification(reader.notifications, NotificationKind::Error,
                                  fmt::format("Failsafe: skipped corrupt page {} in section '{}': {}",
                                              result.page_number, name, result.error));
                continue;  // its range stays zero
            }
            const std::uint64_t room = section->total_size - at;
            // Cuts off what would overhang the section: with 1000 bytes in total, a page at 900
            // that decodes to 250 bytes gives only 100.
            const std::uint64_t n = std::min<std::uint64_t>(result.bytes.size(), room);
            // A page shorter than its share of the section, other than the
            // last, leaves a gap: the pages after it stay in place.
            const std::uint64_t share = first + r + 1 < count
                                            ? std::min(room, section->pages[first + r + 1].start_offset > at
                                                                 ? section->pages[first + r + 1].start_offset - at
                                                                 : room)
                                            : room;
            // The share runs to the start of the next page, which may belong to the next batch. A
            // page at 0 followed by one at 400 has a share of 400, so 350 decoded bytes leave 50
            // zeros and a notification. When the next page does not start later, the share is all
            // the room left.
            if (n < share)
                push_notification(reader.notifications, NotificationKind::Error,
                                  fmt::format("AC21: page {} of section '{}' holds {} of its {} bytes; the rest is "
                                              "left as zero bytes",
                                              page.page_number, name, n, share));
            // Pages need not come in offset order; where two overlap, the later one in the map
            // wins.
            place_bytes(output, static_cast<std::size_t>(at), std::span(result.bytes.data(), static_cast<std::size_t>(n)));
        }
    }
    if (skipped > 0)
        push_notification(reader.notifications, NotificationKind::Info,
                          fmt::format("Failsafe: {} of {} pages skipped in section '{}'", skipped, count, name));
    // Fills up the end when the last pages were skipped or short. It never cuts data, as `n` kept
    // each page within total_size.
    output.resize(static_cast<std::size_t>(section->total_size), 0);
    return output;
}

Result<std::vector<std::uint8_t>> extract_section(DwgReader& reader, std::string_view name,
                                                  const DwgFileHeader& header) {
    const bool perf = perf_enabled();
    // The clock is read only when timing is on; `elapsed` has no meaning otherwise and is called
    // only under `perf`.
    const double started = perf ? platform::monotonic_ms() : 0.0;
    const auto elapsed = [&] { return platform::monotonic_ms() - started; };
    // The layout follows from the version (the paged mark of the AC18 inner
    // header, else the family), never from what the file header happened to
    // fill in: a flat file without locators still reads as a flat file.
    if (header.paged) {
        auto bytes = read_section_ac18(reader, header, name);
        // This layout gets its line on failure too, with bytes=0, while the two below write one
        // only on success.
        if (perf)
            write_perf_line(fmt::format("[perf] dwg-section name={} format=ac18 time={:.1f}ms bytes={}\n", name,
                                        elapsed(), bytes ? bytes->size() : 0));
        return bytes;
    }
    if (header.format_family == FormatFamily::AC12 || header.format_family == FormatFamily::AC15 ||
        !header.locators.empty()) {
        auto bytes = read_section_flat(reader, header, name);
        if (bytes && perf)
            write_perf_line(fmt::format("[perf] dwg-section name={} format=ac15 time={:.1f}ms bytes={}\n", name,
                                        elapsed(), bytes->size()));
        return bytes;
    }
    auto bytes = read_section_ac21(reader, header, name);
    if (bytes && perf) {
        // Looked up again only for the page count in the line.
        const SectionDescriptor* section = find_section(header, name);
        write_perf_line(fmt::format("[perf] dwg-section name={} format=ac21 time={:.1f}ms bytes={} pages={}\n", name,
                                    elapsed(), bytes->size(), section ? section->pages.size() : 0));
    }
    return bytes;
}

}  // namespace tessark
