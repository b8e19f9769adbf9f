#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 44: a section line of a drawing view.
struct SectionLine {
    static constexpr EntityKind kKind = EntityKind::SectionLine;
    static constexpr std::string_view kName = "SECTIONLINE";
    EntityCommon common;
    bool operator==(const SectionLine&) const = default;
};

}  // namespace tessark
