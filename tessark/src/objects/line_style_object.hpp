#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "document/handle.hpp"
#include "entities/binary_chunks.hpp"
#include "objects/object_kind.hpp"
#include "objects/typed_value.hpp"

namespace tessark {

struct LineStyleStroke {
    std::array<bool, 5> flags{};
    double double_1 = 0.0, double_2 = 0.0, double_3 = 0.0;
    std::int32_t value_1 = 0, value_2 = 0;
    bool operator==(const LineStyleStroke&) const = default;
};

// The stroke block that stroke-pattern and internal components share.
struct LineStyleStrokePattern {
    bool flag_1 = false, flag_2 = false;
    std::int32_t value = 0;
    double double_1 = 0.0, double_2 = 0.0;
    std::uint8_t mode = 0;  // two bits
    std::vector<LineStyleStroke> strokes;
    bool operator==(const LineStyleStrokePattern&) const = default;
};

struct LineStyleDefinitionData {
    bool flag_1 = false;
    double double_1 = 0.0, double_2 = 0.0;
    std::int32_t value = 0;
    std::array<bool, 4> flags{};
    Handle handle = 0;
    bool operator==(const LineStyleDefinitionData&) const = default;
};

struct LineStyleSymbol {
    double double_1 = 0.0, double_2 = 0.0;
    bool flag_1 = false, flag_2 = false;
    Handle handle = 0;
    bool operator==(const LineStyleSymbol&) const = default;
};
struct LineStyleCompound {
    std::vector<std::pair<Handle, double>> parts;  // (handle, offset)
    bool operator==(const LineStyleCompound&) const = default;
};
struct LineStylePointEntry {
    std::array<bool, 6> flags{};
    std::array<std::int32_t, 3> values{};
    std::array<double, 3> doubles{};
    std::int32_t value_2 = 0;
    Handle entry_handle = 0;
    bool operator==(const LineStylePointEntry&) const = default;
};
struct LineStylePoint {
    std::vector<LineStylePointEntry> entries;
    Handle handle = 0;
    bool operator==(const LineStylePoint&) const = default;
};
struct LineStyleInternal {
    LineStyleStrokePattern pattern;
    std::int32_t value_1 = 0, value_2 = 0;
    bool flag = false;
    std::int32_t value_3 = 0;
    bool operator==(const LineStyleInternal&) const = default;
};

// A component: its kind (0 symbol, 1 compound, 2 stroke pattern, 3 point,
// 4 internal) names its class and its body.
struct LineStyleComponentData {
    double component_value = 0.0;
    std::uint8_t byte = 0;
    std::uint8_t component_kind = 0;
    std::variant<LineStyleSymbol, LineStyleCompound, LineStyleStrokePattern, LineStylePoint, LineStyleInternal> body;
    bool operator==(const LineStyleComponentData&) const = default;
};

// A line-style object of another class than the definition and the five
// component kinds: kept with its class name, its body as bits and the
// references that follow them.
struct LineStyleProxyData {
    std::string class_name;
    BinaryChunks data;
    std::vector<ObjectReference> object_references;
    bool operator==(const LineStyleProxyData&) const = default;
};

// Object kind LineStyleObject: a line-style definition or component, or an
// object of another line-style class held as its data bits.
struct LineStyleObject {
    static constexpr ObjectKind kKind = ObjectKind::LineStyleObject;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    std::string name;
    std::int32_t head_value = 0;
    std::int32_t component_type = 0;  // as read
    std::array<std::uint8_t, 16> id{};
    std::optional<LineStyleDefinitionData> definition;
    std::optional<LineStyleComponentData> component;
    std::optional<LineStyleProxyData> proxy;
    std::vector<GroupPair> kept_pairs;
    std::vector<Handle> handles;
    bool operator==(const LineStyleObject&) const = default;
};

}  // namespace tessark
