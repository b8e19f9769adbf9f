#pragma once
#include <cstddef>
#include <type_traits>
#include <utility>
#include <variant>

#include "entities/box.hpp"
#include "entities/entity_kind.hpp"
#include "entities/kinds/point.hpp"
#include "entities/kinds/line.hpp"
#include "entities/kinds/circle.hpp"
#include "entities/kinds/arc.hpp"
#include "entities/kinds/ellipse.hpp"
#include "entities/kinds/polyline.hpp"
#include "entities/kinds/polyline_2d.hpp"
#include "entities/kinds/polyline_3d.hpp"
#include "entities/kinds/lw_polyline.hpp"
#include "entities/kinds/text.hpp"
#include "entities/kinds/mtext.hpp"
#include "entities/kinds/spline.hpp"
#include "entities/kinds/helix.hpp"
#include "entities/kinds/dimension.hpp"
#include "entities/kinds/hatch.hpp"
#include "entities/kinds/solid.hpp"
#include "entities/kinds/face3d.hpp"
#include "entities/kinds/insert.hpp"
#include "entities/kinds/block.hpp"
#include "entities/kinds/block_end.hpp"
#include "entities/kinds/ray.hpp"
#include "entities/kinds/xline.hpp"
#include "entities/kinds/viewport.hpp"
#include "entities/kinds/attribute_definition.hpp"
#include "entities/kinds/attribute.hpp"
#include "entities/kinds/leader.hpp"
#include "entities/kinds/multi_leader.hpp"
#include "entities/kinds/mline.hpp"
#include "entities/kinds/mesh.hpp"
#include "entities/kinds/raster_image.hpp"
#include "entities/kinds/solid3d.hpp"
#include "entities/kinds/region.hpp"
#include "entities/kinds/body.hpp"
#include "entities/kinds/surface.hpp"
#include "entities/kinds/table_entity.hpp"
#include "entities/kinds/tolerance.hpp"
#include "entities/kinds/polyface_mesh.hpp"
#include "entities/kinds/wipeout.hpp"
#include "entities/kinds/shape.hpp"
#include "entities/kinds/underlay.hpp"
#include "entities/kinds/seqend.hpp"
#include "entities/kinds/ole2frame.hpp"
#include "entities/kinds/polygon_mesh.hpp"
#include "entities/kinds/light.hpp"
#include "entities/kinds/section_line.hpp"
#include "entities/kinds/drawing_view.hpp"
#include "entities/kinds/extended_entity.hpp"
#include "entities/kinds/unknown_entity.hpp"

namespace tessark {

// How a kind is held inside an entity record. Every kind larger than the
// small geometric ones (a line, circle, arc, ellipse, simple polyline, 3D
// face: up to about 270 bytes) is held in a Box, so that a record costs about
// as much as a line instead of as much as the largest kind; the boxed kinds
// pay one allocation of their own size more. Box copies deeply, so copies of
// records stay independent.
template <typename K>
inline constexpr bool kBoxedEntityKind =
    std::is_same_v<K, Text> || std::is_same_v<K, MText> || std::is_same_v<K, Spline> || std::is_same_v<K, Helix> ||
    std::is_same_v<K, Dimension> || std::is_same_v<K, Hatch> || std::is_same_v<K, Solid> ||
    std::is_same_v<K, Insert> || std::is_same_v<K, Block> || std::is_same_v<K, Viewport> ||
    std::is_same_v<K, AttributeDefinition> || std::is_same_v<K, Attribute> || std::is_same_v<K, Leader> ||
    std::is_same_v<K, MultiLeader> || std::is_same_v<K, MLine> || std::is_same_v<K, RasterImage> ||
    std::is_same_v<K, Solid3D> || std::is_same_v<K, Region> || std::is_same_v<K, Body> ||
    std::is_same_v<K, Surface> || std::is_same_v<K, TableEntity> || std::is_same_v<K, Tolerance> ||
    std::is_same_v<K, Wipeout> || std::is_same_v<K, Shape> || std::is_same_v<K, Underlay> ||
    std::is_same_v<K, Ole2Frame> || std::is_same_v<K, Light> || std::is_same_v<K, SectionLine> ||
    std::is_same_v<K, ExtendedEntity> || std::is_same_v<K, UnknownEntity>;
template <typename K>
using entity_storage_t = std::conditional_t<kBoxedEntityKind<K>, Box<K>, K>;

// The kind held by a stored alternative: the boxed kind, or the kind itself.
template <typename S>
struct StoredEntityKind {
    using type = S;
};
template <typename K>
struct StoredEntityKind<Box<K>> {
    using type = K;
};
template <typename S>
using stored_entity_kind_t = typename StoredEntityKind<S>::type;

// The one tagged union of the 48 entity kinds. The alternative's position is
// the entity kind number.
using EntityVariant = std::variant<entity_storage_t<Point>,
                                  entity_storage_t<Line>,
                                  entity_storage_t<Circle>,
                                  entity_storage_t<Arc>,
                                  entity_storage_t<Ellipse>,
                                  entity_storage_t<Polyline>,
                                  entity_storage_t<Polyline2D>,
                                  entity_storage_t<Polyline3D>,
                                  entity_storage_t<LwPolyline>,
                                  entity_storage_t<Text>,
                                  entity_storage_t<MText>,
                                  entity_storage_t<Spline>,
                                  entity_storage_t<Helix>,
                                  entity_storage_t<Dimension>,
                                  entity_storage_t<Hatch>,
                                  entity_storage_t<Solid>,
                                  entity_storage_t<Face3D>,
                                  entity_storage_t<Insert>,
                                  entity_storage_t<Block>,
                                  entity_storage_t<BlockEnd>,
                                  entity_storage_t<Ray>,
                                  entity_storage_t<XLine>,
                                  entity_storage_t<Viewport>,
                                  entity_storage_t<AttributeDefinition>,
                                  entity_storage_t<Attribute>,
                                  entity_storage_t<Leader>,
                                  entity_storage_t<MultiLeader>,
                                  entity_storage_t<MLine>,
                                  entity_storage_t<Mesh>,
                                  entity_storage_t<RasterImage>,
                                  entity_storage_t<Solid3D>,
                                  entity_storage_t<Region>,
                                  entity_storage_t<Body>,
                                  entity_storage_t<Surface>,
                                  entity_storage_t<TableEntity>,
                                  entity_storage_t<Tolerance>,
                                  entity_storage_t<PolyfaceMesh>,
                                  entity_storage_t<Wipeout>,
                                  entity_storage_t<Shape>,
                                  entity_storage_t<Underlay>,
                                  entity_storage_t<Seqend>,
                                  entity_storage_t<Ole2Frame>,
                                  entity_storage_t<PolygonMesh>,
                                  entity_storage_t<Light>,
                                  entity_storage_t<SectionLine>,
                                  entity_storage_t<DrawingView>,
                                  entity_storage_t<ExtendedEntity>,
                                  entity_storage_t<UnknownEntity>>;

namespace detail {
template <typename S>
S* stored_kind_ptr(S* s) {
    return s;
}
template <typename K>
K* stored_kind_ptr(Box<K>* s) {
    return s ? s->get() : nullptr;
}
template <typename K>
const K* stored_kind_ptr(const Box<K>* s) {
    return s ? s->get() : nullptr;
}
template <typename S>
S& stored_kind_ref(S& s) {
    return s;
}
template <typename K>
K& stored_kind_ref(Box<K>& s) {
    return *s;
}
template <typename K>
const K& stored_kind_ref(const Box<K>& s) {
    return *s;
}
}  // namespace detail

// An entity record: one kind, held inline or boxed as entity_storage_t says.
// Construction, is, get_if and visit_entity all speak of the plain kind.
struct EntityType {
    EntityVariant value;

    EntityType() = default;
    template <typename K>
        requires std::is_constructible_v<EntityVariant, K&&> &&
                 (!std::is_same_v<std::remove_cvref_t<K>, EntityType>)
    EntityType(K&& kind) : value(std::forward<K>(kind)) {}  // NOLINT: implicit from any kind

    EntityKind kind() const { return static_cast<EntityKind>(value.index()); }
    template <typename K>
    bool is() const { return std::holds_alternative<entity_storage_t<K>>(value); }
    template <typename K>
    K* get_if() { return detail::stored_kind_ptr(std::get_if<entity_storage_t<K>>(&value)); }
    template <typename K>
    const K* get_if() const { return detail::stored_kind_ptr(std::get_if<entity_storage_t<K>>(&value)); }

    // Boxes compare the values they hold.
    bool operator==(const EntityType&) const = default;
};

// Calls f with the entity's kind (K& or const K&, never the Box around it)
// and returns what f returns. Every visit over an entity's kind goes through
// here rather than std::visit on the variant.
template <typename F, typename E>
    requires std::is_same_v<std::remove_cvref_t<E>, EntityType>
decltype(auto) visit_entity(F&& f, E& entity) {
    return std::visit([&](auto& stored) -> decltype(auto) { return f(detail::stored_kind_ref(stored)); },
                      entity.value);
}

namespace detail {
template <std::size_t... I>
constexpr bool kinds_in_order(std::index_sequence<I...>) {
    return ((static_cast<std::size_t>(stored_entity_kind_t<std::variant_alternative_t<I, EntityVariant>>::kKind) ==
             I) &&
            ...);
}
}  // namespace detail
static_assert(std::variant_size_v<EntityVariant> == kEntityKindCount);
static_assert(detail::kinds_in_order(std::make_index_sequence<kEntityKindCount>{}),
              "every kind stands at the position of its kind number");

}  // namespace tessark
