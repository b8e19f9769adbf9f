#pragma once
// The fields of the point-cloud and coordination-model definitions: one description per kind, run by the reading and
// the writing codec.
#include <cstddef>

#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/objects/named/view_representation_fields.hpp"
#include "io/dwg/records/objects/object_families.hpp"
#include "objects/named_object.hpp"

namespace tessark {

template <class C, class B>
void point_cloud_definition_body_fields(C& c, B& b) {
    c.bl(b.class_version);
    c.t(b.file_name);
    c.b(b.flag);
    c.bll(b.point_count);
    for (auto& d : b.extents) c.bd(d);
}

// A list of colour ramps: BL count; per ramp BS value, BL count and that
// many texts.
template <class C, class V, class Env>
void color_ramps_fields(C& c, V& ramps, Env& env) {
    // A text takes at least its length (before AC1021, in the main data).
    const unsigned text_bits = c.ctx().r2007_plus() ? 0 : 2;
    const std::size_t n = named_count(c, ramps.size(), env, 4);
    c.items(ramps, n, [&](auto& r) {
        c.bs(r.value);
        const std::size_t m = named_count(c, r.names.size(), env, text_bits);
        c.items(r.names, m, [&](auto& t) { c.t(t); });
    });
}

template <class C, class K, class Env>
void point_cloud_color_map_fields(C& c, K& k, Env& env) {
    c.bs(k.class_version);
    c.t(k.scheme_name_1);
    c.t(k.scheme_name_2);
    c.t(k.scheme_name_3);
    color_ramps_fields(c, k.ramps_1, env);
    color_ramps_fields(c, k.ramps_2, env);
}

template <class C, class K>
void coordination_model_definition_fields(C& c, K& k) {
    c.bs(k.class_version);
    c.t(k.file_name);
    c.b(k.flag_1);
    for (auto& d : k.extents) c.bd(d);
    c.b(k.flag_2);
}

}  // namespace tessark
