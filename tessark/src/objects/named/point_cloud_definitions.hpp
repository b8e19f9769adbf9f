#pragma once
// The point-cloud definitions, their reactors and colour maps, and the
// coordination-model definitions that the point-cloud and coordination-model
// entities name.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"

namespace tessark {

// What a point-cloud definition holds, in both of its classes.
struct PointCloudDefinitionBody {
    std::int32_t class_version = 0;
    std::string file_name;
    bool flag = false;
    std::uint64_t point_count = 0;
    std::array<double, 6> extents{};  // minimum x, y, z, then maximum x, y, z as stored
    bool operator==(const PointCloudDefinitionBody&) const = default;
};

struct PointCloudDefinition {
    PointCloudDefinitionBody body;
    bool operator==(const PointCloudDefinition&) const = default;
};

struct PointCloudDefinitionEx {
    PointCloudDefinitionBody body;
    bool operator==(const PointCloudDefinitionEx&) const = default;
};

struct PointCloudDefinitionReactor {
    std::int32_t class_version = 0;
    bool operator==(const PointCloudDefinitionReactor&) const = default;
};

struct PointCloudDefinitionReactorEx {
    std::int32_t class_version = 0;
    bool operator==(const PointCloudDefinitionReactorEx&) const = default;
};

// One colour ramp of a colour map: a value and the names of its colours.
struct ColorRamp {
    std::int16_t value = 0;
    std::vector<std::string> names;
    bool operator==(const ColorRamp&) const = default;
};

struct PointCloudColorMap {
    std::int16_t class_version = 0;
    std::string scheme_name_1;
    std::string scheme_name_2;
    std::string scheme_name_3;
    std::vector<ColorRamp> ramps_1;
    std::vector<ColorRamp> ramps_2;
    bool operator==(const PointCloudColorMap&) const = default;
};

struct CoordinationModelDefinition {
    std::int16_t class_version = 0;
    std::string file_name;
    bool flag_1 = false;
    std::array<double, 6> extents{};
    bool flag_2 = false;
    bool operator==(const CoordinationModelDefinition&) const = default;
};

}  // namespace tessark
