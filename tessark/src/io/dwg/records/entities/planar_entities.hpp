#pragma once
// Readers and writers of the texts, attributes, inserts, the polyline
// family, dimensions, hatches, splines and helices.
#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

void read_text(EntityReadArgs& a);
void read_attribute(EntityReadArgs& a);
void read_attribute_definition(EntityReadArgs& a);
void read_mtext(EntityReadArgs& a);
void read_insert(EntityReadArgs& a);   // INSERT and view-representation references
void read_minsert(EntityReadArgs& a);
void read_polyline_2d(EntityReadArgs& a);
void read_polyline_3d(EntityReadArgs& a);
void read_polyface_mesh(EntityReadArgs& a);
void read_polygon_mesh(EntityReadArgs& a);
void read_vertex_2d(EntityReadArgs& a);
void read_vertex_3d(EntityReadArgs& a);     // VERTEX_3D and VERTEX_MESH
void read_vertex_pface(EntityReadArgs& a);
void read_pface_face(EntityReadArgs& a);
void read_lw_polyline(EntityReadArgs& a);
void read_spline(EntityReadArgs& a);
void read_helix(EntityReadArgs& a);
void read_hatch(EntityReadArgs& a);         // HATCH and MPOLYGON by the type code
void read_dimension(EntityReadArgs& a);     // every dimension kind by the type code

void write_text(ObjectWriter& w, const EntityType& e);
void write_attribute_definition(ObjectWriter& w, const EntityType& e);
void write_mtext(ObjectWriter& w, const EntityType& e);
void write_insert(ObjectWriter& w, const EntityType& e);
void write_polyline(ObjectWriter& w, const EntityType& e);  // plain polylines go out as 3-D polylines
void write_polyline_2d(ObjectWriter& w, const EntityType& e);
void write_polyline_3d(ObjectWriter& w, const EntityType& e);
void write_polyface_mesh(ObjectWriter& w, const EntityType& e);
void write_polygon_mesh(ObjectWriter& w, const EntityType& e);
void write_lw_polyline(ObjectWriter& w, const EntityType& e);
void write_spline(ObjectWriter& w, const EntityType& e);
void write_helix(ObjectWriter& w, const EntityType& e);
void write_hatch(ObjectWriter& w, const EntityType& e);
void write_dimension(ObjectWriter& w, const EntityType& e);
// A standalone attribute (one no insert owns) is written as an ATTRIB record.
void write_attribute(ObjectWriter& w, const EntityType& e);

// Kinds stored under a class: written only when the target's classes have it.
bool helix_is_writable(const ObjectWriter& w, const EntityType& e);
bool hatch_is_writable(const ObjectWriter& w, const EntityType& e);
bool dimension_is_writable(const ObjectWriter& w, const EntityType& e);
bool insert_is_writable(const ObjectWriter& w, const EntityType& e);

// The name of a block record handle: the lookups' name, else "*U" and the
// handle in decimal.
std::string lookup_block_name(const RecordLookups& lookups, Handle handle);

}  // namespace tessark
