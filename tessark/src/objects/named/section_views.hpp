#pragma once
// The section manager and section settings of section planes, and the detail
// and section view styles of model documentation.
#include <cstdint>
#include <string>
#include <vector>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"

namespace tessark {

struct SectionManager {
    bool operator==(const SectionManager&) const = default;
};

struct SectionSettings {
    bool operator==(const SectionSettings&) const = default;
};

struct DetailViewStyle {
    bool operator==(const DetailViewStyle&) const = default;
};

struct SectionViewStyle {
    bool operator==(const SectionViewStyle&) const = default;
};

}  // namespace tessark
