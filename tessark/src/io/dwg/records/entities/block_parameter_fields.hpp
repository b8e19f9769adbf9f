#pragma once
// The shared portions of the dynamic-block records: evaluation expression,
// block element, block parameter, one- and two-point parameter, grip,
// action, value set and the node header of a solid's history. The angular
// constraint parameter entity carries a two-point parameter and a value
// set; the evaluation-graph objects are built from the same portions.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "entities/kinds/dynamic_block_element.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

// The value of an expression, by its value-type code: 40 real, 10 2-D point
// (two raw doubles), 1 text, 90 long, 91 handle, 70 short; other codes
// carry no value.
template <class C, class V>
void eval_value_fields(C& c, V& v, std::int16_t value_type) {
    auto field = [&]<class T>(T init, auto&& f) {
        T x = init;
        if constexpr (!C::kReading) {
            if (const T* p = std::get_if<T>(&v)) x = *p;
        }
        f(x);
        if constexpr (C::kReading) v = x;
    };
    switch (value_type) {
        case 40: field(0.0, [&](double& x) { c.bd(x); }); break;
        case 10:
        case 11: field(Vector2{}, [&](Vector2& x) { c.rd2(x); }); break;
        case 1: field(std::string(), [&](std::string& x) { c.t(x); }); break;
        case 90: field(std::int32_t{0}, [&](std::int32_t& x) { c.bl(x); }); break;
        case 91: field(EvalExprHandle{}, [&](EvalExprHandle& x) { c.h(x.value, 5); }); break;
        case 70: field(std::int16_t{0}, [&](std::int16_t& x) { c.bs(x); }); break;
        default:
            if constexpr (C::kReading) v = EvalExprNone{};
            break;
    }
}

template <class C, class E>
void eval_expression_fields(C& c, E& e) {
    // The model's reference, whatever type code the expression holds.
    if constexpr (C::kVisiting)
        if (auto* h = std::get_if<EvalExprHandle>(&e.value)) c.h(h->value, 5);
    c.bl(e.leading_int);
    c.bl(e.int_98);
    c.bl(e.int_99);
    c.bs(e.value_type);
    eval_value_fields(c, e.value, e.value_type);
    c.bl(e.int_90);
}

template <class C, class E>
void block_element_fields(C& c, E& e) {
    eval_expression_fields(c, e.expr);
    c.t(e.name);
    c.bl(e.value_98);
    c.bl(e.value_99);
    c.bl(e.value_1071);
}

template <class C, class P>
void block_parameter_fields(C& c, P& p) {
    block_element_fields(c, p.element);
    c.b(p.flag_280);
    c.b(p.flag_281);
}

// A connection: a number and a name.
template <class C, class K>
void block_connection_fields(C& c, K& k) {
    c.bl(k.id);
    c.t(k.name);
}

// A list of connections: a BL count and that many connections, each taking
// at least a BL's two bits of the main data.
template <class C, class L>
void connection_list_fields(C& c, L& list) {
    c.list_bl(list, 2, [&](auto& k) { block_connection_fields(c, k); });
}

// A parameter with one point and two lists of connections.
template <class C, class P>
void one_point_parameter_fields(C& c, P& p) {
    block_parameter_fields(c, p.parameter);
    c.bd3(p.point);
    for (auto& list : p.connections) connection_list_fields(c, list);
    c.bl(p.value_93);
}

// The grip part of the grips.
template <class C, class G>
void block_grip_fields(C& c, G& g) {
    block_element_fields(c, g.element);
    c.bl(g.value_91);
    c.bl(g.value_92);
    c.bd3(g.point);
    c.b(g.flag_280);
    c.bl(g.value_93);
}

// The action part: the element, the point, the entities acted on (a BL
// count of references in the handle stream) and a BL count of numbers.
template <class C, class A>
void block_action_fields(C& c, A& a) {
    block_element_fields(c, a.element);
    c.bd3(a.point);
    const std::size_t n = c.count_bl_handles(a.entities.size());
    c.items(a.entities, n, [&](auto& h) { c.h(h, 4); });
    c.list_bl(a.numbers, 2, [&](auto& x) { c.bl(x); });
}

// The action part with a base point and two connections.
template <class C, class A>
void block_action_with_base_point_fields(C& c, A& a) {
    block_action_fields(c, a.action);
    c.bd3(a.base_point);
    for (auto& k : a.connections) block_connection_fields(c, k);
    c.b(a.flag_280);
    c.bd3(a.point_1012);
}

// A parameter with two points and four lists of connections.
template <class C, class P>
void two_point_parameter_fields(C& c, P& p) {
    block_parameter_fields(c, p.parameter);
    c.bd3(p.first_point);
    c.bd3(p.second_point);
    for (auto& list : p.connections)
        c.list_bl(list, 33, [&](auto& k) {
            c.bl(k.id);
            c.t(k.name);
        });
    for (auto& v : p.values_91) c.bl(v);
    c.bs(p.value_177);
}

// The allowed values of a parameter.
template <class C, class V>
void value_set_fields(C& c, V& v) {
    c.bl(v.flags);
    c.bd(v.minimum);
    c.bd(v.maximum);
    c.bd(v.increment);
    c.list_bs(v.values, 2, [&](auto& x) { c.bd(x); });
}

// The angular constraint parameter (object and entity): the two-point parameter, its
// dependency, two points, two texts, the value, a flag and the value set.
template <class C, class K>
void angular_constraint_parameter_fields(C& c, K& k) {
    two_point_parameter_fields(c, k.two_point);
    c.h(k.dependency_handle, 5);
    c.bd3(k.first_point);
    c.bd3(k.second_point);
    c.t(k.first_text);
    c.t(k.second_text);
    c.bd(k.value);
    c.b(k.flag);
    value_set_fields(c, k.value_set);
}

// The header every node of a solid's history begins with: the expression,
// two numbers, the node's 4x4 matrix (16 BD in stored order), its colour, a
// number and a reference.
template <class C, class H>
void history_node_fields(C& c, H& h) {
    eval_expression_fields(c, h.expr);
    c.bl(h.value_1);
    c.bl(h.value_2);
    for (auto& d : h.matrix) c.bd(d);
    c.cmc(h.color);
    c.bl(h.value_3);
    c.h(h.handle, 5);
}

}  // namespace tessark
