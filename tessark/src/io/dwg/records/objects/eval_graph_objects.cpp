/*
 * Turns evaluation-graph records into EvalGraphObject values and back, with one table of rows
 * driving reading, writing and the visiting of handles. Reading lets the family helper match a row
 * and fill the inner kind, then adds names, handle, owner and links from the record. Writing goes
 * the other way: the row is found from the kind held, a class name is chosen for the output, and
 * its class number heads the record. The writable check makes the same lookups as the writer, so
 * it is the place to learn beforehand that an object would be skipped. The block visibility
 * parameter stands apart from the table and runs one field list through three codecs.
 */
#include "io/dwg/records/codec/handle_codec.hpp"
#include "io/dwg/records/objects/eval_graph_objects.hpp"

#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "io/dwg/records/family_table.hpp"
#include "io/dwg/records/objects/eval_graph_fields.hpp"

namespace tessark {

namespace {

// The inner kinds have no version of their own: a target takes them while
// its drawing has their class.
constexpr DwgVersion kEvalGraphVersion = DwgVersion::AC1012;

// The tag is turned into a position by subtraction, so the variant's alternatives must stay in tag
// order without gaps: the first tag is alternative 0, the next one alternative 1. Inserting an
// alternative shifts the model of each later tag.
template <std::uint8_t Tag>
using EvalGraphKindOf = std::variant_alternative_t<Tag - kFirstEvalGraphTag, EvalGraphKind>;

// The class names of the inner kinds: the name written and the further
// names read as the kind.
struct EvalGraphKindNames {
    std::uint8_t tag = 0;
    std::string_view class_name;
    // A span does not own its names, so it has to point at an array that lives as long as the
    // table, hence the named arrays below.
    std::span<const std::string_view> others;
};

constexpr std::array<std::string_view, 3> kEvalGraphRepresentationNames = {
    "DYNAMICBLOCKPURGEPREVENTER", "ACDB_BLOCKREPRESENTATION_DATA", "BLOCKREPRESENTATION"};
constexpr std::array<std::string_view, 1> kEvalGraphProxyNodeNames = {"DYNAMICBLOCKPROXYNODE"};
constexpr std::array<std::string_view, 1> kEvalGraphDependencyNames = {"ACDBBLOCKPARAMDEPENDENCYBODY"};
constexpr std::array<std::string_view, 1> kEvalGraphNames = {"EVALUATION_GRAPH"};

// Looked up by tag, not by position, so the gaps in the numbering do no harm. Tag 17, for example,
// is written as ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION and has three further names.
constexpr EvalGraphKindNames kEvalGraphKindNames[] = {
    {17, "ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", kEvalGraphRepresentationNames},
    {18, "ACDB_DYNAMICBLOCKPROXYNODE", kEvalGraphProxyNodeNames},
    {19, "BLOCKGRIPLOCATIONCOMPONENT", {}},
    {20, "BLOCKALIGNMENTGRIP", {}},
    {21, "BLOCKFLIPGRIP", {}},
    {22, "BLOCKLINEARGRIP", {}},
    {23, "BLOCKLOOKUPGRIP", {}},
    {24, "BLOCKPOLARGRIP", {}},
    {25, "BLOCKROTATIONGRIP", {}},
    {26, "BLOCKVISIBILITYGRIP", {}},
    {27, "BLOCKXYGRIP", {}},
    {28, "BLOCKPROPERTIESTABLEGRIP", {}},
    {29, "BLOCKALIGNMENTPARAMETER", {}},
    {30, "BLOCKBASEPOINTPARAMETER", {}},
    {31, "BLOCKFLIPPARAMETER", {}},
    {32, "BLOCKLINEARPARAMETER", {}},
    {33, "BLOCKLOOKUPPARAMETER", {}},
    {34, "BLOCKPOINTPARAMETER", {}},
    {35, "BLOCKPOLARPARAMETER", {}},
    {36, "BLOCKROTATIONPARAMETER", {}},
    {37, "BLOCKUSERPARAMETER", {}},
    {39, "BLOCKXYPARAMETER", {}},
    {40, "BLOCKANGULARCONSTRAINTPARAMETER", {}},
    {41, "BLOCKDIAMETRICCONSTRAINTPARAMETER", {}},
    {42, "BLOCKRADIALCONSTRAINTPARAMETER", {}},
    {43, "BLOCKALIGNEDCONSTRAINTPARAMETER", {}},
    {44, "BLOCKLINEARCONSTRAINTPARAMETER", {}},
    {45, "BLOCKHORIZONTALCONSTRAINTPARAMETER", {}},
    {46, "BLOCKVERTICALCONSTRAINTPARAMETER", {}},
    {47, "BLOCKPARAMDEPENDENCYBODY", kEvalGraphDependencyNames},
    {48, "BLOCKMOVEACTION", {}},
    {49, "BLOCKFLIPACTION", {}},
    {50, "BLOCKROTATEACTION", {}},
    {51, "BLOCKSCALEACTION", {}},
    {52, "BLOCKARRAYACTION", {}},
    {53, "BLOCKLOOKUPACTION", {}},
    {54, "BLOCKSTRETCHACTION", {}},
    {55, "BLOCKPOLARSTRETCHACTION", {}},
    {56, "BLOCKPROPERTIESTABLE", {}},
    {72, "ACAD_EVALUATION_GRAPH", kEvalGraphNames},
    {73, "ACSH_HISTORY_CLASS", {}},
};

// Runs in constant expressions, so the members below get their names at compile time.
constexpr const EvalGraphKindNames& eval_graph_kind_names(std::uint8_t tag) {
    for (const EvalGraphKindNames& n : kEvalGraphKindNames)
        if (n.tag == tag) return n;
    // A tag without an entry gets the names of the first one, tag 17, and still compiles; a new
    // kind therefore needs its entry here as well as its row.
    return kEvalGraphKindNames[0];
}

// The body of a kind; reading clears the reading's `exact` when the record
// is not one that the body gives back.
template <class C, class K, class Env>
void eval_graph_member_fields(C& c, K& k, Env& env) {
    // `env.exact` is named only in the reading branch, which is discarded for other codecs, so
    // their environment types need no such member.
    if constexpr (C::kReading) {
        eval_graph_body_fields(c, k, env.exact);
    } else {
        // The body takes the flag by the same parameter in both directions; outside reading, its
        // result is dropped.
        bool unused = true;
        eval_graph_body_fields(c, k, unused);
    }
}

// Gives family_row what it needs for a kind that has a variant alternative to itself: model,
// names, version and field list, all derived from the tag.
template <std::uint8_t Tag>
struct EvalGraphKindMember {
    using Model = EvalGraphKindOf<Tag>;
    static constexpr std::string_view class_name = eval_graph_kind_names(Tag).class_name;
    static constexpr std::span<const std::string_view> read_names = eval_graph_kind_names(Tag).others;
    static constexpr DwgVersion first_version = kEvalGraphVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env& env) {
        eval_graph_member_fields(c, k, env);
    }
};

// The nodes of a solid's history share one kind, told apart by their node
// kind.
constexpr std::string_view kHistoryNodeClasses[] = {
    "", "ACSH_BOX_CLASS", "ACSH_WEDGE_CLASS", "ACSH_SPHERE_CLASS", "ACSH_CYLINDER_CLASS", "ACSH_CONE_CLASS",
    "ACSH_PYRAMID_CLASS", "ACSH_TORUS_CLASS", "ACSH_BOOLEAN_CLASS", "ACSH_BREP_CLASS", "ACSH_FILLET_CLASS",
    "ACSH_CHAMFER_CLASS", "ACSH_SWEEP_CLASS", "ACSH_EXTRUSION_CLASS", "ACSH_LOFT_CLASS", "ACSH_REVOLVE_CLASS"};

// All of these members share the model of tag 74, so the alternative alone cannot pick a row.
// `start` stores the node kind and `holds` tests for the same value, so a started model matches
// its own member. The enumerator's value also indexes the class names: value 8 gives
// ACSH_BOOLEAN_CLASS, slot 0 being empty. Enumerators and names must keep the same order.
template <HistoryNodeKind N>
struct HistoryNodeMember {
    using Model = EvalGraphKindOf<74>;
    static constexpr std::string_view class_name = kHistoryNodeClasses[static_cast<std::size_t>(N)];
    static constexpr DwgVersion first_version = kEvalGraphVersion;
    static bool holds(const Model& k) { return k.node_kind == static_cast<std::uint8_t>(N); }
    static void start(Model& k) { k.node_kind = static_cast<std::uint8_t>(N); }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env& env) {
        eval_graph_member_fields(c, k, env);
    }
};

using EGF = EvalGraphObjectFamily;
using HNK = HistoryNodeKind;

// The kinds read and written. The entity-only kinds (57 to 71) and the
// visibility parameter as the DXF form holds it (38) have no object
// records.
const EvalGraphObjectRow kEvalGraphRows[] = {
    family_row<EGF, EvalGraphKindMember<17>>(), family_row<EGF, EvalGraphKindMember<18>>(), family_row<EGF, EvalGraphKindMember<19>>(),
    family_row<EGF, EvalGraphKindMember<20>>(), family_row<EGF, EvalGraphKindMember<21>>(), family_row<EGF, EvalGraphKindMember<22>>(),
    family_row<EGF, EvalGraphKindMember<23>>(), family_row<EGF, EvalGraphKindMember<24>>(), family_row<EGF, EvalGraphKindMember<25>>(),
    family_row<EGF, EvalGraphKindMember<26>>(), family_row<EGF, EvalGraphKindMember<27>>(), family_row<EGF, EvalGraphKindMember<28>>(),
    family_row<EGF, EvalGraphKindMember<29>>(), family_row<EGF, EvalGraphKindMember<30>>(), family_row<EGF, EvalGraphKindMember<31>>(),
    family_row<EGF, EvalGraphKindMember<32>>(), family_row<EGF, EvalGraphKindMember<33>>(), family_row<EGF, EvalGraphKindMember<34>>(),
    family_row<EGF, EvalGraphKindMember<35>>(), family_row<EGF, EvalGraphKindMember<36>>(), family_row<EGF, EvalGraphKindMember<37>>(),
    family_row<EGF, EvalGraphKindMember<39>>(), family_row<EGF, EvalGraphKindMember<40>>(), family_row<EGF, EvalGraphKindMember<41>>(),
    family_row<EGF, EvalGraphKindMember<42>>(), family_row<EGF, EvalGraphKindMember<43>>(), family_row<EGF, EvalGraphKindMember<44>>(),
    family_row<EGF, EvalGraphKindMember<45>>(), family_row<EGF, EvalGraphKindMember<46>>(), family_row<EGF, EvalGraphKindMember<47>>(),
    family_row<EGF, EvalGraphKindMember<48>>(), family_row<EGF, EvalGraphKindMember<49>>(), family_row<EGF, EvalGraphKindMember<50>>(),
    family_row<EGF, EvalGraphKindMember<51>>(), family_row<EGF, EvalGraphKindMember<52>>(), family_row<EGF, EvalGraphKindMember<53>>(),
    family_row<EGF, EvalGraphKindMember<54>>(), family_row<EGF, EvalGraphKindMember<55>>(), family_row<EGF, EvalGraphKindMember<56>>(),
    family_row<EGF, EvalGraphKindMember<72>>(), family_row<EGF, EvalGraphKindMember<73>>(),
    family_row<EGF, HistoryNodeMember<HNK::Box>>(), family_row<EGF, HistoryNodeMember<HNK::Wedge>>(),
    family_row<EGF, HistoryNodeMember<HNK::Sphere>>(), family_row<EGF, HistoryNodeMember<HNK::Cylinder>>(),
    family_row<EGF, HistoryNodeMember<HNK::Cone>>(), family_row<EGF, HistoryNodeMember<HNK::Pyramid>>(),
    family_row<EGF, HistoryNodeMember<HNK::Torus>>(), family_row<EGF, HistoryNodeMember<HNK::Boolean>>(),
    family_row<EGF, HistoryNodeMember<HNK::Fillet>>(), family_row<EGF, HistoryNodeMember<HNK::Chamfer>>(),
    family_row<EGF, HistoryNodeMember<HNK::Sweep>>(), family_row<EGF, HistoryNodeMember<HNK::Extrusion>>(),
    family_row<EGF, HistoryNodeMember<HNK::Brep>>(), family_row<EGF, HistoryNodeMember<HNK::Loft>>(),
    family_row<EGF, HistoryNodeMember<HNK::Revolve>>(),
};

// The program class name of a record's class as the drawing gives it.
std::string eval_graph_program_class_name(const ObjectReadArgs& a) {
    // A drawing without a class table, like a number the table does not list, gives an empty name
    // and does not fail the read.
    if (!a.context.classes) return {};
    const auto& names = a.context.classes->class_names_by_number;
    const auto it = names.find(static_cast<std::int16_t>(a.entry.raw_type));
    return it != names.end() ? it->second : std::string();
}

}  // namespace

std::span<const FamilyRow<EvalGraphObjectFamily>> eval_graph_object_rows() { return kEvalGraphRows; }

// Gives nothing when no row yields a member; the object is built only after that, so no
// half-filled object gets out.
std::optional<NonGraphicalObject> read_eval_graph_object(ObjectReadArgs& a) {
    auto member = read_family_member(eval_graph_object_rows(), a);
    if (!member) return std::nullopt;
    EvalGraphObject o;
    // The name the record came under is kept because writing prefers it; the row's own name fills
    // in when there is none.
    o.dxf_name = a.dxf_name.empty() ? std::string(member->first->class_name) : a.dxf_name;
    o.class_name = eval_graph_program_class_name(a);
    o.handle = a.entry.handle;
    o.owner_handle = a.common.owner;
    o.links.reactors = a.common.reactors;
    o.links.xdictionary = a.common.xdictionary;
    // Moved last, as the kind may hold large lists; `member->second` is not to be used after this.
    o.kind = std::move(member->second);
    return NonGraphicalObject(std::move(o));
}

// The result is null for a kind without a row, and each caller here tests for that before using
// it.
const EvalGraphObjectRow* eval_graph_object_row_of(const EvalGraphObject& o) {
    return family_row_of(eval_graph_object_rows(), o.kind);
}

// The view may point into `o.dxf_name`, so it is good only while the object lives unchanged. It is
// empty when the kind has no row.
std::string_view eval_graph_object_class_name(const ObjectWriter& w, const EvalGraphObject& o) {
    const EvalGraphObjectRow* row = eval_graph_object_row_of(o);
    if (!row) return {};
    // All three tests must hold. An object read as BLOCKREPRESENTATION keeps that name if the
    // output has such a class, and otherwise falls to the row's name, which is returned without a
    // check that the output has it.
    if (!o.dxf_name.empty() && row->reads_name(o.dxf_name) && object_class_number(w, o.dxf_name)) return o.dxf_name;
    return row->class_name;
}

namespace {

// A lookup action's record holds rows × columns cells, which its reader
// reads by that product: one whose cells do not match its counts (a DXF
// record with fewer cells than its counts name) is not written from its
// fields.
bool lookup_action_cells_complete(const EvalGraphKind& kind) {
    const auto* a = std::get_if<EvalGraphMember<53, LookupActionBody>>(&kind);
    // Other kinds have no cells to compare and pass.
    if (!a) return true;
    // Widened before multiplying: 70000 × 70000 is 4,900,000,000, beyond 32 bits.
    const std::int64_t product = static_cast<std::int64_t>(a->rows) * a->columns;
    // A zero or negative product stands for no cells, so -1 × 3 demands empty lists.
    const std::int64_t cells = product > 0 ? product : 0;
    // With 2 rows and 3 columns, both lists must hold exactly 6 items.
    return static_cast<std::int64_t>(a->texts.size()) == cells && a->entries.size() == a->texts.size();
}

}  // namespace

// The object must hold an EvalGraphObject, since the pointer is used without a test; the same goes
// for visiting and writing below.
bool eval_graph_object_writable(const ObjectWriter& w, const NonGraphicalObject& o) {
    const EvalGraphObject& k = *o.get_if<EvalGraphObject>();
    const EvalGraphObjectRow* row = eval_graph_object_row_of(k);
    if (!row) return false;
    // A target older than the row's first version is refused unless the drawing came from that
    // very version.
    if (w.ctx.version < row->first_version && w.ctx.source_version != w.ctx.version) return false;
    if (const auto* node = std::get_if<EvalGraphMember<74, SolidHistoryNodeBody>>(&k.kind)) {
        const auto kind = static_cast<HistoryNodeKind>(node->node_kind);
        // From AC1027 the records of these objects hold no body (the
        // modeler data of solids lies in the data store, and these have
        // none there): a boundary-representation step with a body is not
        // written there rather than written without it.
        if (kind == HistoryNodeKind::Brep && w.ctx.version >= DwgVersion::AC1027 &&
            modeler_body_present(node->body.modeler_data))
            return false;
    }
    if (!lookup_action_cells_complete(k.kind)) return false;
    // The same name and number lookup as in write_eval_graph_object, so an object accepted here
    // does not stop at that function's early returns.
    return object_class_number(w, eval_graph_object_class_name(w, k)).has_value();
}

void visit_eval_graph_object(RecordHandleCodec& c, NonGraphicalObject& o) {
    EvalGraphObject& k = *o.get_if<EvalGraphObject>();
    visit_object_frame(c, k);
    // The frame's handles are visited even when the kind has no row; only the kind's own fields
    // are then passed over.
    if (const EvalGraphObjectRow* row = eval_graph_object_row_of(k)) row->visit(c, k.kind);
}

void write_eval_graph_object(ObjectWriter& w, const NonGraphicalObject& o) {
    const EvalGraphObject& k = *o.get_if<EvalGraphObject>();
    const EvalGraphObjectRow* row = eval_graph_object_row_of(k);
    if (!row) return;
    const std::optional<std::uint16_t> code = object_class_number(w, eval_graph_object_class_name(w, k));
    // Both early returns come before anything is written, so a skipped object leaves no partial
    // record behind.
    if (!code) return;
    write_common_object_data(w, *code, k.handle, k.owner_handle, k.links.reactors, k.links.xdictionary,
                             std::nullopt, false);
    // The common data is already written when the codec is made, the kind's fields follow it, and
    // finishing comes last to close the record.
    RecordWriteCodec c = record_codec(w);
    row->write(c, w, k.kind);
    finish_object_record(w, k.handle);
}

// --- the block visibility parameter ------------------------------------------------

namespace {

// The parameter: the one-point parameter part read in place, its flags,
// name and description, the entities it controls and its states (each a
// name and two lists of references).
template <class C, class K>
void block_visibility_parameter_fields(C& c, K& p) {
    // The order of these calls is the order of the record. Reading, writing and visiting all use
    // it, so a field moved or added here changes all three together.
    eval_expression_fields(c, p.eval_expr);
    c.t(p.element_name);
    // Neither this loop nor the next stores a count: the model's own size fixes how many values
    // the record has.
    for (auto& x : p.element_numbers) c.bl(x);
    for (auto& f : p.parameter_flags) c.b(f);
    c.bd3(p.point);
    connection_list_fields(c, p.first_connections);
    connection_list_fields(c, p.second_connections);
    c.bl(p.number);
    c.b(p.flag_a);
    c.t(p.name);
    c.t(p.description);
    c.b(p.flag_b);
    auto handles = [&](auto& list) {
        // The count comes back from the codec because, on reading, it lies in the record and not
        // yet in the list.
        const std::size_t n = c.count_bl_handles(list.size());
        c.items(list, n, [&](auto& h) { c.h(h, 4); });
    };
    handles(p.entity_handles);
    // A state takes at least its two counts of main data.
    c.list_bl(p.states, 4, [&](auto& s) {
        c.t(s.name);
        handles(s.entity_handles);
        handles(s.other_handles);
    });
}

}  // namespace

void BlockVisibilityParameterDescriptor::fields(RecordReadCodec& c, BlockVisibilityParameter& m) {
    block_visibility_parameter_fields(c, m);
}

// The model type is deduced as const here, so the shared field list must not assign to the model
// directly, only through the codec.
void BlockVisibilityParameterDescriptor::fields(RecordWriteCodec& c, const BlockVisibilityParameter& m) {
    block_visibility_parameter_fields(c, m);
}

void BlockVisibilityParameterDescriptor::fields(RecordHandleCodec& c, BlockVisibilityParameter& m) {
    block_visibility_parameter_fields(c, m);
}

// The fields have to be read first, as exactness is judged from where the codec then stands. On
// false, `m` may be partly filled and is not to be used.
bool BlockVisibilityParameterDescriptor::read_fields(ObjectReadArgs& a, BlockVisibilityParameter& m) {
    fields(a.c, m);
    return record_read_exactly(a.c);
}

}  // namespace tessark
