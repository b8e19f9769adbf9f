#pragma once
// The document builder: turns the objects section of a DWG file into the
// content of a `Document` (table records, entities, non-graphical objects,
// ownership, repairs).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/document.hpp"
#include "document/notifications.hpp"
#include "io/dwg/reader_records.hpp"
#include "io/dwg/records/codec/record_contract.hpp"
#include "io/dwg/sections/handle_reader.hpp"

namespace tessark {

// The handle limits (`kHandleCeiling`, `kMapHandleLimit`, `is_damaged_handle`)
// are those of document/handle.hpp.

// The note for map entries left out because their handles are damaged.
std::string damaged_map_entries_message(std::size_t count, Handle first);

// What the reader top hands to the builder.
struct ObjectSectionInput {
    SharedBytes bytes;              // the whole "AcDb:AcDbObjects" section
    ObjectHandleMap handle_map;     // handle -> offset of its record in `bytes`
    FormatFamily family = FormatFamily::AC15;
    DwgVersion version = DwgVersion::AC1015;
    Encoding encoding = Encoding::Windows1252;  // the file's code page
    NotificationList notifications;
    std::optional<ProgressCallback> progress;
    bool failsafe = false;
    // The workers the record pass plans for; 0 takes the pool's (fewer than
    // `kParallelRecords` records then decode serially); 1 decodes serially.
    std::size_t workers = 0;
    // The caller takes the object map back only when this is false: when
    // true, the build empties it once the table pass has run (the records'
    // offsets are in the build's catalogue from then on).
    bool release_handle_map = false;
    // The document's classes are the file's. When they are not (the
    // classes section could not be read), no class numbers the records:
    // class-numbered records are kept unread.
    bool classes_read = true;
    // Blocks of the object map whose CRC fails: their keys may be damaged,
    // and the records they list are then checked for the handles they store.
    std::size_t map_blocks_damaged = 0;
};

// What the build gives back.
struct BuildOutcome {
    NotificationList notifications;
    DiagnosticList diagnostics;
    std::uint64_t records_read = 0;
    std::uint64_t records_skipped = 0;
    std::uint64_t handle_count = 0;
    // Records of the catalogue that are entities other than block brackets,
    // attributes and vertices (read or not).
    std::uint64_t entities_listed = 0;
    // The object map named records, and not one of them could be read.
    bool nothing_read = false;
};

// Builds the document in place. Never fails: records that cannot be placed
// or read become notes and diagnostics. The input is only read (its
// notifications are moved into the outcome, and its object map is emptied
// when `release_handle_map` says so): a caller can take its section
// bytes and object map back afterwards instead of having held copies of
// them during the build.
BuildOutcome build_dwg_document(ObjectSectionInput&& input, Document& doc);

// --- phases, for the tests --------------------------------------------------

// The class tables built from the document's classes.
struct ClassTables {
    platform::HashMap<std::int16_t, std::uint16_t> type_codes;  // class number -> ObjectTypeCode
    platform::HashSet<std::int16_t> entity_classes;
    RecordClassMaps maps;  // what the record readers take
};
ClassTables build_class_tables(const ClassCollection& classes);
// The same tables, shared: the tables of the last few class lists built are
// kept and given again for a list of the same classes (the tables hold a
// node and a copied name or two per class, and most drawings of a run bring
// the same classes: the default ones, or those of one program's files).
std::shared_ptr<const ClassTables> shared_class_tables(const ClassCollection& classes);

// JobFailed: the pool job that catalogued the record's piece failed twice
// (memory exhausted); the record is left out like an unreadable one.
enum class CatalogFailureKind : std::uint8_t { NoSourceOffset, NegativeSourceOffset, TypeUnreadable, JobFailed };
struct CatalogFailure {
    Handle handle = 0;
    CatalogFailureKind kind = CatalogFailureKind::NoSourceOffset;
    std::int64_t offset = 0;
};
struct Catalog {
    std::vector<CatalogEntry> entries;   // ascending handle
    std::vector<CatalogFailure> failures;  // ascending handle
};
Catalog catalog_records(const std::vector<Handle>& handles, const ObjectSectionInput& input,
                        const ClassTables& classes);
// The record type at a record's start (after its MS size and, from AC1024,
// its MC handle-stream size), or none when no byte is left.
std::optional<std::uint16_t> read_record_type_at(const std::vector<std::uint8_t>& bytes, std::uint64_t offset,
                                                 FormatFamily family, DwgVersion version);

// What the phases after decoding ask of an entity, kept beside the
// document's entity list (one per entity, same place) from the commit on: a
// phase that needs only these reads a compact list rather than the memory of
// every entity.
struct EntityBrief {
    static constexpr std::uint8_t kBracket = 1;         // a block's begin or end entity
    static constexpr std::uint8_t kAttribute = 2;
    static constexpr std::uint8_t kModelerData = 4;     // a body whose modeler data lies in the data store
    static constexpr std::uint8_t kRawXData = 8;        // extended data still undecoded
    static constexpr std::uint8_t kNamedByHandle = 16;  // multiline, tolerance or image: a name to fill in
    static constexpr std::uint8_t kNoMode = 0xFF;

    Handle handle = 0;
    Handle owner = 0;
    std::uint8_t entity_mode = kNoMode;
    std::uint8_t flags = 0;
};
EntityBrief entity_brief(const EntityType& entity);

// Decides every entity's owner block and rebuilds the blocks' entity lists.
// Returns the number of entities whose owner could not be decided (their job
// failed): they stay with the owner their records name. When `briefs` holds
// one brief per entity it is read instead of the entities (and kept up to
// date); otherwise every entity is looked at.
class OwnerLinks;
std::size_t assign_entity_owners(Document& doc, const OwnerLinks* owner_links,
                                 const HandleTable<std::uint64_t>* record_offsets,
                                 std::vector<EntityBrief>* briefs = nullptr);

// Decodes raw extended-data bytes of one application: the record, or none
// when the bytes do not parse to their end.
std::optional<XDataRecord> decode_extended_data_item(const std::vector<std::uint8_t>& bytes, std::string application,
                                                     bool utf16_strings, const HandleMap<std::string>& layer_names);

}  // namespace tessark
