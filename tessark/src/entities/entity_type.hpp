#pragma once
#include <cstddef>
#include <type_traits>
#include <utility>
#include <variant>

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

// The one tagged union of the 48 entity kinds. The alternative's position is
// the entity kind number.
using EntityVariant = std::variant<Point,
                                  Line,
                                  Circle,
                                  Arc,
                                  Ellipse,
                                  Polyline,
                                  Polyline2D,
                                  Polyline3D,
                                  LwPolyline,
                                  Text,
                                  MText,
                                  Spline,
                                  Helix,
                                  Dimension,
                                  Hatch,
                                  Solid,
                                  Face3D,
                                  Insert,
                                  Block,
                                  BlockEnd,
                                  Ray,
                                  XLine,
                                  Viewport,
                                  AttributeDefinition,
                                  Attribute,
                                  Leader,
                                  MultiLeader,
                                  MLine,
                                  Mesh,
                                  RasterImage,
                                  Solid3D,
                                  Region,
                                  Body,
                                  Surface,
                                  TableEntity,
                                  Tolerance,
                                  PolyfaceMesh,
                                  Wipeout,
                                  Shape,
                                  Underlay,
                                  Seqend,
                                  Ole2Frame,
                                  PolygonMesh,
                                  Light,
                                  SectionLine,
                                  DrawingView,
                                  ExtendedEntity,
                                  UnknownEntity>;

struct EntityType {
    EntityVariant value;

    EntityType() = default;
    template <typename K>
        requires std::is_constructible_v<EntityVariant, K&&> &&
                 (!std::is_same_v<std::remove_cvref_t<K>, EntityType>)
    EntityType(K&& kind) : value(std::forward<K>(kind)) {}  // NOLINT: implicit from any kind

    EntityKind kind() const { return static_cast<EntityKind>(value.index()); }
    template <typename K>
    bool is() const { return std::holds_alternative<K>(value); }
    template <typename K>
    K* get_if() { return std::get_if<K>(&value); }
    template <typename K>
    const K* get_if() const { return std::get_if<K>(&value); }

    bool operator==(const EntityType&) const = default;
};

namespace detail {
template <std::size_t... I>
constexpr bool kinds_in_order(std::index_sequence<I...>) {
    return ((static_cast<std::size_t>(std::variant_alternative_t<I, EntityVariant>::kKind) == I) && ...);
}
}  // namespace detail
static_assert(std::variant_size_v<EntityVariant> == kEntityKindCount);
static_assert(detail::kinds_in_order(std::make_index_sequence<kEntityKindCount>{}),
              "every kind stands at the position of its kind number");

}  // namespace tessark
