#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/document.hpp"
#include "entities/acis/modeler_data.hpp"

namespace tessark {

// The SAB modeler data of one entity as the data store holds it.
struct DataStoreRecord {
    Handle handle = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const DataStoreRecord&) const = default;
};

using HandleSet = std::unordered_set<Handle>;

// SipHash-1-3 with the given keys.
std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> data);
// SipHash with c compression and d finalisation rounds (1-3 above; 2-4 is the
// reference form).
std::uint64_t siphash(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> data, int c, int d);

// The digest of modeler data: SipHash-1-3, keys 0, over the length as eight
// little-endian bytes followed by the bytes.
std::uint64_t modeler_data_digest(std::span<const std::uint8_t> bytes);

// The first end marker ("End-of-ACIS-data", or the 20-byte SAB form of "End
// of ASM data") at or after `start` that ends by `limit`: its position and length.
std::optional<std::pair<std::size_t, std::size_t>> find_sab_end(std::span<const std::uint8_t> bytes,
                                                                std::size_t start, std::size_t limit);

// The records of the store's "_data_" segments whose entries hold SAB data,
// and, when the counts agree exactly, the blobs before the first segment for
// the wanted handles whose entries held none.
std::vector<DataStoreRecord> read_acds_store(std::span<const std::uint8_t> bytes, const HandleSet& wanted);

// Every SAB blob of the bytes in file order.
std::vector<std::vector<std::uint8_t>> find_sab_blobs(std::span<const std::uint8_t> bytes);

// The bytes with every embedded 80-byte "blob01" segment header cut out.
std::vector<std::uint8_t> strip_blob_headers(std::span<const std::uint8_t> bytes);

// Stores SAB data in modeler data: headers cut out, SAT emptied, format 2, binary.
void set_modeler_sab(ModelerData& data, std::span<const std::uint8_t> bytes);

// The modeler data of a solid, region, body or surface entity; none for other
// kinds (and for kinds whose record keeps no modeler data).
ModelerData* entity_modeler_data(EntityType& entity);
const ModelerData* entity_modeler_data(const EntityType& entity);
// Whether the entity's record said its modeler data lies in the data store.
bool entity_in_data_store(const EntityType& entity);

// Gives one entity its SAB data; false for kinds that carry no modeler data.
bool attach_modeler_blob(EntityType& entity, std::span<const std::uint8_t> bytes);

// Gives the records to the entities they name; returns how many received
// data. The handles of records that name no modeler entity go to
// `unmatched` when given.
std::size_t apply_acds_blobs(Document& doc, const std::vector<DataStoreRecord>& records,
                             std::vector<Handle>* unmatched = nullptr);

// The handles of the modeler entities whose records put their data in the store.
HandleSet data_store_handles(const Document& doc);

// Fingerprints of every modeler entity with data, sorted by handle.
std::vector<DataStoreFingerprint> modeler_fingerprints(const Document& doc);

}  // namespace tessark
