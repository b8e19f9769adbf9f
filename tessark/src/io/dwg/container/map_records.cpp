/*
 * Files page records under their number cast to unsigned, a key form that lookups must repeat, and
 * finds sections by linear name search.
 */
#include "io/dwg/container/map_records.hpp"

namespace tessark {

void add_page_map_entry(DwgFileHeader& header, PageMapEntry entry) {
    header.page_map.insert_or_assign(static_cast<std::uint32_t>(entry.page_number), entry);
}

const SectionDescriptor* find_section(const DwgFileHeader& header, std::string_view name) {
    for (const auto& section : header.sections)
        if (section.name == name) return &section;
    return nullptr;
}

}  // namespace tessark
