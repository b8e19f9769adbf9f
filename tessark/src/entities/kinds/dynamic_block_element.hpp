#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "document/geometry.hpp"
#include "document/handle.hpp"

namespace tessark {

// The value of an evaluation expression, chosen by its value code: none,
// a real (40), a 2-D point (10, 11), a text (1), a long (90), a handle (91)
// or a short (70).
struct EvalExprNone {
    bool operator==(const EvalExprNone&) const = default;
};
struct EvalExprHandle {
    Handle value = 0;
    bool operator==(const EvalExprHandle&) const = default;
};
using EvalExprValue = std::variant<EvalExprNone, double, Vector2, std::string, std::int32_t, EvalExprHandle,
                                   std::int16_t>;

// The expression part that begins every node of a dynamic block.
struct EvalExpr {
    EvalExprValue value;
    std::uint32_t leading_int = 0;
    std::int32_t int_98 = 0;
    std::int32_t int_99 = 0;
    std::int32_t int_90 = 0;
    std::int16_t value_type = 0;  // the value code
    bool operator==(const EvalExpr&) const = default;
};

struct BlockElement {
    EvalExpr expr;
    std::string name;  // 300
    std::int32_t value_98 = 0;
    std::int32_t value_99 = 0;
    std::int32_t value_1071 = 0;
    bool operator==(const BlockElement&) const = default;
};

struct BlockParameter {
    BlockElement element;
    bool flag_280 = false;
    bool flag_281 = false;
    bool operator==(const BlockParameter&) const = default;
};

struct BlockConnection {
    std::int32_t id = 0;
    std::string name;
    bool operator==(const BlockConnection&) const = default;
};

struct Block2PtParameter {
    BlockParameter parameter;
    Vector3 first_point;   // 1010
    Vector3 second_point;  // 1011
    std::array<std::vector<BlockConnection>, 4> connections;  // 92..95 with 301..304
    std::array<std::int32_t, 4> values_91{};
    std::int16_t value_177 = 0;
    bool operator==(const Block2PtParameter&) const = default;
};

// The allowed values of a parameter.
struct ValueSet {
    std::string text;
    std::int32_t flags = 0;
    double minimum = 0.0;
    double maximum = 0.0;
    double increment = 0.0;
    std::vector<double> values;
    bool operator==(const ValueSet&) const = default;
};

// The angular constraint parameter, as the angular constraint parameter
// entity carries it.
struct BlockAngularConstraintParameter {
    Block2PtParameter two_point;
    Handle dependency_handle = 0;
    Vector3 first_point;
    Vector3 second_point;
    std::string first_text;
    std::string second_text;
    double value = 0.0;
    bool flag = false;
    ValueSet value_set;
    bool operator==(const BlockAngularConstraintParameter&) const = default;
};

// One dynamic-block element held by an entity: the block parameter and grip
// entities carry only their kind number (57 to 64 and 66 to 71); the angular
// constraint parameter entity (65) carries its parameter value.
struct DynamicBlockElement {
    std::uint8_t kind = 57;
    std::optional<BlockAngularConstraintParameter> angular_constraint;
    bool operator==(const DynamicBlockElement&) const = default;
};

}  // namespace tessark
