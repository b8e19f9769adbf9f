#pragma once
// The fields of the seven surface records that follow their modeler data:
// the surface version (lofted, revolved and swept surfaces from AC1021),
// the two isoline counts and the fields of the surface's kind. One
// description for reading and writing; S is `Surface` when reading and
// `const Surface` when writing.
//
// The curves a surface is made from are embedded before AC1021 (and, for
// extruded and swept surfaces, in every version); a lofted surface names
// its curves by handle from AC1021, and a revolved surface stores no
// profile there.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "entities/kinds/surface.hpp"
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/entities/embedded_entity_fields.hpp"

namespace tessark {

// A 4x4 matrix as 16 BD, row by row.
template <class C, class M>
void matrix_fields(C& c, M& m) {
    for (auto& v : m.m) c.bd(v);
}

// Six BD (draft angle, draft start and end distances, twist angle, scale
// factor, alignment angle), B solid, BS alignment, BS second alignment
// option, B align start, B bank, B base point set, the 3BD reference
// vector, B sweep and B path transform computed, then the sweep entity's
// and the path entity's transforms. The vector stands between the third
// and the fourth bit in the surfaces' records and in the sweep and
// extrusion steps of a solid's history alike: a swept surface of AC1018
// read with the vector after the five bits gets a third BD of code 3,
// which no BD has, and its transform still starts where it should.
template <class C, class O>
void sweep_options_fields(C& c, O& o) {
    c.bd(o.draft_angle);
    c.bd(o.draft_start_distance);
    c.bd(o.draft_end_distance);
    c.bd(o.twist_angle);
    c.bd(o.scale_factor);
    c.bd(o.align_angle);
    c.b(o.is_solid);
    c.bs(o.sweep_alignment);
    c.bs(o.alignment_option_2);
    c.b(o.align_start);
    c.b(o.bank);
    c.b(o.base_point_set);
    c.bd3(o.reference_vector);
    c.b(o.sweep_transform_computed);
    c.b(o.path_transform_computed);
    matrix_fields(c, o.sweep_entity_transform);
    matrix_fields(c, o.path_entity_transform);
}

// A signed BS count of embedded curves; a negative count means none. Each
// curve takes at least its two BL (four bits).
template <class C>
std::size_t embedded_curve_count(C& c, std::size_t n) {
    return c.count_bs(n, 4);
}

// References to curves: each non-null handle is kept (null ones read from
// the list are dropped); writing leaves out those the output does not hold.
template <class C, class V>
void curve_handles(C& c, V& list, std::size_t n) {
    if constexpr (C::kReading) {
        list.clear();
        for (std::size_t i = 0; i < n; ++i) {
            Handle h = 0;
            c.h(h, 5, kNamesKeptRecord);
            if (h != 0) list.push_back(h);
        }
    } else {
        for (auto& h : list) c.h(h, 5, kNamesKeptRecord);
    }
}

template <class C, class D>
void extruded_surface_fields(C& c, D& d) {
    sweep_options_fields(c, d.sweep_options);
    c.bd3(d.sweep_vector);
    matrix_fields(c, d.extruded_entity_matrix);
    embedded_curve_field(c, d.profile_entity);
}

template <class C, class D>
void lofted_surface_fields(C& c, D& d) {
    matrix_fields(c, d.loft_matrix);
    auto reals_and_flags = [&] {
        c.bd(d.start_draft_angle);
        c.bd(d.end_draft_angle);
        c.bd(d.start_draft_magnitude);
        c.bd(d.end_draft_magnitude);
        c.b(d.arc_length_parameterization);
        c.b(d.no_twist);
        c.b(d.align_direction);
        c.b(d.simple_surfaces);
        c.b(d.closed_surfaces);
        c.b(d.is_solid);
        c.b(d.ruled_surface);
        c.b(d.virtual_guide);
    };
    if (!c.ctx().r2007_plus()) {
        const std::size_t sections = embedded_curve_count(c, d.cross_sections.size());
        const std::size_t guides = embedded_curve_count(c, d.guides.size());
        bool has_path = d.path_entity.has_value();
        c.b(has_path);
        reals_and_flags();
        c.bl(d.plane_normal_lofting);
        embedded_curve_items(c, d.cross_sections, sections);
        embedded_curve_items(c, d.guides, guides);
        if (has_path) {
            embedded_curve_field(c, d.path_entity);
        } else if constexpr (C::kReading) {
            d.path_entity.reset();
        }
        if constexpr (C::kReading) {
            d.cross_section_handles.clear();
            d.guide_handles.clear();
            d.path_handle.reset();
        }
    } else {
        c.bl(d.plane_normal_lofting);
        reals_and_flags();
        std::vector<Handle> sections, guides;
        if constexpr (!C::kReading) {
            sections = c.live(d.cross_section_handles);
            guides = c.live(d.guide_handles);
        }
        const std::size_t ns = c.count_bs_handles(sections.size());
        const std::size_t ng = c.count_bs_handles(guides.size());
        curve_handles(c, sections, ns);
        curve_handles(c, guides, ng);
        std::optional<Handle> path = d.path_handle;
        c.h(path, 5);
        if constexpr (C::kReading) {
            d.cross_section_handles = std::move(sections);
            d.guide_handles = std::move(guides);
            d.path_handle = path && *path != 0 ? path : std::nullopt;
            d.cross_sections.clear();
            d.guides.clear();
            d.path_entity.reset();
        }
    }
}

template <class C, class D>
void revolved_surface_fields(C& c, D& d) {
    const bool r2007 = c.ctx().r2007_plus();
    auto drafts_and_flags = [&] {
        c.bd(d.draft_angle);
        c.bd(d.draft_start_distance);
        c.bd(d.draft_end_distance);
        c.bd(d.twist_angle);
        c.b(d.is_solid);
        c.b(d.close_to_axis);
    };
    if (r2007) {
        c.bl(d.revolve_value_1);
        c.bl(d.revolve_value_2);
    } else {
        drafts_and_flags();
        if constexpr (C::kReading) d.revolve_value_1 = d.revolve_value_2 = 0;
    }
    c.bd3(d.axis_point);
    c.bd3(d.axis_vector);
    c.bd(d.revolve_angle);
    c.bd(d.start_angle);
    matrix_fields(c, d.revolved_entity_matrix);
    if (r2007) {
        drafts_and_flags();
        if constexpr (C::kReading) d.profile_entity.reset();
    } else {
        embedded_curve_field(c, d.profile_entity);
    }
}

template <class C, class D>
void swept_surface_fields(C& c, D& d) {
    const bool r2007 = c.ctx().r2007_plus();
    if (r2007) {
        c.bl(d.swept_value);
    } else {
        sweep_options_fields(c, d.sweep_options);
        matrix_fields(c, d.sweep_entity_matrix);
        matrix_fields(c, d.path_entity_matrix);
        if constexpr (C::kReading) d.swept_value = 0;
    }
    embedded_curve_field(c, d.sweep_entity);
    embedded_curve_field(c, d.path_entity);
    if (r2007) {
        sweep_options_fields(c, d.sweep_options);
        if constexpr (C::kReading) {
            d.sweep_entity_matrix = Matrix4::identity();
            d.path_entity_matrix = Matrix4::identity();
        }
    }
}

template <class C, class D>
void nurbs_surface_fields(C& c, D& d) {
    if (!c.ctx().r2013_plus()) {
        if constexpr (C::kReading) d = {};
        return;
    }
    c.bs(d.nurbs_value);
    c.b(d.nurbs_flag);
    for (auto& p : d.nurbs_points) c.bd3(p);
}

// Everything after the modeler data. The kind's fields follow the surface's
// construction data (`surface_data`), whose alternative a reader sets from
// the record's class before the fields run.
template <class C, class S>
void surface_detail_fields(C& c, S& s) {
    const std::size_t kind = s.surface_data.index();
    if (c.ctx().r2007_plus() && kind >= 3 && kind <= 5) {
        c.bs(s.class_version);
    } else if constexpr (C::kReading) {
        s.class_version = 1;
    }
    c.bs(s.u_isolines);
    c.bs(s.v_isolines);
    if (auto* d = std::get_if<ExtrudedSurfaceData>(&s.surface_data)) extruded_surface_fields(c, *d);
    if (auto* d = std::get_if<LoftedSurfaceData>(&s.surface_data)) lofted_surface_fields(c, *d);
    if (auto* d = std::get_if<RevolvedSurfaceData>(&s.surface_data)) revolved_surface_fields(c, *d);
    if (auto* d = std::get_if<SweptSurfaceData>(&s.surface_data)) swept_surface_fields(c, *d);
    if (auto* d = std::get_if<NurbsSurfaceData>(&s.surface_data)) nurbs_surface_fields(c, *d);
}

}  // namespace tessark
