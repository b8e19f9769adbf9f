#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/version.hpp"

// The maps of a file's sections and pages that its file header and section
// maps tell, as the container steps fill them in.
namespace tessark {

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
