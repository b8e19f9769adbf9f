#include "io/dwg/sections/objects_section_writer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

#include "document/table.hpp"
#include "entities/entity.hpp"
#include "io/byte_io.hpp"
#include "io/kept_buffers.hpp"
#include "io/dwg/records/entities/entity_descriptor.hpp"
#include "io/dwg/records/entities/simple_entities.hpp"
#include "io/dwg/records/kept_records.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dwg/sections/drawing_extents.hpp"
#include "io/dwg/sections/sub_records.hpp"
#include "io/dwg/sections/table_writer.hpp"
#include "io/dwg/sections/written_records.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"
#include "platform/thread_pool.hpp"

namespace tessark {

namespace {

constexpr std::size_t kParallelBlock = 1024;
constexpr std::size_t kMinChunk = 512;
// A block record listing this many entities or more leaves the writer with
// fresh record streams.
constexpr std::size_t kFreshStreamsAfter = 65536;
// Section bytes reserved per record before the write: above the size of the
// common records (lines, arcs, texts: 40 to 100 bytes).
constexpr std::size_t kReservedBytesPerRecord = 160;
// Room for the records that the write adds to those the target receives
// (a missing root dictionary and its entries, say).
constexpr std::size_t kRecordsAdded = 64;

// Kinds written one by one even inside a long run: the block brackets
// (written by the block loop) and the modeler kinds, whose records carry
// data-store state from one record to the next.
bool is_serial_kind(EntityKind k) {
    switch (k) {
        case EntityKind::Block:
        case EntityKind::BlockEnd:
        case EntityKind::Solid3D:
        case EntityKind::Region:
        case EntityKind::Body:
        case EntityKind::Surface:
            return true;
        default:
            return false;
    }
}

const EntityType* entity_at(const Document& d, Handle h) {
    auto it = d.entity_index.find(h);
    if (it == d.entity_index.end()) return nullptr;
    if (it->second >= d.entities.size()) {
        std::fprintf(stderr, "entity index entry %zu past the entity list (%zu)\n", it->second, d.entities.size());
        std::abort();
    }
    return d.entities[it->second].get();
}

bool starts_with_ignore_case(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && equals_ignore_ascii_case(s.substr(0, prefix.size()), prefix);
}

bool all_digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string dwg_block_name(std::string_view name) {
    if (name.size() >= 12 && (starts_with_ignore_case(name, "*Model_Space") || starts_with_ignore_case(name, "*Paper_Space")) &&
        all_digits(name.substr(12)))
        return std::string(name.substr(0, 12));
    if (name.size() >= 2 && name[0] == '*') {
        std::size_t k = 1;
        while (k < name.size() && ((name[k] >= 'A' && name[k] <= 'Z') || (name[k] >= 'a' && name[k] <= 'z'))) ++k;
        const std::string_view rest = name.substr(k);
        if (!rest.empty() && all_digits(rest)) return std::string(name.substr(0, k));
    }
    return std::string(name);
}

namespace {

std::optional<BoundingBox> extents_of(const Document& d, std::span<const EntityType* const> entities) {
    return extents_of_entities(d, entities);
}

// The entities of a block's list, looked up once per write (none where the
// index lacks a handle).
std::vector<const EntityType*> resolve_entities(const Document& d, std::span<const Handle> handles) {
    std::vector<const EntityType*> out;
    out.reserve(handles.size());
    for (const Handle h : handles) out.push_back(entity_at(d, h));
    return out;
}

// Entities of a long list looked up, or sifted, on one thread of the pool
// at a time.
constexpr std::size_t kLookupSlice = 16384;

std::size_t lookup_slices(std::size_t n) {
    return n >= 2 * kLookupSlice && platform::worker_count() >= 2 ? (n + kLookupSlice - 1) / kLookupSlice : 1;
}

// `resolve_entities` of a long list in slices on the pool, each slice into
// its own place of the result.
std::vector<const EntityType*> resolve_entities_on_pool(const Document& d, std::span<const Handle> handles) {
    const std::size_t slices = lookup_slices(handles.size());
    if (slices < 2) return resolve_entities(d, handles);
    std::vector<const EntityType*> out(handles.size());
    const auto slice = [&](std::size_t k) {
        for (std::size_t i = k * kLookupSlice, e = std::min(handles.size(), i + kLookupSlice); i < e; ++i)
            out[i] = entity_at(d, handles[i]);
    };
    if (!platform::parallel_for(slices, slice))
        for (std::size_t k = 0; k < slices; ++k) slice(k);
    return out;
}

// The entities of a block's written list: taken from the block's looked-up
// list where the written list follows it (the usual case, a subsequence in
// the same order), else looked up.
std::vector<const EntityType*> entities_of_written(const Document& d, std::span<const Handle> listed,
                                                   std::span<const EntityType* const> resolved,
                                                   std::span<const Handle> written) {
    std::vector<const EntityType*> out;
    out.reserve(written.size());
    for (std::size_t i = 0; i < listed.size() && out.size() < written.size(); ++i)
        if (listed[i] == written[out.size()] && i < resolved.size() && resolved[i]) out.push_back(resolved[i]);
    if (out.size() == written.size()) return out;
    return resolve_entities(d, written);
}

}  // namespace

std::vector<std::vector<const EntityType*>> resolve_block_entities(const Document& doc) {
    std::vector<std::vector<const EntityType*>> lists;
    lists.reserve(doc.block_records.entries.size());
    for (const auto& [key, block] : doc.block_records.entries)
        lists.push_back(resolve_entities_on_pool(doc, block.entities));
    return lists;
}

std::optional<BoundingBox> drawing_extents(const Document& doc) {
    const BlockRecord* model = doc.block_records.get("*Model_Space");
    if (!model) return std::nullopt;
    return extents_of(doc, resolve_entities(doc, model->entities));
}

std::optional<BoundingBox> drawing_extents(const Document& doc,
                                           const std::vector<std::vector<const EntityType*>>& block_entities) {
    const BlockRecord* model = doc.block_records.get("*Model_Space");
    if (!model) return std::nullopt;
    std::size_t b = 0;
    for (const auto& [key, block] : doc.block_records.entries) {
        if (&block == model && b < block_entities.size() && block_entities[b].size() == model->entities.size())
            return extents_of(doc, block_entities[b]);
        ++b;
    }
    return drawing_extents(doc);
}

namespace {

// A BLOCK or ENDBLK record: the stored entity's common data with the block
// record as owner, or default common data.
void write_block_bracket(ObjectWriter& w, std::uint16_t type_code, Handle handle, Handle owner,
                         const EntityCommon* stored, const std::string* name) {
    EntityCommon defaults;
    defaults.layer = "0";
    const EntityCommon& common = stored ? *stored : defaults;
    w.previous_entity.reset();
    w.next_entity.reset();
    write_common_entity_data(w, type_code, handle, owner, common);
    if (name) {
        RecordWriteCodec c = record_codec(w);
        block_fields(c, *name);
    }
    finish_object_record(w, handle);
}

// Documents made in memory (new ones, those read from DXF) keep a block's
// BLOCK entity as a handle only; a missing BLOCK entity is worth a warning
// only in a document that holds its BLOCK entities (one built from records).
bool keeps_block_entities(const Document& d) {
    return std::any_of(d.entities.begin(), d.entities.end(), [](const SharedEntity& e) { return e->is<Block>(); });
}

// The note for a block whose BLOCK entity the document lacks, or whose
// BLOCK handle names an entity of another kind; none when it is in order.
std::optional<std::string> block_entity_problem(const Document& d, const BlockRecord& block, bool warn_missing) {
    const Handle h = block.block_entity_handle;
    if (h == 0) return std::nullopt;
    if (d.entity_index.contains(h)) {
        if (entity_at(d, h)->is<Block>()) return std::nullopt;
        return fmt::format("block '{}': its BLOCK handle {:X} names an entity that is not a BLOCK entity; its BLOCK "
                           "record is written from the block's own data",
                           block.name, h);
    }
    if (!warn_missing) return std::nullopt;
    return fmt::format("block '{}': no BLOCK entity of handle {:X} was read; its BLOCK record is written from the "
                       "block's own data",
                       block.name, h);
}

void write_block_entity(ObjectWriter& w, const BlockRecord& block, bool warn_missing) {
    const Document& d = w.doc();
    const Handle h = block.block_entity_handle;
    if (h != 0) {
        if (auto it = d.entity_index.find(h); it != d.entity_index.end()) {
            const EntityType* e = entity_at(d, h);
            if (const Block* b = e->get_if<Block>()) {
                write_block_bracket(w, stored_code_of<BlockDescriptor>(), h, block.handle, &b->common, &b->name);
                return;
            }
        }
        // What is wrong with the block's begin record goes into the notes
        // (`block_entity_problem`), not onto the error stream.
        if (auto note = block_entity_problem(d, block, warn_missing)) w.notes.push_back(std::move(*note));
    }
    const std::string name = dwg_block_name(block.name);
    write_block_bracket(w, stored_code_of<BlockDescriptor>(), h, block.handle, nullptr, &name);
}

void write_block_end(ObjectWriter& w, const BlockRecord& block) {
    const Handle h = block.end_block_handle;
    const EntityType* e = h != 0 ? entity_at(w.doc(), h) : nullptr;
    const BlockEnd* end = e ? e->get_if<BlockEnd>() : nullptr;
    write_block_bracket(w, stored_code_of<BlockEndDescriptor>(), h, block.handle, end ? &end->common : nullptr, nullptr);
}

// Entity `i` of a block's list, with its neighbours as the R2000 links.
void write_serial(ObjectWriter& w, std::span<const Handle> list, std::span<const EntityType* const> entities,
                  std::size_t i) {
    w.previous_entity = i > 0 ? std::optional<Handle>(list[i - 1]) : std::nullopt;
    w.next_entity = i + 1 < list.size() ? std::optional<Handle>(list[i + 1]) : std::nullopt;
    write_entity(w, *entities[i]);
}

std::size_t write_run_parallel(ObjectWriter& w, std::span<const Handle> list, std::span<const EntityType* const> entities,
                               std::size_t first, std::size_t end);

// `entities` holds the entity of every handle of `list`, all present.
void write_block_entities(ObjectWriter& w, std::span<const Handle> list, std::span<const EntityType* const> entities) {
    const std::size_t n = list.size();
    // One worker would write the chunks one after the other: the serial
    // write gives the same bytes without the chunks' copies.
    if (n < kParallelBlock || !w.allow_parallel || platform::worker_count() < 2) {
        for (std::size_t i = 0; i < n; ++i) write_serial(w, list, entities, i);
        return;
    }
    std::size_t i = 0;
    while (i < n) {
        if (is_serial_kind(entities[i]->kind())) {
            write_serial(w, list, entities, i++);
            continue;
        }
        std::size_t j = i + 1;
        while (j < n && !is_serial_kind(entities[j]->kind())) ++j;
        const std::size_t done = j - i < kParallelBlock ? 0 : write_run_parallel(w, list, entities, i, j);
        for (std::size_t k = i + done; k < j; ++k) write_serial(w, list, entities, k);
        i = j;
    }
}

void write_queued_objects(ObjectWriter& w) {
    const Document& d = w.doc();
    while (!w.object_queue.empty()) {
        const Handle h = w.object_queue.front();
        w.object_queue.pop_front();
        if (w.processed_objects.contains(h)) continue;
        auto it = d.objects.find(h);
        if (it == d.objects.end()) continue;
        w.processed_objects.insert(h);
        write_nongraphical_object(w, it->second);
    }
}

Handle root_dictionary(const Document& d) {
    if (d.header.named_objects_dictionary_handle != 0) return d.header.named_objects_dictionary_handle;
    Handle best = 0;
    std::size_t best_entries = 0;
    for (const auto& [h, o] : d.objects) {
        const auto* dict = o.get_if<Dictionary>();
        if (!dict || dict->owner_handle != 0) continue;
        if (best == 0 || dict->entries.size() > best_entries || (dict->entries.size() == best_entries && h > best)) {
            best = h;
            best_entries = dict->entries.size();
        }
    }
    return best;
}

}  // namespace

namespace {

// The mean size of the last records written (at most kSampledRecords of
// them), leaving out those far above their median: a block header that lists
// a million entities must not make every chunk reserve megabytes per record.
// At least 64 bytes.
std::size_t typical_record_bytes(const ObjectWriter& w) {
    constexpr std::size_t kSampledRecords = 1024, kFarAboveMedian = 16;
    const std::size_t n = std::min(w.map_entries.size(), kSampledRecords);
    if (n == 0) return 64;
    std::vector<std::size_t> sizes(n);
    const std::size_t first = w.map_entries.size() - n;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t k = first + i;
        const std::size_t begin = w.map_entries[k].offset;
        const std::size_t end = k + 1 < w.map_entries.size() ? w.map_entries[k + 1].offset : w.output.size();
        sizes[i] = end > begin ? end - begin : 0;
    }
    std::vector<std::size_t> sorted = sizes;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n / 2), sorted.end());
    const std::size_t limit = std::max<std::size_t>(64, sorted[n / 2] * kFarAboveMedian);
    std::size_t total = 0, counted = 0;
    for (const std::size_t b : sizes)
        if (b <= limit) {
            total += b;
            ++counted;
        }
    return counted == 0 ? 64 : std::max<std::size_t>(64, total / counted);
}

// Room for `more` bytes at the end of the section: exactly that much when it
// is the first growth, at least half again what it holds otherwise, so that
// appending chunks moves the section's bytes a bounded number of times.
void grow_section_for(std::vector<std::uint8_t>& out, std::size_t more) {
    const std::size_t need = out.size() + more;
    if (need > out.capacity()) out.reserve(std::max(need, out.capacity() + out.capacity() / 2));
}

// A wave's records of at least this many bytes are copied into the section
// on the pool; a smaller wave is copied on the calling thread.
constexpr std::size_t kParallelAppendBytes = 1u << 20;

// Appends the bytes and map entries of a wave's chunks, in order, to the
// section: `bytes` and `entries` are their totals. A large wave's memory is
// first made resident by the workers side by side, then each chunk is
// copied to its place by a worker of its own; writing fresh memory from one
// thread took most of the time of a large run's appending.
void append_wave(ObjectWriter& w, const std::vector<std::optional<ObjectWriter>>& slots, std::size_t bytes,
                 std::size_t entries) {
    const std::size_t count = slots.size();
    grow_section_for(w.output, bytes);
    w.map_entries.reserve(w.map_entries.size() + entries);
    if (bytes < kParallelAppendBytes || count < 2 || platform::worker_count() < 2) {
        // A small wave is appended in place, its room never zero-filled
        // before the records are copied into it.
        for (const auto& slot : slots) {
            const std::uint64_t base = w.output.size();
            w.output.insert(w.output.end(), slot->output.begin(), slot->output.end());
            for (const ObjectOffset& e : slot->map_entries) w.map_entries.push_back({e.handle, e.offset + base});
        }
        return;
    }
    const std::size_t byte_start = w.output.size(), entry_start = w.map_entries.size();
    std::vector<std::size_t> byte_base(count), entry_base(count);
    for (std::size_t i = 0, b = byte_start, e = entry_start; i < count; ++i) {
        byte_base[i] = b;
        entry_base[i] = e;
        b += slots[i]->output.size();
        e += slots[i]->map_entries.size();
    }
    const auto copy_chunk = [&](std::size_t i) {
        const ObjectWriter& cw = *slots[i];
        if (!cw.output.empty()) std::memcpy(w.output.data() + byte_base[i], cw.output.data(), cw.output.size());
        const std::uint64_t base = byte_base[i];
        ObjectOffset* to = w.map_entries.data() + entry_base[i];
        for (const ObjectOffset& e : cw.map_entries) *to++ = {e.handle, e.offset + base};
    };
    // The room of the section and of the map entries is reserved already:
    // its pages are made resident slice by slice, so that the zero-fill of
    // the resizes below takes no page faults.
    const auto prepare = [count](void* room, std::size_t length, std::size_t k) {
        const std::size_t slice = (length + count - 1) / count, from = k * slice;
        if (from < length)
            platform::make_resident_for_writing(static_cast<std::uint8_t*>(room) + from, std::min(slice, length - from));
    };
    (void)platform::parallel_for(count, [&](std::size_t k) {
        prepare(w.output.data() + byte_start, bytes, k);
        prepare(w.map_entries.data() + entry_start, entries * sizeof(ObjectOffset), k);
    });
    w.output.resize(byte_start + bytes);
    w.map_entries.resize(entry_start + entries);
    if (!platform::parallel_for(count, copy_chunk))
        for (std::size_t i = 0; i < count; ++i) copy_chunk(i);
}

// Takes the handles of a wave's records (those of its chunks' map entries)
// into the written handles. A handle written before, or by two of the
// wave's chunks, leaves the written handles as they were and gives false.
bool take_wave_handles(FlatHandleSet& written, const std::vector<std::optional<ObjectWriter>>& slots) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const std::vector<ObjectOffset>& entries = slots[i]->map_entries;
        for (std::size_t k = 0; k < entries.size(); ++k) {
            if (written.insert(entries[k].handle)) continue;
            for (std::size_t j = 0; j <= i; ++j) {
                const std::vector<ObjectOffset>& taken = slots[j]->map_entries;
                for (std::size_t t = 0, end = j < i ? taken.size() : k; t < end; ++t) written.erase(taken[t].handle);
            }
            return false;
        }
    }
    return true;
}

// Entities [first, end) of a block's list written in chunks on the pool,
// each chunk by a writer of its own, the chunks' records then appended in
// order. A chunk numbers the fresh handles it takes after those that the
// chunks before it take (`fresh_handles_of`), and sets the R2000 links from
// the list as the serial write does. The chunks run in waves of as many as
// there are workers, each wave appended before the next starts, so that
// the run's records are held twice only a wave at a time. A wave's bytes
// are those of the serial write as long as each of its chunks took the
// fresh handles it was counted for and none of its records' handles was
// written before or by two chunks (checked before it is appended);
// otherwise the wave is dropped. Gives how many of the run's entities were
// written: the caller writes the rest serially.
std::size_t write_run_parallel(ObjectWriter& w, std::span<const Handle> list, std::span<const EntityType* const> entities,
                               std::size_t first, std::size_t end) {
    const std::size_t n = end - first;
    const std::size_t threads = std::max<std::size_t>(1, platform::worker_count());
    const std::size_t chunk = std::max(kMinChunk, (n + 4 * threads - 1) / (4 * threads));
    const std::size_t chunks = (n + chunk - 1) / chunk;
    // Where each chunk's fresh handles start: each chunk's count is taken
    // on the pool (each entity read once), then added up in order.
    std::vector<Handle> fresh_start(chunks + 1);
    const auto count_fresh = [&](std::size_t c) {
        Handle taken = 0;
        for (std::size_t k = first + c * chunk, e = std::min(end, k + chunk); k < e; ++k)
            taken += fresh_handles_of(*entities[k]);
        fresh_start[c + 1] = taken;
    };
    if (chunks < 2 || !platform::parallel_for(chunks, count_fresh))
        for (std::size_t c = 0; c < chunks; ++c) count_fresh(c);
    fresh_start[0] = w.next_free_handle;
    for (std::size_t c = 0; c < chunks; ++c) fresh_start[c + 1] += fresh_start[c];
    // The written handles, the fresh ones too, fall into the bitmap where
    // the set keeps one.
    w.written_handles.widen(fresh_start[chunks], n + (fresh_start[chunks] - fresh_start[0]));
    // The records given fresh handles have map entries beside those of the
    // records the target receives, which the map's room holds already.
    w.map_entries.reserve(w.map_entries.capacity() + (fresh_start[chunks] - fresh_start[0]));
    // Room for each chunk's records at the typical size of the records
    // written so far, and a quarter more, so that a chunk's buffer rarely
    // grows.
    const std::size_t bytes_per_record = typical_record_bytes(w) * 5 / 4;
    // The section grows once for the whole run at that size (its untouched
    // end costs no memory), not at every wave.
    grow_section_for(w.output, n * bytes_per_record);
    // Each chunk of a wave records into the buffers that the chunk in its
    // place in the wave before used: fresh memory is touched (and given
    // back) once per run, not once per chunk.
    std::vector<std::vector<std::uint8_t>> spare_output(std::min(threads, chunks));
    std::vector<std::vector<ObjectOffset>> spare_entries(spare_output.size());
    const auto jobs_start = std::chrono::steady_clock::now();
    double merge_ms = 0;
    std::size_t written = 0;
    for (std::size_t wave = 0; wave < chunks; wave += threads) {
        const std::size_t count = std::min(threads, chunks - wave);
        const ObjectWriter& main = w;
        std::vector<std::optional<ObjectWriter>> slots(count);
        const bool all_done = platform::parallel_for(count, [&](std::size_t i) {
            const std::size_t c = wave + i;
            const std::size_t from = first + c * chunk, to = std::min(end, from + chunk);
            ObjectWriter cw = new_chunk_writer(main, fresh_start[c], to - from, bytes_per_record,
                                               std::move(spare_output[i]), std::move(spare_entries[i]));
            // The chunk's set of written handles spans its own entities'
            // handles (and the records they bring along, which follow them),
            // never the drawing's. Its fresh handles, far above, go to its
            // table where the bitmap spans its handles, else to the bitmap.
            Handle least = ~Handle{0}, last = 0;
            for (std::size_t k = from; k < to; ++k) {
                least = std::min(least, list[k]);
                last = std::max(last, list[k]);
            }
            cw.written_handles.size_for(least, last + 1, (to - from) + (fresh_start[c + 1] - fresh_start[c]),
                                        fresh_start[c]);
            for (std::size_t k = from; k < to; ++k) write_serial(cw, list, entities, k);
            // The record streams' buffers are not needed past the chunk.
            cw.streams = MergedStreamWriter(cw.family, cw.version, cw.ctx.encoding);
            slots[i].emplace(std::move(cw));
        });
        const auto merge_start = std::chrono::steady_clock::now();
        // A chunk that failed (out of memory, say) leaves the rest to the
        // serial write.
        if (!all_done) return written;
        for (std::size_t i = 0; i < count; ++i)
            if (!slots[i] || slots[i]->next_free_handle != fresh_start[wave + i + 1]) return written;
        std::size_t bytes = 0, entries = 0;
        for (const auto& slot : slots) {
            bytes += slot->output.size();
            entries += slot->map_entries.size();
        }
        if (!take_wave_handles(w.written_handles, slots)) return written;
        append_wave(w, slots, bytes, entries);
        for (std::size_t i = 0; i < count; ++i) {
            ObjectWriter& cw = *slots[i];
            w.object_queue.insert(w.object_queue.end(), cw.object_queue.begin(), cw.object_queue.end());
            for (const auto& [kind, number] : cw.not_written) w.not_written[kind] += number;
            // Owners set for later records (an attribute's extension
            // dictionary): a later chunk's setting replaces an earlier one's.
            for (const auto& [h, owner] : cw.owner_overrides) w.owner_overrides[h] = owner;
            w.references_dropped += cw.references_dropped;
            // The modeler bodies the chunk put into the data store, and its notes.
            for (DataStoreRecord& r : cw.data_store_entries) w.data_store_entries.push_back(std::move(r));
            for (std::string& note : cw.notes) w.notes.push_back(std::move(note));
            w.previous_entity = cw.previous_entity;
            w.next_entity = cw.next_entity;
            spare_output[i] = std::move(cw.output);
            spare_entries[i] = std::move(cw.map_entries);
            slots[i].reset();
        }
        w.next_free_handle = fresh_start[wave + count];
        written = std::min(n, (wave + count) * chunk);
        merge_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - merge_start).count();
    }
    if (platform::get_env("PERF"))
        std::fprintf(stderr, "[perf] dwg-write entity-run entities=%zu chunks=%zu workers=%zu jobs=%.1fms merge=%.1fms\n",
                     n, chunks, threads,
                     std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - jobs_start).count() -
                         merge_ms,
                     merge_ms);
    return written;
}

// A block's entities as the target receives them: the handles of its
// written list and the entity of each. Where the target takes the block's
// list whole, in its order (the usual case), the views are the block's own
// list and its looked-up entities, not copies of them.
struct WrittenBlock {
    std::span<const Handle> handles;
    std::span<const EntityType* const> entities;
    bool as_listed = false;
    std::vector<Handle> own_handles;  // the written list when it is not the block's
    std::vector<const EntityType*> own_entities;
};

void decide_target_records(ObjectWriter& w, const std::vector<std::vector<const EntityType*>>& block_entities,
                           std::vector<WrittenBlock>& written);

// The blocks' entities worked out once for the document (`w.block_entities`)
// where they fit its block table, list by list; none otherwise.
const std::vector<std::vector<const EntityType*>>* shared_block_entities(const ObjectWriter& w) {
    const auto* lists = w.block_entities.get();
    const Document& d = w.doc();
    if (!lists || lists->size() != d.block_records.entries.size()) return nullptr;
    std::size_t b = 0;
    for (const auto& [key, block] : d.block_records.entries)
        if ((*lists)[b++].size() != block.entities.size()) return nullptr;
    return lists;
}

// Adds up, by kind, the entities of a list that the target cannot take
// (`entity_of` gives an item's entity, or null); a long list is sifted in
// slices on the pool, the slices' counts then added up (the counts are the
// same in any order).
template <class List, class EntityOf>
void count_unwritable_entities(const ObjectWriter& w, const List& list, EntityOf entity_of,
                               std::map<std::string, std::size_t>& counts) {
    const std::size_t slices = lookup_slices(list.size());
    std::vector<std::map<std::string, std::size_t>> parts(slices);
    const auto slice = [&](std::size_t k) {
        parts[k].clear();
        const std::size_t first = slices < 2 ? 0 : k * kLookupSlice;
        const std::size_t end = slices < 2 ? list.size() : std::min(list.size(), first + kLookupSlice);
        for (std::size_t i = first; i < end; ++i) {
            const EntityType* e = entity_of(list[i]);
            if (e && !e->is<Block>() && !e->is<BlockEnd>() && !entity_is_writable(w, *e))
                ++parts[k][record_kind_label(*e)];
        }
    };
    if (slices < 2 || !platform::parallel_for(slices, slice))
        for (std::size_t k = 0; k < slices; ++k) slice(k);
    for (const auto& part : parts)
        for (const auto& [kind, n] : part) counts[kind] += n;
}

// Counts, by kind, the entities of the blocks' lists that the target cannot
// take. A block written as listed has none: every entity of its list was
// found writable when its records were decided.
void note_entities_not_written(ObjectWriter& w, const std::vector<std::vector<const EntityType*>>& block_entities,
                               const std::vector<WrittenBlock>& written) {
    for (std::size_t b = 0; b < block_entities.size(); ++b)
        if (b >= written.size() || !written[b].as_listed)
            count_unwritable_entities(w, block_entities[b], [](const EntityType* e) { return e; }, w.not_written);
}

}  // namespace

bool write_entities_parallel(ObjectWriter& w, std::span<const Handle> run) {
    const std::vector<const EntityType*> entities = resolve_entities(w.doc(), run);
    for (std::size_t i = 0; i < run.size(); ++i)
        if (!entities[i] || is_serial_kind(entities[i]->kind())) return false;
    const std::size_t done = write_run_parallel(w, run, entities, 0, run.size());
    for (std::size_t k = done; k < run.size(); ++k) write_serial(w, run, entities, k);
    return done == run.size();
}

std::map<std::string, std::size_t> count_records_not_written(const Document& doc) {
    return count_records_not_written(doc, doc.version);
}

std::map<std::string, std::size_t> count_records_not_written(const Document& doc, DwgVersion target,
                                                             const ObjectWriterBase* base) {
    std::map<std::string, std::size_t> counts;
    auto w = new_object_writer(doc, target, base);
    if (!w) return counts;
    // Copies of source records that the write would refuse are counted with
    // the rest: that takes the write's own decision of its records.
    bool copies = std::any_of(doc.objects.begin(), doc.objects.end(),
                              [&](const auto& o) { return copied_source_record(*w, o.second).has_value(); });
    if (!copies)
        for_each_copy_candidate(*w, [&](const EntityType& e) { copies = copies || copied_source_record(*w, e); });
    if (copies) {
        std::vector<std::vector<const EntityType*>> own;
        const std::vector<std::vector<const EntityType*>>* block_entities = shared_block_entities(*w);
        if (!block_entities) {
            own = resolve_block_entities(doc);
            block_entities = &own;
        }
        std::vector<WrittenBlock> written;
        decide_target_records(*w, *block_entities, written);
    }
    count_unwritable_entities(*w, doc.entities, [](const SharedEntity& e) { return e.get(); }, counts);
    for (const auto& [h, o] : doc.objects)
        if (!object_is_writable(*w, o)) ++counts[record_kind_label(o)];
    return counts;
}

std::vector<std::string> block_entity_notes(const Document& doc) {
    std::vector<std::string> notes;
    const bool warn_missing = keeps_block_entities(doc);
    for (const auto& [key, block] : doc.block_records.entries)
        if (auto note = block_entity_problem(doc, block, warn_missing)) notes.push_back(std::move(*note));
    return notes;
}

std::vector<std::string> report_block_entity_notes(NotificationList& notifications, const Document& doc) {
    std::vector<std::string> lines = block_entity_notes(doc);
    for (const std::string& line : lines) push_notification(notifications, NotificationKind::Info, line);
    return lines;
}

std::vector<std::string> report_records_not_written(NotificationList& notifications,
                                                    const std::map<std::string, std::size_t>& counts,
                                                    DwgVersion target) {
    std::vector<std::string> lines;
    for (const auto& [kind, n] : counts) {
        std::string line = fmt::format("{} {} record(s) not written for {}", n, kind, display_dwg_version(target));
        push_notification(notifications, NotificationKind::NotSupported, line);
        lines.push_back(std::move(line));
    }
    return lines;
}

namespace {
ObjectSectionOutput write_section(ObjectWriter w, const std::optional<BoundingBox>* known_extents);
}  // namespace

ObjectSectionOutput write_objects(ObjectWriter w) { return write_section(std::move(w), nullptr); }

ObjectSectionOutput write_objects(ObjectWriter w, const std::optional<BoundingBox>& known_extents) {
    return write_section(std::move(w), &known_extents);
}

namespace {

// The records the target receives (`w.written`), decided before the first
// is written, and per block the entities it will hold. Records copied as
// their source bytes may name records that were lost on reading: those
// copies are refused, and the records decided again without them.
void decide_target_records(ObjectWriter& w, const std::vector<std::vector<const EntityType*>>& block_entities,
                           std::vector<WrittenBlock>& written) {
    const Document& d = w.doc();
    const auto decide = [&] {
        w.written.reset();
        written.clear();
        written.resize(d.block_records.entries.size());
        std::vector<std::span<const Handle>> lists(written.size());
        std::vector<std::span<const EntityType* const>> entities(written.size());
        std::size_t b = 0;
        for (const auto& [key, block] : d.block_records.entries) {
            WrittenBlock& l = written[b];
            const std::span<const EntityType* const> resolved = block_entities[b];
            l.as_listed = block_written_as_listed(w, block, resolved);
            if (l.as_listed) {
                l.handles = block.entities;
                l.entities = resolved;
            } else {
                l.own_handles = written_block_entities(w, block, resolved);
                l.own_entities = entities_of_written(d, block.entities, resolved, l.own_handles);
                l.handles = l.own_handles;
                l.entities = l.own_entities;
            }
            lists[b] = l.handles;
            entities[b] = l.entities;
            ++b;
        }
        w.written = std::make_shared<const WrittenRecords>(decide_written_records(w, lists, entities));
    };
    decide();
    if (refuse_copies_with_lost_references(w)) decide();
}

ObjectSectionOutput write_section(ObjectWriter w, const std::optional<BoundingBox>* known_extents) {
    const Document& d = w.doc();
    // Every block's entities, looked up once for the whole write (or once
    // for the document, shared by the writes of its targets).
    const std::vector<std::vector<const EntityType*>>* shared_lists = shared_block_entities(w);
    std::vector<std::vector<const EntityType*>> own_lists;
    if (!shared_lists) own_lists = resolve_block_entities(d);
    const std::vector<std::vector<const EntityType*>>& block_entities = shared_lists ? *shared_lists : own_lists;
    w.extents = known_extents ? *known_extents : drawing_extents(d, block_entities);
    std::size_t records = d.objects.size();
    for (const auto& [key, block] : d.block_records.entries) records += block.entities.size() + 3;
    if (const Handle root = root_dictionary(d); root != 0) w.object_queue.push_back(root);

    // The records the target receives, decided before the first is written:
    // per block the entities it will hold (the block's list, its R2000 first
    // and last entity and the links between neighbours name only these),
    // and every record beside them. Every reference is written with this
    // answer.
    std::vector<WrittenBlock> written;
    decide_target_records(w, block_entities, written);
    note_entities_not_written(w, block_entities, written);
    // Every record the target receives has a map entry, the records that
    // the entities bring along (attributes, vertices) too. Room for them
    // all, and for the whole section, at once, so that neither grows by
    // moving what it holds: most records are far smaller than the estimate,
    // and the part of the room that is never written is never touched.
    const std::size_t received = std::max(records, w.written->handles.size() + kRecordsAdded);
    // The written handles' bitmap covers the handles below the first fresh
    // one (as a rule the drawing's own) where they are dense; a drawing
    // whose handles lie far apart keeps them in the table, and its bitmap
    // holds the fresh handles.
    if (w.written_handles.empty()) w.written_handles.size_for(0, w.next_free_handle, received);
    w.map_entries.reserve(received);
    // The section is built in the buffer that an earlier write on this
    // thread kept, where there is one: its pages are resident already.
    if (w.output.empty()) {
        std::vector<std::uint8_t> room = take_kept_buffer();
        if (room.capacity() > w.output.capacity()) w.output.swap(room);
    }
    w.output.reserve(std::max<std::size_t>(w.output.capacity(), received * kReservedBytesPerRecord));
    platform::prefer_huge_pages(w.output.data(), w.output.capacity());
    if (w.family >= FormatFamily::AC18) le::put_u32(w.output, 0x0DCA);

    write_table_controls_and_records(w);

    const bool warn_missing = keeps_block_entities(d);
    std::uint64_t entities_written = 0;
    std::size_t b = 0;
    for (const auto& [key, block] : d.block_records.entries) {
        WrittenBlock& l = written[b];
        ++b;
        write_block_header_record(w, block, l.handles);
        // A long list leaves the record's streams large: they start afresh
        // rather than hold that memory through the entities.
        if (l.handles.size() >= kFreshStreamsAfter) w.streams = MergedStreamWriter(w.family, w.version, w.ctx.encoding);
        write_block_entity(w, block, warn_missing);
        // A list written as listed holds only entities the target takes
        // (each was looked at when the records were decided); another is
        // looked through.
        if (l.as_listed)
            entities_written += l.entities.size();
        else
            for (const EntityType* e : l.entities)
                if (e && !e->is<Block>() && !e->is<BlockEnd>() && entity_is_writable(w, *e)) ++entities_written;
        if (!l.handles.empty()) write_block_entities(w, l.handles, l.entities);
        write_block_end(w, block);
        // The block's lists are done with: a large block's go at once rather
        // than at the end of the section.
        l = WrittenBlock{};
        if (!shared_lists) std::vector<const EntityType*>().swap(own_lists[b - 1]);
    }

    write_queued_objects(w);
    // The objects whose records are in the section count as processed (the
    // written handles are those of the map entries); only objects are ever
    // looked up there, so the entities' handles need not be added.
    for (const auto& [h, o] : d.objects)
        if (w.written_handles.contains(h)) w.processed_objects.insert(h);
    std::vector<Handle> rest;
    for (const auto& [h, o] : d.objects)
        if (!w.processed_objects.contains(h)) rest.push_back(h);
    std::sort(rest.begin(), rest.end());
    for (const Handle h : rest) {
        if (w.processed_objects.contains(h)) continue;
        w.processed_objects.insert(h);
        write_nongraphical_object(w, d.objects.find(h)->second);
        write_queued_objects(w);
    }

    ObjectSectionOutput out;
    out.extents = w.extents;
    out.output = std::move(w.output);
    out.map_entries = std::move(w.map_entries);
    out.data_store_entries = std::move(w.data_store_entries);
    out.not_written = std::move(w.not_written);
    out.references_dropped = w.references_dropped;
    out.entities_written = entities_written;
    out.notes = std::move(w.notes);
    return out;
}

}  // namespace

}  // namespace tessark
