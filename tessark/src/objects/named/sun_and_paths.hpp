#pragma once
// The sun and sun studies, the light list, camera motion paths and the geographic map image.
#include <cstdint>
#include <string>
#include <vector>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"

namespace tessark {

struct LightList {
    bool operator==(const LightList&) const = default;
};

struct Sun {
    bool operator==(const Sun&) const = default;
};

struct MotionPath {
    bool operator==(const MotionPath&) const = default;
};

struct CurvePath {
    bool operator==(const CurvePath&) const = default;
};

struct PointPath {
    bool operator==(const PointPath&) const = default;
};

struct SunStudy {
    bool operator==(const SunStudy&) const = default;
};

struct GeoMapImage {
    bool operator==(const GeoMapImage&) const = default;
};

}  // namespace tessark
