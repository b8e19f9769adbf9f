// The rows of the entity dispatch: one line per stored entity kind. A kind
// listed here is read by its `read` function and written by its `write`
// function; `writable` says whether a target can take a given record (none:
// always). Kinds without a row are kept as UnknownEntity and written back
// only into their source version.
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dwg/records/kept_records.hpp"
#include "io/dwg/records/entities/named_entities.hpp"
#include "io/dwg/records/entities/planar_entities.hpp"
#include "io/dwg/records/entities/simple_entities.hpp"

namespace tessark {

namespace {

using EK = EntityKind;

constexpr EntityRow kEntityRows[] = {
    // code, record name, DXF name, kind, read, write, writable
    {1, "TEXT", "TEXT", EK::Text, read_text, write_text, nullptr},
    {2, "ATTRIB", "ATTRIB", EK::Attribute, read_attribute, write_attribute, nullptr},
    {3, "ATTDEF", "ATTDEF", EK::AttributeDefinition, read_attribute_definition, write_attribute_definition, nullptr},
    {4, "BLOCK", "BLOCK", EK::Block, read_block, nullptr, nullptr},
    {5, "ENDBLK", "ENDBLK", EK::BlockEnd, read_block_end, nullptr, nullptr},
    {6, "SEQEND", "SEQEND", EK::Seqend, read_seqend, nullptr, nullptr},
    {7, "INSERT", "INSERT", EK::Insert, read_insert, write_insert, insert_is_writable},
    {8, "MINSERT", "MINSERT", EK::Insert, read_minsert, nullptr, nullptr},
    {10, "VERTEX_2D", "VERTEX", EK::Polyline2D, read_vertex_2d, nullptr, nullptr},
    {11, "VERTEX_3D", "VERTEX", EK::Polyline3D, read_vertex_3d, nullptr, nullptr},
    {12, "VERTEX_MESH", "VERTEX", EK::PolygonMesh, read_vertex_3d, nullptr, nullptr},
    {13, "VERTEX_PFACE", "VERTEX", EK::PolyfaceMesh, read_vertex_pface, nullptr, nullptr},
    {14, "VERTEX_PFACE_FACE", "VERTEX", EK::PolyfaceMesh, read_pface_face, nullptr, nullptr},
    {15, "POLYLINE_2D", "POLYLINE", EK::Polyline2D, read_polyline_2d, write_polyline_2d, nullptr},
    {16, "POLYLINE_3D", "POLYLINE", EK::Polyline3D, read_polyline_3d, write_polyline_3d, nullptr},
    {17, "ARC", "ARC", EK::Arc, read_arc, write_arc, nullptr},
    {18, "CIRCLE", "CIRCLE", EK::Circle, read_circle, write_circle, nullptr},
    {19, "LINE", "LINE", EK::Line, read_line, write_line, nullptr},
    {20, "DIMENSION_ORDINATE", "DIMENSION", EK::Dimension, read_dimension, write_dimension, dimension_is_writable},
    {21, "DIMENSION_LINEAR", "DIMENSION", EK::Dimension, read_dimension, nullptr, nullptr},
    {22, "DIMENSION_ALIGNED", "DIMENSION", EK::Dimension, read_dimension, nullptr, nullptr},
    {23, "DIMENSION_ANG3PT", "DIMENSION", EK::Dimension, read_dimension, nullptr, nullptr},
    {24, "DIMENSION_ANG2LN", "DIMENSION", EK::Dimension, read_dimension, nullptr, nullptr},
    {25, "DIMENSION_RADIUS", "DIMENSION", EK::Dimension, read_dimension, nullptr, nullptr},
    {26, "DIMENSION_DIAMETER", "DIMENSION", EK::Dimension, read_dimension, nullptr, nullptr},
    {27, "POINT", "POINT", EK::Point, read_point, write_point, nullptr},
    {28, "3DFACE", "3DFACE", EK::Face3D, read_face3d, write_face3d, nullptr},
    {31, "SOLID", "SOLID", EK::Solid, read_solid, write_solid, nullptr},
    {32, "TRACE", "TRACE", EK::Solid, read_solid, nullptr, nullptr},
    {29, "POLYLINE_PFACE", "POLYLINE", EK::PolyfaceMesh, read_polyface_mesh, write_polyface_mesh, nullptr},
    {30, "POLYLINE_MESH", "POLYLINE", EK::PolygonMesh, read_polygon_mesh, write_polygon_mesh, nullptr},
    {33, "SHAPE", "SHAPE", EK::Shape, read_shape, write_shape, nullptr},
    {34, "VIEWPORT", "VIEWPORT", EK::Viewport, read_viewport, write_viewport, nullptr},
    {35, "ELLIPSE", "ELLIPSE", EK::Ellipse, read_ellipse, write_ellipse, nullptr},
    {36, "SPLINE", "SPLINE", EK::Spline, read_spline, write_spline, nullptr},
    {40, "RAY", "RAY", EK::Ray, read_ray, write_ray, nullptr},
    {41, "XLINE", "XLINE", EK::XLine, read_xline, write_xline, nullptr},
    {43, "OLEFRAME", "OLEFRAME", EK::ExtendedEntity, read_ole_frame, nullptr, nullptr},
    {44, "MTEXT", "MTEXT", EK::MText, read_mtext, write_mtext, nullptr},
    {46, "TOLERANCE", "TOLERANCE", EK::Tolerance, read_tolerance, write_tolerance, nullptr},
    {74, "OLE2FRAME", "OLE2FRAME", EK::Ole2Frame, read_ole2frame, write_ole2frame, nullptr},
    {77, "LWPOLYLINE", "LWPOLYLINE", EK::LwPolyline, read_lw_polyline, write_lw_polyline, nullptr},
    {78, "HATCH", "HATCH", EK::Hatch, read_hatch, write_hatch, hatch_is_writable},
    {65508, "MPOLYGON", "MPOLYGON", EK::Hatch, read_hatch, nullptr, nullptr},
    {65517, "LARGE_RADIAL_DIMENSION", "DIMENSION", EK::Dimension, read_dimension, nullptr, nullptr},
    {65518, "ARC_DIMENSION", "DIMENSION", EK::Dimension, read_dimension, nullptr, nullptr},
    {65521, "HELIX", "HELIX", EK::Helix, read_helix, write_helix, helix_is_writable},
    {0, "POLYLINE", "POLYLINE", EK::Polyline, nullptr, write_polyline, nullptr},
    {498, "ACAD_PROXY_ENTITY", "ACAD_PROXY_ENTITY", EK::ExtendedEntity, read_proxy_entity, write_extended_entity, extended_entity_writable},
    {0, "", "", EK::UnknownEntity, nullptr, write_unknown_entity, unknown_entity_writable},
};

}  // namespace

std::span<const EntityRow> entity_rows() { return kEntityRows; }

}  // namespace tessark
