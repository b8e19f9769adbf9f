// The rows of the object dispatch: the rows of each described kind (one per
// stored form, made from its descriptor beside its fields), then the
// kinds kept as read. A kind without a row is kept as UnknownObject and
// written back only into its source version.
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dwg/records/kept_records.hpp"
#include "io/dwg/records/objects/object_families.hpp"
#include "io/dwg/records/objects/assoc_objects.hpp"
#include "io/dwg/records/objects/context_data.hpp"
#include "io/dwg/records/objects/dictionaries.hpp"
#include "io/dwg/records/objects/eval_graph_objects.hpp"
#include "io/dwg/records/objects/fields.hpp"
#include "io/dwg/records/objects/geo_objects.hpp"
#include "io/dwg/records/objects/layouts.hpp"
#include "io/dwg/records/objects/line_styles_and_stubs.hpp"
#include "io/dwg/records/objects/named_objects.hpp"
#include "io/dwg/records/objects/render_objects.hpp"
#include "io/dwg/records/objects/small_objects.hpp"
#include "io/dwg/records/objects/styles.hpp"
#include "io/dwg/records/objects/table_contents.hpp"
#include "io/dwg/records/objects/table_styles.hpp"
#include "io/dwg/records/objects/xrecord.hpp"
#include "io/dwg/records/record_type_codes.hpp"

namespace tessark {

namespace {

using OK = ObjectKind;

using namespace object_descriptors;

// The kinds kept as read, with their own read and write.
constexpr ObjectRow kKeptRows[] = {
    // code, class DXF name, kind, read, write, writable, visit
    {499, "ACAD_PROXY_OBJECT", OK::ProxyObject, read_proxy_object, write_proxy_object, nullptr, visit_proxy_object},
    {0, "", OK::WrappedObject, nullptr, write_wrapped_object, wrapped_object_writable, visit_wrapped_object},
    {0, "", OK::UnknownObject, nullptr, write_unknown_object, unknown_object_writable, visit_unknown_object},
    // The annotation-scale context data, read by its family's class route.
    {0, "", OK::ObjectContextData, nullptr, write_object_context_data, object_context_data_writable,
     visit_object_context_data},
    // The class-named objects, read by their family's class route and, the
    // VBA project, under the fixed type 81.
    {kVbaProjectCode, "", OK::NamedObject, read_vba_project_record, write_named_object, named_object_writable,
     visit_named_object},
    // The evaluation-graph objects, read by their family's class route and,
    // the block representation data, under its catalogue code.
    {133, "ACDB_BLOCKREPRESENTATION_DATA", OK::EvalGraphObject, read_eval_graph_object, write_eval_graph_object,
     eval_graph_object_writable, visit_eval_graph_object},
    // The associative objects, read by their family's class route.
    {0, "", OK::AssocObject, nullptr, write_assoc_object, assoc_object_writable, visit_assoc_object},
};

constexpr auto kObjectRows = described_object_rows<
    DictionaryDescriptor, GroupDescriptor, MLineStyleDescriptor, XRecordDescriptor, PlaceHolderDescriptor,
    LayoutDescriptor, DictionaryWithDefaultDescriptor, DictionaryVariableDescriptor, PlotSettingsDescriptor,
    MultiLeaderStyleDescriptor, ImageDefinitionDescriptor, ImageDefinitionReactorDescriptor, ScaleDescriptor,
    SortEntitiesTableDescriptor, RasterVariablesDescriptor, DbColorDescriptor, WipeoutVariablesDescriptor,
    UnderlayDefinitionDescriptor, VisualStyleDescriptor, MaterialDescriptor, TableStyleDescriptor,
    LineStyleDescriptor, StubDescriptor, FieldDescriptor, FieldListDescriptor, TableContentDescriptor,
    GeoDataDescriptor, SpatialFilterDescriptor, BlockVisibilityParameterDescriptor>(kKeptRows);


// The families of class-named objects, tried in this order (the
// associative family first: it reads the persistent subentity manager).
constexpr ObjectReadFn kClassRouteReaders[] = {read_assoc_object, read_wrapper_class_object, read_named_object,
                                               read_eval_graph_object, read_object_context_data};

}  // namespace

std::span<const ObjectRow> object_rows() { return kObjectRows; }
std::span<const ObjectReadFn> class_route_readers() { return kClassRouteReaders; }

}  // namespace tessark
