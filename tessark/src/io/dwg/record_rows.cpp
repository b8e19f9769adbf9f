// The rows of the record dispatch: one line per stored kind. A kind listed
// here is read by its `read` function and written by its `write` function;
// `writable` says whether a target can take a given record (none: always).
// Kinds without a row are kept as UnknownEntity / UnknownObject and written
// back only into their source version.
#include "io/dwg/record_dispatch.hpp"
#include "io/dwg/record_kinds/kept_records.hpp"
#include "io/dwg/record_kinds/named_entities.hpp"
#include "io/dwg/record_kinds/planar_entities.hpp"
#include "io/dwg/record_kinds/simple_entities.hpp"
#include "io/dwg/records/objects/object_records.hpp"

namespace tessark {

namespace {

using EK = EntityKind;
using OK = ObjectKind;

// Several codes can share one kind, and then only one of the rows names the write function: codes
// 20 to 26, 65517 and 65518 are all read by read_dimension, but write_dimension stands on row 20
// alone. Keep that when adding a code for an existing kind. Block, BlockEnd and Seqend have no
// writer on any row. The two rows with code 0 have no read function and only supply the writer of
// their kind. Rows are not sorted by code (31 and 32 stand before 29 and 30), so a lookup must not
// rely on order.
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
    {43, "OLEFRAME", EK::ExtendedEntity, read_ole_frame, nullptr, nullptr},
    {44, "MTEXT", EK::MText, read_mtext, write_mtext, nullptr},
    {46, "TOLERANCE", EK::Tolerance, read_tolerance, write_tolerance, nullptr},
    {74, "OLE2FRAME", EK::Ole2Frame, read_ole2frame, write_ole2frame, nullptr},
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

namespace o = object_records;

// Unlike the entity rows, rows that share a kind here repeat its read, write and `writable`
// functions, as codes 135 to 137 do for UnderlayDefinition. Code 0 does not identify a row: many
// rows have it and differ by class name, such as "LSDEFINITION" and "INDEX". Row 75 is the
// reverse, with an empty name and only its code to tell it by. The last two rows have neither code
// nor name and no read function, so they serve writing by kind. ACAD_PROXY_OBJECT is the one row
// without a `writable` function, so its records can go to every target.
constexpr ObjectRow kObjectRows[] = {
    // code, class DXF name, kind, read, write, writable
    {42, "DICTIONARY", OK::Dictionary, o::read_dictionary, o::write_dictionary, o::writable_dictionary},
    {72, "GROUP", OK::Group, o::read_group, o::write_group, o::writable_group},
    {73, "MLINESTYLE", OK::MLineStyle, o::read_mline_style, o::write_mline_style, o::writable_mline_style},
    {79, "XRECORD", OK::XRecord, o::read_xrecord, o::write_xrecord, o::writable_xrecord},
    {80, "ACDBPLACEHOLDER", OK::PlaceHolder, o::read_placeholder, o::write_placeholder, o::writable_placeholder},
    {82, "LAYOUT", OK::Layout, o::read_layout, o::write_layout, o::writable_layout},
    {120, "ACDBDICTIONARYWDFLT", OK::DictionaryWithDefault, o::read_dictionary_with_default,
     o::write_dictionary_with_default, o::writable_dictionary_with_default},
    {121, "DICTIONARYVAR", OK::DictionaryVariable, o::read_dictionary_variable, o::write_dictionary_variable,
     o::writable_dictionary_variable},
    {122, "PLOTSETTINGS", OK::PlotSettings, o::read_plot_settings, o::write_plot_settings, o::writable_plot_settings},
    {123, "MLEADERSTYLE", OK::MultiLeaderStyle, o::read_mleader_style, o::write_mleader_style,
     o::writable_mleader_style},
    {124, "IMAGEDEF", OK::ImageDefinition, o::read_image_definition, o::write_image_definition,
     o::writable_image_definition},
    {125, "IMAGEDEF_REACTOR", OK::ImageDefinitionReactor, o::read_image_definition_reactor,
     o::write_image_definition_reactor, o::writable_image_definition_reactor},
    {126, "SCALE", OK::Scale, o::read_scale, o::write_scale, o::writable_scale},
    {127, "SORTENTSTABLE", OK::SortEntitiesTable, o::read_sort_entities_table, o::write_sort_entities_table,
     o::writable_sort_entities_table},
    {128, "RASTERVARIABLES", OK::RasterVariables, o::read_raster_variables, o::write_raster_variables,
     o::writable_raster_variables},
    {129, "DBCOLOR", OK::DbColor, o::read_db_color, o::write_db_color, o::writable_db_color},
    {130, "WIPEOUTVARIABLES", OK::WipeoutVariables, o::read_wipeout_variables, o::write_wipeout_variables,
     o::writable_wipeout_variables},
    {135, "PDFDEFINITION", OK::UnderlayDefinition, o::read_underlay_definition, o::write_underlay_definition,
     o::writable_underlay_definition},
    {136, "DWFDEFINITION", OK::UnderlayDefinition, o::read_underlay_definition, o::write_underlay_definition,
     o::writable_underlay_definition},
    {137, "DGNDEFINITION", OK::UnderlayDefinition, o::read_underlay_definition, o::write_underlay_definition,
     o::writable_underlay_definition},
    {140, "VISUALSTYLE", OK::VisualStyle, o::read_visual_style, o::write_visual_style, o::writable_visual_style},
    {141, "MATERIAL", OK::Material, o::read_material, o::write_material, o::writable_material},
    {106, "TABLESTYLE", OK::TableStyle, o::read_table_style, o::write_table_style, o::writable_table_style},
    {0, "LSDEFINITION", OK::LineStyleObject, o::read_line_style, o::write_line_style, o::writable_line_style},
    {0, "LSSYMBOLCOMPONENT", OK::LineStyleObject, o::read_line_style, o::write_line_style, o::writable_line_style},
    {0, "LSCOMPOUNDCOMPONENT", OK::LineStyleObject, o::read_line_style, o::write_line_style, o::writable_line_style},
    {0, "LSSTROKEPATTERNCOMPONENT", OK::LineStyleObject, o::read_line_style, o::write_line_style,
     o::writable_line_style},
    {0, "LSPOINTCOMPONENT", OK::LineStyleObject, o::read_line_style, o::write_line_style, o::writable_line_style},
    {0, "LSINTERNALCOMPONENT", OK::LineStyleObject, o::read_line_style, o::write_line_style, o::writable_line_style},
    {75, "", OK::StubObject, o::read_stub, o::write_stub, o::writable_stub},
    {76, "LONG_TRANSACTION", OK::StubObject, o::read_stub, o::write_stub, o::writable_stub},
    {142, "OBJECT_PTR", OK::StubObject, o::read_stub, o::write_stub, o::writable_stub},
    {0, "BREAKPOINTREF", OK::StubObject, o::read_stub, o::write_stub, o::writable_stub},
    {0, "BREAKDATA", OK::StubObject, o::read_stub, o::write_stub, o::writable_stub},
    {0, "CELLSTYLEMAP", OK::StubObject, o::read_stub, o::write_stub, o::writable_stub},
    {0, "ACDSRECORD", OK::StubObject, o::read_stub, o::write_stub, o::writable_stub},
    {0, "ACDSSCHEMA", OK::StubObject, o::read_stub, o::write_stub, o::writable_stub},
    {0, "IDBUFFER", OK::StubObject, o::read_stub, o::write_stub, o::writable_stub},
    {0, "INDEX", OK::StubObject, o::read_stub, o::write_stub, o::writable_stub},
    {0, "LAYER_INDEX", OK::StubObject, o::read_stub, o::write_stub, o::writable_stub},
    {0, "PARTIAL_VIEWING_FILTER", OK::StubObject, o::read_stub, o::write_stub, o::writable_stub},
    {0, "TABLEGEOMETRY", OK::StubObject, o::read_stub, o::write_stub, o::writable_stub},
    {499, "ACAD_PROXY_OBJECT", OK::ProxyObject, read_proxy_object, write_proxy_object, nullptr},
    {0, "", OK::WrappedObject, nullptr, write_wrapped_object, wrapped_object_writable},
    {0, "", OK::UnknownObject, nullptr, write_unknown_object, unknown_object_writable},
};

// The single null entry is there because standard C++ does not allow an array of length zero. It
// is not a reader and must not be called; class_route_readers() keeps it out of reach by returning
// a span of length 0 over this array.
constexpr ObjectReadFn kClassRouteReaders[] = {nullptr};

}  // namespace

// The table has internal linkage, so other source files reach the rows through this span. Its
// length is taken from the array, which means that a new row shows up here without further change.
// The array has static storage duration, so the span and pointers to its rows stay valid for the
// whole run of the program.
std::span<const EntityRow> entity_rows() { return kEntityRows; }
// Object rows are handed out apart from entity rows because the two have different row and kind
// types. No non-zero code stands in both tables, so such a code belongs to one of them at most;
// keep it that way when adding a row. Code 0 occurs in both and says nothing about which table a
// record belongs to.
std::span<const ObjectRow> object_rows() { return kObjectRows; }
// A loop over the result runs zero times, so callers need no null check on the entries as long as
// the length below counts real readers only.
std::span<const ObjectReadFn> class_route_readers() {
    // The length is given by hand, unlike in the two functions above, where it follows from the
    // array. Converting the array directly would give a span of length 1 whose only element is
    // null. A reader put into the array is therefore not seen until this number is raised to
    // match.
    return std::span<const ObjectReadFn>(kClassRouteReaders, 0);
}

}  // namespace tessark
