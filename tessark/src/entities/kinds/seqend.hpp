#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 40: the end marker of a vertex or attribute sequence; common data only.
struct Seqend {
    static constexpr EntityKind kKind = EntityKind::Seqend;
    static constexpr std::string_view kName = "SEQEND";
    EntityCommon common;
    bool operator==(const Seqend&) const = default;
};

}  // namespace tessark
