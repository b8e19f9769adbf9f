#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// The plot layout flag word: its bits 8 and 15 kept as a word, the other
// fourteen bits (0 to 7, 9 to 14, in bit order) as flags.
struct PlotLayoutFlags {
    std::uint16_t residual = 0;
    std::array<bool, 14> bits{};
    bool operator==(const PlotLayoutFlags&) const = default;
};

PlotLayoutFlags split_plot_layout_flags(std::int16_t word);

// The page setup that a plot settings object holds and a layout begins with.
struct PlotSettingsData {
    std::string page_setup_name;
    std::string printer_name;
    PlotLayoutFlags plot_layout_flags;
    double margin_left = 0.0, margin_bottom = 0.0, margin_right = 0.0, margin_top = 0.0;
    double paper_width = 0.0, paper_height = 0.0;
    std::string paper_size;
    Vector2 plot_origin;
    std::int16_t paper_units = 0;
    std::int16_t plot_rotation = 0;
    std::int16_t plot_type = 5;
    Vector2 window_min, window_max;
    std::string plot_view_name;
    double real_world_units = 1.0, drawing_units = 1.0;
    std::string style_sheet;
    std::int16_t scale_type = 0;
    double scale_factor = 1.0;
    Vector2 paper_image_origin;
    std::int16_t shade_plot_mode = 0;
    std::int16_t shade_plot_resolution = 0;
    std::uint16_t shade_plot_dpi = 300;  // custom shade-plot resolution
    Handle plot_view = 0;
    Handle visual_style = 0;  // shade-plot visual style
    bool operator==(const PlotSettingsData&) const = default;
};

// A named page setup. Its codes are held normalised (paper units 0..2, plot
// rotation 0..3, plot type 0..5 and so on) and its window corners in order.
struct PlotSettings {
    static constexpr ObjectKind kKind = ObjectKind::PlotSettings;
    PlotSettingsData settings;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    // The page setup as the record gave it (codes and corners before
    // normalising). The writer takes a code or the corners from here while
    // they still give the held values, so that an unchanged page setup is
    // written back with its own values. Not part of the value.
    std::optional<PlotSettingsData> as_read;
    bool operator==(const PlotSettings& o) const {
        return settings == o.settings && handle == o.handle && owner_handle == o.owner_handle && links == o.links;
    }
};

// The normalising of a page setup's codes and window.
std::uint8_t normalize_plot_code(std::int16_t scale_type);
PlotSettingsData normalized_plot_settings(const PlotSettingsData& as_read);
// The values to write: the held ones, with each code (and the window) taken
// from `as_read` where normalising it gives the held value.
PlotSettingsData plot_settings_to_write(const PlotSettings& p);

struct Layout {
    static constexpr ObjectKind kKind = ObjectKind::Layout;
    PlotSettingsData settings;  // codes as read, not normalised
    std::string name;
    std::uint16_t tab_order = 0;
    std::int16_t layout_flags = 0;
    Vector3 ucs_origin;
    Vector2 limits_min;
    Vector2 limits_max{12.0, 9.0};
    Vector3 insertion_base;
    Vector3 ucs_x_axis{1, 0, 0};
    Vector3 ucs_y_axis{0, 1, 0};
    double elevation = 0.0;
    std::int16_t ortho_view_type = 0;
    Vector3 extents_min;
    Vector3 extents_max;
    std::vector<Handle> viewports;
    Handle block_record = 0;  // the block record it shows
    Handle last_active_viewport = 0;
    Handle base_ucs = 0;
    Handle named_ucs = 0;
    std::optional<std::vector<std::pair<std::int32_t, std::string>>> dxf_pairs;  // kept group pairs
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    bool operator==(const Layout&) const = default;
};

inline PlotSettings new_plot_settings(std::string page_setup_name) {
    PlotSettings p;
    p.settings.page_setup_name = std::move(page_setup_name);
    return p;
}

inline Layout new_layout(std::string name) {
    Layout l;
    l.name = std::move(name);
    return l;
}

}  // namespace tessark
