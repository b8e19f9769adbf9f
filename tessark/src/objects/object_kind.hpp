#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "document/handle.hpp"

namespace tessark {

// The non-graphical object kinds, in the fixed order that the readers and
// the writer share: the position of each kind in NonGraphicalObject.
enum class ObjectKind : std::uint8_t {
    Dictionary = 0,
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
    UnknownObject,
};

inline constexpr std::size_t kObjectKindCount = 36;

// The reactors and extension dictionary that some kinds keep themselves; the
// others have theirs in the document's maps.
struct ObjectLinks {
    std::vector<Handle> reactors;
    std::optional<Handle> xdictionary;
    bool operator==(const ObjectLinks&) const = default;
};

// The bytes of a record as read, for a byte-exact copy into a file of the
// same version.
struct SourceRecord {
    std::vector<std::uint8_t> source_bytes;
    std::uint64_t handle_stream_bits = 0;
    std::uint8_t source_version = 255;  // a DwgVersion; 255 none
    bool operator==(const SourceRecord&) const = default;
};

}  // namespace tessark
