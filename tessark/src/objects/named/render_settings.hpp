#pragma once
// Render settings of the three renderers, render environments and
// backgrounds, render entries and the global render options.
#include <cstdint>
#include <string>
#include <vector>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"

namespace tessark {

struct RenderSettings {
    bool operator==(const RenderSettings&) const = default;
};

struct MentalRayRenderSettings {
    bool operator==(const MentalRayRenderSettings&) const = default;
};

struct RapidRtRenderSettings {
    bool operator==(const RapidRtRenderSettings&) const = default;
};

struct GradientBackground {
    bool operator==(const GradientBackground&) const = default;
};

struct GroundPlaneBackground {
    bool operator==(const GroundPlaneBackground&) const = default;
};

struct RapidRtRenderEnvironment {
    bool operator==(const RapidRtRenderEnvironment&) const = default;
};

struct ImageBackground {
    bool operator==(const ImageBackground&) const = default;
};

struct SkylightBackground {
    bool operator==(const SkylightBackground&) const = default;
};

struct SolidBackground {
    bool operator==(const SolidBackground&) const = default;
};

struct RenderEntry {
    bool operator==(const RenderEntry&) const = default;
};

struct RenderEnvironment {
    bool operator==(const RenderEnvironment&) const = default;
};

struct RenderGlobal {
    bool operator==(const RenderGlobal&) const = default;
};

}  // namespace tessark
