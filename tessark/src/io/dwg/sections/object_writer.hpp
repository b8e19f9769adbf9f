#pragma once
// The object writer: the state of one write of one document for one target
// version, the record frame (common object and entity data, the close with
// size, CRC and object-map entry), the extended-data writer, raw record
// copies and proxy data.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/cad_error.hpp"
#include "document/document.hpp"
#include "document/geometry.hpp"
#include "entities/binary_chunks.hpp"
#include "entities/entity_common.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/sections/data_store.hpp"
#include "io/dwg/sections/handle_set.hpp"
#include "io/dwg/sections/handle_writer.hpp"
#include "objects/typed_value.hpp"
#include "platform/ordered_map.hpp"

namespace tessark {

// One object-map entry: a record's handle and the offset of its size field
// from the start of the section. The entries the section writer gathers are
// those the object map is built from, of the same type, so that they move
// to it instead of being copied (a large drawing's would be held twice).
using ObjectOffset = ObjectMapEntry;

struct ObjectWriter {
    explicit ObjectWriter(MergedStreamWriter s) : streams(std::move(s)) {}

    // Entity links of the R13 to R2000 common entity data, set by the
    // caller before each entity record.
    std::optional<Handle> previous_entity;
    std::optional<Handle> next_entity;
    std::optional<BoundingBox> extents;
    MergedStreamWriter streams;
    std::vector<std::uint8_t> output;
    std::vector<ObjectOffset> map_entries;
    std::deque<Handle> object_queue;
    std::vector<DataStoreRecord> data_store_entries;
    const Document* document = nullptr;
    platform::HashSet<Handle> processed_objects;
    FlatHandleSet written_handles;
    HandleMap<Handle> owner_overrides;
    Handle next_free_handle = 1;
    bool modeler_data_flag = false;
    bool allow_parallel = true;  // long runs of entities on the pool (the bytes are the same either way)
    FormatFamily family = FormatFamily::AC15;
    DwgVersion version = DwgVersion::AC1015;
    RecordContext ctx;
    std::uint16_t code_page = 30;  // DWG code-page number of the header's code page

    // Indexes built once per write and shared, read only, with the chunk
    // writers of parallel runs.
    struct Indexes {
        HandleMap<std::uint8_t> entity_mode_by_owner;  // block record -> 2 model space, 1 current paper space
        HandleMap<Handle> dictionary_by_owner;         // owner -> the dictionary it owns (least handle)
        // The entities that may be written as their source record's bytes
        // (`may_copy_source_record`), in document order, when listed; where
        // they are not, every entity of the document is asked.
        std::vector<const EntityType*> copy_candidates;
        bool copy_candidates_listed = false;
    };
    std::shared_ptr<const Indexes> indexes = std::make_shared<const Indexes>();
    // Every block's entities looked up in the document, one list per block
    // in table order (`resolve_block_entities`), when worked out once for
    // the writes of several targets (none: the write looks them up).
    std::shared_ptr<const std::vector<std::vector<const EntityType*>>> block_entities;
    Handle acad_annotative_app = 0;
    // The layer and line-type entries of the names the entities give, looked
    // up once per name and write (null: the table has no entry of the name).
    platform::HashMap<std::string, const Layer*> layer_by_name;
    platform::HashMap<std::string, const LineType*> line_type_by_name;
    // The entity mode of the last owner looked up (none: not a block with a
    // mode of its own); the entities of one block come one after another.
    std::optional<Handle> last_mode_owner;
    std::optional<std::uint8_t> last_owner_mode;

    // Records that could not be written for the target, by kind name.
    std::map<std::string, std::size_t> not_written;
    // The records the target receives (decided once, before the first
    // record; none: references are written as they are), and the
    // references to other records that were written null or left out.
    std::shared_ptr<const WrittenRecords> written;
    std::uint64_t references_dropped = 0;
    // Records whose source bytes are not copied for the target because
    // their handle stream names a record the target does not receive (one
    // lost on reading, or rebuilt under another handle): they are written
    // from their fields where their kind can be, and left out otherwise.
    std::shared_ptr<const FlatHandleSet> refused_copies;
    // Conditions of the document met while writing, for the notifications.
    std::vector<std::string> notes;

    const Document& doc() const { return *document; }
    // Takes a fresh handle for a child record.
    Handle take_handle() { return next_free_handle++; }
};

// Whether the source bytes of the record with this handle may not be
// copied for the target (see `refused_copies`).
inline bool copy_refused(const ObjectWriter& w, Handle handle) {
    return w.refused_copies && handle != 0 && w.refused_copies->contains(handle);
}

// What every target's writer starts from and that the document alone
// decides: where its fresh handles start (the first handle above the
// drawing's own, or a run of unused ones below them when those reach near
// the map's limit) and the indexes.
struct ObjectWriterBase {
    Handle next_free_handle = 1;  // where the writer's fresh handles start
    bool handles_exhausted = false;  // no room below the map's limit for them: the write fails
    std::shared_ptr<const ObjectWriter::Indexes> indexes;
    std::shared_ptr<const std::vector<std::vector<const EntityType*>>> block_entities;  // none: each write's own
};
ObjectWriterBase object_writer_base(const Document& document);

// About how many records a write of the document gives map entries to: its
// entities and objects, the table entries and controls, each block's begin
// and end, and as many records brought along by the entities as there are
// entities. Sizes the writer's handle sets.
std::size_t expected_records(const Document& document);

// A writer for the document's version; Unknown gives UnsupportedVersion "Unknown".
Result<ObjectWriter> new_object_writer(const Document& document);
// A writer for the given target version of the document (the document's own
// version field is not read): several targets can be written from one
// document at the same time. `base`, when given, is the document's base
// worked out before (shared by the writes of several targets); else it is
// worked out here.
Result<ObjectWriter> new_object_writer(const Document& document, DwgVersion target,
                                       const ObjectWriterBase* base = nullptr);
// A writer for a chunk of a parallel run: same document, family, version
// and encoding, empty state, the given next free handle. Its record bytes
// and map entries go into the given buffers (emptied first, their room
// kept), with room for `entities` records of `bytes_per_entity` bytes.
ObjectWriter new_chunk_writer(const ObjectWriter& main, Handle next_free_handle, std::size_t entities,
                              std::size_t bytes_per_entity = 64, std::vector<std::uint8_t> output = {},
                              std::vector<ObjectOffset> map_entries = {});

// --- the record prefix -------------------------------------------------------
void append_ms_size(std::vector<std::uint8_t>& out, std::uint64_t bytes);
void append_mc_size(std::vector<std::uint8_t>& out, std::uint64_t bits);

// --- the record frame --------------------------------------------------------
// Opens a record that is not an entity: type, size placeholder, handle,
// extended data (the document's items for the handle, `extra` replacing one
// of the same application), owner, reactors, extension dictionary.
void write_common_object_data(ObjectWriter& w, std::uint16_t type_code, Handle handle, Handle owner,
                              std::span<const Handle> reactors, std::optional<Handle> xdictionary,
                              const std::optional<RawXData>& extra, bool relative_owner);
// Opens an entity record with the given handle and owner and the rest of
// the common data from `common`.
void write_common_entity_data(ObjectWriter& w, std::uint16_t type_code, Handle handle, Handle owner,
                              const EntityCommon& common);
inline void write_common_entity_data(ObjectWriter& w, std::uint16_t type_code, const EntityCommon& common) {
    write_common_entity_data(w, type_code, common.handle, common.owner_handle, common);
}
// Closes the record: merged streams, MS size (and MC from R2010), CRC-16,
// object-map entry. A record whose non-zero handle was written already is
// dropped; a record with handle 0 is written without an entry.
void finish_object_record(ObjectWriter& w, Handle handle);
// A record kept as its source bytes, with a fresh prefix and CRC.
void copy_raw_record(ObjectWriter& w, Handle handle, std::span<const std::uint8_t> bytes,
                     std::uint64_t handle_stream_bits);

// A codec over the writer's record streams.
inline RecordWriteCodec record_codec(ObjectWriter& w) {
    return RecordWriteCodec(w.streams, w.ctx, ReferenceFilter{w.written.get(), w.next_free_handle, &w.references_dropped});
}

// Whether a record with this handle will be written for the target: every
// reference to a record goes through this test. Once the write has decided
// its records (`written`), that answer; before, the writability of the
// document's entity or object of that handle.
bool is_object_writable(const ObjectWriter& w, Handle handle);

// The number a class-numbered record is written under in the output: the
// class number of the document's class of that DXF name, or none when the classes lack it (the
// record is then not written, and references to it are left out).
std::optional<std::uint16_t> output_class_number(const ObjectWriter& w, std::string_view dxf_name);

// Counts a record that could not be written for the target.
void note_not_written(ObjectWriter& w, std::string_view kind);

// The extended-data item that marks a style annotative, or none; before
// AC1021 its text carries the given DWG code-page number.
std::optional<RawXData> annotative_xdata(const Document& doc, FormatFamily family, bool annotative,
                                        std::uint16_t code_page = 0);

// --- extended data -------------------------------------------------------------
// The whole extended-data part of the common data: the source items (their
// texts re-encoded when the target's text form differs from the source's),
// then the decoded records of applications without a source item; BS 0 ends.
void write_extended_data(ObjectWriter& w, std::span<const XDataRecord> records, std::span<const RawXData> items);
// One encoded record of decoded items, or none when it is longer than an
// extended-data item can be (32,767 bytes).
std::optional<std::vector<std::uint8_t>> encode_xdata_items(const ObjectWriter& w, std::span<const XDataValue> values);
// A source item's bytes with their texts in the target's form, or none when
// the item cannot be walked (it is then left out).
std::optional<std::vector<std::uint8_t>> recode_xdata_item(std::span<const std::uint8_t> bytes, bool source_unicode,
                                                           bool target_unicode, Encoding encoding,
                                                           std::uint16_t code_page);
// The "AcCmTransparency" item of a layer.
RawXData layer_transparency_xdata(std::uint8_t transparency, Handle application);

// --- proxy data ------------------------------------------------------------------
// Exactly `data.total_bits` bits of the joined chunks into the data stream,
// then each reference as a handle with code 0, 2, 3, 4 or 5 for kind 0 to 4.
void write_proxy_data(ObjectWriter& w, const BinaryChunks& data, std::span<const ObjectReference> references);

}  // namespace tessark
