#pragma once
// The records an entity's writer writes after the entity's own: the vertices
// and SEQEND of an old-style polyline or mesh, the attributes and SEQEND of
// an insert.
#include <cstddef>

#include "document/handle.hpp"
#include "entities/entity.hpp"

namespace tessark {

// The document's handles of an entity's sub-records (0 where the document
// stores none: the writer gives those out fresh).
template <class F>
void for_each_sub_record(const EntityType& e, F&& f) {
    if (const auto* in = e.get_if<Insert>()) {
        if (in->attributes.empty()) return;
        for (const Attribute& a : in->attributes) f(a.common.handle);
        f(in->seqend_handle.value_or(0));
    } else if (const auto* p = e.get_if<Polyline3D>()) {
        for (const auto& v : p->vertices) f(v.handle);
    } else if (const auto* m = e.get_if<PolyfaceMesh>()) {
        for (const auto& v : m->vertices) f(v.common.handle);
        for (const auto& face : m->faces) f(face.common.handle);
        f(m->seqend_handle.value_or(0));
    } else if (const auto* g = e.get_if<PolygonMesh>()) {
        for (const auto& v : g->vertices) f(v.common.handle);
    }
}

// The fresh handles the writer takes for an entity's sub-records, where the
// document stores none (a 2-D polyline's vertices always, the SEQEND of a
// polyline or polygon mesh always).
std::size_t fresh_handles_of(const EntityType& e);

}  // namespace tessark
