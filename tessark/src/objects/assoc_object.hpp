#pragma once
// The objects of the associative framework: networks of actions, the
// action bodies, dependencies, action parameters, variables, the
// persistent subentity managers, dimension associations and the 2D
// constraint group. One `AssocObject` holds one of them: its body is one
// alternative of `AssocBody`, chosen by the class the record was read under
// (its rows in io/dwg/records/objects/assoc_objects.cpp).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "document/geometry.hpp"
#include "entities/binary_chunks.hpp"
#include "document/handle.hpp"
#include "document/version.hpp"
#include "entities/kinds/solid3d.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// --- shared parts ---------------------------------------------------------

// What a typed value's group code gives: the value the record stores after
// the code (points and vectors store nothing in this encoding).
enum class AssocValueKind : std::uint8_t { None, Double, Int32, Int16, Byte, Text, Handle };

constexpr AssocValueKind assoc_value_kind(std::int16_t code) {
    const int c = code < 0 ? code + 65536 : code;
    if (c == 0) return AssocValueKind::None;
    if (c == 5 || c == 105 || (c >= 320 && c <= 329) || (c >= 390 && c <= 399) || c >= 32768)
        return AssocValueKind::Handle;
    if ((c >= 1 && c <= 9) || (c >= 100 && c <= 102) || (c >= 300 && c <= 309) || (c >= 410 && c <= 419) ||
        (c >= 430 && c <= 439) || (c >= 470 && c <= 479) || c == 999 || (c >= 1000 && c <= 1009))
        return AssocValueKind::Text;
    if (c == 1070) return AssocValueKind::Int16;
    if (c == 1071) return AssocValueKind::Int32;
    if ((c >= 10 && c <= 37) || (c >= 110 && c <= 139) || (c >= 210 && c <= 269) || (c >= 1010 && c <= 1039) ||
        (c >= 1043 && c <= 1069))
        return AssocValueKind::None;
    if ((c >= 38 && c <= 59) || (c >= 140 && c <= 149) || (c >= 460 && c <= 469) || (c >= 1040 && c <= 1042))
        return AssocValueKind::Double;
    if ((c >= 60 && c <= 79) || (c >= 170 && c <= 179) || (c >= 270 && c <= 279) || (c >= 370 && c <= 389) ||
        (c >= 400 && c <= 409))
        return AssocValueKind::Int16;
    if ((c >= 80 && c <= 99) || (c >= 420 && c <= 429) || (c >= 440 && c <= 459)) return AssocValueKind::Int32;
    if (c >= 280 && c <= 289) return AssocValueKind::Byte;
    return AssocValueKind::None;
}

// A value whose encoding its group code chooses (`assoc_value_kind`); the
// number of every integer kind is held in `integer`.
struct AssocTypedValue {
    std::int16_t code = 0;
    double real = 0.0;
    std::int32_t integer = 0;
    std::string text;
    Handle handle = 0;
    AssocValueKind kind() const { return assoc_value_kind(code); }
    bool operator==(const AssocTypedValue&) const = default;
};

struct AssocValueParamEntry {
    AssocTypedValue value;
    Handle handle = 0;
    bool operator==(const AssocValueParamEntry&) const = default;
};

struct AssocValueParam {
    std::int32_t first_number = 0;
    std::string text;
    std::int32_t second_number = 0;
    std::vector<AssocValueParamEntry> values;
    Handle handle = 0;
    bool operator==(const AssocValueParam&) const = default;
};

struct AssocHandleEntry {
    Handle handle = 0;
    bool owned = false;
    bool operator==(const AssocHandleEntry&) const = default;
};

// The part every action begins with. Versions above 1 add the two lists,
// each after a short the record stores (kept as read).
struct AssocActionPart {
    std::int16_t class_version = 0;
    std::int32_t status = 0;
    Handle soft_pointer = 0;
    Handle owned_object = 0;
    std::int32_t first_number = 0;
    std::int32_t second_number = 0;
    std::vector<AssocHandleEntry> handle_entries;
    std::int16_t owned_handles_short = 0;
    std::vector<Handle> owned_handles;
    std::int16_t value_params_short = 0;
    std::vector<AssocValueParam> value_params;
    bool operator==(const AssocActionPart&) const = default;
};

struct AssocDependencyPart {
    std::int16_t class_version = 0;
    std::int32_t status = 0;
    std::array<bool, 4> flags{};
    std::int32_t dependency_number = 0;
    Handle soft_pointer = 0;
    bool has_text = false;
    std::string dependency_text;
    Handle second_pointer = 0;
    Handle third_pointer = 0;
    Handle owned_object = 0;
    std::int32_t last_number = 0;
    bool operator==(const AssocDependencyPart&) const = default;
};

// The parameter-based part of the action bodies (files before AC1027 only).
struct AssocParamBasedPart {
    std::int32_t first_number = 0;
    std::int32_t second_number = 0;
    std::vector<Handle> handles;
    std::int32_t third_number = 0;
    std::vector<AssocValueParam> value_params;
    std::int32_t fallback_number = 0;  // with no value parameters
    Handle fallback_handle = 0;
    bool operator==(const AssocParamBasedPart&) const = default;
};

// The part every action parameter begins with; `param_number` is stored
// from AC1027 on.
struct AssocParamPart {
    std::int16_t param_version = 0;
    std::int32_t param_number = 0;
    std::string param_text;
    bool operator==(const AssocParamPart&) const = default;
};

struct AssocParamLinkPart {
    AssocParamPart param;
    std::int32_t link_number = 0;
    Handle link_handle = 0;
    std::int32_t link_last = 0;
    bool operator==(const AssocParamLinkPart&) const = default;
};

struct AssocCompoundParamPart {
    AssocParamPart param;
    std::int16_t compound_short_a = 0;
    std::int16_t compound_short_b = 0;
    std::vector<Handle> compound_handles;
    // The point-reference part: always held by the point-reference
    // parameters, by the other compound kinds when their record has it.
    bool has_ref_part = false;
    std::int16_t ref_short = 0;
    std::int32_t ref_number = 0;
    Handle ref_handle = 0;
    Handle ref_second_handle = 0;  // these three when `ref_number` is not 0
    std::int32_t ref_second_number = 0;
    Handle ref_third_handle = 0;
    bool operator==(const AssocCompoundParamPart&) const = default;
};

// --- bodies ------------------------------------------------------------------

struct AssocActionBody {
    AssocActionPart action;
    bool operator==(const AssocActionBody&) const = default;
};

struct AssocNetworkBody {
    AssocActionPart action;
    std::int16_t network_version = 0;
    std::int32_t network_number = 0;
    std::vector<AssocHandleEntry> network_entries;
    std::vector<Handle> network_handles;
    bool operator==(const AssocNetworkBody&) const = default;
};

struct AssocVariableBody {
    AssocActionPart action;
    std::int32_t variable_number = 0;
    std::array<std::string, 4> texts;
    AssocTypedValue value;
    bool has_extra_text = false;
    std::string extra_text;
    bool flag = false;
    // The record's data may end before the trailing number.
    bool has_trailing_number = true;
    std::int32_t trailing_number = 0;
    bool operator==(const AssocVariableBody&) const = default;
};

struct AssocDependencyBody {
    AssocDependencyPart dependency;
    bool operator==(const AssocDependencyBody&) const = default;
};

struct AssocValueDependencyBody {
    AssocDependencyPart dependency;
    std::int32_t value_number = 0;
    std::string value_text;
    AssocTypedValue value;
    bool operator==(const AssocValueDependencyBody&) const = default;
};

// A geometry dependency names the subentity it depends on by a persistent
// subentity identifier. Records before AC1027 give the identifier's class
// by its name and follow it with the class's data; from AC1027 a bit and a
// number stand where the name stood.
struct AssocGeomDependencyBody {
    AssocDependencyPart dependency;
    std::int16_t geom_version = 0;
    bool geom_flag = false;
    std::string geom_text;  // the identifier's class name
    // The identifier's data: three numbers (a version, then what are
    // plausibly the subentity's index and type).
    std::array<std::int32_t, 3> subent_numbers{};
    bool geom_second_flag = false;  // the flag after the identifier
    bool operator==(const AssocGeomDependencyBody&) const = default;
};

// An identifier class whose data the geometry dependency's description
// knows (the three numbers and the flag), with the forms it is known in:
// by name (records before AC1027) and by the bit and number that stand for
// it from AC1027. A form not known for a class is not written.
struct PersSubentIdClass {
    std::string_view name;
    bool named_form = false;
    bool coded_form = false;
    bool code_flag = false;
    std::int32_t code = 0;
    std::uint8_t numbers = 3;  // how many of `subent_numbers` its data holds
};
// The identifiers of codes 1 and 3 are known from AC1032 records only, by
// their code: the drawings do not give their class names, so they are held
// under names of their own and have no named form. Code 3 holds the three
// numbers (0, then two subentity indices such as 17 and 18), code 1 none.
inline constexpr PersSubentIdClass kPersSubentIdClasses[] = {
    {"AcDbAssocSimplePersSubentId", true, false, false, 0, 3},
    {"AcDbAssocAsmBasedEntityPersSubentId", false, true, false, 5, 3},
    {"PersSubentId code 1", false, true, false, 1, 0},
    {"PersSubentId code 3", false, true, false, 3, 3},
};
inline const PersSubentIdClass* pers_subent_id_class(std::string_view name) {
    for (const PersSubentIdClass& c : kPersSubentIdClasses)
        if (c.name == name) return &c;
    return nullptr;
}
inline const PersSubentIdClass* pers_subent_id_class(bool code_flag, std::int32_t code) {
    for (const PersSubentIdClass& c : kPersSubentIdClasses)
        if (c.coded_form && c.code_flag == code_flag && c.code == code) return &c;
    return nullptr;
}
// Whether a dependency naming the identifier class `name` can be written
// in the form of `version`.
inline bool pers_subent_id_writable(std::string_view name, DwgVersion version) {
    const PersSubentIdClass* c = pers_subent_id_class(name);
    return c && (version >= DwgVersion::AC1027 ? c->coded_form : c->named_form);
}

struct AssocDimDependencyBody {
    std::int16_t first_short = 0;
    std::int16_t second_short = 0;
    std::string dim_text;
    std::int16_t third_short = 0;
    bool operator==(const AssocDimDependencyBody&) const = default;
};

// One point reference of a dimension association.
struct DimAssocPointRef {
    std::string ref_text;
    std::uint8_t ref_type = 0;
    std::vector<Handle> main_handles;
    std::array<std::int32_t, 2> main_numbers{};  // ref_type not 0
    std::vector<std::string> main_texts;         // ref_type not 0
    std::array<double, 4> ref_values{};          // the parameter and the point
    std::vector<Handle> second_handles;          // ref_type 6 and 11
    std::array<std::int32_t, 2> second_numbers{};
    std::vector<std::string> second_texts;
    bool operator==(const DimAssocPointRef&) const = default;
};

// The four point slots hold at most this many references together.
inline constexpr std::size_t kMaxDimAssocPointRefs = 6;

struct DimAssocBody {
    std::int32_t associativity = 0;  // bits 0 to 3: the slots that hold references
    bool dim_flag = false;
    std::uint8_t type_byte = 0;
    Handle object_handle = 0;
    std::array<std::vector<DimAssocPointRef>, 4> point_refs;
    bool operator==(const DimAssocBody&) const = default;
};

struct PersSubentManagerBody {
    std::array<std::int32_t, 5> numbers{};
    std::vector<std::int32_t> first_list;
    // Whether the record holds the second list (its count included).
    bool has_second_list = false;
    std::vector<std::int32_t> second_list;
    // The manager's entries after the lists (numbers only, as many as the
    // record holds), kept as their bits.
    BinaryChunks entries;
    bool operator==(const PersSubentManagerBody&) const = default;
};

struct AssocPersSubentManagerBody {
    std::array<std::int32_t, 4> numbers{};
    std::vector<std::int32_t> first_list;
    std::int32_t after_number = 0;
    std::vector<std::int32_t> tail_list;
    bool last_flag = false;
    bool operator==(const AssocPersSubentManagerBody&) const = default;
};

// The surface and edge action bodies; `kind` is the class (0 plane, 1
// extend, 2 extruded, 3 lofted, 4 network, 5 offset, 6 revolved, 7 trim,
// 8 blend, 9 patch, 10 fillet, 11 swept, 12 edge chamfer, 13 edge fillet).
struct SurfaceActionBody {
    std::uint8_t kind = 0;
    std::int32_t body_version = 0;
    AssocParamBasedPart param_part;
    std::int32_t surface_number = 0;
    Handle surface_handle = 0;
    bool surface_flag_a = false;
    std::int32_t surface_number_b = 0;
    bool surface_flag_b = false;
    std::int16_t surface_short = 0;
    std::int32_t surface_number_c = 0;
    std::int32_t kind_number = 0;
    std::uint8_t option_byte = 0;
    std::array<bool, 5> flags{};
    std::array<std::int16_t, 2> shorts{};
    double double_value = 0.0;
    Vector2 first_point{};
    Vector2 second_point{};
    bool operator==(const SurfaceActionBody&) const = default;
};

// The restore-entity-state, multileader and dimension action bodies;
// `kind`: 0 restore entity state, 1 multileader, 2 aligned, 3 three-point
// angular, 4 ordinate, 5 rotated dimension.
struct ParamBasedActionBody {
    std::uint8_t kind = 0;
    std::int32_t body_version = 0;  // before AC1024
    AssocParamBasedPart param_part;
    std::int16_t body_short = 0;    // from AC1024
    Handle body_handle = 0;
    std::int32_t first_number = 0;  // kind 0
    std::int32_t number = 0;
    Handle state_handle = 0;        // kind 0
    std::array<Handle, 3> handles{};
    std::vector<std::pair<std::int32_t, Handle>> leader_entries;  // kind 1
    bool operator==(const ParamBasedActionBody&) const = default;
};

struct ArrayActionBody {
    std::int32_t body_version = 0;
    AssocParamBasedPart param_part;
    std::int32_t array_number = 0;
    std::string array_text;
    std::array<double, 16> matrix_values{};
    bool operator==(const ArrayActionBody&) const = default;
};

struct ArrayModifyActionBody {
    ArrayActionBody array;
    std::int16_t modify_short = 0;
    std::vector<std::array<std::int32_t, 3>> modify_entries;
    bool operator==(const ArrayModifyActionBody&) const = default;
};

struct ArrayParameterItem {
    std::array<std::int32_t, 4> numbers{};
    std::int32_t item_flags = 0;  // 2: a matrix follows; 16: a handle follows
    // A DXF item places itself by a point (its first three values) or by a
    // transform (all sixteen); the DWG record holds the sixteen values only.
    bool has_position = false;
    std::array<double, 16> values{};
    std::array<double, 16> matrix{};
    // The item's own handle, which a DXF item may hold before the flagged
    // one; the DWG record has no place for it.
    bool has_own_handle = false;
    Handle own_handle = 0;
    Handle item_handle = 0;
    bool operator==(const ArrayParameterItem&) const = default;
};

// The path, polar, rectangular and modify array parameters (the class the
// object was read under tells them apart).
struct ArrayParameters {
    std::int32_t parameters_version = 0;
    std::string parameters_text;
    std::vector<ArrayParameterItem> items;
    std::array<std::int32_t, 3> trailing_numbers{};
    bool operator==(const ArrayParameters&) const = default;
};

struct ViewRepActionBody {
    std::int32_t body_version = 0;
    std::int16_t view_short = 0;
    Handle view_handle = 0;
    std::int32_t view_number = 0;
    double view_double = 0.0;
    bool operator==(const ViewRepActionBody&) const = default;
};

struct ViewRepHatchManagerEntry {
    std::uint64_t first_long = 0;
    std::uint64_t second_long = 0;
    std::int32_t entry_number = 0;
    Handle entry_handle = 0;
    bool operator==(const ViewRepHatchManagerEntry&) const = default;
};

struct ViewRepHatchManager {
    AssocCompoundParamPart compound;
    std::int16_t manager_short = 0;
    std::vector<ViewRepHatchManagerEntry> manager_entries;
    bool operator==(const ViewRepHatchManager&) const = default;
};

// --- the 2D constraint group ----------------------------------------------------

// The data of a constraint node, by the node's class: `kind` as below
// (1 constraint without data of its own, 2 angle, 3 parallel, 4 distance,
// 5 radius or diameter, 6 implicit point, 7 point, 8 line, 9 bounded line,
// 10 circle, 11 arc, 12 ellipse, 13 bounded ellipse, 14 horizontal or
// vertical: parallel to a datum line); `values` holds the
// kind's doubles in stream order.
struct ConstraintNodeData {
    std::uint8_t kind = 0;
    // The constraint base (kinds 1 to 5, 12 and 13).
    std::int32_t constraint_number = 0;
    bool first_flag = false;
    bool second_flag = false;
    Handle first_handle = 0;   // kinds 2, 4, 5
    Handle second_handle = 0;
    std::uint8_t kind_byte = 0;  // angle, distance, radius, implicit-point byte
    // The geometry (kinds 6 to 11).
    Handle geometry_handle = 0;
    std::int32_t geometry_number = 0;
    bool bounded_flag = false;   // kind 9
    std::int32_t point_number_a = 0;  // kind 6
    std::int32_t point_number_b = 0;
    std::int32_t datum_node = 0;  // kind 14: the id of the datum line's node
    std::vector<double> values;
    bool operator==(const ConstraintNodeData&) const = default;
};

struct ConstraintNode {
    std::int32_t node_id = 0;
    // The record stored the id as 0, which names the node's entry number:
    // `node_id` holds that number, and 0 is written again while it does.
    bool id_from_entry = false;
    std::uint8_t node_byte = 0;
    std::vector<std::int32_t> connections;
    // The entry of the node table (not for the root node).
    bool entry_flag = false;
    std::int32_t class_index = 0;  // 1-based, into the group's class names
    std::int32_t entry_number = 0;
    ConstraintNodeData data;
    bool operator==(const ConstraintNode&) const = default;
};

struct ConstraintGroup {
    AssocActionPart action;
    std::int32_t group_version = 0;
    bool group_flag = false;
    std::array<Vector3, 3> plane_values{};
    Handle group_handle = 0;
    std::vector<Handle> group_handles;
    std::vector<std::string> class_names;
    // The node count as stored when the nodes do not give it: it is one
    // more than the highest node id given, which is more than the nodes held
    // once nodes were deleted. 0: the number of nodes.
    std::int32_t node_count = 0;
    std::vector<ConstraintNode> nodes;  // the root node first
    bool operator==(const ConstraintGroup&) const = default;
};

// --- action parameters -------------------------------------------------------------

struct ActionParam {
    AssocParamPart param;
    bool operator==(const ActionParam&) const = default;
};

struct CompoundActionParam {
    AssocCompoundParamPart compound;
    bool operator==(const CompoundActionParam&) const = default;
};

struct PointRefActionParam {
    AssocCompoundParamPart compound;
    bool operator==(const PointRefActionParam&) const = default;
};

struct OsnapPointRefActionParam {
    AssocCompoundParamPart compound;
    std::int16_t osnap_short = 0;
    std::uint8_t osnap_byte = 0;
    double osnap_double = 0.0;
    bool operator==(const OsnapPointRefActionParam&) const = default;
};

struct PathActionParam {
    AssocCompoundParamPart compound;
    std::int32_t path_number = 0;
    bool operator==(const PathActionParam&) const = default;
};

struct ObjectActionParam {
    AssocParamLinkPart link;
    bool operator==(const ObjectActionParam&) const = default;
};

// The kind of curve an edge parameter's curve type names (0: none of them).
constexpr std::uint8_t edge_curve_kind(std::int32_t curve_type) {
    switch (curve_type) {
        case 11: return 1;
        case 17: return 2;
        case 19: return 3;
        case 23: return 4;
        case 42: return 5;
        case 27: return 6;
        default: return 0;
    }
}

struct EdgeActionParam {
    AssocParamLinkPart link;
    Handle edge_handle = 0;
    bool edge_flag = false;
    std::int32_t curve_type = 0;
    std::uint8_t curve_kind() const { return edge_curve_kind(curve_type); }
    // The edge's curve of that type (numbers only), kept as its bits.
    BinaryChunks curve;
    bool operator==(const EdgeActionParam&) const = default;
};

struct FaceActionParam {
    AssocParamLinkPart link;
    std::int32_t face_number = 0;
    bool operator==(const FaceActionParam&) const = default;
};

struct VertexActionParam {
    AssocParamLinkPart link;
    Vector3 vertex_point{};
    bool operator==(const VertexActionParam&) const = default;
};

// The parameter that refers to an ACIS body: the body with its wireframe,
// and the trailing reference that records with SAB data hold.
struct AsmBodyActionParam {
    AssocParamLinkPart link;
    ModelerGeometry body;
    Handle body_handle = 0;
    bool operator==(const AsmBodyActionParam&) const = default;
};

// The view parameters; `view_kind`: 0 border, 1 rep, 2 symbol, 3 style.
struct ViewActionParam {
    AssocParamLinkPart link;
    std::int16_t view_short = 0;
    std::uint8_t view_kind = 0;
    bool operator==(const ViewActionParam&) const = default;
};

struct ViewRepHatchActionParam {
    AssocParamLinkPart link;
    std::int16_t hatch_short = 0;
    Vector3 hatch_point{};
    std::int32_t hatch_number_a = 0;
    std::int32_t hatch_number_b = 0;
    bool operator==(const ViewRepHatchActionParam&) const = default;
};

struct ViewLabelActionParam {
    AssocParamLinkPart link;
    std::int16_t label_short_a = 0;
    std::int16_t label_short_b = 0;
    Vector2 label_point{};
    std::uint8_t label_byte = 0;
    bool operator==(const ViewLabelActionParam&) const = default;
};

// The body of an associative object, one alternative per layout; the
// empty one (an object with no layout of its own) writes nothing.
using AssocBody = std::variant<std::monostate, AssocActionBody, AssocNetworkBody, AssocVariableBody,
                               AssocDependencyBody, AssocValueDependencyBody, AssocGeomDependencyBody,
                               AssocDimDependencyBody, DimAssocBody, PersSubentManagerBody,
                               AssocPersSubentManagerBody, SurfaceActionBody, ParamBasedActionBody, ArrayActionBody,
                               ArrayModifyActionBody, ArrayParameters, ViewRepActionBody, ViewRepHatchManager,
                               ConstraintGroup, ActionParam, CompoundActionParam, PointRefActionParam,
                               OsnapPointRefActionParam, PathActionParam, ObjectActionParam, EdgeActionParam,
                               FaceActionParam, VertexActionParam, ViewActionParam, ViewRepHatchActionParam,
                               ViewLabelActionParam, AsmBodyActionParam>;

// The body kinds by their writer's numbering.
enum class AssocBodyKind : std::uint8_t {
    None = 0, Dependency = 1, ValueDependency = 2, GeomDependency = 3, SurfaceActionBody = 4, Action = 5,
    Network = 6, ParamBasedActionBody = 7, AssocPersSubentManager = 8, EdgeActionParam = 9, ConstraintGroup = 10,
    Variable = 11, ActionParam = 12, CompoundActionParam = 13, OsnapPointRefActionParam = 14,
    PointRefActionParam = 15, ObjectActionParam = 16, PathActionParam = 17, DimDependencyBody = 18,
    FaceActionParam = 19, VertexActionParam = 20, AsmBodyActionParam = 21, ArrayParameters = 22,
    ArrayActionBody = 23, ArrayModifyActionBody = 24, DimAssoc = 25, PersSubentManager = 26, ViewRepActionBody = 27,
    ViewActionParam = 28, ViewRepHatchManager = 29, ViewRepHatchActionParam = 30, ViewLabelActionParam = 31,
};

AssocBodyKind assoc_body_kind(const AssocBody& body);

// Object kind AssocObject: an object of the associative framework.
struct AssocObject {
    static constexpr ObjectKind kKind = ObjectKind::AssocObject;
    // The upper-cased class name the record was read under; it is written
    // under that name again when the output has the class.
    std::string dxf_name;
    std::string subclass_marker;
    std::uint8_t source_version = 255;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    AssocBody body;
    bool operator==(const AssocObject&) const = default;
};

}  // namespace tessark
