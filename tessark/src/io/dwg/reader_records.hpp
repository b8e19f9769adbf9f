#pragma once
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/cad_error.hpp"
#include "document/notifications.hpp"
#include "document/version.hpp"

namespace tessark {

// A progress sink taking thousandths (0 to 1000); shared, so that the reader
// top can hand a second reference to the document builder.
using ProgressCallback = std::shared_ptr<std::function<void(std::uint16_t)>>;

// The input of a DWG read. The caller builds it and owns the open file before
// and after the read; the readers position the file themselves and never
// close it.
struct DwgReader {
    NotificationList notifications;
    std::istream* file = nullptr;
    std::optional<ProgressCallback> progress;
    bool failsafe = false;
    // The workers the document builder plans its record batches for; 0 takes
    // the pool's (a small drawing then decodes serially), 1 decodes serially.
    std::size_t workers = 0;
};

// Calls the progress sink when there is one.
void report_progress(const DwgReader& reader, std::uint16_t thousandths);

// Seeks to `offset` and reads exactly `count` bytes. A missing file, a failed
// seek or a short read is an Io error; the stream's error state is cleared so
// that later reads of the same file can go on.
Result<std::vector<std::uint8_t>> read_exact_at(std::istream& file, std::uint64_t offset, std::size_t count);
Result<std::vector<std::uint8_t>> read_exact_at(DwgReader& reader, std::uint64_t offset, std::size_t count);

// The length of the file in bytes.
Result<std::uint64_t> file_length(std::istream& file);

// One page of a section, in section-map order.
struct SectionPageEntry {
    std::int64_t page_number = 0;
    std::uint64_t start_offset = 0;  // of the page's data within the section
    std::uint64_t page_size = 0;     // the section's maximum page size
    std::uint64_t uncompressed_size = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t checksum = 0;
    std::uint64_t crc = 0;
    bool operator==(const SectionPageEntry&) const = default;
};

// One record of a section map.
struct SectionDescriptor {
    std::string name;
    std::vector<SectionPageEntry> pages;
    std::uint64_t total_size = 0;
    std::uint64_t max_page_size = 0;
    std::uint64_t encrypted = 0;
    // AC18: 2 compressed, 1 stored. AC21: the encoding, 4 compressed and coded, 1 stored.
    std::uint64_t compressed = 0;
    // AC18: 0. AC21: the section's hash code.
    std::uint64_t id = 0;
    std::uint64_t page_count = 0;
    bool operator==(const SectionDescriptor&) const = default;
};

// One record of a page map. For the AC21 layout the offset counts from 0x480.
struct PageMapEntry {
    std::int32_t page_number = 0;
    std::uint64_t offset = 0;
    std::int64_t size = 0;
    bool operator==(const PageMapEntry&) const = default;
};

// A flat-layout section locator: file offset and size.
struct SectionLocation {
    std::int64_t offset = 0;
    std::int64_t size = 0;
    bool operator==(const SectionLocation&) const = default;
};

// What the file header told. Created empty by the reader top, filled in place
// by the file-header step of the file's layout and then only read.
struct DwgFileHeader {
    std::string version_text;
    FormatFamily format_family = FormatFamily::AC12;
    bool paged = false;
    std::vector<SectionDescriptor> sections;                     // map order
    std::unordered_map<std::uint32_t, PageMapEntry> page_map;    // by page number
    std::unordered_map<std::string, SectionLocation> locators;  // by section name
    std::int64_t objects_offset = 0;
    std::uint32_t preview_address = 0;
    std::uint16_t code_page = 0;
    std::uint8_t maintenance_version = 0;
};

// Files a page-map record; a later record with the same page number replaces
// the earlier one.
void add_page_map_entry(DwgFileHeader& header, PageMapEntry entry);

// The first section descriptor of that name, or none.
const SectionDescriptor* find_section(const DwgFileHeader& header, std::string_view name);

}  // namespace tessark
