/*
 * Finds binary modeler data (SAB) in raw section bytes and puts it on the solids, regions, bodies
 * and surfaces of a document. read_acds_store pairs the handles in each data segment's entry table
 * with the bytes from a blob header to an end marker. apply_acds_blobs then looks up each handle
 * and passes the bytes to attach_modeler_blob, which removes the chunk headers before storing
 * them. find_sab_blobs collects blobs without handles, and modeler_fingerprints digests what the
 * entities hold.
 */
#include "io/dwg/sections/data_store.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "entities/acis/queries.hpp"
#include "entities/entity.hpp"
#include "io/dwg/container/file_header_ac18.hpp"

namespace tessark {

namespace {

constexpr std::string_view kAcisHeader = "ACIS BinaryFile";  // 15 bytes
constexpr std::string_view kAsmHeader = "ASM BinaryFile";    // 14 bytes
constexpr std::string_view kAcisEnd = "End-of-ACIS-data";    // 16 bytes
constexpr std::uint8_t kAsmEnd[20] = {0x0E, 0x03, 0x45, 0x6E, 0x64, 0x0E, 0x02, 0x6F, 0x66, 0x0E,
                                      0x03, 0x41, 0x53, 0x4D, 0x0D, 0x04, 0x64, 0x61, 0x74, 0x61};
// "End of ACIS data", the end marker of SAB data that the SAT form of ACIS
// data written as SAB carries (21 bytes).
constexpr std::uint8_t kAcisSabEnd[21] = {0x0E, 0x03, 0x45, 0x6E, 0x64, 0x0E, 0x02, 0x6F, 0x66, 0x0E, 0x04,
                                          0x41, 0x43, 0x49, 0x53, 0x0D, 0x04, 0x64, 0x61, 0x74, 0x61};
constexpr std::uint8_t kDataSignature[8] = {0xAC, 0xD5, '_', 'd', 'a', 't', 'a', '_'};
constexpr std::uint8_t kBlobSignature[8] = {0xAC, 0xD5, 'b', 'l', 'o', 'b', '0', '1'};
constexpr std::size_t kBlobHeaderSize = 80;
// Both the length of a table entry and the value of its first word, by which read_acds_store
// recognises an entry.
constexpr std::size_t kEntrySize = 20;

using Bytes = std::vector<std::uint8_t>;

// The room is compared by subtraction, after at is known to be within the bytes, so a large
// position cannot overflow a sum.
bool matches_at(std::span<const std::uint8_t> b, std::size_t at, std::span<const std::uint8_t> what) {
    return at <= b.size() && what.size() <= b.size() - at && std::memcmp(b.data() + at, what.data(), what.size()) == 0;
}
std::span<const std::uint8_t> as_bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The first occurrence of `what` wholly inside [from, to); `to` when none.
std::size_t find_in(std::span<const std::uint8_t> b, std::size_t from, std::size_t to,
                    std::span<const std::uint8_t> what) {
    // When nothing is found, the cut limit comes back, not the one passed in. A caller that
    // compares the result with its own limit has to cut that to the size first.
    to = std::min(to, b.size());
    if (from >= to || what.size() > to - from) return to;
    const auto first = b.begin() + static_cast<std::ptrdiff_t>(from);
    const auto last = b.begin() + static_cast<std::ptrdiff_t>(to);
    const auto it = std::search(first, last, what.begin(), what.end());
    return it == last ? to : static_cast<std::size_t>(it - b.begin());
}

// The next blob header at or after `from` (ACIS tested before ASM at each
// position); the size of the bytes when none.
std::size_t next_blob_header(std::span<const std::uint8_t> b, std::size_t from) {
    const std::size_t acis = find_in(b, from, b.size(), as_bytes(kAcisHeader));
    const std::size_t asm_ = find_in(b, from, b.size(), as_bytes(kAsmHeader));
    // A header that is absent yields b.size(), so the minimum is the nearer one present, or the
    // size when there is none.
    return std::min(acis, asm_);
}

std::uint64_t rotl(std::uint64_t x, int b) { return std::rotl(x, b); }

// The kinds that carry modeler data.
template <typename K>
constexpr bool kModelerKind = std::is_same_v<K, Solid3D> || std::is_same_v<K, Region> || std::is_same_v<K, Body> ||
                              std::is_same_v<K, Surface>;

}  // namespace

// SipHash with c rounds per 8-byte word and d rounds at the end. An input of 13 bytes takes one
// pass of the word loop; the other 5 bytes go into the last word.
std::uint64_t siphash(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> data, int c, int d) {
    std::uint64_t v0 = k0 ^ 0x736f6d6570736575ull, v1 = k1 ^ 0x646f72616e646f6dull;
    std::uint64_t v2 = k0 ^ 0x6c7967656e657261ull, v3 = k1 ^ 0x7465646279746573ull;
    const auto round = [&] {
        v0 += v1;
        v1 = rotl(v1, 13);
        v1 ^= v0;
        v0 = rotl(v0, 32);
        v2 += v3;
        v3 = rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotl(v1, 17);
        v1 ^= v2;
        v2 = rotl(v2, 32);
    };
    const std::size_t n = data.size();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t m = load_u64_le(data.data() + i);
        v3 ^= m;
        for (int r = 0; r < c; ++r) round();
        v0 ^= m;
    }
    // The top byte holds the length modulo 256 (44 for 300 bytes), so inputs that differ only in
    // trailing zeros give different last words. At most 7 bytes are left over, and they cannot
    // reach that byte.
    std::uint64_t last = static_cast<std::uint64_t>(n & 0xFF) << 56;
    for (std::size_t j = 0; i + j < n; ++j) last |= static_cast<std::uint64_t>(data[i + j]) << (8 * j);
    v3 ^= last;
    for (int r = 0; r < c; ++r) round();
    v0 ^= last;
    v2 ^= 0xFF;
    for (int r = 0; r < d; ++r) round();
    return v0 ^ v1 ^ v2 ^ v3;
}

std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> data) {
    return siphash(k0, k1, data, 1, 3);
}

// Hashes the length as 8 little-endian bytes followed by the data, so 100 bytes make a message of
// 108. Changing the prefix or the round counts changes the digests.
std::uint64_t modeler_data_digest(std::span<const std::uint8_t> bytes) {
    Bytes message(8 + bytes.size());
    store_u64_le(message.data(), bytes.size());
    // An empty span may have a null pointer, which memcpy does not allow even for zero bytes.
    if (!bytes.empty()) std::memcpy(message.data() + 8, bytes.data(), bytes.size());
    return siphash13(0, 0, message);
}

// Gives the position and the length of the earliest of the three end markers; their sum is where
// the blob ends. No marker wholly inside the range gives none.
std::optional<std::pair<std::size_t, std::size_t>> find_sab_end(std::span<const std::uint8_t> bytes,
                                                                std::size_t start, std::size_t limit) {
    // Cut first, so that "not found" from find_in equals limit in the comparisons below.
    limit = std::min(limit, bytes.size());
    // find_in looks for markers wholly inside [start, limit).
    std::size_t p = find_in(bytes, start, limit, kAsmEnd);
    std::size_t p_size = sizeof kAsmEnd;
    if (const std::size_t a = find_in(bytes, start, limit, kAcisSabEnd); a < p) {
        p = a;
        p_size = sizeof kAcisSabEnd;
    }
    const std::size_t q = find_in(bytes, start, limit, as_bytes(kAcisEnd));
    if (p == limit && q == limit) return std::nullopt;
    // A missing marker stands at limit and loses to one that was found: with p at limit 500 and q
    // at 300 the result is 300 and 16.
    if (q < p) return std::pair{q, kAcisEnd.size()};
    return std::pair{p, p_size};
}

// Works in two stages: blobs inside the data segments are matched through the entry tables, then
// blobs ahead of the first segment are matched by order. The wanted set does not filter the
// records; it only decides which handles may take part in the second stage.
std::vector<DataStoreRecord> read_acds_store(std::span<const std::uint8_t> bytes, const HandleSet& wanted) {
    std::vector<DataStoreRecord> records;
    std::vector<Handle> unmatched;
    const std::size_t n = bytes.size();
    std::optional<std::size_t> first_segment;
    std::size_t search = 0;
    while (true) {
        const std::size_t w = find_in(bytes, search, n, kDataSignature);
        if (w >= n) break;
        // Goes on just behind the signature, not behind the segment, so a wrong segment size
        // cannot hide later segments.
        search = w + 8;
        // The signature alone is not enough: the first entry's size word, 48 bytes in, has to be
        // there and hold 20.
        if (w + 52 > n || load_u32_le(bytes.data() + w + 48) != kEntrySize) continue;
        if (!first_segment) first_segment = w;
        // Segment end: w + size, cut to the bytes.
        std::size_t seg_end = w;
        if (w + 24 <= n) {
            const std::uint64_t size = load_u64_le(bytes.data() + w + 16);
            // Compared with the bytes left, since w + size could overflow with a damaged size.
            seg_end = size > n - w ? n : w + static_cast<std::size_t>(size);
        }
        struct Entry {
            Handle handle;
            std::uint32_t offset;
        };
        std::vector<Entry> entries;
        std::size_t at = w + 48;
        // The table is read without a count; it ends at the first word that is not 20.
        while (at + kEntrySize <= n && load_u32_le(bytes.data() + at) == kEntrySize) {
            entries.push_back({load_u32_le(bytes.data() + at + 8), load_u32_le(bytes.data() + at + 16)});
            at += kEntrySize;
        }
        if (entries.size() < 2) continue;
        const std::size_t area = at;
        // Offsets count from the end of the entry table. For a segment at 1000 with three entries
        // the table runs from 1048 to 1108, so offset 64 means position 1172. The sum is made in
        // 64 bits and cut to the bytes.
        const auto data_start = [&](std::size_t j) {
            const std::uint64_t s = static_cast<std::uint64_t>(area) + entries[j].offset;
            return s > n ? n : static_cast<std::size_t>(s);
        };
        for (std::size_t j = 0; j < entries.size(); ++j) {
            const std::size_t x = data_start(j);
            // An entry's data runs to the start of the next entry's. If that start is not larger,
            // the range is empty and the entry counts as having no blob.
            const std::size_t next = j + 1 < entries.size() ? data_start(j + 1) : seg_end;
            const std::size_t y = std::min({seg_end, next, n});
            bool found = false;
            // 14 bytes is the length of the shorter header, kAsmHeader.
            if (x < y && y - x >= 14) {
                // Within an entry an ASM header wins even over an ACIS header that comes earlier,
                // unlike in next_blob_header.
                std::size_t header = find_in(bytes, x, y, as_bytes(kAsmHeader));
                if (header == y) header = find_in(bytes, x, y, as_bytes(kAcisHeader));
                if (header < y) {
                    // Set before the end is looked for: an entry with a header but no end marker
                    // gives neither a record nor an unmatched handle.
                    found = true;
                    // The header has to lie in the entry's own range, but the end marker may reach
                    // up to 20 bytes into the next one, though not past the segment.
                    const std::size_t limit = std::min<std::uint64_t>(seg_end, static_cast<std::uint64_t>(next) + 20);
                    if (auto end = find_sab_end(bytes, header, limit)) {
                        records.push_back({entries[j].handle,
                                           Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(header),
                                                 bytes.begin() + static_cast<std::ptrdiff_t>(end->first + end->second))});
                    }
                }
            }
            if (!found && wanted.contains(entries[j].handle)) unmatched.push_back(entries[j].handle);
        }
    }
    if (!unmatched.empty() && first_segment) {
        const std::size_t f = *first_segment;
        std::vector<Bytes> blobs;
        std::size_t pos = 0;
        while (pos < f) {
            const std::size_t header = next_blob_header(bytes.first(f), pos);
            if (header >= f) break;
            const auto end = find_sab_end(bytes, header, f);
            if (!end) break;
            const std::size_t stop = end->first + end->second;
            blobs.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(header),
                               bytes.begin() + static_cast<std::ptrdiff_t>(stop));
            pos = stop;
        }
        // Order is all that ties these blobs to handles, so the counts have to agree. With three
        // blobs and two handles none is assigned, since a shift by one would give entities the
        // wrong shapes.
        if (blobs.size() == unmatched.size()) {
            for (std::size_t k = 0; k < blobs.size(); ++k) records.push_back({unmatched[k], std::move(blobs[k])});
        }
    }
    return records;
}

std::vector<std::vector<std::uint8_t>> find_sab_blobs(std::span<const std::uint8_t> bytes) {
    std::vector<Bytes> blobs;
    const std::size_t n = bytes.size();
    std::size_t pos = 0;
    while (pos < n) {
        const std::size_t header = next_blob_header(bytes, pos);
        if (header >= n) break;
        // The search for the end stops at the next header, so a blob without an end marker cannot
        // swallow its neighbour. Such a blob ends the scan, and those already found are kept.
        const std::size_t limit = next_blob_header(bytes, header + 1);
        const auto end = find_sab_end(bytes, header, limit);
        if (!end) break;
        const std::size_t stop = end->first + end->second;
        blobs.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(header),
                           bytes.begin() + static_cast<std::ptrdiff_t>(stop));
        pos = stop;
    }
    return blobs;
}

// Joins data that is split into chunks with 80-byte headers: 80 + 1000 + 80 + 500 bytes become
// 1500. Bytes without such headers are copied unchanged.
std::vector<std::uint8_t> strip_blob_headers(std::span<const std::uint8_t> bytes) {
    Bytes out;
    out.reserve(bytes.size());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // The room is tested before the loads that need it. Several fields have to agree, so
        // modeler data that merely contains the signature is not cut.
        if (bytes[i] == 0xAC && n - i >= kBlobHeaderSize && matches_at(bytes, i, kBlobSignature) &&
            load_u32_le(bytes.data() + i + 12) == 1 && load_u64_le(bytes.data() + i + 16) == 48 &&
            std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(i + 40),
                        bytes.begin() + static_cast<std::ptrdiff_t>(i + 48), [](std::uint8_t b) { return b == 0x55; })) {
            i += kBlobHeaderSize;
            continue;
        }
        out.push_back(bytes[i++]);
    }
    return out;
}

// Replaces whichever form was there: the text is cleared so that it cannot disagree with the new
// binary data.
void set_modeler_sab(ModelerData& data, std::span<const std::uint8_t> bytes) {
    data.sab_data = strip_blob_headers(bytes);
    data.sat_text.clear();
    data.format_version = 2;
    data.is_binary = true;
}

// Null means the entity is of a kind without modeler data, and callers use it as that test.
ModelerData* entity_modeler_data(EntityType& entity) {
    return visit_entity(
        [](auto& k) -> ModelerData* {
            using K = std::remove_cvref_t<decltype(k)>;
            if constexpr (kModelerKind<K>) return &k.modeler_data;
            else return nullptr;
        },
        entity);
}

// The cast only lets both overloads share one visitor, which takes an address and writes nothing;
// the result is const again.
const ModelerData* entity_modeler_data(const EntityType& entity) {
    return entity_modeler_data(const_cast<EntityType&>(entity));
}

bool entity_in_data_store(const EntityType& entity) {
    return entity_common(entity).has_ds_data;
}

// Returns false, with the entity unchanged, for a kind that carries no modeler data.
bool attach_modeler_blob(EntityType& entity, std::span<const std::uint8_t> bytes) {
    return visit_entity(
        [&](auto& k) -> bool {
            using K = std::remove_cvref_t<decltype(k)>;
            if constexpr (kModelerKind<K>) {
                set_modeler_sab(k.modeler_data, bytes);
                // A surface keeps its point; solids, regions and bodies
                // without one take the centre of their data.
                if constexpr (!std::is_same_v<K, Surface>) {
                    // A point of exactly 0, 0, 0 counts as missing. The new data has to be in
                    // place already, because the centre is computed from it; if neither the box
                    // nor the transform is found, the point stays zero.
                    if (k.point.x == 0.0 && k.point.y == 0.0 && k.point.z == 0.0) {
                        if (auto centre = acis_bounding_box(k.modeler_data)) k.point = *centre;
                        else if (auto moved = find_acis_transform(k.modeler_data)) k.point = *moved;
                    }
                }
                return true;
            } else {
                return false;
            }
        },
        entity);
}

// Returns how many records were attached. A handle that is not in the document and one whose
// entity takes no modeler data both go to unmatched. If a handle occurs twice, the later record
// replaces the earlier data and both are counted.
std::size_t apply_acds_blobs(Document& doc, const std::vector<DataStoreRecord>& records,
                             std::vector<Handle>* unmatched) {
    std::size_t count = 0;
    for (const DataStoreRecord& r : records) {
        if (EntityType* e = get_entity_mut(doc, r.handle); e && attach_modeler_blob(*e, r.bytes))
            ++count;
        else if (unmatched)
            unmatched->push_back(r.handle);
    }
    return count;
}

HandleSet data_store_handles(const Document& doc) {
    HandleSet set;
    for (const SharedEntity& e : doc.entities) {
        if (entity_modeler_data(*e) != nullptr && entity_in_data_store(*e)) set.insert(entity_common(*e).handle);
    }
    return set;
}

std::vector<DataStoreFingerprint> modeler_fingerprints(const Document& doc) {
    std::vector<DataStoreFingerprint> prints;
    for (const SharedEntity& e : doc.entities) {
        const ModelerData* data = entity_modeler_data(*e);
        // Entities that hold no binary data, such as those with SAT text alone, get no
        // fingerprint.
        if (data == nullptr || data->sab_data.empty()) continue;
        prints.push_back({entity_common(*e).handle, data->sab_data.size(), modeler_data_digest(data->sab_data)});
    }
    // Sorting by handle makes the list independent of the order of entities in the document; equal
    // handles keep their document order.
    std::stable_sort(prints.begin(), prints.end(),
                     [](const DataStoreFingerprint& a, const DataStoreFingerprint& b) { return a.handle < b.handle; });
    return prints;
}

}  // namespace tessark
