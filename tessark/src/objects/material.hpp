#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "document/color.hpp"
#include "document/handle.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// A colour of a material: a method byte, a factor and, for method 1, a
// colour value.
struct MaterialColor {
    std::uint8_t method = 0;
    double factor = 1.0;
    std::optional<std::uint32_t> color_value;
    bool operator==(const MaterialColor&) const = default;
};

struct MapValue;
// A named child of a procedural list node.
struct MapChild {
    std::string name;
    std::shared_ptr<MapValue> value;  // never null
    bool operator==(const MapChild& o) const;
};

// One node of a procedural texture: a colour pair (node kinds 0 and 1), a
// typed value (node kind 2) or nothing.
struct MapValue {
    std::int16_t node_kind = 0;
    MaterialColor color_1, color_2;
    // 0 bool, 1 short, 2 double, 3 colour, 4 text, 5 list; 255 no value.
    std::uint8_t value_type = 255;
    std::variant<std::monostate, bool, std::int16_t, double, Color, std::string> value;
    std::vector<MapChild> children;  // value type 5
    bool list_flag = false;
    bool operator==(const MapValue&) const = default;
};

inline bool MapChild::operator==(const MapChild& o) const {
    if (name != o.name) return false;
    if (!value || !o.value) return value == o.value;
    return *value == *o.value;
}

// One texture map of a material: an image file (source 1), a procedural
// texture (source 2) or none.
struct MaterialMap {
    double blend_factor = 1.0;
    std::uint8_t projection = 1;
    std::uint8_t tiling = 1;
    std::uint8_t auto_transform = 1;
    std::array<double, 16> map_transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::uint8_t source = 1;
    std::string file_name;
    std::optional<MapValue> procedural;
    bool operator==(const MaterialMap&) const = default;
};

// The map that stands for "no map" in the advanced-material test.
inline MaterialMap default_material_map() {
    MaterialMap m;
    m.projection = 2;
    m.tiling = 1;
    m.auto_transform = 1;
    m.source = 2;
    return m;
}

// Object kind Material: a render material.
struct Material {
    static constexpr ObjectKind kKind = ObjectKind::Material;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    std::string name;
    std::string description;
    MaterialColor ambient_color, diffuse_color, specular_color;
    MaterialMap diffuse_map, specular_map, reflection_map, opacity_map, bump_map, refraction_map;
    double specular_gloss = 0.5;
    double opacity = 1.0;
    double refraction_index = 1.0;
    double scale_1 = 0.0, scale_2 = 0.0, scale_3 = 0.0;  // from AC1021
    std::int32_t mode_1 = 0, mode_2 = 127, mode_3 = 0;   // from AC1021
    // The advanced-material values taken from the "ADVMATERIAL" extended
    // record of the extension dictionary (group codes in the names); the
    // four scaled reals are held divided by 100.
    std::int16_t advanced_270 = 0;
    std::int16_t advanced_271 = 0;
    std::int16_t advanced_272 = 0;
    std::int16_t advanced_273 = 0;
    bool advanced_290 = false;
    bool advanced_293 = false;
    std::array<double, 4> advanced_460_to_463{1.0, 1.0, 1.0, 1.0};
    double advanced_464 = 0.0;
    double advanced_465 = 1.0;
    std::optional<MaterialMap> seventh_map;  // a map the MATERIAL record does not carry
    bool from_advmaterial = false;  // the values were taken from such a record
    bool operator==(const Material&) const = default;
};

}  // namespace tessark
