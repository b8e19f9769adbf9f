/*
 * Loads the bytes of one named section from an open DWG file. extract_section picks the path: a
 * header with locator records leads to one contiguous read, a paged header to read_section_ac18,
 * and any other to read_section_ac21. The AC21 path works in batches: it reads the pages from the
 * file one after another, hands them as jobs to decode_pages_parallel_ac21 and appends the
 * results. With reader.failsafe set, a bad page there becomes a notification and a run of zeros
 * instead of an error for the whole section.
 */
#include "io/dwg/section_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "io/dwg/container_ac18.hpp"
#include "io/dwg/container_ac21.hpp"
#include "platform/thread_pool.hpp"
#include "platform/files.hpp"

namespace tessark {

// Only the presence of the variable counts, so PERF=0 turns the output on as well.
bool perf_enabled() { return platform::get_env("PERF").has_value(); }

// The caller supplies the newline; the flush makes the line appear even if the process ends
// abruptly afterwards.
void write_perf_line(const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

Result<std::vector<std::uint8_t>> read_section_flat(DwgReader& reader, const DwgFileHeader& header,
                                                    std::string_view name) {
    const auto it = header.locators.find(std::string(name));
    if (it == header.locators.end())
        return fail(CadError::parse(fmt::format("Section '{}' not found in AC15 locator records", name)));
    // Size and offset are signed in the locator. Both are checked before the casts below, where a
    // value of -1 would become a huge unsigned number.
    const SectionLocation loc = it->second;
    if (loc.size <= 0) return fail(CadError::parse(fmt::format("Section '{}' has zero size", name)));
    if (loc.offset < 0) return fail(CadError::io(fmt::format("seek to offset {} failed", loc.offset)));
    // read_exact_at checks the range against the file before it sizes the buffer.
    return read_exact_at(reader, static_cast<std::uint64_t>(loc.offset), static_cast<std::size_t>(loc.size));
}

namespace {

// Reads up to `count` bytes at `offset` into a zero-filled buffer; what the
// file does not hold stays zero. Only a failed seek is an error.
Result<std::vector<std::uint8_t>> read_up_to(std::istream& file, std::uint64_t offset, std::size_t count,
                                             std::uint64_t length) {
    // The buffer is sized before count is compared with the file, so the caller has to pass a
    // bounded count.
    std::vector<std::uint8_t> bytes(count, 0);
    // std::streamoff is signed; a larger offset would turn negative in the cast for seekg.
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<std::streamoff>::max()))
        return fail(CadError::io(fmt::format("seek to offset {} failed", offset)));
    // An offset at or past the end of the file is not an error: the result is all zeros.
    if (offset >= length || count == 0) return bytes;
    // A failbit left by an earlier read would make the seek fail.
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
    if (!file) {
        file.clear();
        return fail(CadError::io(fmt::format("seek to offset {} failed", offset)));
    }
    // With count 1000, offset 4800 and length 5000, 200 bytes are read and the other 800 stay
    // zero.
    const std::size_t available = static_cast<std::size_t>(std::min<std::uint64_t>(count, length - offset));
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(available));
    // A short read is not reported; resetting the flags keeps it from affecting the next use of
    // the stream.
    file.clear();
    return bytes;
}

// Pages held in memory at a time: two per worker, so 16 with 8 workers, and never fewer than 2.
std::size_t pool_batch_size() { return 2 * std::max<std::size_t>(1, platform::worker_count()); }

}  // namespace

// Without failsafe the first page that cannot be read ends the call with its error. With failsafe
// such a page still gets a job, of kind Failed, so that it keeps its place among the results.
Result<std::vector<std::uint8_t>> read_section_ac21(DwgReader& reader, const DwgFileHeader& header,
                                                    std::string_view name) {
    const SectionDescriptor* section = find_section(header, name);
    if (section == nullptr) return fail(CadError::parse(fmt::format("Section '{}' not found in file", name)));
    if (reader.file == nullptr) return fail(CadError::io("no file is open"));
    // The file length serves below as the upper bound for the page sizes that the section's
    // descriptor claims.
    auto length = file_length(*reader.file);
    if (!length) return fail(length.error());
    const bool stored = section->compressed == kAc21EncodingStored;

    std::vector<std::uint8_t> output;
    std::uint64_t skipped = 0;
    const std::size_t batch = pool_batch_size();
    const std::size_t count = section->pages.size();
    // With 40 pages and a batch of 16 the rounds cover pages 0 to 15, 16 to 31 and 32 to 39.
    for (std::size_t first = 0; first < count; first += batch) {
        const std::size_t last = std::min(count, first + batch);
        std::vector<Ac21PageJob> jobs;
        jobs.reserve(last - first);
        for (std::size_t p = first; p < last; ++p) {
            const SectionPageEntry& page = section->pages[p];
            Ac21PageJob job;
            job.page_number = page.page_number;
            job.uncompressed_size = page.uncompressed_size;
            job.compressed_size = page.compressed_size;
            // In failsafe mode this marks the job and returns success, so the loop goes on to push
            // it; otherwise it returns the error, which the check after the branches passes on.
            const auto failed = [&](CadError error) -> Status {
                if (!reader.failsafe) return fail(std::move(error));
                job.kind = Ac21PageJob::Kind::Failed;
                job.error = error.to_string();
                return {};
            };
            const auto entry = header.page_map.find(static_cast<std::uint32_t>(page.page_number));
            Status status;
            if (entry == header.page_map.end()) {
                if (!reader.failsafe)
                    return fail(CadError::parse(fmt::format("Page {} not found in page map", page.page_number)));
                job.kind = Ac21PageJob::Kind::Failed;
                job.error = fmt::format("page {} not found in page map", page.page_number);
            } else if (entry->second.offset > std::numeric_limits<std::uint64_t>::max() - kAc21PagesBase) {
                // Adding kAc21PagesBase would wrap around 64 bits and give a small, wrong
                // position.
                status = failed(CadError::io(fmt::format("seek to offset {} failed", entry->second.offset)));
            } else {
                // Offsets in the page map count from kAc21PagesBase, not from the start of the
                // file.
                const std::uint64_t position = entry->second.offset + kAc21PagesBase;
                if (stored) {
                    // A stored page cannot be larger than the file. Testing this first keeps a
                    // damaged size from reaching the cast and the read.
                    if (page.uncompressed_size > *length) {
                        status = failed(CadError::io(fmt::format("short read: {} bytes at offset {}",
                                                                 page.uncompressed_size, position)));
                    } else if (auto bytes = read_exact_at(*reader.file, position,
                                                          static_cast<std::size_t>(page.uncompressed_size))) {
                        job.kind = Ac21PageJob::Kind::Stored;
                        job.bytes = std::move(*bytes);
                    } else {
                        status = failed(bytes.error());
                    }
                } else if (auto layout = ac21_page_layout(page.compressed_size, 1, 251, *length); !layout) {
                    status = failed(layout.error());
                } else if (auto bytes = read_up_to(*reader.file, position,
                                                   static_cast<std::size_t>(layout->coded_length), *length)) {
                    // read_up_to has padded a page cut off by the end of the file with zeros, so
                    // the decoder gets the full coded length and decides whether the page can
                    // still be used.
                    job.kind = Ac21PageJob::Kind::Encoded;
                    job.bytes = std::move(*bytes);
                    job.data_length = layout->data_length;
                    job.blocks = layout->blocks;
                } else {
                    status = failed(bytes.error());
                }
            }
            if (!status) return fail(status.error());
            jobs.push_back(std::move(job));
        }
        // The 251 has to match the one given to ac21_page_layout above. The results are appended
        // as they come back, so the section depends on their being in job order.
        auto results = decode_pages_parallel_ac21(std::move(jobs), 251);
        for (Ac21PageResult& r : results) {
            if (!r.failed) {
                output.insert(output.end(), r.bytes.begin(), r.bytes.end());
                continue;
            }
            ++skipped;
            push_notification(reader.notifications, NotificationKind::Error,
                              fmt::format("Failsafe: skipped corrupt page {} in section '{}': {}", r.page_number, name,
                                          r.error));
            // The zero fill stands for the page's data; it never reaches past
            // the section's size or what a page could decode to.
            const std::uint64_t room = section->total_size > output.size() ? section->total_size - output.size() : 0;
            // The fill keeps the data of later pages at its proper offset. With a total size of
            // 10,000, 9,000 bytes so far and a failed page of 4,000, room is 1,000 and at most
            // that many zeros are added.
            const std::uint64_t fill = std::min({r.uncompressed_size, room, kAc21MaxPageData});
            output.resize(output.size() + static_cast<std::size_t>(fill), 0);
        }
    }
    if (skipped > 0)
        push_notification(reader.notifications, NotificationKind::Info,
                          fmt::format("Failsafe: {} of {} pages skipped in section '{}'", skipped, count, name));
    // Pages may decode to more than the section holds, and the excess is cut. A shorter result is
    // returned as it is, without padding.
    if (output.size() > section->total_size) output.resize(static_cast<std::size_t>(section->total_size));
    return output;
}

// The locators are tested first, so a header that has them is read flat whatever its paged flag
// says.
Result<std::vector<std::uint8_t>> extract_section(DwgReader& reader, std::string_view name,
                                                  const DwgFileHeader& header) {
    const bool perf = perf_enabled();
    // The clock is read only when timing is on; elapsed() has no meaning otherwise.
    const double started = perf ? platform::monotonic_ms() : 0.0;
    const auto elapsed = [&] { return platform::monotonic_ms() - started; };
    if (!header.locators.empty()) {
        auto bytes = read_section_flat(reader, header, name);
        if (bytes && perf)
            write_perf_line(fmt::format("[perf] dwg-section name={} format=ac15 time={:.1f}ms bytes={}\n", name,
                                        elapsed(), bytes->size()));
        return bytes;
    }
    if (header.paged) {
        auto bytes = read_section_ac18(reader, header, name);
        // Unlike the other two branches, this one also prints a line for a failed read, with 0
        // bytes.
        if (perf)
            write_perf_line(fmt::format("[perf] dwg-section name={} format=ac18 time={:.1f}ms bytes={}\n", name,
                                        elapsed(), bytes ? bytes->size() : 0));
        return bytes;
    }
    auto bytes = read_section_ac21(reader, header, name);
    if (bytes && perf) {
        const SectionDescriptor* section = find_section(header, name);
        write_perf_line(fmt::format("[perf] dwg-section name={} format=ac21 time={:.1f}ms bytes={} pages={}\n", name,
                                    elapsed(), bytes->size(), section ? section->pages.size() : 0));
    }
    return bytes;
}

}  // namespace tessark
