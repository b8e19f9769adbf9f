#pragma once
// The bodies of the evaluation-graph objects (the dynamic-block objects and
// a solid's history), each inner kind described once for both directions
// from the shared portions of block_parameter_fields.hpp. The framing
// (type code, common data, close) is the caller's.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "io/dwg/records/entities/block_parameter_fields.hpp"
#include "io/dwg/records/entities/embedded_entity_fields.hpp"
#include "io/dwg/records/entities/modeler_data_fields.hpp"
#include "io/dwg/records/entities/surface_fields.hpp"
#include "objects/eval_graph_object.hpp"

namespace tessark {

namespace eval_graph_detail {

// The value at place `i` of a list whose length the kind fixes: reading
// makes the list long enough, writing gives what it holds (zero where it
// holds less).
template <class C, class V, class Step>
void value_at(C& /*c*/, V& v, std::size_t i, Step&& step) {
    using T = typename std::remove_cvref_t<V>::value_type;
    T x = i < v.size() ? v[i] : T{};
    step(x);
    if constexpr (C::kReading) {
        if (v.size() <= i) v.resize(i + 1);
        v[i] = x;
    }
}

}  // namespace eval_graph_detail

// A curve a solid-history node carries: BL type code, BL byte count and the
// bytes. An absent curve is two BL 0; a record whose count the bits cannot
// hold, or whose curve would not be written back as it stands, clears
// `exact`.
template <class C, class V>
void history_curve_field(C& c, V& curve, bool& exact) {
    if constexpr (C::kReading) {
        std::int32_t type = 0, count = 0;
        c.bl(type);
        c.bl(count);
        BitReader& r = c.reader().main;
        std::uint64_t bytes = count > 0 ? static_cast<std::uint64_t>(count) : 0;
        if (bytes > r.remaining_bits() / 8) {
            c.count_cannot_fit();
            bytes = r.remaining_bits() / 8;
        }
        curve.reset();
        if (type == 0 && count == 0) return;
        if (bytes == 0) {
            exact = false;  // a type code without bytes is not written back
            return;
        }
        std::vector<std::uint8_t> data = r.read_raw_bytes(static_cast<std::size_t>(bytes));
        curve = decode_embedded_curve(type, bytes * 8, std::move(data), c.ctx());
        if (!curve) exact = false;
    } else if constexpr (visits_handles<C>) {
        // A curve's bytes hold no reference.
    } else {
        EncodedCurve e;
        if (curve) e = embedded_curve_for_writing(*curve, c.ctx());
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>((e.bit_count + 7) / 8, e.bytes.size()));
        const std::int32_t type = n == 0 ? 0 : e.type_code;
        const std::int32_t count = static_cast<std::int32_t>(n);
        c.bl(type);
        c.bl(count);
        c.data().write_raw_bytes(std::span<const std::uint8_t>(e.bytes.data(), n));
    }
}

// The most curves a loft's list holds.
inline constexpr std::size_t kMaxHistoryCurves = 100000;

// A list of curves: a BL count, then each curve as `history_curve_field`
// gives it (two BL at least). A curve that does not read as one, or a
// count past the bits left or the ceiling, clears `exact`.
template <class C, class L>
void history_curve_list_field(C& c, L& list, bool& exact) {
    std::size_t n = c.count_bl(list.size(), 4);
    if constexpr (C::kReading) {
        if (n > kMaxHistoryCurves) {
            c.count_cannot_fit();
            n = kMaxHistoryCurves;
        }
        list.clear();
        for (std::size_t i = 0; i < n; ++i) {
            std::optional<EmbeddedCurve> curve;
            history_curve_field(c, curve, exact);
            if (curve)
                list.push_back(std::move(*curve));
            else
                exact = false;
        }
    } else {
        for (const EmbeddedCurve& e : list) {
            std::optional<EmbeddedCurve> curve = e;
            history_curve_field(c, curve, exact);
        }
    }
}

// Whether the main data from the reader's position holds exactly two
// embedded curves (BL type code, BL bit count, the bits) up to its end.
inline bool holds_two_embedded_curves(BitReader probe, std::int64_t end) {
    for (int i = 0; i < 2; ++i) {
        const std::int32_t type = probe.read_bit_long();
        const std::int32_t bits = probe.read_bit_long();
        if (probe.is_past_end() || bits < 0 || static_cast<std::uint64_t>(bits) > probe.remaining_bits() ||
            static_cast<std::uint64_t>(bits) > kMaxEmbeddedCurveBits || (type == 0) != (bits == 0))
            return false;
        probe.set_position(probe.position() + static_cast<std::uint64_t>(bits));
    }
    return end >= 0 && probe.position() == static_cast<std::uint64_t>(end);
}

// The two curves of a sweep or extrusion step. Curves of another form (a
// region profile holds its body) keep the bits to the end of the main data
// as read, and are written back as they were.
template <class C, class K>
void history_sweep_curves_field(C& c, K& k) {
    if constexpr (C::kReading) {
        ObjectReader& r = c.reader();
        const std::int64_t end = r.main_end_bit > 0 ? r.main_end_bit : r.handles_start_bit;
        k.curve_bits = {};
        if (holds_two_embedded_curves(r.main, end)) {
            embedded_curve_field(c, k.curves[0]);
            embedded_curve_field(c, k.curves[1]);
        } else {
            k.curves = {};
            c.rest_bits(k.curve_bits);
        }
    } else if (k.curve_bits.total_bits != 0) {
        c.rest_bits(k.curve_bits);
    } else {
        embedded_curve_field(c, k.curves[0]);
        embedded_curve_field(c, k.curves[1]);
    }
}

// The node kinds of a solid's history.
enum class HistoryNodeKind : std::uint8_t {
    Box = 1, Wedge, Sphere, Cylinder, Cone, Pyramid, Torus, Boolean, Brep, Fillet, Chamfer, Sweep, Extrusion, Loft,
    Revolve
};

// A node: the header, the two numbers every kind begins with, then the
// kind's own values.
template <class C, class K>
void solid_history_node_fields(C& c, K& k, bool& exact) {
    using eval_graph_detail::value_at;
    using NK = HistoryNodeKind;
    history_node_fields(c, k.header);
    // Every kind but the boundary representation begins with two numbers;
    // its body follows the header at once.
    if (static_cast<NK>(k.node_kind) != NK::Brep) {
        c.bl(k.first_number);
        c.bl(k.second_number);
    }
    // The kind's own integers and reals, by their place in reading order.
    auto integer = [&](std::size_t i) { value_at(c, k.integers, i, [&](std::int32_t& x) { c.bl(x); }); };
    auto real = [&](std::size_t i) { value_at(c, k.reals, i, [&](double& x) { c.bd(x); }); };
    auto reals = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) real(i);
    };
    switch (static_cast<NK>(k.node_kind)) {
        case NK::Box:
        case NK::Wedge: reals(0, 3); break;
        case NK::Sphere: reals(0, 1); break;
        case NK::Cylinder:
        case NK::Cone: reals(0, 4); break;
        case NK::Torus: reals(0, 2); break;
        case NK::Pyramid:  // BD, BL, BD, BD
            real(0);
            integer(0);
            reals(1, 3);
            break;
        case NK::Boolean:
            c.rc(k.byte_value);
            integer(0);
            integer(1);
            break;
        case NK::Fillet: {
            integer(0);
            c.list_bl(k.integer_list, 2, [&](auto& x) { c.bl(x); });
            // Three lists of reals, each its count followed by its values.
            for (auto& list : k.real_lists) c.list_bl(list, 2, [&](auto& x) { c.bd(x); });
            break;
        }
        case NK::Chamfer:  // BL, BD, BD, a BL count of BL, BL
            integer(0);
            reals(0, 2);
            c.list_bl(k.integer_list, 2, [&](auto& x) { c.bl(x); });
            integer(1);
            break;
        case NK::Sweep:
        case NK::Extrusion:
            // 3 BD, the sweep options, then the two curves; a record whose
            // texts or references hold anything is not taken.
            reals(0, 3);
            sweep_options_fields(c, k.sweep_options);
            history_sweep_curves_field(c, k);
            if constexpr (C::kReading) {
                BinaryChunks texts;
                std::vector<ObjectReference> references;
                c.string_bits(texts);
                c.references(references);
                if (texts.total_bits != 0 || !references.empty()) exact = false;
            }
            break;
        case NK::Brep:
            // The body's block alone: the record ends with the body.
            modeler_data_fields(c, k.body, ModelerFieldsContext{.in_data_store = false, .surface = false, .body_only = true});
            break;
        case NK::Loft:
            history_curve_list_field(c, k.curve_lists[0], exact);
            history_curve_list_field(c, k.curve_lists[1], exact);
            break;
        case NK::Revolve:  // 3BD, 2RD, 6 BD, B, B, the curve
            reals(0, 3);
            for (std::size_t i = 3; i < 5; ++i) value_at(c, k.reals, i, [&](double& x) { c.rd(x); });
            reals(5, 11);
            c.b(k.flags[0]);
            c.b(k.flags[1]);
            history_curve_field(c, k.curves[0], exact);
            break;
        default: exact = false; break;
    }
}

// The body of one inner kind, chosen by the body it derives from.
template <class C, class K>
void eval_graph_body_fields(C& c, K& k, bool& exact) {
    using B = std::remove_const_t<K>;
    auto connections = [&](auto& list) {
        for (auto& x : list) block_connection_fields(c, x);
    };
    auto texts = [&](auto& list) {
        for (auto& t : list) c.t(t);
    };
    if constexpr (std::is_base_of_v<BlockRepresentationBody, B>) {
        c.bs(k.version);
        c.h(k.block, 5);
    } else if constexpr (std::is_base_of_v<EvalExprBody, B>) {
        eval_expression_fields(c, k.expr);
    } else if constexpr (std::is_base_of_v<GripLocationBody, B>) {
        eval_expression_fields(c, k.expr);
        c.bl(k.grip_type);
        c.t(k.grip_expression);
    } else if constexpr (std::is_base_of_v<GripWithPointBody, B>) {
        block_grip_fields(c, k.grip);
        c.bd3(k.orientation);
    } else if constexpr (std::is_base_of_v<FlipGripBody, B>) {
        block_grip_fields(c, k.grip);
        c.bl(k.flip_state);
        c.bd3(k.orientation);
    } else if constexpr (std::is_base_of_v<GripBody, B>) {
        block_grip_fields(c, k.grip);
    } else if constexpr (std::is_base_of_v<AlignmentParameterBody, B>) {
        two_point_parameter_fields(c, k.two_point);
        c.b(k.align_perpendicular);
    } else if constexpr (std::is_base_of_v<BasePointParameterBody, B>) {
        one_point_parameter_fields(c, k.one_point);
        c.bd3(k.first_point);
        c.bd3(k.second_point);
    } else if constexpr (std::is_base_of_v<FlipParameterBody, B>) {
        two_point_parameter_fields(c, k.two_point);
        texts(k.texts);
        c.bd3(k.point);
        c.bl(k.value);
        c.t(k.text);
    } else if constexpr (std::is_base_of_v<LinearParameterBody, B>) {
        two_point_parameter_fields(c, k.two_point);
        c.t(k.first_text);
        c.t(k.second_text);
        c.bd(k.value);
        value_set_fields(c, k.value_set);
    } else if constexpr (std::is_base_of_v<LookupParameterBody, B>) {
        one_point_parameter_fields(c, k.one_point);
        c.bl(k.value);
        texts(k.texts);
    } else if constexpr (std::is_base_of_v<PointParameterBody, B>) {
        one_point_parameter_fields(c, k.one_point);
        c.t(k.first_text);
        c.t(k.second_text);
        c.bd3(k.point);
    } else if constexpr (std::is_base_of_v<PolarParameterBody, B>) {
        two_point_parameter_fields(c, k.two_point);
        texts(k.texts);
        c.bd(k.value);
        for (auto& v : k.value_sets) value_set_fields(c, v);
    } else if constexpr (std::is_base_of_v<RotationParameterBody, B>) {
        two_point_parameter_fields(c, k.two_point);
        c.bd3(k.point);
        c.t(k.first_text);
        c.t(k.second_text);
        c.bd(k.value);
        value_set_fields(c, k.value_set);
    } else if constexpr (std::is_base_of_v<UserParameterBody, B>) {
        one_point_parameter_fields(c, k.one_point);
        c.bs(k.value_1);
        c.h(k.handle, 5);
        c.t(k.text);
        c.bs(k.value_type);
        eval_value_fields(c, k.value, k.value_type);
        c.bs(k.value_2);
    } else if constexpr (std::is_base_of_v<XYParameterBody, B>) {
        two_point_parameter_fields(c, k.two_point);
        texts(k.texts);
        c.bd(k.first_value);
        c.bd(k.second_value);
        for (auto& v : k.value_sets) value_set_fields(c, v);
    } else if constexpr (std::is_base_of_v<AngularConstraintBody, B>) {
        angular_constraint_parameter_fields(c, k.parameter);
    } else if constexpr (std::is_base_of_v<ConstraintParameterBody, B>) {
        two_point_parameter_fields(c, k.constraint.two_point);
        c.h(k.constraint.dependency_handle, 5);
        c.t(k.constraint.expression);
        c.t(k.constraint.name);
        c.bd(k.constraint.value);
        value_set_fields(c, k.constraint.value_set);
    } else if constexpr (std::is_base_of_v<ParamDependencyBody, B>) {
        c.bs(k.value_1);
        c.bs(k.value_2);
        c.t(k.text);
        c.bs(k.value_3);
    } else if constexpr (std::is_base_of_v<MoveActionBody, B>) {
        block_action_fields(c, k.action);
        connections(k.connections);
        c.bd(k.distance_multiplier);
        c.bd(k.angle_offset);
        c.rc(k.distance_type);
    } else if constexpr (std::is_base_of_v<FlipActionBody, B>) {
        block_action_fields(c, k.action);
        connections(k.connections);
    } else if constexpr (std::is_base_of_v<RotateActionBody, B>) {
        block_action_with_base_point_fields(c, k.action);
        block_connection_fields(c, k.connection);
    } else if constexpr (std::is_base_of_v<ScaleActionBody, B>) {
        block_action_with_base_point_fields(c, k.action);
        connections(k.connections);
        c.rc(k.scale_type);
    } else if constexpr (std::is_base_of_v<BlockArrayActionBody, B>) {
        block_action_fields(c, k.action);
        connections(k.connections);
        c.bd(k.column_offset);
        c.bd(k.row_offset);
    } else if constexpr (std::is_base_of_v<LookupActionBody, B>) {
        block_action_fields(c, k.action);
        c.bl(k.rows);
        c.bl(k.columns);
        // The cells: rows × columns, each a text and an entry of three
        // connections and two flags (at least eight bits of main data a
        // cell), bounded by the bits left before anything is read.
        std::size_t cells = 0;
        if constexpr (C::kReading) {
            const std::int64_t product = static_cast<std::int64_t>(k.rows) * k.columns;
            cells = c.bounded(product, 8);
        } else {
            cells = k.texts.size();
        }
        if (cells > 0) {
            c.items(k.texts, cells, [&](auto& t) { c.t(t); });
            c.items(k.entries, cells, [&](auto& e) {
                connections(e.connections);
                c.b(e.flag_1);
                c.b(e.flag_2);
            });
        }
        c.b(k.flag);
    } else if constexpr (std::is_base_of_v<StretchActionBody, B>) {
        block_action_fields(c, k.action);
        connections(k.connections);
        c.list_bl(k.frame, 128, [&](auto& p) { c.rd2(p); });
        const std::size_t handles = c.count_bl_handles(k.handle_entries.size());
        c.items(k.handle_entries, handles, [&](auto& e) {
            c.h(e.handle, 4);
            c.list_bs(e.numbers, 2, [&](auto& x) { c.bl(x); });
        });
        c.list_bl(k.number_entries, 4, [&](auto& e) {
            c.bl(e.number);
            c.list_bs(e.numbers, 2, [&](auto& x) { c.bl(x); });
        });
        c.bd(k.distance_multiplier);
        c.bd(k.angle_offset);
        c.rc(k.distance_type);
    } else if constexpr (std::is_base_of_v<PolarStretchActionBody, B>) {
        block_action_fields(c, k.action);
        connections(k.connections);
        c.list_bl(k.frame, 128, [&](auto& p) { c.rd2(p); });
        const std::size_t handles = c.count_bl_handles(k.handles.size());
        c.items(k.handles, handles, [&](auto& h) { c.h(h, 4); });
        if constexpr (C::kReading) {
            c.items(k.handle_values, c.bounded(static_cast<std::int64_t>(handles), 2), [&](auto& x) { c.bs(x); });
        } else {
            for (std::size_t i = 0; i < k.handles.size(); ++i) {
                std::int16_t x = i < k.handle_values.size() ? k.handle_values[i] : 0;
                c.bs(x);
            }
        }
        c.list_bl(k.numbers, 2, [&](auto& x) { c.bl(x); });
    } else if constexpr (std::is_base_of_v<EvalGraphBody, B>) {
        c.bl(k.value_1);
        c.bl(k.value_2);
        // A node takes at least seven BL of main data, an edge ten. The
        // node's expression is a hard owner reference.
        c.list_bl(k.nodes, 14, [&](auto& n) {
            for (auto& x : n.leading) c.bl(x);
            c.h(n.expression, 3);
            for (auto& x : n.trailing) c.bl(x);
        });
        c.list_bl(k.edges, 20, [&](auto& e) {
            for (auto& x : e.values) c.bl(x);
        });
    } else if constexpr (std::is_base_of_v<SolidHistoryBody, B>) {
        c.bl(k.first_number);
        c.bl(k.second_number);
        c.h(k.history_handle, 3);  // owned: a hard owner reference
        c.bl(k.third_number);
        c.b(k.first_flag);
        c.b(k.second_flag);
    } else if constexpr (std::is_base_of_v<SolidHistoryNodeBody, B>) {
        solid_history_node_fields(c, k, exact);
    } else {
        static_assert(std::is_base_of_v<EmptyEvalBody, B>, "every inner kind has a body");
    }
}

}  // namespace tessark
