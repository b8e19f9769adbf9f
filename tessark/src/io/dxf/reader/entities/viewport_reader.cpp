// The reader of VIEWPORT records: the rectangle on the sheet, the view it
// shows, its snap, grid and coordinate system, its display settings and its
// frozen layers.
#include <cstdint>

#include "entities/kinds/viewport.hpp"
#include "io/dxf/reader/loop/kind_records.hpp"

namespace tessark {

namespace {

// A per-axis value (snap base, snap and grid spacing): a value that is no
// real clears what an earlier pair set, so that the default comes back.
struct AxisValue {
    std::optional<double> v;
};
// Writes the field even when it reports failure, unlike the other takers here, which leave their
// field alone on a bad value.
bool take_axis_value(const DxfPair& p, AxisValue& f) {
    f.v = p.value.as_double();
    return f.v.has_value();
}

// The state of one record while it is read. The axis values wait beside the viewport, because
// writing them straight into it would destroy the defaults that a cleared value has to fall back
// to.
struct ViewportRead {
    Viewport e = new_viewport();
    std::array<AxisValue, 6> axes{};  // 13, 23, 14, 24, 15, 25
};

// The index is a template argument, so each code gets a plain function bound to its own slot of
// axes.
template <std::size_t I>
bool take_axis(const DxfPair& p, ViewportRead& s) {
    return take_axis_value(p, s.axes[I]);
}

using VR = Rows<ViewportRead>;
// Adapts a taker for one field to a table whose rows work on ViewportRead, by reaching through
// s.e. Field and taker are template arguments, so the lambda captures nothing.
template <auto M, auto T>
constexpr CodeRow<ViewportRead> vp(std::int32_t code) {
    return VR::with(code, [](const DxfPair& p, ViewportRead& s) { return T(p, s.e.*M); });
}

// The word is read as signed and then reinterpreted bit for bit, so a word with its top bit set
// survives: -1 becomes 0xFFFFFFFF.
bool take_status(const DxfPair& p, ViewportStatus& f) {
    const auto v = p.value.as_i32();
    if (v) f = ViewportStatus::from_word(static_cast<std::uint32_t>(*v));
    return v.has_value();
}
// Integers outside 0 to 6 become 0, so 7 gives 0 and not 6.
bool take_render_mode(const DxfPair& p, std::uint8_t& f) {
    const auto v = p.value.as_i16();
    if (v) f = (*v >= 0 && *v <= 6) ? static_cast<std::uint8_t>(*v) : 0;
    return v.has_value();
}
bool take_lighting_flag(const DxfPair& p, bool& f) {
    if (const auto b = p.value.as_bool()) return f = *b, true;
    return false;
}
// Each pair adds one handle, in record order and with duplicates kept; text that is no hexadecimal
// handle adds nothing.
bool append_frozen_layer(const DxfPair& p, std::vector<Handle>& f) {
    if (const auto h = try_parse_hex_handle(p.text)) return f.push_back(*h), true;
    return false;
}
// Shares its field with take_ambient_rgb, so the later of a 63 and a 421 pair decides the color.
// Numbers beyond 16 bits are refused before the cast could wrap them.
bool take_ambient_number(const DxfPair& p, Color& f) {
    const auto v = parse_integer_text(trim_unicode_space(p.text));
    if (!v || *v < -32768 || *v > 32767) return false;
    f = color_from_index(static_cast<std::int16_t>(*v));
    return true;
}
bool take_ambient_rgb(const DxfPair& p, Color& f) {
    const auto v = parse_integer_text(trim_unicode_space(p.text));
    if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max())
        return false;
    f = true_color(*v);
    return true;
}

constexpr CodeRow<ViewportRead> kViewportCodes[] = {
    vp<&Viewport::style_sheet, take_text>(1),
    VR::with(13, take_axis<0>),
    VR::with(23, take_axis<1>),
    VR::with(14, take_axis<2>),
    VR::with(24, take_axis<3>),
    VR::with(15, take_axis<4>),
    VR::with(25, take_axis<5>),
    vp<&Viewport::width, take_real>(40),
    vp<&Viewport::height, take_real>(41),
    vp<&Viewport::lens_length, take_real>(42),
    vp<&Viewport::front_clip_z, take_real>(43),
    vp<&Viewport::back_clip_z, take_real>(44),
    vp<&Viewport::view_height, take_real>(45),
    vp<&Viewport::snap_angle, take_degrees>(50),
    vp<&Viewport::twist_angle, take_degrees>(51),
    vp<&Viewport::major_grid_frequency, take_i16<std::int16_t>>(61),
    vp<&Viewport::ambient_color, take_ambient_number>(63),
    vp<&Viewport::viewport_id, take_i16<std::int16_t>>(69),
    vp<&Viewport::ucs_per_viewport, take_flag16>(71),
    vp<&Viewport::circle_zoom, take_i16<std::int16_t>>(72),
    vp<&Viewport::ucs_ortho_type, take_i16<std::int16_t>>(79),
    vp<&Viewport::status, take_status>(90),
    vp<&Viewport::brightness, take_real>(141),
    vp<&Viewport::contrast, take_real>(142),
    vp<&Viewport::elevation, take_real>(146),
    vp<&Viewport::shade_plot_mode, take_i16<std::int16_t>>(170),
    vp<&Viewport::render_mode, take_render_mode>(281),
    vp<&Viewport::default_lighting_type, take_i16<std::int16_t>>(282),
    vp<&Viewport::default_lighting, take_lighting_flag>(292),
    vp<&Viewport::frozen_layers, append_frozen_layer>(331),
    vp<&Viewport::background_handle, take_handle>(332),
    vp<&Viewport::shade_plot_handle, take_handle>(333),
    vp<&Viewport::clip_boundary_handle, take_handle>(340),
    vp<&Viewport::named_ucs_handle, take_handle>(345),
    vp<&Viewport::base_ucs_handle, take_handle>(346),
    vp<&Viewport::visual_style_handle, take_handle>(348),
    vp<&Viewport::sun_handle, take_handle>(361),
    vp<&Viewport::ambient_color, take_ambient_rgb>(421),
};

}  // namespace

EntityResult read_viewport_record(DxfPairReader& r) {
    ViewportRead s;
    Viewport& e = s.e;
    // The positions in this list are the indices used below: 0 is code 10, 1 is 12, 2 is 16, and
    // so on. 13, 14 and 15 are not listed, because their axes need the clearing rule of AxisValue.
    auto pts = points(10, 12, 16, 17, 110, 111, 112);
    auto st = read_kind_record<ViewportRead>(r, e.common, pts, {}, kViewportCodes, s);
    if (!st) return fail(st.error());
    e.center = pts.get(0, e.center);
    // Only x and y are taken; z is set to 0 even if the record gives a 32 pair.
    if (pts.acc[1].complete()) e.view_center = {*pts.acc[1].x, *pts.acc[1].y, 0.0};
    e.view_direction = pts.get(2, e.view_direction);
    e.view_target = pts.get(3, e.view_target);
    e.ucs_origin = pts.get(4, e.ucs_origin);
    e.ucs_x_axis = pts.get(5, e.ucs_x_axis);
    e.ucs_y_axis = pts.get(6, e.ucs_y_axis);
    const auto axis = [&](std::size_t i, double& f) {
        // An empty slot leaves the value from new_viewport(). A 14 pair with 5 followed by a 14
        // without a real ends with slot 2 empty, so the x snap spacing is the default and not 5.
        if (s.axes[i].v) f = *s.axes[i].v;
    };
    axis(0, e.snap_base.x);
    axis(1, e.snap_base.y);
    axis(2, e.snap_spacing.x);
    axis(3, e.snap_spacing.y);
    axis(4, e.grid_spacing.x);
    axis(5, e.grid_spacing.y);
    // e refers into s, so this move empties s.e and has to be the last use of either.
    return std::optional<EntityType>(EntityType(std::move(e)));
}

}  // namespace tessark
