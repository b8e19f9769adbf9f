#pragma once
#include <cstdint>
#include <string>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"
#include <array>

namespace tessark {

// Object kind Material: a render material.
struct Material {
    static constexpr ObjectKind kKind = ObjectKind::Material;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    // The advanced-material values taken from the "ADVMATERIAL" extended
    // record of the extension dictionary (group codes in the names); the
    // four scaled reals are held divided by 100.
    std::int16_t advanced_270 = 0;
    std::int16_t advanced_272 = 0;
    std::int16_t advanced_273 = 0;
    bool advanced_290 = false;
    bool advanced_293 = false;
    std::array<double, 4> advanced_460_to_463{};
    double advanced_464 = 0.0;
    bool from_advmaterial = false;  // the values were taken from such a record
    bool operator==(const Material&) const = default;
};

}  // namespace tessark
