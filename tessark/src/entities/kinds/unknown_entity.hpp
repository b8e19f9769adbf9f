#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 47: an entity no reader understands, kept so that a DWG file
// can be written back to its own version with the record unchanged. It has
// no geometry: its box is empty and every operation leaves it as it is.
struct UnknownEntity {
    static constexpr EntityKind kKind = EntityKind::UnknownEntity;
    static constexpr std::string_view kName = "UNKNOWN";
    EntityCommon common;
    std::string name;  // the entity's own DXF name, or "DWG_TYPE_" and the type number
    std::optional<std::vector<std::uint8_t>> raw_record;
    std::optional<std::vector<std::pair<std::int32_t, std::string>>> raw_pairs;
    std::uint64_t handle_stream_bits = 0;
    std::uint16_t dwg_type = 0;
    std::uint8_t source_version = 255;  // a DwgVersion; 255 none
    bool operator==(const UnknownEntity&) const = default;
};

inline UnknownEntity new_unknown_entity(std::string name) {
    UnknownEntity e;
    e.name = std::move(name);
    return e;
}

}  // namespace tessark
