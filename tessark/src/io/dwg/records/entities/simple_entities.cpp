#include "io/dwg/records/entities/simple_entities.hpp"

#include "io/dwg/records/codec/kind_io.hpp"
#include "io/dwg/records/entities/simple_entity_fields.hpp"

namespace tessark {

#define TESSARK_FIELDS(fn) [](auto& c, auto& k) { fn(c, k); }

void read_point(EntityReadArgs& a) { read_entity_kind(a, new_point(), TESSARK_FIELDS(point_fields)); }
void read_line(EntityReadArgs& a) { read_entity_kind(a, new_line(), TESSARK_FIELDS(line_fields)); }
void read_circle(EntityReadArgs& a) { read_entity_kind(a, new_circle(), TESSARK_FIELDS(circle_fields)); }
void read_arc(EntityReadArgs& a) { read_entity_kind(a, new_arc(), TESSARK_FIELDS(arc_fields)); }
void read_ellipse(EntityReadArgs& a) { read_entity_kind(a, new_ellipse(), TESSARK_FIELDS(ellipse_fields)); }
void read_ray(EntityReadArgs& a) { read_entity_kind(a, Ray(new_ray({}, {})), TESSARK_FIELDS(ray_fields)); }
void read_xline(EntityReadArgs& a) { read_entity_kind(a, XLine(new_ray({}, {})), TESSARK_FIELDS(ray_fields)); }
void read_solid(EntityReadArgs& a) {
    Solid s = new_solid({}, {}, {}, {});
    s.is_trace = a.entry.type_code == 32;
    read_entity_kind(a, std::move(s), TESSARK_FIELDS(solid_fields));
}
void read_face3d(EntityReadArgs& a) { read_entity_kind(a, new_face3d({}, {}, {}, {}), TESSARK_FIELDS(face3d_fields)); }
void read_shape(EntityReadArgs& a) { read_entity_kind(a, new_shape(), TESSARK_FIELDS(shape_fields)); }
void read_tolerance(EntityReadArgs& a) {
    read_entity_kind(a, new_tolerance(), TESSARK_FIELDS(tolerance_fields));
}
void read_viewport(EntityReadArgs& a) { read_entity_kind(a, new_viewport(), TESSARK_FIELDS(viewport_fields)); }

void read_ole2frame(EntityReadArgs& a) { read_entity_kind(a, new_ole2frame(), TESSARK_FIELDS(ole2frame_fields)); }

void read_block(EntityReadArgs& a) {
    std::string name;
    block_fields(a.c, name);
    Block b = new_block(std::move(name));
    b.common = std::move(a.common);
    box_entity(a.out, EntityType(std::move(b)));
}

void read_block_end(EntityReadArgs& a) {
    BlockEnd b = new_block_end();
    b.common = std::move(a.common);
    box_entity(a.out, EntityType(std::move(b)));
}

// A SEQEND leaves only (owner, its own handle); the owner is 0 unless the
// entity mode names it.
void read_seqend(EntityReadArgs& a) {
    const Handle owner = a.common.entity_mode == std::uint8_t{0} ? a.common.owner_handle : 0;
    a.out.seqend_links.emplace_back(owner, a.common.handle);
}

namespace {

template <class K, class Fields>
void write_kind(ObjectWriter& w, const EntityType& e, std::uint16_t code, Fields fields) {
    write_entity_kind(w, code, *e.get_if<K>(), fields);
}

}  // namespace

void write_point(ObjectWriter& w, const EntityType& e) { write_kind<Point>(w, e, 27, TESSARK_FIELDS(point_fields)); }
void write_line(ObjectWriter& w, const EntityType& e) { write_kind<Line>(w, e, 19, TESSARK_FIELDS(line_fields)); }
void write_circle(ObjectWriter& w, const EntityType& e) { write_kind<Circle>(w, e, 18, TESSARK_FIELDS(circle_fields)); }
void write_arc(ObjectWriter& w, const EntityType& e) { write_kind<Arc>(w, e, 17, TESSARK_FIELDS(arc_fields)); }
void write_ellipse(ObjectWriter& w, const EntityType& e) {
    write_kind<Ellipse>(w, e, 35, TESSARK_FIELDS(ellipse_fields));
}
void write_ray(ObjectWriter& w, const EntityType& e) { write_kind<Ray>(w, e, 40, TESSARK_FIELDS(ray_fields)); }
void write_xline(ObjectWriter& w, const EntityType& e) { write_kind<XLine>(w, e, 41, TESSARK_FIELDS(ray_fields)); }
void write_solid(ObjectWriter& w, const EntityType& e) {
    const Solid& s = *e.get_if<Solid>();
    write_entity_kind(w, s.is_trace ? 32 : 31, s, TESSARK_FIELDS(solid_fields));
}
void write_face3d(ObjectWriter& w, const EntityType& e) {
    write_kind<Face3D>(w, e, 28, TESSARK_FIELDS(face3d_fields));
}
void write_shape(ObjectWriter& w, const EntityType& e) { write_kind<Shape>(w, e, 33, TESSARK_FIELDS(shape_fields)); }
void write_tolerance(ObjectWriter& w, const EntityType& e) {
    const Tolerance& t = *e.get_if<Tolerance>();
    if (t.dimension_style_handle) {
        write_entity_kind(w, 46, t, TESSARK_FIELDS(tolerance_fields));
        return;
    }
    Tolerance named = t;
    const DimStyle* style = w.doc().dim_styles.get(t.dimension_style_name);
    named.dimension_style_handle = style ? style->handle : 0;
    write_entity_kind(w, 46, named, TESSARK_FIELDS(tolerance_fields));
}
void write_viewport(ObjectWriter& w, const EntityType& e) {
    write_kind<Viewport>(w, e, 34, TESSARK_FIELDS(viewport_fields));
}

void write_ole2frame(ObjectWriter& w, const EntityType& e) {
    write_kind<Ole2Frame>(w, e, 74, TESSARK_FIELDS(ole2frame_fields));
}

#undef TESSARK_FIELDS

}  // namespace tessark
