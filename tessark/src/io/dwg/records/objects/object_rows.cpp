// The rows of the object dispatch: one line per stored object kind. A kind
// listed here is read by its `read` function and written by its `write`
// function; `writable` says whether a target can take a given record (none:
// always). Kinds without a row are kept as UnknownObject and written back
// only into their source version.
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dwg/records/kept_records.hpp"
#include "io/dwg/records/objects/object_families.hpp"
#include "io/dwg/records/objects/object_records.hpp"

namespace tessark {

namespace {

using OK = ObjectKind;

namespace o = object_records;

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

// The families of class-named objects, tried in this order.
constexpr ObjectReadFn kClassRouteReaders[] = {read_named_object, read_assoc_object, read_eval_graph_object,
                                               read_object_context_data};

}  // namespace

std::span<const ObjectRow> object_rows() { return kObjectRows; }
std::span<const ObjectReadFn> class_route_readers() { return kClassRouteReaders; }

}  // namespace tessark
