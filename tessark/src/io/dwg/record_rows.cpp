// The rows of the record dispatch: one line per stored kind. A kind listed
// here is read by its `read` function and written by its `write` function;
// `writable` says whether a target can take a given record (none: always).
// Kinds without a row are kept as UnknownEntity / UnknownObject and written
// back only into their source version.
#include "io/dwg/record_dispatch.hpp"
#include "io/dwg/record_kinds/kept_records.hpp"
#include "io/dwg/record_kinds/planar_entities.hpp"
#include "io/dwg/record_kinds/simple_entities.hpp"

namespace tessark {

namespace {

using EK = EntityKind;
using OK = ObjectKind;

constexpr EntityRow kEntityRows[] = {
    // code, DXF name, kind, read, write, writable
    {1, "TEXT", EK::Text, read_text, write_text, nullptr},
    {2, "ATTRIB", EK::Attribute, read_attribute, write_attribute, nullptr},
    {3, "ATTDEF", EK::AttributeDefinition, read_attribute_definition, write_attribute_definition, nullptr},
    {4, "BLOCK", EK::Block, read_block, nullptr, nullptr},
    {5, "ENDBLK", EK::BlockEnd, read_block_end, nullptr, nullptr},
    {6, "SEQEND", EK::Seqend, read_seqend, nullptr, nullptr},
    {7, "INSERT", EK::Insert, read_insert, write_insert, insert_is_writable},
    {8, "MINSERT", EK::Insert, read_minsert, nullptr, nullptr},
    {10, "VERTEX_2D", EK::Polyline2D, read_vertex_2d, nullptr, nullptr},
    {11, "VERTEX_3D", EK::Polyline3D, read_vertex_3d, nullptr, nullptr},
    {12, "VERTEX_MESH", EK::PolygonMesh, read_vertex_3d, nullptr, nullptr},
    {13, "VERTEX_PFACE", EK::PolyfaceMesh, read_vertex_pface, nullptr, nullptr},
    {14, "VERTEX_PFACE_FACE", EK::PolyfaceMesh, read_pface_face, nullptr, nullptr},
    {15, "POLYLINE_2D", EK::Polyline2D, read_polyline_2d, write_polyline_2d, nullptr},
    {16, "POLYLINE_3D", EK::Polyline3D, read_polyline_3d, write_polyline_3d, nullptr},
    {17, "ARC", EK::Arc, read_arc, write_arc, nullptr},
    {18, "CIRCLE", EK::Circle, read_circle, write_circle, nullptr},
    {19, "LINE", EK::Line, read_line, write_line, nullptr},
    {20, "DIMENSION_ORDINATE", EK::Dimension, read_dimension, write_dimension, dimension_is_writable},
    {21, "DIMENSION_LINEAR", EK::Dimension, read_dimension, nullptr, nullptr},
    {22, "DIMENSION_ALIGNED", EK::Dimension, read_dimension, nullptr, nullptr},
    {23, "DIMENSION_ANG3PT", EK::Dimension, read_dimension, nullptr, nullptr},
    {24, "DIMENSION_ANG2LN", EK::Dimension, read_dimension, nullptr, nullptr},
    {25, "DIMENSION_RADIUS", EK::Dimension, read_dimension, nullptr, nullptr},
    {26, "DIMENSION_DIAMETER", EK::Dimension, read_dimension, nullptr, nullptr},
    {27, "POINT", EK::Point, read_point, write_point, nullptr},
    {28, "3DFACE", EK::Face3D, read_face3d, write_face3d, nullptr},
    {31, "SOLID", EK::Solid, read_solid, write_solid, nullptr},
    {32, "TRACE", EK::Solid, read_solid, nullptr, nullptr},
    {29, "POLYLINE_PFACE", EK::PolyfaceMesh, read_polyface_mesh, write_polyface_mesh, nullptr},
    {30, "POLYLINE_MESH", EK::PolygonMesh, read_polygon_mesh, write_polygon_mesh, nullptr},
    {33, "SHAPE", EK::Shape, read_shape, write_shape, nullptr},
    {34, "VIEWPORT", EK::Viewport, read_viewport, write_viewport, nullptr},
    {35, "ELLIPSE", EK::Ellipse, read_ellipse, write_ellipse, nullptr},
    {36, "SPLINE", EK::Spline, read_spline, write_spline, nullptr},
    {40, "RAY", EK::Ray, read_ray, write_ray, nullptr},
    {41, "XLINE", EK::XLine, read_xline, write_xline, nullptr},
    {44, "MTEXT", EK::MText, read_mtext, write_mtext, nullptr},
    {77, "LWPOLYLINE", EK::LwPolyline, read_lw_polyline, write_lw_polyline, nullptr},
    {78, "HATCH", EK::Hatch, read_hatch, write_hatch, hatch_is_writable},
    {65508, "MPOLYGON", EK::Hatch, read_hatch, nullptr, nullptr},
    {65517, "LARGE_RADIAL_DIMENSION", EK::Dimension, read_dimension, nullptr, nullptr},
    {65518, "ARC_DIMENSION", EK::Dimension, read_dimension, nullptr, nullptr},
    {65521, "HELIX", EK::Helix, read_helix, write_helix, helix_is_writable},
    {0, "POLYLINE", EK::Polyline, nullptr, write_polyline, nullptr},
    {498, "ACAD_PROXY_ENTITY", EK::ExtendedEntity, read_proxy_entity, write_extended_entity, extended_entity_writable},
    {0, "", EK::UnknownEntity, nullptr, write_unknown_entity, unknown_entity_writable},
};

constexpr ObjectRow kObjectRows[] = {
    // code, class DXF name, kind, read, write, writable
    {499, "ACAD_PROXY_OBJECT", OK::ProxyObject, read_proxy_object, write_proxy_object, nullptr},
    {0, "", OK::WrappedObject, nullptr, write_wrapped_object, wrapped_object_writable},
    {0, "", OK::UnknownObject, nullptr, write_unknown_object, unknown_object_writable},
};

constexpr ObjectReadFn kClassRouteReaders[] = {nullptr};

}  // namespace

std::span<const EntityRow> entity_rows() { return kEntityRows; }
std::span<const ObjectRow> object_rows() { return kObjectRows; }
std::span<const ObjectReadFn> class_route_readers() {
    return std::span<const ObjectReadFn>(kClassRouteReaders, 0);
}

}  // namespace tessark
