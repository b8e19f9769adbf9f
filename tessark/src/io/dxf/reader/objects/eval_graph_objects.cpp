// The dynamic-block and solid-history objects of the OBJECTS section: the
// evaluation graph, a solid's history and the steps of that history, read
// from the object's pairs kept by subclass marker into the kinds that the
// DWG reader fills. The kinds without a reader here stay as read.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "classes/class_collection.hpp"
#include "document/unicode_upper.hpp"
#include "entities/acis/queries.hpp"
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/entities/embedded_entity_fields.hpp"
#include "io/dwg/records/objects/eval_graph_objects.hpp"
#include "io/dxf/reader/objects/eval_graph_parts.hpp"
#include "io/dxf/reader/loop/object_records.hpp"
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

std::string_view eval_graph_record_name(std::uint8_t tag, std::size_t at, std::uint8_t node_kind) {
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
