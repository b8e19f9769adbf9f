// The dynamic-block and solid-history objects of the OBJECTS section: the
// evaluation graph, a solid's history and the steps of that history, and the
// dynamic-block objects beside them (the block parameters, the visibility
// parameter under its own object kind, the constraint parameters, the grips,
// the actions and the bookkeeping objects), read from the object's pairs
// kept by subclass marker into the kinds that the DWG reader fills. Every
// dynamic-block kind is built from the shared parts (element, parameter,
// one- and two-point parameter, grip, action) and then its own fields under
// its own marker. The kinds without a reader here stay as read.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classes/class_collection.hpp"
#include "document/unicode_upper.hpp"
#include "entities/acis/queries.hpp"
#include "entities/kinds/dynamic_block_element.hpp"
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/entities/embedded_entity_fields.hpp"
#include "io/dwg/records/objects/eval_graph_objects.hpp"
#include "io/dxf/reader/loop/object_records.hpp"
#include "io/dxf/reader/objects/object_readers.hpp"
#include "io/dxf/reader/pair_reader.hpp"
#include "objects/block_visibility_parameter.hpp"
#include "objects/eval_graph_object.hpp"

namespace tessark {

namespace dxf_eval_graph {

constexpr std::string_view kExprMarker = "AcDbEvalExpr";
constexpr std::string_view kHistoryNodeMarker = "AcDbShHistoryNode";

template <std::uint8_t Tag>
using KindOf = std::variant_alternative_t<Tag - kFirstEvalGraphTag, EvalGraphKind>;

// The expression part that begins every node: its value is stored under the
// group code that its first 70 names.
EvalExpr read_eval_expr(const CollectedObject& o) {
    EvalExpr e;
    // The drawings hold an expression without a value with the value code
    // -9999, and every expression with a leading word of all ones.
    e.leading_int = 0xFFFFFFFFu;
    const std::vector<std::string_view> seventies = texts_with_code(o, kExprMarker, 70);
    e.value_type = seventies.empty() ? -9999 : static_cast<std::int16_t>(i32_of_text(seventies[0]));
    switch (e.value_type) {
        case 1: e.value = last_text_of(o, kExprMarker, 1); break;
        case 10:
        case 11:
            e.value = Vector2{last_f64_of(o, kExprMarker, e.value_type), last_f64_of(o, kExprMarker, e.value_type + 10)};
            break;
        case 40: e.value = last_f64_of(o, kExprMarker, 40); break;
        case 70:
            e.value = static_cast<std::int16_t>(seventies.size() > 1 ? i32_of_text(seventies[1]) : 0);
            break;
        case 90: e.value = last_i32_of(o, kExprMarker, 90); break;
        case 91: e.value = EvalExprHandle{last_handle_of(o, kExprMarker, 91)}; break;
        default: e.value = EvalExprNone{}; break;
    }
    e.int_98 = last_i32_of(o, kExprMarker, 98);
    e.int_99 = last_i32_of(o, kExprMarker, 99);
    e.int_90 = int_at(o, kExprMarker, 90, 0);
    return e;
}

// --- the graph and the history --------------------------------------------------------

EvalGraphKind read_graph(const CollectedObject& o, const RecordContext&) {
    constexpr std::string_view own = "AcDbEvalGraph";
    KindOf<72> g;
    const std::vector<CachedPair>* list = o.pairs_of(own);
    const std::span<const CachedPair> pairs = list ? std::span<const CachedPair>(*list) : std::span<const CachedPair>();
    const auto codes_are = [&](std::size_t at, std::initializer_list<std::int32_t> codes) {
        std::size_t k = at;
        for (std::int32_t c : codes)
            if (pairs[k++].code != c) return false;
        return true;
    };
    for (std::size_t i = 0; i < pairs.size();) {
        if (i + 7 < pairs.size() && codes_are(i, {91, 93, 95, 360})) {
            EvalGraphNode n;
            for (std::size_t k = 0; k < 3; ++k) n.leading[k] = i32_of_text(pairs[i + k].text);
            n.expression = parse_hex_handle(pairs[i + 3].text);
            for (std::size_t k = 0; k < 4; ++k) n.trailing[k] = i32_of_text(pairs[i + 4 + k].text);
            g.nodes.push_back(n);
            i += 8;
        } else if (i + 9 < pairs.size() && codes_are(i, {92, 93, 94, 91, 91})) {
            EvalGraphEdge e;
            for (std::size_t k = 0; k < 10; ++k) e.values[k] = i32_of_text(pairs[i + k].text);
            g.edges.push_back(e);
            i += 10;
        } else {
            ++i;
        }
    }
    g.value_1 = last_i32_of(o, own, 96);
    g.value_2 = last_i32_of(o, own, 97);
    return g;
}

EvalGraphKind read_history(const CollectedObject& o, const RecordContext&) {
    constexpr std::string_view own = "AcDbShHistory";
    KindOf<73> h;
    h.first_number = last_i32_of(o, own, 90);
    h.second_number = last_i32_of(o, own, 91);
    h.history_handle = last_handle_of(o, own, 360);
    h.third_number = last_i32_of(o, own, 92);
    h.first_flag = last_i32_of(o, own, 280) != 0;
    h.second_flag = last_i32_of(o, own, 281) != 0;
    return h;
}

// --- the steps of a solid's history -----------------------------------------------------

// A history step's colour: the true colour over the colour number.
Color history_color(const CollectedObject& o) {
    if (has_code(o, kHistoryNodeMarker, 420))
        return Color::from_rgb_value(static_cast<std::uint32_t>(last_i32_of(o, kHistoryNodeMarker, 420)));
    return color_from_index(static_cast<std::int16_t>(last_i32_of(o, kHistoryNodeMarker, 62)));
}

// The step's matrix, by rows. The drawings write its sixteen elements under
// the codes 40 to 55, those of 50 and above as angles in degrees; a step
// that holds only code-40 values fills the elements in file order.
std::array<double, 16> history_matrix(const CollectedObject& o) {
    std::array<double, 16> m{};
    if (has_code(o, kHistoryNodeMarker, 41)) {
        for (std::int32_t k = 0; k < 16; ++k) {
            const double v = double_at(o, kHistoryNodeMarker, 40 + k, 0);
            m[static_cast<std::size_t>(k)] = k >= 10 ? v * 0.017453292519943295 : v;
        }
        return m;
    }
    const std::vector<std::string_view> values = texts_with_code(o, kHistoryNodeMarker, 40);
    for (std::size_t k = 0; k < m.size() && k < values.size(); ++k) m[k] = f64_of_text(values[k]);
    return m;
}

SolidHistoryNodeHeader read_history_node(const CollectedObject& o) {
    SolidHistoryNodeHeader h;
    h.expr = read_eval_expr(o);
    h.value_1 = last_i32_of(o, kHistoryNodeMarker, 90);
    h.value_2 = last_i32_of(o, kHistoryNodeMarker, 91);
    h.matrix = history_matrix(o);
    h.color = history_color(o);
    h.value_3 = last_i32_of(o, kHistoryNodeMarker, 92);
    h.handle = last_handle_of(o, kHistoryNodeMarker, 347);
    return h;
}

struct HistoryStep {
    std::uint8_t node_kind;
    std::string_view marker;
};

// The steps whose values are numbers and two curves; the
// boundary-representation, loft and revolve steps have readers of their own
// below. Each is read under the name of its node kind's row.
constexpr HistoryStep kHistorySteps[] = {
    {1, "AcDbShBox"},     {2, "AcDbShWedge"},   {3, "AcDbShSphere"},      {4, "AcDbShCylinder"},
    {5, "AcDbShCone"},    {6, "AcDbShPyramid"}, {7, "AcDbShTorus"},       {8, "AcDbShBoolean"},
    {10, "AcDbShFillet"}, {11, "AcDbShChamfer"}, {12, "AcDbShSweepBase"}, {13, "AcDbShSweepBase"},
};

std::vector<std::int32_t> ints_of(const CollectedObject& o, std::string_view marker, std::int32_t code) {
    const std::vector<std::string_view> t = texts_with_code(o, marker, code);
    return texts_to_ints(t);
}

std::vector<double> reals_of(const CollectedObject& o, std::string_view marker, std::int32_t code) {
    std::vector<double> out;
    for (std::string_view t : texts_with_code(o, marker, code))
        if (const auto v = parse_real_text(trim_unicode_space(t))) out.push_back(*v);
    return out;
}

// The two curves of a sweep or extrusion: their type codes under 92 and 93,
// their bit counts the second and third 90 values. The drawings write each
// curve's bytes in the 310 values after its type code, with a byte of
// filling after the bits: each curve takes its bytes from its own values.
// A record whose 310 values do not follow the type codes has its bytes
// joined and cut into runs one after the other.
void read_step_curves(const CollectedObject& o, std::string_view own, const RecordContext& ctx,
                      SolidHistoryNodeBody& k) {
    std::array<std::vector<std::uint8_t>, 2> own_bytes;
    std::vector<std::uint8_t> joined;
    bool grouped = true;
    int current = -1;
    if (const std::vector<CachedPair>* pairs = o.pairs_of(own))
        for (const CachedPair& p : *pairs) {
            if (p.code == 92) current = 0;
            if (p.code == 93) current = 1;
            if (p.code != 310) continue;
            append_hex_bytes(joined, p.text);
            if (current < 0) grouped = false;
            else append_hex_bytes(own_bytes[static_cast<std::size_t>(current)], p.text);
        }
    const std::vector<std::string_view> nineties = texts_with_code(o, own, 90);
    const auto bits_at = [&](std::size_t i) -> std::uint64_t {
        if (i >= nineties.size()) return 0;
        const std::int64_t v = i64_of_text(nineties[i]);
        return v > 0 ? std::min<std::uint64_t>(static_cast<std::uint64_t>(v), kMaxEmbeddedCurveBits) : 0;
    };
    std::size_t at = 0;
    const std::array<std::int32_t, 2> type_codes = {92, 93};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::uint64_t bits = bits_at(i + 1);
        const std::size_t want = static_cast<std::size_t>((bits + 7) / 8);
        const std::vector<std::uint8_t>& from = grouped ? own_bytes[i] : joined;
        const std::size_t start = grouped ? 0 : at;
        const std::size_t end = std::min(from.size(), start + want);
        std::vector<std::uint8_t> run(from.begin() + static_cast<std::ptrdiff_t>(std::min(start, end)),
                                      from.begin() + static_cast<std::ptrdiff_t>(end));
        at = end;
        const std::int32_t type = last_i32_of(o, own, type_codes[i]);
        if (type == 0 || bits == 0) continue;
        const std::uint64_t held = std::min<std::uint64_t>(bits, run.size() * 8);
        k.curves[i] = decode_embedded_curve(type, held, std::move(run), ctx);
    }
}

// A sweep or extrusion step's options: the reals 42 to 45, 48 and 49, the
// alignments 70 and 71, the flags 290 and 292 to 296, the reference vector
// 11 and the two transforms 46 and 47 (their values in file order, 0 where
// a value is missing). A value that is absent reads as 0.
void read_step_sweep_options(const CollectedObject& o, std::string_view own, SweepOptions& s) {
    const auto f64 = [&](std::int32_t code) { return last_f64_of(o, own, code); };
    const auto flag = [&](std::int32_t code) { return last_i32_of(o, own, code) != 0; };
    s.draft_angle = f64(42);
    s.draft_start_distance = f64(43);
    s.draft_end_distance = f64(44);
    s.twist_angle = f64(45);
    s.scale_factor = f64(48);
    s.align_angle = f64(49);
    s.sweep_alignment = static_cast<std::int16_t>(last_i32_of(o, own, 70));
    s.alignment_option_2 = static_cast<std::int16_t>(last_i32_of(o, own, 71));
    s.is_solid = flag(290);
    s.align_start = flag(292);
    s.bank = flag(293);
    s.base_point_set = flag(294);
    s.sweep_transform_computed = flag(295);
    s.path_transform_computed = flag(296);
    s.reference_vector = last_point3_of(o, own, 11);
    const auto matrix = [&](std::int32_t code, Matrix4& m) {
        m.m.fill(0.0);
        const std::vector<std::string_view> values = texts_with_code(o, own, code);
        for (std::size_t i = 0; i < m.m.size() && i < values.size(); ++i) m.m[i] = f64_of_text(values[i]);
    };
    matrix(46, s.sweep_entity_transform);
    matrix(47, s.path_entity_transform);
}

EvalGraphKind read_history_step(const CollectedObject& o, const RecordContext& ctx, const HistoryStep& step) {
    KindOf<74> k;
    k.node_kind = step.node_kind;
    k.header = read_history_node(o);
    const std::string_view own = step.marker;
    const auto i32 = [&](std::int32_t code) { return last_i32_of(o, own, code); };
    const auto f64 = [&](std::int32_t code) { return last_f64_of(o, own, code); };
    k.first_number = i32(90);
    k.second_number = i32(91);
    switch (step.node_kind) {
        case 1: case 2: k.reals = {f64(40), f64(41), f64(42)}; break;
        case 3: k.reals = {f64(40)}; break;
        case 4: case 5: k.reals = {f64(40), f64(41), f64(42), f64(43)}; break;
        case 6:
            k.reals = {f64(40), f64(41), f64(42)};
            k.integers = {i32(92)};
            break;
        case 7: k.reals = {f64(40), f64(41)}; break;
        case 8:
            k.byte_value = static_cast<std::uint8_t>(std::clamp<std::int32_t>(static_cast<std::int16_t>(i32(280)), 0, 255));
            k.integers = {i32(92), i32(93)};
            break;
        case 10:
            k.integers = {i32(92)};
            k.integer_list = ints_of(o, own, 94);
            for (std::size_t i = 0; i < 3; ++i) k.real_lists[i] = reals_of(o, own, 41 + static_cast<std::int32_t>(i));
            break;
        case 11:
            k.integers = {i32(92), i32(95)};
            k.reals = {f64(41), f64(42)};
            k.integer_list = ints_of(o, own, 94);
            break;
        case 12:
        case 13: {
            // The step's own numbers are the first two 90 values and the
            // 91; the later 90 values are the curves' bit counts.
            k.first_number = int_at(o, own, 90, 0);
            const Vector3 p = last_point3_of(o, own, 10);
            k.reals = {p.x, p.y, p.z};
            read_step_curves(o, own, ctx, k);
            read_step_sweep_options(o, own, k.sweep_options);
            break;
        }
        default: break;
    }
    return k;
}

// --- the boundary-representation, loft and revolve steps --------------------------------------

// The embedded-curve data of a step: its code-310 values joined into one
// byte buffer, cut into runs one after the other.
struct StepCurveBytes {
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
    // The next curve of `bits` bits and type `type`: its run is taken even
    // when no curve comes out of it.
    std::optional<EmbeddedCurve> next(std::int32_t type, std::uint64_t bits, const RecordContext& ctx) {
        bits = std::min<std::uint64_t>(bits, kMaxEmbeddedCurveBits);
        const std::size_t want = static_cast<std::size_t>((bits + 7) / 8);
        const std::size_t end = std::min(bytes.size(), at + std::min(want, bytes.size()));
        std::vector<std::uint8_t> run(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                      bytes.begin() + static_cast<std::ptrdiff_t>(end));
        at = end;
        if (type == 0 || bits == 0) return std::nullopt;
        const std::uint64_t held = std::min<std::uint64_t>(bits, run.size() * 8);
        return decode_embedded_curve(type, held, std::move(run), ctx);
    }
};

StepCurveBytes step_curve_bytes(const CollectedObject& o, std::string_view own) {
    StepCurveBytes b;
    for (std::string_view t : texts_with_code(o, own, 310)) append_hex_bytes(b.bytes, t);
    return b;
}

// A bit count as the value holds it (untrimmed, unsigned); 0 when it does
// not parse.
std::uint64_t step_bit_count(std::string_view text) {
    std::uint64_t n = 0;
    std::size_t i = text.starts_with('+') ? 1 : 0;
    if (i == text.size()) return 0;
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch < '0' || ch > '9') return 0;
        const std::uint64_t d = static_cast<std::uint64_t>(ch - '0');
        if (n > (~std::uint64_t{0} - d) / 10) return 0;
        n = n * 10 + d;
    }
    return n;
}

std::uint64_t step_bits_at(const std::vector<std::string_view>& values, std::size_t i) {
    return i < values.size() ? step_bit_count(values[i]) : 0;
}

// The step's body as SAT text: the modeler-geometry code-1 lines, each
// ending in a line feed, then the code-3 values as they are; the stored
// characters decoded when its 70 says so.
std::string step_sat_text(const CollectedObject& o) {
    constexpr std::string_view geometry = "AcDbModelerGeometry";
    std::string text;
    for (std::string_view line : texts_with_code(o, geometry, 1)) {
        text.append(line);
        text.push_back('\n');
    }
    for (std::string_view more : texts_with_code(o, geometry, 3)) text.append(more);
    if (static_cast<std::int16_t>(last_i32_of(o, geometry, 70)) == 1) text = decode_sat_chars(text);
    return strip_acis_terminator(text);
}

EvalGraphKind read_brep_step(const CollectedObject& o, const RecordContext&) {
    constexpr std::string_view own = "AcDbShBrep";
    KindOf<74> k;
    k.node_kind = 9;
    k.body.modeler_data.sat_text = step_sat_text(o);
    k.header = read_history_node(o);
    k.first_number = last_i32_of(o, own, 90);
    k.second_number = last_i32_of(o, own, 91);
    return k;
}

// The loft's curves: one candidate per 93 (then per 96) value with its bit
// count from the 94 (97) value of the same place; a candidate that gives
// no curve is left out of its list.
EvalGraphKind read_loft_step(const CollectedObject& o, const RecordContext& ctx) {
    constexpr std::string_view own = "AcDbShLoft";
    KindOf<74> k;
    k.node_kind = 14;
    StepCurveBytes bytes = step_curve_bytes(o, own);
    const std::array<std::array<std::int32_t, 2>, 2> codes = {{{93, 94}, {96, 97}}};
    for (std::size_t list = 0; list < 2; ++list) {
        const std::vector<std::string_view> types = texts_with_code(o, own, codes[list][0]);
        const std::vector<std::string_view> bits = texts_with_code(o, own, codes[list][1]);
        for (std::size_t i = 0; i < types.size(); ++i)
            if (auto curve = bytes.next(i32_of_text(types[i]), step_bits_at(bits, i), ctx))
                k.curve_lists[list].push_back(std::move(*curve));
    }
    k.header = read_history_node(o);
    k.first_number = last_i32_of(o, own, 90);
    k.second_number = last_i32_of(o, own, 91);
    return k;
}

// The revolve: its curve's type code and bit count are the second and
// third 90 values; its reals the point 10, the values 11 and 21, then 40,
// 41, 43, 44, 45 and 46.
EvalGraphKind read_revolve_step(const CollectedObject& o, const RecordContext& ctx) {
    constexpr std::string_view own = "AcDbShRevolve";
    KindOf<74> k;
    k.node_kind = 15;
    const std::vector<std::string_view> nineties = texts_with_code(o, own, 90);
    const std::int32_t type = nineties.size() > 1 ? i32_of_text(nineties[1]) : 0;
    StepCurveBytes bytes = step_curve_bytes(o, own);
    k.curves[0] = bytes.next(type, step_bits_at(nineties, 2), ctx);
    k.header = read_history_node(o);
    k.first_number = last_i32_of(o, own, 90);
    k.second_number = last_i32_of(o, own, 91);
    const Vector3 p = last_point3_of(o, own, 10);
    k.reals = {p.x, p.y, p.z, last_f64_of(o, own, 11), last_f64_of(o, own, 21)};
    for (const std::int32_t code : {40, 41, 43, 44, 45, 46}) k.reals.push_back(last_f64_of(o, own, code));
    k.flags = {last_i32_of(o, own, 290) != 0, last_i32_of(o, own, 291) != 0};
    return k;
}

// --- dispatch ------------------------------------------------------------------------------

using KindReader = EvalGraphKind (*)(const CollectedObject&, const RecordContext&);

// A kind read under its row's class name: the kind's tag (and, for a
// history step, its node kind), the class name stored when the drawing's
// classes give none, and its reader.
struct EvalGraphEntry {
    std::uint8_t tag;
    std::uint8_t node_kind;
    std::string_view class_name;
    KindReader read;
};

constexpr std::uint8_t kGraphTag = 72;
constexpr std::uint8_t kHistoryTag = 73;
constexpr std::uint8_t kHistoryNodeTag = 74;

constexpr EvalGraphEntry kEvalGraphReaders[] = {
    {kGraphTag, 0, "AcDbEvalGraph", read_graph},
    {kHistoryTag, 0, "AcDbShHistory", read_history},
};

Result<NonGraphicalObject> read_family_object(DxfObjectCall& call, std::string_view class_name,
                                              const auto& read_kind) {
    auto pairs = collect_object_pairs(call);
    if (!pairs) return fail(pairs.error());
    EvalGraphObject o;
    o.dxf_name = to_upper_ascii(call.name);
    const ClassRecord* cls = find_class(call.doc.classes, call.name);
    o.class_name = cls && !cls->class_name.empty() ? cls->class_name : std::string(class_name);
    take_record_common(o, call.state);
    const RecordContext ctx = make_record_context(call.doc.version, Encoding::Windows1252);
    o.kind = read_kind(*pairs, ctx);
    return NonGraphicalObject(std::move(o));
}

template <std::size_t I>
Result<NonGraphicalObject> read_listed_object(DxfObjectCall& call) {
    constexpr const EvalGraphEntry& e = kEvalGraphReaders[I];
    return read_family_object(call, e.class_name, e.read);
}

template <std::size_t I>
Result<NonGraphicalObject> read_history_step_object(DxfObjectCall& call) {
    constexpr const HistoryStep& step = kHistorySteps[I];
    // The class name of a step is the name of its own marker.
    constexpr std::string_view class_name = step.node_kind >= 12 ? (step.node_kind == 12 ? "AcDbShSweep" : "AcDbShExtrusion")
                                                                  : step.marker;
    return read_family_object(call, class_name, [](const CollectedObject& o, const RecordContext& ctx) {
        return read_history_step(o, ctx, kHistorySteps[I]);
    });
}

template <std::size_t... I>
constexpr std::array<DxfObjectReaderFn, sizeof...(I)> listed_readers(std::index_sequence<I...>) {
    return {&read_listed_object<I>...};
}
template <std::size_t... I>
constexpr std::array<DxfObjectReaderFn, sizeof...(I)> step_readers(std::index_sequence<I...>) {
    return {&read_history_step_object<I>...};
}

// The steps whose curves or body the readers above take, by name and class.
constexpr EvalGraphEntry kModelerStepReaders[] = {
    {kHistoryNodeTag, 9, "AcDbShBrep", read_brep_step},
    {kHistoryNodeTag, 14, "AcDbShLoft", read_loft_step},
    {kHistoryNodeTag, 15, "AcDbShRevolve", read_revolve_step},
};

template <std::size_t I>
Result<NonGraphicalObject> read_modeler_step_object(DxfObjectCall& call) {
    constexpr const EvalGraphEntry& e = kModelerStepReaders[I];
    return read_family_object(call, e.class_name, e.read);
}
template <std::size_t... I>
constexpr std::array<DxfObjectReaderFn, sizeof...(I)> modeler_step_readers(std::index_sequence<I...>) {
    return {&read_modeler_step_object<I>...};
}
constexpr auto kModelerStepReaderFns =
    modeler_step_readers(std::make_index_sequence<std::size(kModelerStepReaders)>());

constexpr auto kListedReaders = listed_readers(std::make_index_sequence<std::size(kEvalGraphReaders)>());
constexpr auto kStepReaders = step_readers(std::make_index_sequence<std::size(kHistorySteps)>());

}  // namespace dxf_eval_graph

// The record name that the evaluation-graph rows give the kind of `tag`:
// its row's class name (`at` 0) or the row's `at`-th further name. The
// history nodes (one kind, several rows) take the row of `node_kind`. Empty
// where the rows have no such name.
std::string_view eval_graph_record_name(std::uint8_t tag, std::size_t at, std::uint8_t node_kind = 0) {
    if (tag < kFirstEvalGraphTag || tag - kFirstEvalGraphTag >= std::variant_size_v<EvalGraphKind>) return {};
    const std::size_t alternative = tag - kFirstEvalGraphTag;
    for (const EvalGraphObjectRow& row : eval_graph_object_rows()) {
        if (row.alternative != alternative) continue;
        if (tag == dxf_eval_graph::kHistoryNodeTag) {
            dxf_eval_graph::KindOf<dxf_eval_graph::kHistoryNodeTag> node{};
            node.node_kind = node_kind;
            if (!row.holds(EvalGraphKind(node))) continue;
        }
        if (at == 0) return row.class_name;
        return at <= row.read_names.size() ? row.read_names[at - 1] : std::string_view{};
    }
    return {};
}

// --- the dynamic-block objects -------------------------------------------------------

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

// The reader of a dynamic-block object name, nullptr for any other name.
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

DxfObjectReaderFn evaluation_graph_reader_of(std::string_view name) {
    using namespace dxf_eval_graph;
    if (const DxfObjectReaderFn dynamic_block = dynamic_block_reader_of(name)) return dynamic_block;
    // The names, taken from the rows once, in the order of the readers.
    struct Named {
        std::string_view name;
        DxfObjectReaderFn read;
    };
    static const std::vector<Named> kNamed = [] {
        std::vector<Named> out;
        for (std::size_t i = 0; i < std::size(kEvalGraphReaders); ++i)
            out.push_back({eval_graph_record_name(kEvalGraphReaders[i].tag, 0), kListedReaders[i]});
        for (std::size_t i = 0; i < std::size(kHistorySteps); ++i)
            out.push_back({eval_graph_record_name(kHistoryNodeTag, 0, kHistorySteps[i].node_kind), kStepReaders[i]});
        for (std::size_t i = 0; i < std::size(kModelerStepReaders); ++i)
            out.push_back({eval_graph_record_name(kHistoryNodeTag, 0, kModelerStepReaders[i].node_kind),
                           kModelerStepReaderFns[i]});
        return out;
    }();
    for (const Named& n : kNamed)
        if (!n.name.empty() && n.name == name) return n.read;
    return nullptr;
}

}  // namespace tessark
