#pragma once
#include <cstdint>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "document/color.hpp"
#include "document/handle.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

struct MLineStyleElement {
    std::string line_type;  // line-type name
    double offset = 0.0;
    Color color = Color::by_layer();
    // The line type as the record holds it: an index into the line-type
    // table before AC1032 (32767 ByLayer), a handle from AC1032.
    std::int16_t line_type_index = 0x7FFF;
    Handle line_type_handle = 0;
    bool operator==(const MLineStyleElement&) const = default;
};

// A multiline style. The flags stand in the order of the DXF flag values 1,
// 2, 16, 32, 64, 256, 512 and 1024.
struct MLineStyle {
    static constexpr ObjectKind kKind = ObjectKind::MLineStyle;
    std::string name;
    std::string description;
    Color fill_color = Color::by_layer();
    bool fill_on = false;
    bool display_miters = false;
    bool start_square_cap = false;
    bool start_inner_arcs_cap = false;
    bool start_round_cap = false;
    bool end_square_cap = false;
    bool end_inner_arcs_cap = false;
    bool end_round_cap = false;
    double start_angle = std::numbers::pi / 2;
    double end_angle = std::numbers::pi / 2;
    std::vector<MLineStyleElement> elements;
    std::uint16_t other_flag_bits = 0;  // bits of the record's flag word that name no flag
    Handle handle = 0;
    Handle owner_handle = 0;
    bool operator==(const MLineStyle&) const = default;
};

inline MLineStyle new_mline_style(std::string name) {
    MLineStyle s;
    s.name = std::move(name);
    return s;
}

// A named selection of entities.
struct Group {
    static constexpr ObjectKind kKind = ObjectKind::Group;
    std::string name;
    std::string description;
    std::vector<Handle> entities;
    Handle handle = 0;
    Handle owner_handle = 0;
    bool unnamed = false;
    bool selectable = false;
    bool operator==(const Group&) const = default;
};

}  // namespace tessark
