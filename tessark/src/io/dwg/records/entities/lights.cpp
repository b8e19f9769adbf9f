/*
 * Reads a section symbol and, when its record is kept instead, adds a failure entry with the
 * handle and the reason.
 */
#include "io/dwg/records/entities/lights.hpp"

#include <cstdio>
#include <string>

#include "io/dwg/records/entities/kept_when_bounded.hpp"

namespace tessark {

void SectionLineDescriptor::read(EntityReadArgs& a) {
    // Turns false only when the segment count is refused; a record not taken while this is true
    // had a count cut.
    bool counted = true;
    const bool taken = read_entity_unless_bounded(a, new_section_line(), [&](RecordReadCodec& c, SectionLine& k) {
        counted = section_line_fields(c, k);
        return counted;
    });
    if (taken) return;
    // 16 hex digits of a 64-bit handle and the terminator fit.
    char handle[24];
    std::snprintf(handle, sizeof handle, "%llX", static_cast<unsigned long long>(a.entry.handle));
    a.out.failures.emplace_back(a.entry.handle, std::string("SECTIONLINE record ") + handle +
                                                    (counted ? ": a count does not fit in the record"
                                                             : ": segment count out of range") +
                                                    "; kept as it is");
}

}  // namespace tessark
