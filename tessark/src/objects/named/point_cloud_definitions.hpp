#pragma once
// The point-cloud definitions, their reactors and colour maps, and the
// coordination-model definitions that the point-cloud and coordination-model
// entities name.
#include <cstdint>
#include <string>
#include <vector>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"

namespace tessark {

struct PointCloudDefinition {
    bool operator==(const PointCloudDefinition&) const = default;
};

struct PointCloudDefinitionEx {
    bool operator==(const PointCloudDefinitionEx&) const = default;
};

struct PointCloudDefinitionReactor {
    bool operator==(const PointCloudDefinitionReactor&) const = default;
};

struct PointCloudDefinitionReactorEx {
    bool operator==(const PointCloudDefinitionReactorEx&) const = default;
};

struct PointCloudColorMap {
    bool operator==(const PointCloudColorMap&) const = default;
};

struct CoordinationModelDefinition {
    bool operator==(const CoordinationModelDefinition&) const = default;
};

}  // namespace tessark
