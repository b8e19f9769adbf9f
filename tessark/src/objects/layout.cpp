#include "objects/layout.hpp"

#include <cmath>

namespace tessark {

PlotLayoutFlags split_plot_layout_flags(std::int16_t word) {
    const auto w = static_cast<std::uint16_t>(word);
    PlotLayoutFlags f;
    f.residual = static_cast<std::uint16_t>(w & 0x8100u);
    std::size_t k = 0;
    for (unsigned bit = 0; bit < 15; ++bit) {
        if (bit == 8) continue;
        f.bits[k++] = ((w >> bit) & 1u) != 0;
    }
    return f;
}

std::uint8_t normalize_plot_code(std::int16_t scale_type) {
    const auto v = static_cast<std::uint16_t>(scale_type);
    if (v == 0) return 0;
    if (v < 16) return 1;
    if (v < 32) return static_cast<std::uint8_t>(v);
    return 1;
}

namespace {

std::int16_t keep_in(std::int16_t v, std::int16_t lo, std::int16_t hi, std::int16_t otherwise) {
    return v >= lo && v <= hi ? v : otherwise;
}

}  // namespace

PlotSettingsData normalized_plot_settings(const PlotSettingsData& in) {
    PlotSettingsData p = in;
    p.window_min = {std::fmin(in.window_min.x, in.window_max.x), std::fmin(in.window_min.y, in.window_max.y)};
    p.window_max = {std::fmax(in.window_min.x, in.window_max.x), std::fmax(in.window_min.y, in.window_max.y)};
    p.paper_units = in.paper_units == 1 || in.paper_units == 2 ? in.paper_units : 0;
    p.plot_rotation = keep_in(in.plot_rotation, 0, 3, 0);
    p.plot_type = keep_in(in.plot_type, 0, 5, 4);
    p.scale_type = normalize_plot_code(in.scale_type);
    p.shade_plot_mode = keep_in(in.shade_plot_mode, 0, 3, 0);
    p.shade_plot_resolution = keep_in(in.shade_plot_resolution, 0, 5, 2);
    return p;
}

PlotSettingsData plot_settings_to_write(const PlotSettings& ps) {
    PlotSettingsData out = ps.settings;
    if (!ps.as_read) return out;
    const PlotSettingsData& raw = *ps.as_read;
    const PlotSettingsData norm = normalized_plot_settings(raw);
    auto take = [](std::int16_t& held, std::int16_t raw_value, std::int16_t normalised) {
        if (held == normalised) held = raw_value;
    };
    take(out.paper_units, raw.paper_units, norm.paper_units);
    take(out.plot_rotation, raw.plot_rotation, norm.plot_rotation);
    take(out.plot_type, raw.plot_type, norm.plot_type);
    take(out.scale_type, raw.scale_type, norm.scale_type);
    take(out.shade_plot_mode, raw.shade_plot_mode, norm.shade_plot_mode);
    take(out.shade_plot_resolution, raw.shade_plot_resolution, norm.shade_plot_resolution);
    auto same = [](const Vector2& a, const Vector2& b) {
        auto eq = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
        return eq(a.x, b.x) && eq(a.y, b.y);
    };
    if (same(out.window_min, norm.window_min) && same(out.window_max, norm.window_max)) {
        out.window_min = raw.window_min;
        out.window_max = raw.window_max;
    }
    return out;
}

}  // namespace tessark
