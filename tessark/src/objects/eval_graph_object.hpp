#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "entities/binary_chunks.hpp"
#include "entities/kinds/dynamic_block_element.hpp"
#include "entities/kinds/embedded_curve.hpp"
#include "entities/kinds/solid3d.hpp"
#include "entities/kinds/surface.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// --- the common parts of the dynamic-block objects -----------------------------

// The grip part: the element, two numbers, the grip's point, a flag and a
// number.
struct BlockGrip {
    BlockElement element;
    std::int32_t value_91 = 0;
    std::int32_t value_92 = 0;
    Vector3 point;
    bool flag_280 = false;
    std::int32_t value_93 = 0;
    bool operator==(const BlockGrip&) const = default;
};

// A parameter with one point and two lists of connections.
struct Block1PtParameter {
    BlockParameter parameter;
    Vector3 point;
    std::array<std::vector<BlockConnection>, 2> connections;  // 91 with 301, 92 with 302
    std::int32_t value_93 = 0;
    bool operator==(const Block1PtParameter&) const = default;
};

// The geometric constraint parameters: a two-point parameter, the
// dependency it names, its expression and name, its value and value set.
struct BlockConstraintParameter {
    Block2PtParameter two_point;
    Handle dependency_handle = 0;
    std::string expression;  // 305
    std::string name;        // 306
    double value = 0.0;      // 140
    ValueSet value_set;
    bool operator==(const BlockConstraintParameter&) const = default;
};

// The action part: the element, its point, the entities it acts on and a
// list of numbers.
struct BlockAction {
    BlockElement element;
    Vector3 point;
    std::vector<Handle> entities;        // 330
    std::vector<std::int32_t> numbers;  // 91
    bool operator==(const BlockAction&) const = default;
};

struct BlockActionWithBasePoint {
    BlockAction action;
    Vector3 base_point;  // 1011
    std::array<BlockConnection, 2> connections;
    bool flag_280 = false;
    Vector3 point_1012;
    bool operator==(const BlockActionWithBasePoint&) const = default;
};

// --- the inner kinds, by inner tag (the alternative's index + 16) ------------

// A body held under one inner tag: kinds of the same layout stay told apart
// by their tag.
template <std::uint8_t Tag, class Body>
struct EvalGraphMember : Body {
    static constexpr std::uint8_t kTag = Tag;
    bool operator==(const EvalGraphMember&) const = default;
};

// 17: the purge preventer and the block representation data.
struct BlockRepresentationBody {
    std::int16_t version = 0;
    Handle block = 0;
    bool operator==(const BlockRepresentationBody&) const = default;
};

struct EvalExprBody {
    EvalExpr expr;
    bool operator==(const EvalExprBody&) const = default;
};

// 19: the grip location component.
struct GripLocationBody {
    EvalExpr expr;
    std::int32_t grip_type = 0;
    std::string grip_expression;
    bool operator==(const GripLocationBody&) const = default;
};

struct GripWithPointBody {  // 20, 22
    BlockGrip grip;
    Vector3 orientation;
    bool operator==(const GripWithPointBody&) const = default;
};

struct FlipGripBody {  // 21
    BlockGrip grip;
    std::int32_t flip_state = 0;
    Vector3 orientation;
    bool operator==(const FlipGripBody&) const = default;
};

struct GripBody {  // 23 to 28
    BlockGrip grip;
    bool operator==(const GripBody&) const = default;
};

struct AlignmentParameterBody {  // 29
    Block2PtParameter two_point;
    bool align_perpendicular = false;
    bool operator==(const AlignmentParameterBody&) const = default;
};

struct BasePointParameterBody {  // 30
    Block1PtParameter one_point;
    Vector3 first_point;
    Vector3 second_point;
    bool operator==(const BasePointParameterBody&) const = default;
};

struct FlipParameterBody {  // 31
    Block2PtParameter two_point;
    std::array<std::string, 4> texts;
    Vector3 point;
    std::int32_t value = 0;
    std::string text;
    bool operator==(const FlipParameterBody&) const = default;
};

struct LinearParameterBody {  // 32
    Block2PtParameter two_point;
    std::string first_text;
    std::string second_text;
    double value = 0.0;
    ValueSet value_set;
    bool operator==(const LinearParameterBody&) const = default;
};

struct LookupParameterBody {  // 33
    Block1PtParameter one_point;
    std::int32_t value = 0;
    std::array<std::string, 3> texts;
    bool operator==(const LookupParameterBody&) const = default;
};

struct PointParameterBody {  // 34
    Block1PtParameter one_point;
    std::string first_text;
    std::string second_text;
    Vector3 point;
    bool operator==(const PointParameterBody&) const = default;
};

struct PolarParameterBody {  // 35
    Block2PtParameter two_point;
    std::array<std::string, 4> texts;
    double value = 0.0;
    std::array<ValueSet, 2> value_sets;
    bool operator==(const PolarParameterBody&) const = default;
};

struct RotationParameterBody {  // 36
    Block2PtParameter two_point;
    Vector3 point;
    std::string first_text;
    std::string second_text;
    double value = 0.0;
    ValueSet value_set;
    bool operator==(const RotationParameterBody&) const = default;
};

struct UserParameterBody {  // 37
    Block1PtParameter one_point;
    std::int16_t value_1 = 0;
    Handle handle = 0;
    std::string text;
    std::int16_t value_type = 0;
    EvalExprValue value;
    std::int16_t value_2 = 0;
    bool operator==(const UserParameterBody&) const = default;
};

struct XYParameterBody {  // 39
    Block2PtParameter two_point;
    std::array<std::string, 4> texts;
    double first_value = 0.0;
    double second_value = 0.0;
    std::array<ValueSet, 2> value_sets;
    bool operator==(const XYParameterBody&) const = default;
};

struct AngularConstraintBody {  // 40, 65
    BlockAngularConstraintParameter parameter;
    bool operator==(const AngularConstraintBody&) const = default;
};

struct ConstraintParameterBody {  // 41 to 46
    BlockConstraintParameter constraint;
    bool operator==(const ConstraintParameterBody&) const = default;
};

struct ParamDependencyBody {  // 47
    std::int16_t value_1 = 0;
    std::int16_t value_2 = 0;
    std::string text;
    std::int16_t value_3 = 0;
    bool operator==(const ParamDependencyBody&) const = default;
};

struct MoveActionBody {  // 48
    BlockAction action;
    std::array<BlockConnection, 2> connections;
    // As the stretch action: the distance multiplier and the angle offset
    // (DXF 140 and 141), then the byte that is plausibly the distance type.
    double distance_multiplier = 0.0;
    double angle_offset = 0.0;
    std::uint8_t distance_type = 0;
    bool operator==(const MoveActionBody&) const = default;
};

struct FlipActionBody {  // 49
    BlockAction action;
    std::array<BlockConnection, 4> connections;
    bool operator==(const FlipActionBody&) const = default;
};

struct RotateActionBody {  // 50
    BlockActionWithBasePoint action;
    BlockConnection connection;
    bool operator==(const RotateActionBody&) const = default;
};

struct ScaleActionBody {  // 51
    BlockActionWithBasePoint action;
    std::array<BlockConnection, 3> connections;
    // The byte after the connections (0 in the drawings; plausibly the
    // scale type).
    std::uint8_t scale_type = 0;
    bool operator==(const ScaleActionBody&) const = default;
};

struct BlockArrayActionBody {  // 52
    BlockAction action;
    std::array<BlockConnection, 4> connections;
    double column_offset = 0.0;
    double row_offset = 0.0;
    bool operator==(const BlockArrayActionBody&) const = default;
};

// One cell entry of a lookup action.
struct LookupActionEntry {
    std::array<BlockConnection, 3> connections;
    bool flag_1 = false;
    bool flag_2 = false;
    bool operator==(const LookupActionEntry&) const = default;
};

struct LookupActionBody {  // 53
    BlockAction action;
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    std::vector<std::string> texts;  // rows × columns
    std::vector<LookupActionEntry> entries;
    bool flag = false;
    bool operator==(const LookupActionBody&) const = default;
};

// A handle or number with its list of numbers (the stretch action's
// entries).
struct StretchHandleEntry {
    Handle handle = 0;
    std::vector<std::int32_t> numbers;
    bool operator==(const StretchHandleEntry&) const = default;
};
struct StretchNumberEntry {
    std::int32_t number = 0;
    std::vector<std::int32_t> numbers;
    bool operator==(const StretchNumberEntry&) const = default;
};

struct StretchActionBody {  // 54
    BlockAction action;
    std::array<BlockConnection, 2> connections;
    std::vector<Vector2> frame;
    std::vector<StretchHandleEntry> handle_entries;
    std::vector<StretchNumberEntry> number_entries;
    // How the action follows its parameter: the distance multiplier and
    // the angle offset (DXF 140 and 141), then a byte that is plausibly the
    // distance type (0 in the drawings: along both axes).
    double distance_multiplier = 0.0;
    double angle_offset = 0.0;
    std::uint8_t distance_type = 0;
    bool operator==(const StretchActionBody&) const = default;
};

struct PolarStretchActionBody {  // 55
    BlockAction action;
    std::array<BlockConnection, 6> connections;
    std::vector<Vector2> frame;
    std::vector<Handle> handles;
    std::vector<std::int16_t> handle_values;  // one per handle
    std::vector<std::int32_t> numbers;
    bool operator==(const PolarStretchActionBody&) const = default;
};

// 56 and the entity-only kinds 57 to 64, 66 to 71: no body.
struct EmptyEvalBody {
    bool operator==(const EmptyEvalBody&) const = default;
};

// 72: the evaluation graph.
struct EvalGraphNode {
    std::array<std::int32_t, 3> leading{};
    Handle expression = 0;
    std::array<std::int32_t, 4> trailing{};
    bool operator==(const EvalGraphNode&) const = default;
};
struct EvalGraphEdge {
    std::array<std::int32_t, 10> values{};
    bool operator==(const EvalGraphEdge&) const = default;
};
struct EvalGraphBody {
    std::int32_t value_1 = 0;
    std::int32_t value_2 = 0;
    std::vector<EvalGraphNode> nodes;
    std::vector<EvalGraphEdge> edges;
    bool operator==(const EvalGraphBody&) const = default;
};

// 73: the history object of a solid.
struct SolidHistoryBody {
    std::int32_t first_number = 0;
    std::int32_t second_number = 0;
    Handle history_handle = 0;
    std::int32_t third_number = 0;
    bool first_flag = false;
    bool second_flag = false;
    bool operator==(const SolidHistoryBody&) const = default;
};

// What every node of a solid's history begins with.
struct SolidHistoryNodeHeader {
    EvalExpr expr;
    std::int32_t value_1 = 0;
    std::int32_t value_2 = 0;
    std::array<double, 16> matrix{};  // in reading order
    Color color;
    std::int32_t value_3 = 0;
    Handle handle = 0;
    bool operator==(const SolidHistoryNodeHeader&) const = default;
};

// 74: a node of a solid's history. `node_kind` (1 box, 2 wedge, 3 sphere,
// 4 cylinder, 5 cone, 6 pyramid, 7 torus, 8 boolean, 9 boundary
// representation, 10 fillet, 11 chamfer, 12 sweep, 13 extrusion, 14 loft,
// 15 revolve) tells which of the values are read: `integers` and `reals`
// hold the kind's own numbers in reading order, the lists and curves those
// of the kinds that have them.
struct SolidHistoryNodeBody {
    std::uint8_t node_kind = 0;
    SolidHistoryNodeHeader header;
    std::int32_t first_number = 0;
    std::int32_t second_number = 0;
    std::vector<std::int32_t> integers;
    std::vector<double> reals;
    std::uint8_t byte_value = 0;                    // boolean
    std::vector<std::int32_t> integer_list;         // fillet, chamfer
    std::array<std::vector<double>, 3> real_lists;  // fillet
    // The sweep and extrusion: their sweep options (the profile and path
    // transforms among them) and their two curves. A record whose curves are
    // not two plain embedded curves (a region profile) keeps the bits after
    // the options as read in `curve_bits`, and no curves.
    SweepOptions sweep_options;
    std::array<std::optional<EmbeddedCurve>, 2> curves;
    BinaryChunks curve_bits;
    // The boundary-representation step: its body and the body's wireframe.
    ModelerGeometry body;
    // The loft: its two lists of curves (cross sections, then guides).
    std::array<std::vector<EmbeddedCurve>, 2> curve_lists;
    // The revolve: its two flags (its curve is `curves[0]`).
    std::array<bool, 2> flags{};
    bool operator==(const SolidHistoryNodeBody&) const = default;
};

// The inner kinds of the evaluation-graph family, in tag order from 16 (the
// empty kind, never read).
using EvalGraphKind = std::variant<
    std::monostate,                                                        // 16
    EvalGraphMember<17, BlockRepresentationBody>,                          // 17
    EvalGraphMember<18, EvalExprBody>,                                     // 18 proxy node
    EvalGraphMember<19, GripLocationBody>,                                 // 19
    EvalGraphMember<20, GripWithPointBody>,                                // 20 alignment grip
    EvalGraphMember<21, FlipGripBody>,                                     // 21
    EvalGraphMember<22, GripWithPointBody>,                                // 22 linear grip
    EvalGraphMember<23, GripBody>, EvalGraphMember<24, GripBody>,          // 23 lookup, 24 polar
    EvalGraphMember<25, GripBody>, EvalGraphMember<26, GripBody>,          // 25 rotation, 26 visibility
    EvalGraphMember<27, GripBody>, EvalGraphMember<28, GripBody>,          // 27 XY, 28 properties table
    EvalGraphMember<29, AlignmentParameterBody>,                           // 29
    EvalGraphMember<30, BasePointParameterBody>,                           // 30
    EvalGraphMember<31, FlipParameterBody>,                                // 31
    EvalGraphMember<32, LinearParameterBody>,                              // 32
    EvalGraphMember<33, LookupParameterBody>,                              // 33
    EvalGraphMember<34, PointParameterBody>,                               // 34
    EvalGraphMember<35, PolarParameterBody>,                               // 35
    EvalGraphMember<36, RotationParameterBody>,                            // 36
    EvalGraphMember<37, UserParameterBody>,                                // 37
    EvalGraphMember<38, EmptyEvalBody>,                                    // 38 visibility (its own object kind)
    EvalGraphMember<39, XYParameterBody>,                                  // 39
    EvalGraphMember<40, AngularConstraintBody>,                            // 40
    EvalGraphMember<41, ConstraintParameterBody>, EvalGraphMember<42, ConstraintParameterBody>,  // 41, 42
    EvalGraphMember<43, ConstraintParameterBody>, EvalGraphMember<44, ConstraintParameterBody>,  // 43, 44
    EvalGraphMember<45, ConstraintParameterBody>, EvalGraphMember<46, ConstraintParameterBody>,  // 45, 46
    EvalGraphMember<47, ParamDependencyBody>,                              // 47
    EvalGraphMember<48, MoveActionBody>,                                   // 48
    EvalGraphMember<49, FlipActionBody>,                                   // 49
    EvalGraphMember<50, RotateActionBody>,                                 // 50
    EvalGraphMember<51, ScaleActionBody>,                                  // 51
    EvalGraphMember<52, BlockArrayActionBody>,                                  // 52
    EvalGraphMember<53, LookupActionBody>,                                 // 53
    EvalGraphMember<54, StretchActionBody>,                                // 54
    EvalGraphMember<55, PolarStretchActionBody>,                           // 55
    EvalGraphMember<56, EmptyEvalBody>,                                    // 56 properties table
    EvalGraphMember<57, EmptyEvalBody>, EvalGraphMember<58, EmptyEvalBody>,  // 57 to 64: parameter entities
    EvalGraphMember<59, EmptyEvalBody>, EvalGraphMember<60, EmptyEvalBody>,
    EvalGraphMember<61, EmptyEvalBody>, EvalGraphMember<62, EmptyEvalBody>,
    EvalGraphMember<63, EmptyEvalBody>, EvalGraphMember<64, EmptyEvalBody>,
    EvalGraphMember<65, AngularConstraintBody>,                            // 65
    EvalGraphMember<66, EmptyEvalBody>, EvalGraphMember<67, EmptyEvalBody>,  // 66 to 71: grip entities
    EvalGraphMember<68, EmptyEvalBody>, EvalGraphMember<69, EmptyEvalBody>,
    EvalGraphMember<70, EmptyEvalBody>, EvalGraphMember<71, EmptyEvalBody>,
    EvalGraphMember<72, EvalGraphBody>,                                    // 72
    EvalGraphMember<73, SolidHistoryBody>,                                 // 73
    EvalGraphMember<74, SolidHistoryNodeBody>>;                            // 74

inline constexpr std::uint8_t kFirstEvalGraphTag = 16;
static_assert(std::variant_size_v<EvalGraphKind> == 74 - kFirstEvalGraphTag + 1);

// The inner tag of a kind: its index + 16.
inline std::uint8_t eval_graph_tag(const EvalGraphKind& k) {
    return static_cast<std::uint8_t>(k.index() + kFirstEvalGraphTag);
}

// Object kind EvalGraphObject: an element of a dynamic block's evaluation graph or of a solid's history.
struct EvalGraphObject {
    static constexpr ObjectKind kKind = ObjectKind::EvalGraphObject;
    std::string dxf_name;    // the upper-cased class name it was read under; written under it again
    std::string class_name;  // the class's program class name
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    EvalGraphKind kind;
    bool operator==(const EvalGraphObject&) const = default;
};

}  // namespace tessark
