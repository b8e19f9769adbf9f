#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/kept_value.hpp"
#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

struct PlaceHolder {
    static constexpr ObjectKind kKind = ObjectKind::PlaceHolder;
    Handle handle = 0;
    Handle owner_handle = 0;
    bool operator==(const PlaceHolder&) const = default;
};

// A raster image file that image entities refer to.
struct ImageDefinition {
    static constexpr ObjectKind kKind = ObjectKind::ImageDefinition;
    std::string file_path;
    std::uint32_t pixel_width = 0;
    std::uint32_t pixel_height = 0;
    Vector2 pixel_size;  // size of one pixel
    std::uint32_t class_version = 0;
    bool is_loaded = false;
    std::uint8_t resolution_units = 0;  // 0 none, 2 centimetres, 5 inches
    Handle handle = 0;
    Handle owner_handle = 0;
    bool operator==(const ImageDefinition&) const = default;
};

struct ImageDefinitionReactor {
    static constexpr ObjectKind kKind = ObjectKind::ImageDefinitionReactor;
    Handle handle = 0;
    Handle owner_handle = 0;
    Handle image = 0;  // kept 0
    std::uint32_t class_version = 2;
    bool operator==(const ImageDefinitionReactor&) const = default;
};

// An annotation scale.
struct Scale {
    static constexpr ObjectKind kKind = ObjectKind::Scale;
    std::string name;
    double paper_units = 1.0;
    double drawing_units = 1.0;
    bool is_unit_scale = false;
    bool is_temporary = false;
    std::int16_t flags = 0;  // the record's leading word
    Handle handle = 0;
    Handle owner_handle = 0;
    bool operator==(const Scale&) const = default;
};

// The unit-scale flag is set exactly when the two units differ by less than 1e-10.
inline Scale new_scale(std::string name, double paper_units, double drawing_units) {
    Scale s;
    s.name = std::move(name);
    s.paper_units = paper_units;
    s.drawing_units = drawing_units;
    s.is_unit_scale = std::fabs(paper_units - drawing_units) < 1e-10;
    return s;
}

struct SortEntry {
    Handle entity = 0;
    Handle sort = 0;
    bool operator==(const SortEntry&) const = default;
};

// The draw order of a block's entities: each entity once, at the position
// where it was first recorded, with the sort handle recorded last.
struct SortEntitiesTable {
    static constexpr ObjectKind kKind = ObjectKind::SortEntitiesTable;
    Handle block = 0;
    std::vector<SortEntry> entries;
    std::unordered_map<Handle, std::size_t> index;  // entity handle -> position in entries
    Handle handle = 0;
    Handle owner_handle = 0;

    void set_sort_handle(Handle entity, Handle sort) {
        const auto [it, added] = index.try_emplace(entity, entries.size());
        if (added)
            entries.push_back({entity, sort});
        else
            entries[it->second].sort = sort;
    }
    bool operator==(const SortEntitiesTable& o) const {
        return block == o.block && entries == o.entries && handle == o.handle && owner_handle == o.owner_handle;
    }
};

inline void set_sort_handle(SortEntitiesTable& table, Handle entity, Handle sort) {
    table.set_sort_handle(entity, sort);
}

struct RasterVariables {
    static constexpr ObjectKind kKind = ObjectKind::RasterVariables;
    std::int32_t class_version = 0;
    std::int16_t image_frame = 0;
    std::int16_t image_quality = 0;
    std::int16_t units = 0;
    Handle handle = 0;
    Handle owner_handle = 0;
    bool operator==(const RasterVariables&) const = default;
};

// A book colour.
struct DbColor {
    static constexpr ObjectKind kKind = ObjectKind::DbColor;
    Color color = Color::by_layer();
    std::string color_name;
    std::string book_name;
    KeptValue<std::int16_t> stored_index;  // AC1018 and later: the BS before the colour word
    Handle handle = 0;
    Handle owner_handle = 0;
    bool operator==(const DbColor&) const = default;
};

struct WipeoutVariables {
    static constexpr ObjectKind kKind = ObjectKind::WipeoutVariables;
    Handle handle = 0;
    Handle owner_handle = 0;
    std::int16_t display_frame = 0;
    bool operator==(const WipeoutVariables&) const = default;
};

// The document that a PDF, DWF or DGN underlay shows.
struct UnderlayDefinition {
    static constexpr ObjectKind kKind = ObjectKind::UnderlayDefinition;
    std::string file_path;
    std::string name;
    std::string extra_text;
    std::vector<Handle> handles;
    Handle handle = 0;
    Handle owner_handle = 0;
    std::uint8_t kind = 0;  // 0 PDF, 1 DWF, 2 DGN
    bool operator==(const UnderlayDefinition&) const = default;
};

}  // namespace tessark
