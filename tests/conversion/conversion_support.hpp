#pragma once
// The five target versions of a conversion, and a drawing written into one.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "objects/assoc_object.hpp"

namespace conversion_test {

using namespace tessark;

inline constexpr DwgVersion kTargets[] = {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021,
                                          DwgVersion::AC1024, DwgVersion::AC1027};

// The document written as a DWG file of version `v` (which it keeps).
inline std::vector<std::uint8_t> write_bytes(Document& doc, DwgVersion v) {
    doc.version = v;
    std::ostringstream out(std::ios::binary);
    const Status st = write_dwg(out, doc);
    EXPECT_TRUE(st.has_value()) << (st ? "" : st.error().to_string());
    const std::string s = out.str();
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

// A written file read again with the DWG reader.
inline auto read_back(const std::vector<std::uint8_t>& bytes) {
    std::istringstream in(std::string(bytes.begin(), bytes.end()), std::ios::binary);
    DwgReader reader;
    reader.file = &in;
    return read_dwg(reader);
}

// The geometry dependencies a target takes: those whose subentity
// identifier's class has a form in the target's version. No rule is known
// that turns one form into the other, so a dependency reaches only the
// targets on its drawing's side of AC1027.
inline long geometry_dependencies_taken(const Document& doc, DwgVersion target) {
    long n = 0;
    for (const auto& [h, o] : doc.objects)
        if (const auto* a = o.get_if<AssocObject>())
            if (const auto* g = std::get_if<AssocGeomDependencyBody>(&a->body))
                n += pers_subent_id_writable(g->geom_text, target) ? 1 : 0;
    return n;
}

}  // namespace conversion_test
