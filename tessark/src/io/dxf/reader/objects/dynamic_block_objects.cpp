// The dynamic-block objects of the OBJECTS section: the block parameters
// (the visibility parameter under its own object kind), the constraint
// parameters, the grips, the actions and the bookkeeping objects beside
// them, read from the object's pairs kept by subclass marker into the kinds
// that the DWG reader fills. Every kind is built from the shared parts
// (element, parameter, one- and two-point parameter, grip, action) and then
// its own fields under its own marker.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classes/class_collection.hpp"
#include "document/unicode_upper.hpp"
#include "io/dwg/records/objects/eval_graph_objects.hpp"
#include "io/dxf/reader/pair_reader.hpp"
#include "io/dxf/reader/objects/eval_graph_parts.hpp"
#include "io/dxf/reader/objects/object_readers.hpp"
#include "objects/block_visibility_parameter.hpp"
#include "objects/eval_graph_object.hpp"

namespace tessark {

namespace dxf_dynamic_block {

using dxf_eval_graph::read_eval_expr;

constexpr std::string_view kElementMarker = "AcDbBlockElement";
constexpr std::string_view kParameterMarker = "AcDbBlockParameter";
constexpr std::string_view kOnePointMarker = "AcDbBlock1PtParameter";
constexpr std::string_view kTwoPointMarker = "AcDbBlock2PtParameter";
constexpr std::string_view kGripMarker = "AcDbBlockGrip";
constexpr std::string_view kActionMarker = "AcDbBlockAction";
constexpr std::string_view kBasePointActionMarker = "AcDbBlockActionWithBasePt";
constexpr std::string_view kConstraintMarker = "AcDbBlockConstraintParameter";
constexpr std::string_view kLinearConstraintMarker = "AcDbBlockLinearConstraintParameter";

// A number of a list that counts: trimmed, an optional plus sign and
// digits; 0 for anything else or a value beyond 64 bits.
std::uint64_t count_of_text(std::string_view text) {
    std::string_view t = trim_unicode_space(text);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return 0;
    std::uint64_t v = 0;
    for (char ch : t) {
        if (ch < '0' || ch > '9') return 0;
        const std::uint64_t d = static_cast<std::uint64_t>(ch - '0');
        if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return 0;
        v = v * 10 + d;
    }
    return v;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// A 32-bit number of a list, trimmed; none when it is not one.
std::optional<std::int32_t> list_i32(std::string_view text) {
    const auto v = parse_integer_text(trim_unicode_space(text));
    if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

// The takers of one marker: the last value of a code wins, numbers are read
// trimmed, texts as written; a missing or bad value reads 0 or empty.
struct Takes {
    const CollectedObject& o;
    std::string_view marker;

    std::int32_t i32(std::int32_t code) const { return last_i32_of(o, marker, code); }
    // A 16-bit field keeps the low 16 bits of the number.
    std::int16_t i16(std::int32_t code) const { return static_cast<std::int16_t>(i32(code)); }
    bool flag(std::int32_t code) const { return i32(code) != 0; }
    double f64(std::int32_t code) const { return last_f64_of(o, marker, code); }
    std::string text(std::int32_t code) const { return last_text_of(o, marker, code); }
    Handle handle(std::int32_t code) const { return last_handle_of(o, marker, code); }
    Vector3 point(std::int32_t code) const { return last_point3_of(o, marker, code); }
    std::vector<std::string_view> all(std::int32_t code) const { return texts_with_code(o, marker, code); }
    // The text at a place of a code's values, empty when there is none.
    std::string text_at(std::int32_t code, std::size_t i) const {
        const std::vector<std::string_view> t = all(code);
        return i < t.size() ? std::string(t[i]) : std::string();
    }
    BlockConnection connection(std::int32_t id_code, std::int32_t name_code) const {
        return {i32(id_code), text(name_code)};
    }
    // N connections from the codes id_code + k and name_code + k.
    template <std::size_t N>
    std::array<BlockConnection, N> connections(std::int32_t id_code, std::int32_t name_code) const {
        std::array<BlockConnection, N> out;
        for (std::size_t k = 0; k < N; ++k)
            out[k] = connection(id_code + static_cast<std::int32_t>(k), name_code + static_cast<std::int32_t>(k));
        return out;
    }
    // A connection list: ids and names paired by place, as many entries as
    // the longer of the two runs.
    std::vector<BlockConnection> connection_list(std::int32_t id_code, std::int32_t name_code) const {
        const std::vector<std::string_view> ids = all(id_code);
        const std::vector<std::string_view> names = all(name_code);
        std::vector<BlockConnection> out(std::max(ids.size(), names.size()));
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (i < ids.size()) out[i].id = i32_of_text(ids[i]);
            if (i < names.size()) out[i].name = std::string(names[i]);
        }
        return out;
    }
    // Every value of a code that reads as a number; the others are left out.
    std::vector<std::int32_t> ids(std::int32_t code) const {
        std::vector<std::int32_t> out;
        for (std::string_view t : all(code))
            if (const auto v = list_i32(t)) out.push_back(*v);
        return out;
    }
    std::vector<Handle> handles(std::int32_t code) const {
        std::vector<Handle> out;
        for (std::string_view t : all(code)) out.push_back(parse_hex_handle(t));
        return out;
    }
    std::vector<std::uint64_t> counts(std::int32_t code) const {
        std::vector<std::uint64_t> out;
        for (std::string_view t : all(code)) out.push_back(count_of_text(t));
        return out;
    }
    // 2-D points from the x values of one code and the y values of another,
    // as many as the shorter run gives.
    std::vector<Vector2> points2(std::int32_t x_code, std::int32_t y_code) const {
        const std::vector<std::string_view> xs = all(x_code);
        const std::vector<std::string_view> ys = all(y_code);
        std::vector<Vector2> out(std::min(xs.size(), ys.size()));
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = {f64_of_text(xs[i]), f64_of_text(ys[i])};
        return out;
    }
    // The allowed values: the flags of code a, minimum, maximum and
    // increment of b, b + 1, b + 2, the values of b + 3 that read as
    // numbers and the text of c.
    ValueSet value_set(std::int32_t a, std::int32_t b, std::int32_t c) const {
        ValueSet v;
        v.text = text(c);
        v.flags = i32(a);
        v.minimum = f64(b);
        v.maximum = f64(b + 1);
        v.increment = f64(b + 2);
        for (std::string_view t : all(b + 3))
            if (const auto x = parse_real_text(trim_unicode_space(t))) v.values.push_back(*x);
        return v;
    }
};

// --- the shared parts ---------------------------------------------------------------

BlockElement read_element(const CollectedObject& o) {
    const Takes t{o, kElementMarker};
    BlockElement e;
    e.expr = read_eval_expr(o);
    e.name = t.text(300);
    e.value_98 = t.i32(98);
    e.value_99 = t.i32(99);
    e.value_1071 = t.i32(1071);
    return e;
}

BlockParameter read_parameter(const CollectedObject& o) {
    const Takes t{o, kParameterMarker};
    return {read_element(o), t.flag(280), t.flag(281)};
}

Block1PtParameter read_one_point(const CollectedObject& o) {
    const Takes t{o, kOnePointMarker};
    Block1PtParameter p;
    p.parameter = read_parameter(o);
    p.point = t.point(1010);
    p.connections = {t.connection_list(91, 301), t.connection_list(92, 302)};
    p.value_93 = t.i32(93);
    return p;
}

Block2PtParameter read_two_point(const CollectedObject& o) {
    const Takes t{o, kTwoPointMarker};
    Block2PtParameter p;
    // The first four 91 values; 0 where there are fewer.
    const std::vector<std::string_view> nineties = t.all(91);
    for (std::size_t i = 0; i < p.values_91.size() && i < nineties.size(); ++i) p.values_91[i] = i32_of_text(nineties[i]);
    p.parameter = read_parameter(o);
    p.first_point = t.point(1010);
    p.second_point = t.point(1011);
    for (std::size_t k = 0; k < p.connections.size(); ++k)
        p.connections[k] = t.connection_list(92 + static_cast<std::int32_t>(k), 301 + static_cast<std::int32_t>(k));
    p.value_177 = t.i16(177);
    return p;
}

BlockGrip read_grip(const CollectedObject& o) {
    const Takes t{o, kGripMarker};
    BlockGrip g;
    g.element = read_element(o);
    g.value_91 = t.i32(91);
    g.value_92 = t.i32(92);
    g.point = t.point(1010);
    g.flag_280 = t.flag(280);
    g.value_93 = t.i32(93);
    return g;
}

BlockAction read_action(const CollectedObject& o) {
    const Takes t{o, kActionMarker};
    BlockAction a;
    a.element = read_element(o);
    a.point = t.point(1010);
    a.entities = t.handles(330);
    a.numbers = t.ids(91);
    return a;
}

BlockActionWithBasePoint read_base_point_action(const CollectedObject& o) {
    const Takes t{o, kBasePointActionMarker};
    BlockActionWithBasePoint a;
    a.action = read_action(o);
    a.base_point = t.point(1011);
    a.connections = t.connections<2>(92, 301);
    a.flag_280 = t.flag(280);
    a.point_1012 = t.point(1012);
    return a;
}

// --- the bodies, each filled from its own marker `own` ---------------------------------

void fill(const CollectedObject&, const Takes& own, BlockRepresentationBody& k) {
    k.version = own.i16(70);
    k.block = own.handle(340);
}

void fill(const CollectedObject& o, const Takes&, EvalExprBody& k) { k.expr = read_eval_expr(o); }

void fill(const CollectedObject& o, const Takes& own, GripLocationBody& k) {
    k.expr = read_eval_expr(o);
    k.grip_type = own.i32(91);
    k.grip_expression = own.text(300);
}

void fill(const CollectedObject& o, const Takes& own, GripWithPointBody& k) {
    k.grip = read_grip(o);
    k.orientation = own.point(140);
}

void fill(const CollectedObject& o, const Takes& own, FlipGripBody& k) {
    k.grip = read_grip(o);
    k.flip_state = own.i32(93);
    k.orientation = own.point(140);
}

void fill(const CollectedObject& o, const Takes&, GripBody& k) { k.grip = read_grip(o); }

void fill(const CollectedObject& o, const Takes& own, AlignmentParameterBody& k) {
    k.two_point = read_two_point(o);
    k.align_perpendicular = own.flag(280);
}

void fill(const CollectedObject& o, const Takes& own, BasePointParameterBody& k) {
    k.one_point = read_one_point(o);
    k.first_point = own.point(1011);
    k.second_point = own.point(1012);
}

void fill(const CollectedObject& o, const Takes& own, FlipParameterBody& k) {
    k.two_point = read_two_point(o);
    for (std::size_t i = 0; i < k.texts.size(); ++i) k.texts[i] = own.text(305 + static_cast<std::int32_t>(i));
    k.point = own.point(1012);
    k.value = own.i32(96);
    k.text = own.text(309);
}

void fill(const CollectedObject& o, const Takes& own, LinearParameterBody& k) {
    k.two_point = read_two_point(o);
    k.first_text = own.text(305);
    k.second_text = own.text(306);
    k.value = own.f64(140);
    k.value_set = own.value_set(96, 141, 307);
}

void fill(const CollectedObject& o, const Takes& own, LookupParameterBody& k) {
    k.one_point = read_one_point(o);
    k.value = own.i32(94);
    k.texts = {own.text(303), own.text(304), std::string()};
}

void fill(const CollectedObject& o, const Takes& own, PointParameterBody& k) {
    k.one_point = read_one_point(o);
    k.first_text = own.text(303);
    k.second_text = own.text(304);
    k.point = own.point(1011);
}

void fill(const CollectedObject& o, const Takes& own, PolarParameterBody& k) {
    k.two_point = read_two_point(o);
    // The first and the second value of 305 and 306, in that order.
    k.texts = {own.text_at(305, 0), own.text_at(306, 0), own.text_at(305, 1), own.text_at(306, 1)};
    k.value = own.f64(140);
    k.value_sets = {own.value_set(96, 142, 410), own.value_set(97, 146, 309)};
}

void fill(const CollectedObject& o, const Takes& own, RotationParameterBody& k) {
    k.two_point = read_two_point(o);
    k.point = own.point(1011);
    k.first_text = own.text(305);
    k.second_text = own.text(306);
    k.value = own.f64(140);
    k.value_set = own.value_set(96, 141, 307);
}

void fill(const CollectedObject& o, const Takes& own, UserParameterBody& k) {
    // The value is stored under the code that the last 70 names.
    k.value_type = own.i16(70);
    switch (k.value_type) {
        case 1: k.value = own.text(1); break;
        case 40: k.value = own.f64(40); break;
        case 70: k.value = k.value_type; break;
        case 90: k.value = own.i32(90); break;
        case 91: k.value = EvalExprHandle{own.handle(91)}; break;
        default: k.value = EvalExprNone{}; break;
    }
    k.one_point = read_one_point(o);
    k.value_1 = own.i16(90);
    k.handle = own.handle(330);
    k.text = own.text(301);
    k.value_2 = own.i16(170);
}

void fill(const CollectedObject& o, const Takes& own, XYParameterBody& k) {
    k.two_point = read_two_point(o);
    for (std::size_t i = 0; i < k.texts.size(); ++i) k.texts[i] = own.text(305 + static_cast<std::int32_t>(i));
    k.first_value = own.f64(142);
    k.second_value = own.f64(141);
    k.value_sets = {own.value_set(96, 142, 410), own.value_set(97, 146, 309)};
}

void fill(const CollectedObject& o, const Takes& own, AngularConstraintBody& k) {
    BlockAngularConstraintParameter& p = k.parameter;
    p.two_point = read_two_point(o);
    p.dependency_handle = Takes{o, kConstraintMarker}.handle(330);
    p.first_point = own.point(1011);
    p.second_point = own.point(1012);
    p.first_text = own.text(305);
    p.second_text = own.text(306);
    p.value = own.f64(140);
    p.flag = own.flag(280);
    p.value_set = own.value_set(96, 128, 307);
}

void fill(const CollectedObject& o, const Takes& own, ConstraintParameterBody& k) {
    BlockConstraintParameter& p = k.constraint;
    p.two_point = read_two_point(o);
    p.dependency_handle = Takes{o, kConstraintMarker}.handle(330);
    p.expression = own.text(305);
    p.name = own.text(306);
    p.value = own.f64(140);
    p.value_set = own.value_set(96, 128, 307);
}

void fill(const CollectedObject& o, const Takes&, ParamDependencyBody& k) {
    const Takes dimension{o, "AcDbImpAssocDimDependencyBodyBase"};
    k.value_1 = Takes{o, "AcDbAssocDependencyBody"}.i16(90);
    k.value_2 = dimension.i16(90);
    k.text = dimension.text(1);
    k.value_3 = Takes{o, "AcDbBlockParameterDependencyBody"}.i16(90);
}

void fill(const CollectedObject& o, const Takes& own, MoveActionBody& k) {
    k.action = read_action(o);
    k.connections = own.connections<2>(92, 301);
    k.distance_multiplier = own.f64(140);
    k.angle_offset = own.f64(141);
}

void fill(const CollectedObject& o, const Takes& own, FlipActionBody& k) {
    k.action = read_action(o);
    k.connections = own.connections<4>(92, 301);
}

void fill(const CollectedObject& o, const Takes& own, RotateActionBody& k) {
    k.action = read_base_point_action(o);
    k.connection = own.connection(94, 303);
}

void fill(const CollectedObject& o, const Takes& own, ScaleActionBody& k) {
    k.action = read_base_point_action(o);
    k.connections = own.connections<3>(94, 303);
}

void fill(const CollectedObject& o, const Takes& own, BlockArrayActionBody& k) {
    k.action = read_action(o);
    k.connections = own.connections<4>(92, 301);
    k.column_offset = own.f64(140);
    k.row_offset = own.f64(141);
}

// The cells a lookup action's counts ask for: their product (saturating),
// none below 1, at most the list limit.
std::size_t lookup_cells(std::int32_t rows, std::int32_t columns) {
    const std::int64_t product = static_cast<std::int64_t>(rows) * columns;
    return counted_entries(product);
}

void fill(const CollectedObject& o, const Takes& own, LookupActionBody& k) {
    k.action = read_action(o);
    k.rows = own.i32(92);
    k.columns = own.i32(93);
    // Each cell is a text and an entry. The record holds rows × columns
    // cells: those whose pairs are missing take empty texts, ids 0 and
    // clear flags. Counts that ask for far more cells than the pairs reach
    // are damage: then only the cells present are built (and the record is
    // not written from its fields).
    constexpr std::array<std::int32_t, 9> kCellCodes = {302, 94, 303, 95, 304, 96, 305, 282, 281};
    std::array<std::vector<std::string_view>, kCellCodes.size()> runs;
    std::size_t present = 0;
    for (std::size_t i = 0; i < kCellCodes.size(); ++i) {
        runs[i] = own.all(kCellCodes[i]);
        present = std::max(present, runs[i].size());
    }
    const std::size_t cells = filled_entries(lookup_cells(k.rows, k.columns), present);
    const auto item = [&](std::size_t run, std::size_t i) { return i < runs[run].size() ? runs[run][i] : std::string_view(); };
    k.texts.reserve(cells);
    k.entries.reserve(cells);
    for (std::size_t i = 0; i < cells; ++i) {
        k.texts.emplace_back(item(0, i));
        LookupActionEntry e;
        for (std::size_t c = 0; c < e.connections.size(); ++c)
            e.connections[c] = {i32_of_text(item(1 + 2 * c, i)), std::string(item(2 + 2 * c, i))};
        e.flag_1 = i32_of_text(item(7, i)) != 0;
        e.flag_2 = i32_of_text(item(8, i)) != 0;
        k.entries.push_back(std::move(e));
    }
    k.flag = own.flag(280);
}

// The stretch action's entries: each takes its count of ids from the one id
// list, from where the entry before it stopped; a count that runs past the
// end of the list gives no ids and the position still moves on by it.
struct IdRun {
    const std::vector<std::int32_t>& ids;
    std::uint64_t at = 0;
    std::vector<std::int32_t> take(std::uint64_t count) {
        std::vector<std::int32_t> out;
        if (at <= ids.size() && count <= ids.size() - at)
            out.assign(ids.begin() + static_cast<std::ptrdiff_t>(at),
                       ids.begin() + static_cast<std::ptrdiff_t>(at + count));
        at = saturating_add(at, count);
        return out;
    }
};

void fill(const CollectedObject& o, const Takes& own, StretchActionBody& k) {
    k.action = read_action(o);
    k.connections = own.connections<2>(92, 301);
    k.frame = own.points2(1011, 1021);
    const std::vector<std::int32_t> ids = own.ids(94);
    const std::vector<std::uint64_t> handle_counts = own.counts(74);
    const std::vector<std::uint64_t> number_counts = own.counts(76);
    IdRun run{ids};
    const std::vector<std::string_view> handles = own.all(331);
    for (std::size_t i = 0; i < handles.size(); ++i)
        k.handle_entries.push_back(
            {parse_hex_handle(handles[i]), run.take(i < handle_counts.size() ? handle_counts[i] : 0)});
    const std::vector<std::string_view> numbers = own.all(95);
    for (std::size_t i = 0; i < numbers.size(); ++i)
        k.number_entries.push_back(
            {i32_of_text(numbers[i]), run.take(i < number_counts.size() ? number_counts[i] : 0)});
    // The distance type is not in the DXF form; it stays 0, as the drawings hold it.
    k.distance_multiplier = own.f64(140);
    k.angle_offset = own.f64(141);
}

void fill(const CollectedObject& o, const Takes& own, PolarStretchActionBody& k) {
    k.action = read_action(o);
    k.connections = own.connections<6>(92, 301);
    k.frame = own.points2(10, 20);
    k.handles = own.handles(331);
    for (std::string_view t : own.all(74))
        if (const auto v = list_i32(t); v && *v >= std::numeric_limits<std::int16_t>::min() &&
                                        *v <= std::numeric_limits<std::int16_t>::max())
            k.handle_values.push_back(static_cast<std::int16_t>(*v));
    k.numbers = own.ids(76);
}

void fill(const CollectedObject&, const Takes&, EmptyEvalBody&) {}

// --- the kinds by name ----------------------------------------------------------------

using KindReader = EvalGraphKind (*)(const CollectedObject&, std::string_view own);

// The inner kind of one alternative, filled by its body's reader; an
// alternative without one stays at its defaults (no name below selects it).
template <std::size_t I>
EvalGraphKind read_alternative(const CollectedObject& o, std::string_view own) {
    std::variant_alternative_t<I, EvalGraphKind> k;
    const Takes takes{o, own};
    if constexpr (requires { fill(o, takes, k); }) fill(o, takes, k);
    return k;
}

template <std::size_t... I>
constexpr std::array<KindReader, sizeof...(I)> alternative_readers(std::index_sequence<I...>) {
    return {&read_alternative<I>...};
}

constexpr auto kAlternativeReaders = alternative_readers(std::make_index_sequence<std::variant_size_v<EvalGraphKind>>());

// One kind as read under one of its row's names: the kind's tag, which of
// its row's names (0 the class name, then the further names), the class
// name stored with it and the marker of its own fields (its class name
// unless the kind shares another's). The further names of the purge
// preventer, the proxy node and the representation data that have no line
// here are never read as these kinds.
struct DynamicBlockKind {
    std::uint8_t tag;
    std::uint8_t name_at;
    std::string_view class_name;
    std::string_view marker;
};

constexpr DynamicBlockKind kDynamicBlockKinds[] = {
    {17, 0, "AcDbDynamicBlockPurgePreventer", "AcDbDynamicBlockPurgePreventer"},
    {17, 2, "AcDbBlockRepresentationData", "AcDbBlockRepresentationData"},
    {18, 0, "AcDbDynamicBlockProxyNode", "AcDbEvalExpr"},
    {19, 0, "AcDbBlockGripExpr", "AcDbBlockGripExpr"},
    {20, 0, "AcDbBlockAlignmentGrip", "AcDbBlockAlignmentGrip"},
    {21, 0, "AcDbBlockFlipGrip", "AcDbBlockFlipGrip"},
    {22, 0, "AcDbBlockLinearGrip", "AcDbBlockLinearGrip"},
    {23, 0, "AcDbBlockLookupGrip", "AcDbBlockLookupGrip"},
    {24, 0, "AcDbBlockPolarGrip", "AcDbBlockPolarGrip"},
    {25, 0, "AcDbBlockRotationGrip", "AcDbBlockRotationGrip"},
    {26, 0, "AcDbBlockVisibilityGrip", "AcDbBlockVisibilityGrip"},
    {27, 0, "AcDbBlockXYGrip", "AcDbBlockXYGrip"},
    {28, 0, "AcDbBlockPropertiesTableGrip", "AcDbBlockPropertiesTableGrip"},
    {29, 0, "AcDbBlockAlignmentParameter", "AcDbBlockAlignmentParameter"},
    {30, 0, "AcDbBlockBasepointParameter", "AcDbBlockBasepointParameter"},
    {31, 0, "AcDbBlockFlipParameter", "AcDbBlockFlipParameter"},
    {32, 0, "AcDbBlockLinearParameter", "AcDbBlockLinearParameter"},
    {33, 0, "AcDbBlockLookupParameter", "AcDbBlockLookupParameter"},
    {34, 0, "AcDbBlockPointParameter", "AcDbBlockPointParameter"},
    {35, 0, "AcDbBlockPolarParameter", "AcDbBlockPolarParameter"},
    {36, 0, "AcDbBlockRotationParameter", "AcDbBlockRotationParameter"},
    {37, 0, "AcDbBlockUserParameter", "AcDbBlockUserParameter"},
    {39, 0, "AcDbBlockXYParameter", "AcDbBlockXYParameter"},
    {40, 0, "AcDbBlockAngularConstraintParameter", "AcDbBlockAngularConstraintParameter"},
    {41, 0, "AcDbBlockDiametricConstraintParameter", "AcDbBlockDiametricConstraintParameter"},
    {42, 0, "AcDbBlockRadialConstraintParameter", "AcDbBlockRadialConstraintParameter"},
    // The aligned, linear, horizontal and vertical constraint parameters
    // share the linear one's marker.
    {43, 0, "AcDbBlockAlignedConstraintParameter", kLinearConstraintMarker},
    {44, 0, "AcDbBlockLinearConstraintParameter", kLinearConstraintMarker},
    {45, 0, "AcDbBlockHorizontalConstraintParameter", kLinearConstraintMarker},
    {46, 0, "AcDbBlockVerticalConstraintParameter", kLinearConstraintMarker},
    {47, 0, "AcDbBlockParameterDependencyBody", "AcDbBlockParameterDependencyBody"},
    {47, 1, "AcDbBlockParameterDependencyBody", "AcDbBlockParameterDependencyBody"},
    {48, 0, "AcDbBlockMoveAction", "AcDbBlockMoveAction"},
    {49, 0, "AcDbBlockFlipAction", "AcDbBlockFlipAction"},
    // The rotation action's record name says "rotate", its class and marker
    // "rotation".
    {50, 0, "AcDbBlockRotationAction", "AcDbBlockRotationAction"},
    {51, 0, "AcDbBlockScaleAction", "AcDbBlockScaleAction"},
    {52, 0, "AcDbBlockArrayAction", "AcDbBlockArrayAction"},
    {53, 0, "AcDbBlockLookupAction", "AcDbBlockLookupAction"},
    {54, 0, "AcDbBlockStretchAction", "AcDbBlockStretchAction"},
    {55, 0, "AcDbBlockPolarStretchAction", "AcDbBlockPolarStretchAction"},
    {56, 0, "AcDbBlockPropertiesTable", "AcDbBlockPropertiesTable"},
};

template <std::size_t I>
Result<NonGraphicalObject> read_listed_kind(DxfObjectCall& call) {
    constexpr const DynamicBlockKind& kind = kDynamicBlockKinds[I];
    auto pairs = collect_object_pairs(call);
    if (!pairs) return fail(pairs.error());
    EvalGraphObject o;
    o.dxf_name = to_upper_ascii(call.name);
    const ClassRecord* cls = find_class(call.doc.classes, call.name);
    o.class_name = cls && !cls->class_name.empty() ? cls->class_name : std::string(kind.class_name);
    take_record_common(o, call.state);
    if (const std::size_t alternative = kind.tag - kFirstEvalGraphTag; alternative < kAlternativeReaders.size())
        o.kind = kAlternativeReaders[alternative](*pairs, kind.marker);
    return NonGraphicalObject(std::move(o));
}

template <std::size_t... I>
constexpr std::array<DxfObjectReaderFn, sizeof...(I)> listed_kind_readers(std::index_sequence<I...>) {
    return {&read_listed_kind<I>...};
}

constexpr auto kDynamicBlockReaders = listed_kind_readers(std::make_index_sequence<std::size(kDynamicBlockKinds)>());

// --- the visibility parameter ------------------------------------------------------------

// The handles of one list from a cursor on: at most `count`, no more than
// the list still holds. The cursor moves on by the whole count and stops at
// the largest position, so it never comes round into the list again.
std::vector<Handle> state_handles(const std::vector<std::string_view>& list, std::uint64_t& cursor,
                                  std::uint64_t count) {
    std::vector<Handle> out;
    if (cursor < list.size()) {
        const std::uint64_t left = list.size() - cursor;
        const std::uint64_t n = std::min(count, left);
        for (std::uint64_t i = 0; i < n; ++i) out.push_back(parse_hex_handle(list[cursor + i]));
    }
    cursor = saturating_add(cursor, count);
    return out;
}

BlockVisibilityParameter read_visibility_parameter(const CollectedObject& o, const RecordState& state) {
    const Takes own{o, "AcDbBlockVisibilityParameter"};
    BlockVisibilityParameter p;
    const Block1PtParameter base = read_one_point(o);
    p.eval_expr = base.parameter.element.expr;
    p.element_name = base.parameter.element.name;
    p.element_numbers = {base.parameter.element.value_98, base.parameter.element.value_99,
                         base.parameter.element.value_1071};
    p.parameter_flags = {base.parameter.flag_280, base.parameter.flag_281};
    p.point = base.point;
    p.first_connections = base.connections[0];
    p.second_connections = base.connections[1];
    p.number = base.value_93;
    p.entity_handles = own.handles(331);
    const std::vector<std::string_view> names = own.all(303);
    const std::vector<std::string_view> shown = own.all(332);
    const std::vector<std::string_view> others = own.all(333);
    const std::vector<std::uint64_t> shown_counts = own.counts(94);
    const std::vector<std::uint64_t> other_counts = own.counts(95);
    std::uint64_t shown_at = 0;
    std::uint64_t others_at = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        VisibilityState s;
        s.entity_handles = state_handles(shown, shown_at, i < shown_counts.size() ? shown_counts[i] : 0);
        s.other_handles = state_handles(others, others_at, i < other_counts.size() ? other_counts[i] : 0);
        s.name = std::string(names[i]);
        p.states.push_back(std::move(s));
    }
    p.handle = state.handle.value_or(0);
    p.owner_handle = state.owner.value_or(0);
    p.name = own.text(301);
    p.description = own.text(302);
    p.flag_a = own.flag(281);
    p.flag_b = own.flag(91);
    return p;
}

Result<NonGraphicalObject> read_visibility_parameter_object(DxfObjectCall& call) {
    auto pairs = collect_object_pairs(call);
    if (!pairs) return fail(pairs.error());
    return NonGraphicalObject(read_visibility_parameter(*pairs, call.state));
}

}  // namespace dxf_dynamic_block

std::span<const DxfKindReader> block_visibility_parameter_readers() {
    static constexpr DxfKindReader kReaders[] = {
        {ObjectKind::BlockVisibilityParameter, dxf_dynamic_block::read_visibility_parameter_object}};
    return kReaders;
}

DxfObjectReaderFn dynamic_block_reader_of(std::string_view name) {
    using namespace dxf_dynamic_block;
    // The names, taken from the rows once, in the order of the kinds above.
    static const std::vector<std::string_view> kNames = [] {
        std::vector<std::string_view> out;
        for (const DynamicBlockKind& k : kDynamicBlockKinds) out.push_back(eval_graph_record_name(k.tag, k.name_at));
        return out;
    }();
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (!kNames[i].empty() && kNames[i] == name) return kDynamicBlockReaders[i];
    return nullptr;
}

}  // namespace tessark
