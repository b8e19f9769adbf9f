#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "entities/kinds/dynamic_block_element.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// One visibility state: its name and the two handle lists it carries
// (DXF 332 and 333).
struct VisibilityState {
    std::string name;
    std::vector<Handle> entity_handles;
    std::vector<Handle> other_handles;
    bool operator==(const VisibilityState&) const = default;
};

// Object kind BlockVisibilityParameter: the visibility parameter of a
// dynamic block, with its states and the entities they show.
struct BlockVisibilityParameter {
    static constexpr ObjectKind kKind = ObjectKind::BlockVisibilityParameter;
    EvalExpr eval_expr;
    std::string element_name;
    std::array<std::int32_t, 3> element_numbers{};
    std::array<bool, 2> parameter_flags{};
    Vector3 point;
    std::vector<BlockConnection> first_connections;
    std::vector<BlockConnection> second_connections;
    std::int32_t number = 0;
    bool flag_a = false;
    std::string name;
    std::string description;
    bool flag_b = false;
    std::vector<Handle> entity_handles;
    std::vector<VisibilityState> states;
    Handle handle = 0;
    Handle owner_handle = 0;
    bool operator==(const BlockVisibilityParameter&) const = default;
};

}  // namespace tessark
