#pragma once
#include <cstddef>
#include <type_traits>
#include <utility>
#include <variant>

#include "objects/dictionary.hpp"
#include "objects/layout.hpp"
#include "objects/mline_style.hpp"
#include "objects/small_objects.hpp"
#include "objects/table_style.hpp"
#include "objects/multileader_style.hpp"
#include "objects/xrecord.hpp"
#include "objects/table_content.hpp"
#include "objects/object_context_data.hpp"
#include "objects/visual_style.hpp"
#include "objects/material.hpp"
#include "objects/geo_data.hpp"
#include "objects/spatial_filter.hpp"
#include "objects/block_visibility_parameter.hpp"
#include "objects/eval_graph_object.hpp"
#include "objects/assoc_object.hpp"
#include "objects/named_object.hpp"
#include "objects/stub_object.hpp"
#include "objects/field.hpp"
#include "objects/field_list.hpp"
#include "objects/wrapped_object.hpp"
#include "objects/line_style_object.hpp"
#include "objects/proxy_object.hpp"
#include "objects/unknown_object.hpp"

namespace tessark {

// The one tagged union of the non-graphical object kinds; the alternative's
// position is the kind's number in ObjectKind.
using ObjectVariant = std::variant<Dictionary,
                                  Layout,
                                  XRecord,
                                  Group,
                                  MLineStyle,
                                  ImageDefinition,
                                  UnderlayDefinition,
                                  PlotSettings,
                                  MultiLeaderStyle,
                                  TableStyle,
                                  TableContent,
                                  Scale,
                                  ObjectContextData,
                                  SortEntitiesTable,
                                  DictionaryVariable,
                                  VisualStyle,
                                  Material,
                                  ImageDefinitionReactor,
                                  GeoData,
                                  SpatialFilter,
                                  RasterVariables,
                                  DbColor,
                                  PlaceHolder,
                                  DictionaryWithDefault,
                                  WipeoutVariables,
                                  BlockVisibilityParameter,
                                  EvalGraphObject,
                                  AssocObject,
                                  NamedObject,
                                  StubObject,
                                  Field,
                                  FieldList,
                                  WrappedObject,
                                  LineStyleObject,
                                  ProxyObject,
                                  UnknownObject>;

struct NonGraphicalObject {
    ObjectVariant value;

    NonGraphicalObject() = default;
    template <typename K>
        requires std::is_constructible_v<ObjectVariant, K&&> &&
                 (!std::is_same_v<std::remove_cvref_t<K>, NonGraphicalObject>)
    NonGraphicalObject(K&& kind) : value(std::forward<K>(kind)) {}  // NOLINT: implicit from any kind

    ObjectKind kind() const { return static_cast<ObjectKind>(value.index()); }
    template <typename K>
    bool is() const { return std::holds_alternative<K>(value); }
    template <typename K>
    K* get_if() { return std::get_if<K>(&value); }
    template <typename K>
    const K* get_if() const { return std::get_if<K>(&value); }

    // Every kind holds its own handle and its owner's (0 none).
    Handle handle() const { return std::visit([](const auto& o) { return o.handle; }, value); }
    void set_handle(Handle h) { std::visit([h](auto& o) { o.handle = h; }, value); }
    Handle owner_handle() const { return std::visit([](const auto& o) { return o.owner_handle; }, value); }
    void set_owner_handle(Handle h) { std::visit([h](auto& o) { o.owner_handle = h; }, value); }

    bool operator==(const NonGraphicalObject&) const = default;
};

namespace detail {
template <std::size_t... I>
constexpr bool object_kinds_in_order(std::index_sequence<I...>) {
    return ((static_cast<std::size_t>(std::variant_alternative_t<I, ObjectVariant>::kKind) == I) && ...);
}
}  // namespace detail
static_assert(std::variant_size_v<ObjectVariant> == kObjectKindCount);
static_assert(detail::object_kinds_in_order(std::make_index_sequence<kObjectKindCount>{}),
              "every object kind stands at the position of its number");

}  // namespace tessark
