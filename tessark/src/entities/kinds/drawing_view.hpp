#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 45: a drawing view border.
struct DrawingView {
    static constexpr EntityKind kKind = EntityKind::DrawingView;
    static constexpr std::string_view kName = "DRAWINGVIEW";
    EntityCommon common;
    bool operator==(const DrawingView&) const = default;
};

}  // namespace tessark
