/*
 * Turns an entity into one string by trying its possible types in turn and streaming the numbers
 * of the first match, so that a test can compare two entities as plain strings. drawn_geometry
 * takes the simple kinds itself and hands the rest to geometry_of, which passes its own stream to
 * hatch_path_text for each boundary path. Apart from dimensions, the string does not name the kind
 * that wrote it, and a kind without a branch gives an empty string, so a caller has to compare
 * kinds separately.
 */
#pragma once
// The geometry of an entity that a conversion must keep, as text for a
// readable diff.
#include <sstream>
#include <string>

#include "entities/entity.hpp"

namespace conversion_test {

using namespace tessark;

// The edges of a hatch path, every number they hold but the fit data of
// spline edges, which targets before AC1024 do not store.
inline void hatch_path_text(std::ostringstream& s, const BoundaryPath& path) {
    // Handles enter only as a count, so a path whose boundary handles changed value but not number
    // gives the same text. The stream comes from the caller, and with it the precision the numbers
    // are printed at.
    s << " [" << path.flags << ' ' << path.boundary_handles.size();
    for (const BoundaryEdge& edge : path.edges) {
        // The index of the alternative stands before the numbers, so an edge that came back as
        // another kind differs in the text even where its numbers happen to agree.
        s << ' ' << edge.index() << ':';
        if (const auto* l = std::get_if<LineEdge>(&edge)) {
            s << l->start.x << ',' << l->start.y << ',' << l->end.x << ',' << l->end.y;
        } else if (const auto* a = std::get_if<CircularArcEdge>(&edge)) {
            s << a->center.x << ',' << a->center.y << ',' << a->radius << ',' << a->start_angle << ','
              << a->end_angle << ',' << a->counter_clockwise;
        } else if (const auto* e = std::get_if<EllipticArcEdge>(&edge)) {
            s << e->center.x << ',' << e->center.y << ',' << e->major_axis.x << ',' << e->major_axis.y << ','
              << e->minor_ratio << ',' << e->start_angle << ',' << e->end_angle << ',' << e->counter_clockwise;
        } else if (const auto* sp = std::get_if<SplineEdge>(&edge)) {
            s << sp->degree << ',' << sp->rational << ',' << sp->periodic << " k";
            // A comma before each number and a letter before each list keep the lists apart: knots
            // 0 and 1 with no control points give " k,0,1 c", and an empty list leaves just its
            // letter.
            for (double k : sp->knots) s << ',' << k;
            s << " c";
            for (const auto& c : sp->control_points) s << ',' << c.x << ',' << c.y << ',' << c.weight;
        } else if (const auto* pl = std::get_if<PolylineEdge>(&edge)) {
            s << pl->closed;
            for (const auto& v : pl->vertices) s << ',' << v.x << ',' << v.y << ',' << v.bulge;
        }
    }
    s << ']';
}

// The planar kinds: texts, inserts, polylines, splines, dimensions, hatches
// and meshes; nothing for the others. Every point, vertex (with widths and
// bulges), knot, hatch edge, dimension point and measurement, text string,
// insert scale and attribute is in the text, so that two entities with the
// same text have the same geometry.
inline std::string geometry_of(const EntityType& e) {
    std::ostringstream s;
    // Seventeen significant digits tell any two doubles apart, so equal text means equal values
    // with no tolerance. At the default of six, 100000.1 and 100000.2 would both print as 100000.
    // A negative zero prints as -0 and so differs from 0.
    s.precision(17);
    auto p = [&](const Vector3& v) { s << '(' << v.x << ',' << v.y << ',' << v.z << ')'; };
    if (const auto* t = e.get_if<Text>()) {
        s << t->value << ' ' << t->style_name << ' ' << t->text_height << ' ' << t->rotation << ' ' << t->width_factor
          << ' ' << t->oblique_angle << ' ' << t->thickness << ' ';
        p(t->insertion_point);
        // A text without an alignment point writes two point groups and one with it writes three,
        // so a lost point differs from one at the origin.
        if (t->alignment_point) p(*t->alignment_point);
        p(t->normal);
    } else if (const auto* m = e.get_if<MText>()) {
        s << m->contents << ' ' << m->style_name << ' ' << m->text_height << ' ' << m->rotation << ' '
          << m->reference_width << ' ' << int(m->attachment_point) << ' ';
        p(m->insertion_point);
        p(m->normal);
    } else if (const auto* i = e.get_if<Insert>()) {
        s << i->block_name << ' ' << i->x_scale << ' ' << i->y_scale << ' ' << i->z_scale << ' ' << i->rotation << ' '
          << i->column_count << 'x' << i->row_count;
        p(i->insertion_point);
        p(i->normal);
        for (const auto& a : i->attributes) {
            s << " [" << a.tag << '=' << a.value << ' ' << a.text_height << ' ' << a.rotation;
            p(a.insertion_point);
            p(a.alignment_point);
            s << ']';
        }
    } else if (const auto* l = e.get_if<LwPolyline>()) {
        for (const auto& v : l->vertices)
            s << v.position.x << ',' << v.position.y << ',' << v.bulge << ',' << v.start_width << ',' << v.end_width
              << ';';
        s << l->closed << ' ' << l->constant_width << ' ' << l->elevation;
    } else if (const auto* p2 = e.get_if<Polyline2D>()) {
        s << p2->flags << ' ';
        for (const auto& v : p2->vertices) {
            p(v.position);
            s << v.bulge << ',' << v.start_width << ',' << v.end_width << ';';
        }
    } else if (const auto* p3 = e.get_if<Polyline3D>()) {
        for (const auto& v : p3->vertices) p(v.position);
        s << p3->closed;
    } else if (const auto* sp = e.get_if<Spline>()) {
        // The list sizes come first, so a lost knot or point shows at the head of a diff before
        // the long lists begin.
        s << sp->degree << ' ' << sp->control_points.size() << ' ' << sp->knots.size() << ' ' << sp->fit_points.size()
          << ' ' << sp->closed << " k";
        for (double k : sp->knots) s << ',' << k;
        s << " c";
        for (const auto& c : sp->control_points) p(c);
        s << " w";
        for (double w : sp->weights) s << ',' << w;
        s << " f";
        for (const auto& f : sp->fit_points) p(f);
        p(sp->start_tangent);
        p(sp->end_tangent);
    } else if (const auto* d = e.get_if<Dimension>()) {
        const DimensionData& data = d->data();
        s << d->object_name() << ' ' << data.block_name << ' ' << data.style_name << ' ' << data.measurement << ' '
          << data.text << ' ';
        p(data.text_midpoint);
        // The points depend on the kind of dimension, so the visitor takes those the held
        // alternative hands to the callback. The generic lambda is compiled for each alternative:
        // one without for_box_points would not build.
        std::visit([&](const auto& k) { k.for_box_points([&](const Vector3& v) { p(v); }); }, d->kind);
    } else if (const auto* h = e.get_if<Hatch>()) {
        s << h->pattern_name << ' ' << h->boundary_paths.size() << ' ' << h->solid_fill << ' ' << h->elevation;
        for (const auto& path : h->boundary_paths) hatch_path_text(s, path);
    } else if (const auto* f = e.get_if<PolyfaceMesh>()) {
        s << f->vertices.size() << ' ' << f->faces.size();
        for (const auto& v : f->vertices) p(v.position);
        for (const auto& face : f->faces)
            s << ' ' << face.vertex_indices[0] << ',' << face.vertex_indices[1] << ',' << face.vertex_indices[2] << ','
              << face.vertex_indices[3];
    } else if (const auto* g = e.get_if<PolygonMesh>()) {
        s << g->vertices.size() << ' ' << g->m_vertex_count << ' ' << g->n_vertex_count << ' ' << g->flags;
        for (const auto& v : g->vertices) p(v.position);
    }
    return s.str();
}

// The same for every kind of the DXF reader: the planar kinds and the
// points, lines, arcs, circles, ellipses, four-cornered kinds, rays and
// tolerance frames.
inline std::string drawn_geometry(const EntityType& e) {
    std::ostringstream s;
    // This stream is separate from the one in geometry_of, so it needs the precision set again.
    s.precision(17);
    auto p = [&](const Vector3& v) { s << '(' << v.x << ',' << v.y << ',' << v.z << ')'; };
    if (const auto* x = e.get_if<Point>()) {
        p(x->position);
        s << x->thickness;
    } else if (const auto* l = e.get_if<Line>()) {
        p(l->start_point);
        p(l->end_point);
        s << l->thickness;
    } else if (const auto* c = e.get_if<Circle>()) {
        p(c->center);
        s << c->radius;
    } else if (const auto* a = e.get_if<Arc>()) {
        p(a->center);
        s << a->radius << ' ' << a->start_angle << ' ' << a->end_angle;
    } else if (const auto* el = e.get_if<Ellipse>()) {
        p(el->center);
        p(el->major_axis);
        s << el->minor_axis_ratio << ' ' << el->start_parameter << ' ' << el->end_parameter;
    } else if (const auto* so = e.get_if<Solid>()) {
        // Looping over addresses avoids copying the corners; their stored order is kept, so two
        // swapped corners change the text.
        for (const Vector3* v : {&so->first_corner, &so->second_corner, &so->third_corner, &so->fourth_corner}) p(*v);
    } else if (const auto* f = e.get_if<Face3D>()) {
        for (const Vector3* v : {&f->first_corner, &f->second_corner, &f->third_corner, &f->fourth_corner}) p(*v);
        s << int(f->invisible_edges);
    } else if (const auto* r = e.get_if<Ray>()) {
        p(r->base_point);
        p(r->direction);
    } else if (const auto* xl = e.get_if<XLine>()) {
        p(xl->base_point);
        p(xl->direction);
    } else if (const auto* t = e.get_if<Tolerance>()) {
        s << t->text << ' ' << t->dimension_style_name << ' ';
        p(t->insertion_point);
        p(t->x_axis_direction);
    } else if (const auto* d = e.get_if<AttributeDefinition>()) {
        // geometry_of has no branch for attribute definitions; without this one their text would
        // be empty and any two would compare equal.
        s << d->tag << ' ' << d->prompt << ' ' << d->default_value << ' ' << d->text_height << ' ';
        p(d->insertion_point);
    } else {
        // Leaves before the layer is added, so only the kinds handled above carry it: a line on
        // layer WALLS ends in " layer WALLS", a hatch has no such ending.
        return geometry_of(e);
    }
    const EntityCommon& common = entity_common(e);
    s << " layer " << common.layer;
    return s.str();
}

}  // namespace conversion_test
