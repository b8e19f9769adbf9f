#pragma once
// The fields of the simple geometric entity records and of the viewport,
// one description for reading and writing. K is the kind when reading and
// the const kind when writing.
#include <cstdint>

#include "entities/entity_type.hpp"
#include "compound_file/ole2frame_data.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

template <class C, class K>
void point_fields(C& c, K& e) {
    c.bd3(e.position);
    c.bt(e.thickness);
    c.be(e.normal);
    c.bd(e.x_axis_angle);
}

// From R2000 the line is compressed: a bit saying both z are 0, each end
// coordinate as a DD against the start's.
template <class C, class K>
void line_fields(C& c, K& e) {
    if (!c.ctx().r2000_plus()) {
        c.bd3(e.start_point);
        c.bd3(e.end_point);
    } else {
        bool z_zero = false;
        if constexpr (!C::kReading) z_zero = e.start_point.z == 0.0 && e.end_point.z == 0.0;
        c.b(z_zero);
        c.rd(e.start_point.x);
        c.dd(e.end_point.x, e.start_point.x);
        c.rd(e.start_point.y);
        c.dd(e.end_point.y, e.start_point.y);
        if (!z_zero) {
            c.rd(e.start_point.z);
            c.dd(e.end_point.z, e.start_point.z);
        } else if constexpr (C::kReading) {
            e.start_point.z = 0.0;
            e.end_point.z = 0.0;
        }
    }
    c.bt(e.thickness);
    c.be(e.normal);
}

template <class C, class K>
void circle_fields(C& c, K& e) {
    c.bd3(e.center);
    c.bd(e.radius);
    c.bt(e.thickness);
    c.be(e.normal);
}

template <class C, class K>
void arc_fields(C& c, K& e) {
    circle_fields(c, e);
    c.bd(e.start_angle);
    c.bd(e.end_angle);
}

// The ellipse's normal is three plain BD, not BE.
template <class C, class K>
void ellipse_fields(C& c, K& e) {
    c.bd3(e.center);
    c.bd3(e.major_axis);
    c.bd3(e.normal);
    c.bd(e.minor_axis_ratio);
    c.bd(e.start_parameter);
    c.bd(e.end_parameter);
}

// RAY and XLINE share one body.
template <class C, class K>
void ray_fields(C& c, K& e) {
    c.bd3(e.base_point);
    c.bd3(e.direction);
}

// SOLID and TRACE: one elevation for the four corners (the first corner's z).
template <class C, class K>
void solid_fields(C& c, K& e) {
    c.bt(e.thickness);
    double elevation = 0.0;
    if constexpr (!C::kReading) elevation = e.first_corner.z;
    c.bd(elevation);
    c.rd2(e.first_corner);
    c.rd2(e.second_corner);
    c.rd2(e.third_corner);
    c.rd2(e.fourth_corner);
    if constexpr (C::kReading) {
        e.first_corner.z = e.second_corner.z = e.third_corner.z = e.fourth_corner.z = elevation;
    }
    c.be(e.normal);
}

// From R2000 the face is compressed: a bit for "no edge flags", a bit for
// "first z is 0", each later corner as DD against the one before.
template <class C, class K>
void face3d_fields(C& c, K& e) {
    std::int16_t flags = 0;
    if constexpr (!C::kReading) flags = e.invisible_edges;
    if (!c.ctx().r2000_plus()) {
        c.bd3(e.first_corner);
        c.bd3(e.second_corner);
        c.bd3(e.third_corner);
        c.bd3(e.fourth_corner);
        c.bs(flags);
    } else {
        bool no_flags = flags == 0;
        bool z_zero = false;
        if constexpr (!C::kReading)
            z_zero = e.first_corner.z == 0.0 && e.second_corner.z == 0.0 && e.third_corner.z == 0.0 &&
                     e.fourth_corner.z == 0.0;
        c.b(no_flags);
        c.b(z_zero);
        c.rd(e.first_corner.x);
        c.rd(e.first_corner.y);
        if (!z_zero) c.rd(e.first_corner.z);
        else if constexpr (C::kReading) e.first_corner.z = 0.0;
        auto corner = [&](auto& p, const auto& prev) {
            c.dd(p.x, prev.x);
            c.dd(p.y, prev.y);
            c.dd(p.z, prev.z);
        };
        corner(e.second_corner, e.first_corner);
        corner(e.third_corner, e.second_corner);
        corner(e.fourth_corner, e.third_corner);
        if (!no_flags) c.bs(flags);
    }
    if constexpr (C::kReading) e.invisible_edges = static_cast<std::uint8_t>(flags & 0xFF);
}

// Thickness is a plain BD and the normal three BD here; the style (shape
// file) is a handle, stored as present even when 0.
template <class C, class K>
void shape_fields(C& c, K& e) {
    c.bd3(e.insertion_point);
    c.bd(e.size);
    c.bd(e.rotation);
    c.bd(e.width_factor);
    c.bd(e.oblique_angle);
    c.bd(e.thickness);
    c.bs(e.shape_number);
    c.bd3(e.normal);
    c.h(e.shape_file_handle, 5, kNamesKeptRecord);
}

// The feature-control frame. R13 and R14 lead with a 16-bit value, the
// text height and the gap, which later versions take from the dimension
// style; the style itself is a handle.
template <class C, class K>
void tolerance_fields(C& c, K& e) {
    if (!c.ctx().r2000_plus()) {
        c.bs(e.legacy_word);
        c.bd(e.text_height);
        c.bd(e.dimension_gap);
    }
    c.bd3(e.insertion_point);
    c.bd3(e.x_axis_direction);
    c.bd3(e.normal);
    c.t(e.text);
    c.h(e.dimension_style_handle, 5, kNamesKeptRecord);
}

// The viewport: the main-stream fields, then its handles.
template <class C, class K>
void viewport_fields(C& c, K& e) {
    const RecordContext& ctx = c.ctx();
    c.bd3(e.center);
    c.bd(e.width);
    c.bd(e.height);
    c.bd3(e.view_target);
    c.bd3(e.view_direction);
    c.bd(e.twist_angle);
    c.bd(e.view_height);
    c.bd(e.lens_length);
    c.bd(e.front_clip_z);
    c.bd(e.back_clip_z);
    c.bd(e.snap_angle);
    c.rd2(e.view_center);
    c.rd2(e.snap_base);
    c.rd2(e.snap_spacing);
    c.rd2(e.grid_spacing);
    c.bs(e.circle_zoom);
    if (ctx.r2007_plus()) {
        std::int16_t major = 0;
        if constexpr (!C::kReading) major = e.major_grid_frequency < 1 ? std::int16_t{5} : e.major_grid_frequency;
        c.bs(major);
        if constexpr (C::kReading) e.major_grid_frequency = major;
    }
    // Frozen layers: the count here, the handles below; zero handles are
    // consumed but not kept.
    const std::size_t frozen = c.count_bl_handles(e.frozen_layers.size());
    std::uint32_t status = 0;
    if constexpr (!C::kReading) status = e.status.to_word();
    c.bl(status);
    if constexpr (C::kReading) e.status = ViewportStatus::from_word(status);
    c.t(e.style_sheet);
    std::uint8_t render_mode = e.render_mode;
    c.rc(render_mode);
    if constexpr (C::kReading) e.render_mode = render_mode < 7 ? render_mode : 0;
    c.b(e.ucs_at_origin);
    c.b(e.ucs_per_viewport);
    c.bd3(e.ucs_origin);
    c.bd3(e.ucs_x_axis);
    c.bd3(e.ucs_y_axis);
    c.bd(e.elevation);
    c.bs(e.ucs_ortho_type);
    if (ctx.r2004_plus()) c.bs(e.shade_plot_mode);
    if (ctx.r2007_plus()) {
        c.b(e.default_lighting);
        std::uint8_t lighting = static_cast<std::uint8_t>(e.default_lighting_type);
        c.rc(lighting);
        if constexpr (C::kReading) e.default_lighting_type = lighting;
        c.bd(e.brightness);
        c.bd(e.contrast);
        c.cmc(e.ambient_color);
    }

    const std::uint8_t frozen_code = ctx.r2004_plus() ? 4 : 5;
    if constexpr (C::kReading) {
        e.frozen_layers.clear();
        for (std::size_t i = 0; i < frozen; ++i) {
            Handle h = 0;
            c.h(h, frozen_code, kNamesKeptRecord);
            if (h != 0) e.frozen_layers.push_back(h);
        }
    } else {
        for (auto& h : e.frozen_layers) c.h(h, frozen_code, kNamesKeptRecord);
    }
    c.h(e.clip_boundary_handle, 5, kNamesKeptRecord);
    if (ctx.version == DwgVersion::AC1015) {
        Handle header = 0;  // the viewport entity header, not kept
        c.h(header, 5, kNamesKeptRecord);
    }
    c.h(e.named_ucs_handle, 5, kNamesKeptRecord);
    c.h(e.base_ucs_handle, 5, kNamesKeptRecord);
    if (ctx.r2007_plus()) {
        c.h(e.background_handle, 4);
        c.h(e.visual_style_handle, 5);
        c.h(e.shade_plot_handle, 4);
        c.h(e.sun_handle, 3);
    }
}

}  // namespace tessark

namespace tessark {

// OLE2FRAME: object type, the tile mode (from R2000), the data (the frame
// header and the compound file) and a trailing byte (from R2000).
template <class C, class K>
void ole2frame_fields(C& c, K& e) {
    const bool r2000 = c.ctx().r2000_plus();
    std::uint16_t type = e.object_type;
    c.bs(type);
    if constexpr (C::kReading) e.object_type = type == 1 || type == 3 ? type : 2;
    if (r2000) {
        std::uint16_t mode = 0;
        if constexpr (!C::kReading) mode = e.in_paper_space ? 1 : (e.tile_mode == 1 ? 0 : e.tile_mode);
        c.bs(mode);
        if constexpr (C::kReading) {
            e.tile_mode = mode;
            e.in_paper_space = mode == 1;
        }
    }
    if constexpr (C::kReading) {
        std::vector<std::uint8_t> bytes;
        c.bytes(bytes, c.count_bl(0, 8));
        Ole2FrameData data = parse_ole2frame_data(bytes);
        e.compound_file = std::move(data.compound_file);
        e.frame_header = std::move(data.header);
        e.upper_left_corner = data.first_corner;
        e.lower_right_corner = data.opposite_corner;
    } else {
        const std::vector<std::uint8_t> bytes =
            write_ole2frame_data(e.compound_file, e.frame_header, e.upper_left_corner, e.lower_right_corner);
        c.bytes(bytes, c.count_bl(bytes.size(), 8));
    }
    if (r2000) c.rc(e.trailing_byte);
}

}  // namespace tessark
