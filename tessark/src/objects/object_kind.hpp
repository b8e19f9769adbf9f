#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "document/handle.hpp"

namespace tessark {

// The non-graphical object kinds, in the fixed order that the readers and
// the writer share: the position of each kind in NonGraphicalObject. One
// list gives the enumeration and the kinds' names.
#define TESSARK_OBJECT_KINDS(X) \
    X(Dictionary) \
    X(Layout) \
    X(XRecord) \
    X(Group) \
    X(MLineStyle) \
    X(ImageDefinition) \
    X(UnderlayDefinition) \
    X(PlotSettings) \
    X(MultiLeaderStyle) \
    X(TableStyle) \
    X(TableContent) \
    X(Scale) \
    X(ObjectContextData) \
    X(SortEntitiesTable) \
    X(DictionaryVariable) \
    X(VisualStyle) \
    X(Material) \
    X(ImageDefinitionReactor) \
    X(GeoData) \
    X(SpatialFilter) \
    X(RasterVariables) \
    X(DbColor) \
    X(PlaceHolder) \
    X(DictionaryWithDefault) \
    X(WipeoutVariables) \
    X(BlockVisibilityParameter) \
    X(EvalGraphObject) \
    X(AssocObject) \
    X(NamedObject) \
    X(StubObject) \
    X(Field) \
    X(FieldList) \
    X(WrappedObject) \
    X(LineStyleObject) \
    X(ProxyObject) \
    X(UnknownObject)

enum class ObjectKind : std::uint8_t {
#define TESSARK_OBJECT_KIND_ENUMERATOR(name) name,
    TESSARK_OBJECT_KINDS(TESSARK_OBJECT_KIND_ENUMERATOR)
#undef TESSARK_OBJECT_KIND_ENUMERATOR
};

inline constexpr std::string_view kObjectKindNames[] = {
#define TESSARK_OBJECT_KIND_NAME(name) #name,
    TESSARK_OBJECT_KINDS(TESSARK_OBJECT_KIND_NAME)
#undef TESSARK_OBJECT_KIND_NAME
};

inline constexpr std::size_t kObjectKindCount = std::size(kObjectKindNames);

// The kind's name as the notes give it ("Dictionary", "XRecord", ...).
constexpr std::string_view object_kind_name(ObjectKind kind) {
    const auto i = static_cast<std::size_t>(kind);
    return i < kObjectKindCount ? kObjectKindNames[i] : std::string_view("UnknownObject");
}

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
