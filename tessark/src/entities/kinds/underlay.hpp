#pragma once
#include <cstdint>
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 39: a PDF, DWF or DGN underlay.
struct Underlay {
    static constexpr EntityKind kKind = EntityKind::Underlay;
    EntityCommon common;
    std::uint8_t underlay_kind = 0;  // 0 PDF, 1 DWF, 2 DGN

    std::string_view object_name() const {
        switch (underlay_kind) {
            case 1: return "DWFUNDERLAY";
            case 2: return "DGNUNDERLAY";
            default: return "PDFUNDERLAY";
        }
    }
    bool operator==(const Underlay&) const = default;
};

}  // namespace tessark
