#pragma once
#include <cstddef>
#include <cstdint>

namespace tessark {

// The entity kind numbers: the position of each kind in EntityType. The
// readers, the writer and the document refer to kinds by these numbers, so
// the order never changes.
enum class EntityKind : std::uint8_t {
    Point = 0,
    Line = 1,
    Circle = 2,
    Arc = 3,
    Ellipse = 4,
    Polyline = 5,
    Polyline2D = 6,
    Polyline3D = 7,
    LwPolyline = 8,
    Text = 9,
    MText = 10,
    Spline = 11,
    Helix = 12,
    Dimension = 13,
    Hatch = 14,
    Solid = 15,
    Face3D = 16,
    Insert = 17,
    Block = 18,
    BlockEnd = 19,
    Ray = 20,
    XLine = 21,
    Viewport = 22,
    AttributeDefinition = 23,
    Attribute = 24,
    Leader = 25,
    MultiLeader = 26,
    MLine = 27,
    Mesh = 28,
    RasterImage = 29,
    Solid3D = 30,
    Region = 31,
    Body = 32,
    Surface = 33,
    TableEntity = 34,
    Tolerance = 35,
    PolyfaceMesh = 36,
    Wipeout = 37,
    Shape = 38,
    Underlay = 39,
    Seqend = 40,
    Ole2Frame = 41,
    PolygonMesh = 42,
    Light = 43,
    SectionLine = 44,
    DrawingView = 45,
    ExtendedEntity = 46,
    UnknownEntity = 47,
};

inline constexpr std::size_t kEntityKindCount = 48;

}  // namespace tessark
