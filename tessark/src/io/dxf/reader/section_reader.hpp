#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/cad_error.hpp"
#include "document/document.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dxf/reader/pair_reader.hpp"

namespace tessark {

// The argument of the DXF reader; the read owns it and its pair reader.
struct DxfReadOptions {
    std::optional<std::string> code_page;  // a code-page name such as "ANSI_1252"
    bool failsafe = false;
    std::unique_ptr<DxfPairReader> reader;
    std::uint64_t capacity_hint = 16;  // entities to reserve room for
};

// What the section loop hands the TABLES, ENTITIES and OBJECTS readers.
struct SectionReadContext {
    DxfPairReader& reader;
    std::uint64_t records_read = 0;
    // The section ended at a 0/SECTION pair (left for the section loop)
    // instead of its 0/ENDSEC.
    bool ended_by_next_section = false;
    // ENTITIES only: the section ends at a 0/BLOCK record, left for the
    // caller (entities that a BLOCKS section holds outside its blocks).
    bool stop_at_block = false;
    bool ended_at_block = false;
    // Records without a reader that kept only part of their pairs, and the
    // pairs they dropped.
    std::uint64_t unknown_records_cut = 0;
    std::uint64_t unknown_pairs_dropped = 0;
};

// Reads a DXF drawing; the read report is dropped.
Result<Document> read_dxf_document(DxfReadOptions options);
// Reads a DXF drawing with its read report.
Result<std::pair<Document, ReadReport>> read_dxf_sections(DxfReadOptions options);

// Reads and drops pairs up to and including 0/ENDSEC or to the end.
Status skip_section(DxfPairReader& reader);

// One modeler-data record of the ACDSDATA section: the handle of the entity
// it belongs to and its SAB bytes.
struct AcdsModelerRecord {
    Handle handle = 0;
    std::vector<std::uint8_t> bytes;
};
// Reads the ACDSDATA section, after its 2/ACDSDATA pair, up to and including
// 0/ENDSEC or to the end, and appends its closed "ASM_Data" records to
// `collected` only when the whole section was read. The records are applied
// once every section is read (the section may come before the entities).
Status read_acds_data_section(DxfPairReader& reader, std::vector<AcdsModelerRecord>& collected);
// Gives each record's bytes, in order, to the solid, region, body or surface
// of its handle: SAB data of storage version 2, and for solids, regions and
// bodies the wireframe point of the body. Records of other handles are
// dropped.
void apply_acds_modeler_records(Document& doc, std::span<const AcdsModelerRecord> records);

// What the first bytes of a DXF file say about its form.
struct DxfForm {
    bool binary = false;
    bool one_byte_group_codes = false;
};
// Binary when the first 18 bytes are "AutoCAD Binary DXF"; then the 22-byte
// sentinel must be complete and exact, and the two bytes after it tell the
// width of the group codes.
Result<DxfForm> probe_dxf_form(std::span<const std::uint8_t> head);

// The pair reader for a DXF stream of that form (positioned at its start).
std::unique_ptr<DxfPairReader> make_pair_reader(std::unique_ptr<std::istream> in, const DxfForm& form);

// The DXF file at the path as a document: examined, read with the
// converter's options (no code page, failsafe off, the capacity hint from
// the file length).
Result<Document> read_dxf_file(const std::string& path);

// --- Section readers (each consumes its section up to and including 0/ENDSEC) ---
Status read_dxf_header(DxfPairReader& reader, Document& doc);
Status read_classes_section(DxfPairReader& reader, Document& doc);
Status read_tables_section(SectionReadContext& ctx, Document& doc);
Status read_entities_section(SectionReadContext& ctx, Document& doc);
// The file's non-graphical objects take the place of the document's; the
// header then names the file's root dictionary.
Status read_objects_section(SectionReadContext& ctx, Document& doc);
// The header variables that the HEADER section reads, by their DXF names
// ("$LTSCALE"), each with its value as text (reals in their shortest
// round-trip form, colours as colour numbers, points as "x,y[,z]"); in the
// order of the reader's table. "$ACADVER" is left out: it sets the version.
std::vector<std::pair<std::string_view, std::string>> dxf_header_variable_values(const HeaderVariables& header);
// One block definition after its 0/BLOCK pair: true when it was stored.
// The entities are appended to the block record's list. R12 and R14 files
// may name the two space blocks "$MODEL_SPACE" and "$PAPER_SPACE": those
// are the spaces.
Result<bool> read_block_definition(DxfPairReader& reader, Document& doc);
// What the BLOCKS section has defined so far: the upper-cased block names.
struct BlockDefinitionState {
    std::set<std::string> defined;
    std::uint64_t unknown_records_cut = 0;
    std::uint64_t unknown_pairs_dropped = 0;
    std::uint64_t unclosed_blocks = 0;  // ended by their section's end, not by ENDBLK
};
Result<bool> read_block_definition(DxfPairReader& reader, Document& doc, BlockDefinitionState& state);
// The name under which a block of that name is stored: the older spellings
// of the space blocks become "*Model_Space" and "*Paper_Space" in drawings
// before AC1015.
std::string space_block_name(std::string name, DwgVersion version);

// The last step of a DXF read: every table entry and block record gets a
// unique non-zero handle (the file's own where it is free), and so do the
// attributes, vertices and faces that entities hold; the counters
// pass every handle in use, and the header's handles follow the names it
// gives.
void give_records_unique_handles(Document& doc);

// After the handles are settled: each space block record names the layout
// of the document that shows it, and that layout names the record; other
// block records keep only a link to a layout that names them. The layouts
// of the file are not read, so a link taken from the file would name a
// record the document does not hold.
void link_spaces_to_layouts(Document& doc);

// After the handles are settled: a cell format of a table, table content,
// table style or cell style map that names its text style (DXF code 7)
// without a handle takes the handle of the text style of that name (in any
// letter case); a name no text style has leaves the handle null.
void resolve_cell_text_styles(Document& doc);

}  // namespace tessark
