// The rows of the record dispatch: one line per stored kind. A kind listed
// here is read by its `read` function and written by its `write` function;
// `writable` says whether a target can take a given record (none: always).
// Kinds without a row are kept as UnknownEntity / UnknownObject and written
// back only into their source version.
#include "io/dwg/record_dispatch.hpp"
#include "io/dwg/record_kinds/kept_records.hpp"
#include "io/dwg/record_kinds/simple_entities.hpp"

namespace tessark {

namespace {

using EK = EntityKind;
using OK = ObjectKind;

constexpr EntityRow kEntityRows[] = {
    // code, DXF name, kind, read, write, writable
    {4, "BLOCK", EK::Block, read_block, nullptr, nullptr},
    {5, "ENDBLK", EK::BlockEnd, read_block_end, nullptr, nullptr},
    {6, "SEQEND", EK::Seqend, read_seqend, nullptr, nullptr},
    {17, "ARC", EK::Arc, read_arc, write_arc, nullptr},
    {18, "CIRCLE", EK::Circle, read_circle, write_circle, nullptr},
    {19, "LINE", EK::Line, read_line, write_line, nullptr},
    {27, "POINT", EK::Point, read_point, write_point, nullptr},
    {28, "3DFACE", EK::Face3D, read_face3d, write_face3d, nullptr},
    {31, "SOLID", EK::Solid, read_solid, write_solid, nullptr},
    {32, "TRACE", EK::Solid, read_solid, nullptr, nullptr},
    {33, "SHAPE", EK::Shape, read_shape, write_shape, nullptr},
    {34, "VIEWPORT", EK::Viewport, read_viewport, write_viewport, nullptr},
    {35, "ELLIPSE", EK::Ellipse, read_ellipse, write_ellipse, nullptr},
    {40, "RAY", EK::Ray, read_ray, write_ray, nullptr},
    {41, "XLINE", EK::XLine, read_xline, write_xline, nullptr},
    {74, "OLE2FRAME", EK::Ole2Frame, read_ole2frame, write_ole2frame, nullptr},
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
