#pragma once
// Readers and writers of the simple geometric entities, the tolerance frame,
// the viewport and the block brackets.
#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

void read_point(EntityReadArgs& a);
void read_line(EntityReadArgs& a);
void read_circle(EntityReadArgs& a);
void read_arc(EntityReadArgs& a);
void read_ellipse(EntityReadArgs& a);
void read_ray(EntityReadArgs& a);
void read_xline(EntityReadArgs& a);
void read_solid(EntityReadArgs& a);  // SOLID and TRACE by the type code
void read_face3d(EntityReadArgs& a);
void read_shape(EntityReadArgs& a);
void read_tolerance(EntityReadArgs& a);
void read_viewport(EntityReadArgs& a);
void read_block(EntityReadArgs& a);
void read_block_end(EntityReadArgs& a);
void read_seqend(EntityReadArgs& a);
void read_ole2frame(EntityReadArgs& a);

void write_point(ObjectWriter& w, const EntityType& e);
void write_line(ObjectWriter& w, const EntityType& e);
void write_circle(ObjectWriter& w, const EntityType& e);
void write_arc(ObjectWriter& w, const EntityType& e);
void write_ellipse(ObjectWriter& w, const EntityType& e);
void write_ray(ObjectWriter& w, const EntityType& e);
void write_xline(ObjectWriter& w, const EntityType& e);
void write_solid(ObjectWriter& w, const EntityType& e);  // 31, or 32 for a trace
void write_face3d(ObjectWriter& w, const EntityType& e);
void write_shape(ObjectWriter& w, const EntityType& e);
// A frame without a stored style handle names its style: the handle of that entry goes out.
void write_tolerance(ObjectWriter& w, const EntityType& e);
void write_viewport(ObjectWriter& w, const EntityType& e);
void write_ole2frame(ObjectWriter& w, const EntityType& e);

// The BLOCK body: the block's name, in the string stream where the target has one.
template <class C, class S>
void block_fields(C& c, S& name) {
    c.t(name);
}

}  // namespace tessark
