/*
 * Carries out the operations of ConstEntity and Entity by visiting the concrete kind stored in an
 * EntityType. At compile time `requires` checks whether that kind has its own member for the
 * operation; otherwise a shared fallback is used, such as the common data, an empty box or a
 * matrix. Adding a member with a matching name and signature to a kind is therefore enough to
 * change what these methods do for it.
 */
#include "entities/entity.hpp"

#include "entities/geometry_rules.hpp"

namespace tessark {

namespace {

// entity_common() wins over a `common` field when a kind has both. The branch not taken is
// discarded for that kind, so it needs only one of the two.
template <typename K>
const EntityCommon& common_of(const K& k) {
    if constexpr (requires { k.entity_common(); })
        return k.entity_common();
    else
        return k.common;
}

template <typename K>
EntityCommon& common_of(K& k) {
    if constexpr (requires { k.entity_common(); })
        return k.entity_common();
    else
        return k.common;
}

// A kind without transform() is left unchanged, with no sign to the caller.
template <typename K>
void transform_of(K& k, const Matrix4& m) {
    if constexpr (requires { k.transform(m); }) k.transform(m);
}

// A kind needs its own mirror() only if a reflection takes more than applying the matrix; the
// others get it through transform().
template <typename K>
void mirror_of(K& k, const Matrix4& m) {
    if constexpr (requires { k.mirror(m); })
        k.mirror(m);
    else
        transform_of(k, m);
}

}  // namespace

const EntityCommon& entity_common(const EntityType& e) {
    // The lambda spells out its reference return type; with a deduced type it would return a copy,
    // and the caller would hold a reference to a dead temporary.
    return visit_entity([](const auto& k) -> const EntityCommon& { return common_of(k); }, e);
}

EntityCommon& entity_common_mut(EntityType& e) {
    return visit_entity([](auto& k) -> EntityCommon& { return common_of(k); }, e);
}

const EntityCommon& ConstEntity::common() const { return entity_common(*e_); }
EntityCommon& Entity::common() { return entity_common_mut(*m_); }

bool ConstEntity::is_invisible() const {
    return visit_entity(
        [](const auto& k) {
            // A kind's own answer replaces the common flag rather than being combined with it.
            if constexpr (requires { k.is_invisible(); })
                return static_cast<bool>(k.is_invisible());
            else
                return common_of(k).invisible;
        },
        *e_);
}

BoundingBox ConstEntity::bounding_box() const {
    return visit_entity(
        [](const auto& k) {
            if constexpr (requires { k.bounding_box(); })
                return BoundingBox(k.bounding_box());
            else
                return empty_bounding_box();
        },
        *e_);
}

// Kinds built on RayData add only their base point to the extents, whatever their bounding_box()
// says; all others add their bounding box.
BoundingBox extents_contribution(const EntityType& e) {
    const RayData* unbounded = visit_entity(
        [](const auto& k) -> const RayData* {
            if constexpr (std::is_base_of_v<RayData, std::remove_cvref_t<decltype(k)>>)
                return &k;
            else
                return nullptr;
        },
        e);
    if (!unbounded) return as_entity(e).bounding_box();
    BoundingBox box;
    extend_box(box, unbounded->base_point);
    return box;
}

std::string_view ConstEntity::object_name() const {
    return visit_entity(
        [](const auto& k) -> std::string_view {
            if constexpr (requires { k.object_name(); })
                return k.object_name();
            else
                return std::remove_cvref_t<decltype(k)>::kName;
        },
        *e_);
}

// There is no matrix fallback here, unlike in rotate and scale: a kind without translate() stays
// where it is.
void Entity::translate(const Vector3& d) {
    visit_entity(
        [&](auto& k) {
            if constexpr (requires { k.translate(d); }) k.translate(d);
        },
        *m_);
}

void Entity::transform(const Matrix4& m) {
    visit_entity([&](auto& k) { transform_of(k, m); }, *m_);
}

void Entity::mirror(const Matrix4& m) {
    visit_entity([&](auto& k) { mirror_of(k, m); }, *m_);
}

// The generic slots: a kind's own operation when it has one, else the matrix
// handed to its transform (rotate and scale) or its mirror (the reflections).
#define TESSARK_GENERIC_SLOT(call, via, matrix)                    \
    visit_entity(                                                  \
        [&](auto& k) {                                             \
            if constexpr (requires { k.call; })                    \
                k.call;                                            \
            else                                                   \
                via(k, matrix);                                    \
        },                                                         \
        *m_)

// The matrix expression sits in the macro's else branch, so it is evaluated only for kinds without
// their own rotate().
void Entity::rotate(const Vector3& axis, double angle) {
    TESSARK_GENERIC_SLOT(rotate(axis, angle), transform_of, rotation_matrix(axis, angle));
}
void Entity::scale(double f) { TESSARK_GENERIC_SLOT(scale(f), transform_of, diagonal_matrix(f, f, f)); }
void Entity::scale_xyz(const Vector3& f) {
    TESSARK_GENERIC_SLOT(scale_xyz(f), transform_of, diagonal_matrix(f.x, f.y, f.z));
}
void Entity::scale_about(const Vector3& f, const Vector3& base) {
    TESSARK_GENERIC_SLOT(scale_about(f, base), transform_of, scale_about_matrix(f, base));
}
// The order of choice is the kind's mirror_x(), then its mirror(), then its transform(), and else
// nothing. The matrix negates x alone, so (2, 3, 4) goes to (-2, 3, 4).
void Entity::mirror_x() { TESSARK_GENERIC_SLOT(mirror_x(), mirror_of, diagonal_matrix(-1, 1, 1)); }
void Entity::mirror_y() { TESSARK_GENERIC_SLOT(mirror_y(), mirror_of, diagonal_matrix(1, -1, 1)); }
void Entity::mirror_z() { TESSARK_GENERIC_SLOT(mirror_z(), mirror_of, diagonal_matrix(1, 1, -1)); }
void Entity::mirror_line(const Vector3& p1, const Vector3& p2) {
    TESSARK_GENERIC_SLOT(mirror_line(p1, p2), mirror_of, mirror_line_matrix(p1, p2));
}
void Entity::mirror_plane(const Vector3& point, const Vector3& normal) {
    TESSARK_GENERIC_SLOT(mirror_plane(point, normal), mirror_of, mirror_plane_matrix(point, normal));
}

#undef TESSARK_GENERIC_SLOT

}  // namespace tessark
