#pragma once
// The geometry of an entity that a conversion must keep, as text for a
// readable diff.
#include <sstream>
#include <string>

#include "entities/entity.hpp"

namespace conversion_test {

using namespace tessark;

// The planar kinds: texts, inserts, polylines, splines, dimensions, hatches
// and meshes; nothing for the others.
inline std::string geometry_of(const EntityType& e) {
    std::ostringstream s;
    s.precision(17);
    auto p = [&](const Vector3& v) { s << '(' << v.x << ',' << v.y << ',' << v.z << ')'; };
    if (const auto* t = e.get_if<Text>()) {
        s << t->value << ' ' << t->style_name << ' ' << t->text_height << ' ';
        p(t->insertion_point);
    } else if (const auto* m = e.get_if<MText>()) {
        s << m->contents << ' ' << m->style_name << ' ' << m->text_height << ' ' << m->rotation << ' ';
        p(m->insertion_point);
    } else if (const auto* i = e.get_if<Insert>()) {
        s << i->block_name << ' ' << i->x_scale << ' ' << i->y_scale << ' ' << i->z_scale << ' ' << i->rotation;
        p(i->insertion_point);
        for (const auto& a : i->attributes) s << " [" << a.tag << '=' << a.value << ']';
    } else if (const auto* l = e.get_if<LwPolyline>()) {
        for (const auto& v : l->vertices)
            s << v.position.x << ',' << v.position.y << ',' << v.bulge << ',' << v.start_width << ',' << v.end_width
              << ';';
        s << l->closed;
    } else if (const auto* p2 = e.get_if<Polyline2D>()) {
        for (const auto& v : p2->vertices) {
            p(v.position);
            s << v.bulge << ',' << v.start_width << ',' << v.end_width << ';';
        }
    } else if (const auto* p3 = e.get_if<Polyline3D>()) {
        for (const auto& v : p3->vertices) p(v.position);
        s << p3->closed;
    } else if (const auto* sp = e.get_if<Spline>()) {
        s << sp->degree << ' ' << sp->control_points.size() << ' ' << sp->knots.size() << ' ' << sp->fit_points.size();
        for (const auto& c : sp->control_points) p(c);
    } else if (const auto* d = e.get_if<Dimension>()) {
        const DimensionData& data = d->data();
        s << d->object_name() << ' ' << data.block_name << ' ' << data.style_name << ' ' << data.measurement << ' ';
        p(data.text_midpoint);
    } else if (const auto* h = e.get_if<Hatch>()) {
        s << h->pattern_name << ' ' << h->boundary_paths.size() << ' ' << h->solid_fill;
        for (const auto& path : h->boundary_paths) s << ' ' << path.edges.size();
    } else if (const auto* f = e.get_if<PolyfaceMesh>()) {
        s << f->vertices.size() << ' ' << f->faces.size();
    } else if (const auto* g = e.get_if<PolygonMesh>()) {
        s << g->vertices.size() << ' ' << g->m_vertex_count << ' ' << g->n_vertex_count;
    }
    return s.str();
}

// The same for every kind of the DXF reader: the planar kinds and the
// points, lines, arcs, circles, ellipses, four-cornered kinds, rays and
// tolerance frames.
inline std::string drawn_geometry(const EntityType& e) {
    std::ostringstream s;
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
        s << d->tag << ' ' << d->prompt << ' ' << d->default_value << ' ' << d->text_height << ' ';
        p(d->insertion_point);
    } else {
        return geometry_of(e);
    }
    const EntityCommon& common = entity_common(e);
    s << " layer " << common.layer;
    return s.str();
}

}  // namespace conversion_test
