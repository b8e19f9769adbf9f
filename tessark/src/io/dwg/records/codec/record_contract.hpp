#pragma once
// What the document builder hands the record readers, and what they give
// back per batch of records. One definition for both sides.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "document/document.hpp"
#include "document/handle.hpp"
#include "document/version.hpp"
#include "entities/entity_type.hpp"
#include "io/dwg/dwg_stream_readers/bit_reader.hpp"
#include "objects/non_graphical_object.hpp"

namespace tessark {

// The objects section as the record readers see it.
struct ObjectSectionContext {
    SharedBytes data;               // the whole "AcDb:AcDbObjects" section
    FormatFamily family = FormatFamily::AC15;
    DwgVersion version = DwgVersion::AC1015;
    Encoding encoding = Encoding::Windows1252;  // texts before AC1021
};

// One record of the catalogue: where it is and what it is.
struct CatalogEntry {
    Handle handle = 0;
    std::uint64_t offset = 0;
    std::uint16_t raw_type = 0;   // as the record states it
    std::uint16_t type_code = 0;  // `ObjectTypeCode`: fixed codes as they are, class records by DXF name
};

// Name lookups by handle, filled from the table records before the record
// pass and only read by the record readers. Ordered maps: iteration never
// depends on hashing.
struct RecordLookups {
    HandleMap<std::string> layer_names;
    HandleMap<std::string> line_type_names;
    std::vector<std::string> line_type_names_in_order;
    HandleMap<std::string> text_style_names;
    HandleMap<std::string> dimension_style_names;
    HandleMap<std::string> block_names;  // after the block renaming
    HandleMap<std::string> plot_view_names;
};

// The classes section as the record readers need it, keyed by class number
// (a signed 16-bit value): implementing class names, DXF names, and the
// numbers of the entity classes.
struct RecordClassMaps {
    std::map<std::int16_t, std::string> class_names_by_number;
    std::map<std::int16_t, std::string> class_dxf_names_by_number;
    std::set<std::int16_t> entity_class_numbers;
};

// Vertex records as the post phase receives them, filed under their owner.
struct Vertex2DRecord {
    EntityCommon common;
    Vector3 point;
    double start_width = 0.0;
    double end_width = 0.0;
    double bulge = 0.0;
    double tangent_direction = 0.0;
    std::int32_t vertex_id = 0;
    std::uint8_t flags = 0;
};
struct Vertex3DRecord {  // VERTEX_3D and VERTEX_MESH
    EntityCommon common;
    Vector3 point;
    std::uint8_t flags = 0;
    bool mesh = false;
};
struct VertexPFaceRecord {
    EntityCommon common;
    Vector3 point;
    std::uint8_t flags = 0;
};
struct VertexPFaceFaceRecord {
    EntityCommon common;
    std::int16_t indices[4] = {0, 0, 0, 0};
};
using VertexRecord = std::variant<Vertex2DRecord, Vertex3DRecord, VertexPFaceRecord, VertexPFaceFaceRecord>;

// The output of one batch of the record pass; owned by its worker and merged
// by the builder in input order. Lists keep record order; maps are keyed by
// handle and read by handle only (never iterated for output order).
struct DecodeOutput {
    // Given by the builder.
    Handle model_space_block = 0;
    Handle paper_space_block = 0;
    DwgVersion source_version = DwgVersion::Unknown;

    std::vector<SharedEntity> entities;
    std::vector<std::pair<Handle, NonGraphicalObject>> objects;   // record order
    std::vector<std::pair<Handle, EntityType>> pending_entities;  // polyline headers awaiting vertices
    std::vector<std::pair<Handle, VertexRecord>> vertex_records;  // (owner, vertex) in record order
    std::vector<std::pair<Handle, EntityType>> attribute_records; // (owner, ATTRIB) in record order
    std::vector<std::pair<Handle, Handle>> seqend_links;          // (owner, SEQEND handle)
    std::vector<std::pair<Handle, std::vector<RawXData>>> object_raw_xdata;
    std::vector<std::pair<Handle, Handle>> object_xdictionaries;
    std::vector<std::pair<Handle, std::vector<Handle>>> object_reactors;
    std::vector<std::pair<Handle, Field>> fields;
    std::vector<std::pair<Handle, Handle>> context_scale_handles;  // context data -> scale
    std::vector<std::pair<Handle, LineStyleObject>> line_style_components;
    // Records that could not be decoded, for the notes (handle, message).
    std::vector<std::pair<Handle, std::string>> failures;
};

// The drawing-wide flag handed to every record read: the "LIGHTINGUNITS"
// variable (dictionary variable, or header variable) holds "2" once
// surrounding white space is removed.
bool photometric_flag_from_text(std::string_view lighting_units);

}  // namespace tessark
