#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_type.hpp"

namespace tessark {

// The entity interface over any kind of EntityType.
//
// Dispatch is by the kind held. A kind class takes part by declaring the
// members below; where it declares none, the one generic behaviour applies:
//   entity_common()        the common data (default: the member `common`)
//   is_invisible()         default: common.invisible
//   object_name()          default: the kind's kName
//   bounding_box()         default: the empty box
//   translate(Vector3)     default: nothing changes
//   transform(Matrix4)     the kind's transform core; default: nothing changes
//   mirror(Matrix4)        default: the same as transform
//   rotate, scale, scale_xyz, scale_about, mirror_x, mirror_y, mirror_z,
//   mirror_line, mirror_plane
//                          default: build the matrix and hand it to transform
//                          (rotate, scale*) or mirror (mirror*)
// The kinds without geometry (block end, sequence end, unknown entity) rely
// on the defaults: their box is empty and no operation changes them.
class ConstEntity {
public:
    explicit ConstEntity(const EntityType& e) : e_(&e) {}

    EntityKind kind() const { return e_->kind(); }
    const EntityCommon& common() const;

    Handle handle() const { return common().handle; }
    std::string_view layer() const { return common().layer; }
    Color color() const { return common().color; }
    LineWeight line_weight() const { return common().line_weight; }
    std::uint8_t transparency() const { return common().transparency; }
    bool is_invisible() const;

    BoundingBox bounding_box() const;
    std::string_view object_name() const;

protected:
    const EntityType* e_;
};

class Entity : public ConstEntity {
public:
    explicit Entity(EntityType& e) : ConstEntity(e), m_(&e) {}

    using ConstEntity::common;
    EntityCommon& common();

    void set_handle(Handle h) { common().handle = h; }
    void set_layer(std::string layer) { common().layer = std::move(layer); }
    void set_color(Color c) { common().color = c; }
    void set_line_weight(LineWeight w) { common().line_weight = w; }
    void set_transparency(std::uint8_t t) { common().transparency = t; }
    void set_invisible(bool v) { common().invisible = v; }

    void translate(const Vector3& d);
    void transform(const Matrix4& m);
    void rotate(const Vector3& axis, double angle);
    void scale(double f);
    void scale_xyz(const Vector3& f);
    void scale_about(const Vector3& f, const Vector3& base);
    void mirror(const Matrix4& m);
    void mirror_x();
    void mirror_y();
    void mirror_z();
    void mirror_line(const Vector3& p1, const Vector3& p2);
    void mirror_plane(const Vector3& point, const Vector3& normal);

private:
    EntityType* m_;
};

inline ConstEntity as_entity(const EntityType& e) { return ConstEntity(e); }
inline Entity as_entity(EntityType& e) { return Entity(e); }

const EntityCommon& entity_common(const EntityType& e);
// The caller makes the record unshared first (the document copies on write).
EntityCommon& entity_common_mut(EntityType& e);

// The box of an entity without geometry: no box at all.
inline BoundingBox empty_bounding_box() { return BoundingBox::empty(); }

// What an entity adds to the drawing extents: its bounding box, except that
// the unbounded kinds (rays and construction lines) add only their base
// point. Kinds without geometry add the empty box, which a union skips:
//     BoundingBox extents;
//     for (...) extents.extend(extents_contribution(entity));
//     if (!extents.is_empty()) ...
BoundingBox extents_contribution(const EntityType& e);

}  // namespace tessark
