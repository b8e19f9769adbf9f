#pragma once
// The shared portions of the dynamic-block records: evaluation expression,
// block element, block parameter, two-point parameter and value set. The
// angular constraint parameter entity carries a two-point parameter and a
// value set; the evaluation-graph objects are built from the same portions.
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

}  // namespace tessark
