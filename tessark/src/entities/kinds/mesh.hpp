#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 28: a subdivision mesh.
struct Mesh {
    static constexpr EntityKind kKind = EntityKind::Mesh;
    static constexpr std::string_view kName = "MESH";
    EntityCommon common;
    bool operator==(const Mesh&) const = default;
};

}  // namespace tessark
