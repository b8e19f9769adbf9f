// Pass 2: every record that is not a table object, decoded in parallel
// batches and committed in catalogue order; then the post phase that joins
// what separate records hold (vertices, attributes, names by handle).
#include <algorithm>
#include <fmt/format.h>

#include "document/entity_arena.hpp"
#include "document/object_fixups.hpp"
#include "document/table.hpp"
#include "entities/entity.hpp"
#include "io/dwg/dwg_document_builder/builder_state.hpp"
#include "io/dwg/dwg_document_builder/near_search.hpp"
#include "io/dwg/dwg_document_builder/record_decoding.hpp"
#include "io/dwg/sections/object_record_reader.hpp"
#include "io/workers.hpp"
#include "platform/thread_pool.hpp"

namespace tessark {

namespace {

constexpr std::size_t kChunk = 512;
constexpr std::uint16_t kDictionary = 42, kDictionaryVar = 121;

// The drawing's lighting units, from the dictionary entry "LIGHTINGUNITS" and
// the dictionary variable it names.
bool prescan_lighting_units(const BuildState& s, const std::vector<const CatalogEntry*>& list) {
    std::vector<std::pair<std::string, Handle>> entries;
    HandleMap<std::string> variables;
    for (const CatalogEntry* e : list) {
        if (e->type_code != kDictionary && e->type_code != kDictionaryVar) continue;
        auto framed = read_object_record(s.section, e->offset);
        if (!framed) continue;
        ObjectReader& r = framed->reader;
        const ObjectCommonData common = read_object_common(s.section.family, s.section.version, r, e->type_code);
        if (e->type_code == kDictionaryVar) {
            r.main.read_raw_char();
            variables[common.handle] = r.read_text();
            continue;
        }
        const std::int32_t count = r.main.read_bit_long();
        if (s.section.version == DwgVersion::AC1014) {
            r.main.read_raw_char();
        } else if (s.section.family != FormatFamily::AC12) {
            r.main.read_bit_short();
            r.main.read_raw_char();
        }
        const std::uint64_t n =
            count <= 0 ? 0 : std::min<std::uint64_t>(static_cast<std::uint64_t>(count), r.main.remaining_bits() / 8);
        for (std::uint64_t i = 0; i < n; ++i) {
            std::string name = r.read_text();
            entries.emplace_back(std::move(name), r.read_handle());
        }
    }
    for (const auto& [name, handle] : entries) {
        if (!equals_ignore_ascii_case(name, "LIGHTINGUNITS")) continue;
        if (const auto v = variables.find(handle); v != variables.end() && photometric_flag_from_text(v->second))
            return true;
    }
    return false;
}

struct ChunkResult {
    DecodeOutput output;
    std::vector<RecordFailure> framing_failures;
    // The briefs of output.entities, made where the entities were just
    // made: the commit and the later phases then need not reach into each
    // entity's memory.
    std::vector<EntityBrief> briefs;
};

ChunkResult decode_chunk(const BuildState& s, const RecordDecodeContext& context, const OwnerResolver& owners,
                         EntityArenaPool& arenas, const std::vector<const CatalogEntry*>& list, std::size_t begin,
                         std::size_t end) {
    ChunkResult result;
    DecodeOutput& out = result.output;
    out.model_space_block = s.doc.header.model_space_block_handle;
    out.paper_space_block = s.doc.header.paper_space_block_handle;
    out.source_version = s.section.version;
    out.entities.reserve(end - begin);
    // The chunk's entities go into an arena borrowed for the chunk, which
    // earlier chunks may have filled in part: one allocation per block of
    // entities rather than one per record, and blocks that grow with the
    // drawing instead of one small arena per chunk.
    EntityArenaPool::Lease lease(arenas);
    const EntityArena::Scope scope(lease.arena());
    for (std::size_t i = begin; i < end; ++i) {
        const CatalogEntry& e = *list[i];
        if (auto failure = decode_record(context, e, out)) result.framing_failures.push_back(std::move(*failure));
    }
    // Each entity's owner is settled here, while the entity is at hand: the
    // block lists and block records it depends on are complete after the
    // table pass, and the ownership phase then finds nothing to change.
    // The links lie beside the catalogue: their lookups start at the chunk's
    // first record.
    result.briefs.reserve(out.entities.size());
    OwnerLinks::Cursor cursor{begin < end ? static_cast<std::size_t>(list[begin] - s.catalog.entries.data()) : 0};
    for (SharedEntity& entity : out.entities) {
        result.briefs.push_back(entity_brief(*entity));
        // One without a handle is settled once it has one, in the ownership phase.
        if (result.briefs.back().handle != 0) settle_entity_owner(owners, cursor, entity, result.briefs.back());
    }
    return result;
}

// A chunk whose decoding job failed twice: each of its records is reported
// as unreadable and left out, so the document holds none of the chunk.
ChunkResult failed_chunk(const std::vector<const CatalogEntry*>& list, std::size_t begin, std::size_t end) {
    ChunkResult result;
    for (std::size_t i = begin; i < end; ++i) {
        const CatalogEntry& e = *list[i];
        result.framing_failures.push_back(
            RecordFailure{fmt::format("Could not read record at handle 0x{:X}, type_code={}: the decoding job failed",
                                      e.handle, static_cast<std::int16_t>(e.type_code)),
                          e.handle, e.offset, e.type_code});
    }
    return result;
}

template <class M, class V>
void put(M& map, Handle h, V&& value) {
    map.insert_or_assign(h, std::forward<V>(value));
}

void commit(BuildState& s, ChunkResult& chunk) {
    Document& doc = s.doc;
    DecodeOutput& out = chunk.output;
    s.outcome.records_read =
        add_saturating_u64(s.outcome.records_read, out.entities.size() + out.objects.size());
    for (auto& [h, v] : out.object_raw_xdata) put(doc.object_extended_data, h, std::move(v));
    for (auto& [h, v] : out.object_xdictionaries) put(doc.object_xdictionaries, h, v);
    for (auto& [h, v] : out.object_reactors) put(doc.object_reactors, h, std::move(v));
    commit_side_maps(doc, out);
    for (auto& [h, object] : out.objects) put(doc.objects, h, std::move(object));

    Handle next = std::max(doc.next_handle, doc.header.HANDSEED);
    const std::size_t first = doc.entities.size();
    for (std::size_t i = 0; i < out.entities.size(); ++i) {
        EntityBrief& brief = chunk.briefs[i];
        if (brief.handle == 0) {
            as_entity(*out.entities[i]).set_handle(next);
            brief.handle = next++;
        } else {
            next = std::max(next, brief.handle + 1);
        }
        doc.entity_index.insert_or_assign(brief.handle, first + i);
    }
    doc.entities.insert(doc.entities.end(), std::make_move_iterator(out.entities.begin()),
                        std::make_move_iterator(out.entities.end()));
    s.briefs.insert(s.briefs.end(), chunk.briefs.begin(), chunk.briefs.end());
    doc.next_handle = next;
    doc.header.HANDSEED = std::max(doc.header.HANDSEED, next);

    // The records that join others stay in the chunk's lists, which move
    // over whole; the post phase groups them by owner.
    if (!out.pending_entities.empty() || !out.vertex_records.empty() || !out.attribute_records.empty())
        s.joins.push_back(BuildState::ChunkJoins{std::move(out.pending_entities), std::move(out.vertex_records),
                                                 std::move(out.attribute_records)});
    for (const auto& [owner, seqend] : out.seqend_links) s.seqend_links.insert_or_assign(owner, seqend);

    auto fail_one = [&](const RecordFailure& f) {
        s.record_failures = s.record_failures == UINT32_MAX ? UINT32_MAX : s.record_failures + 1;
        s.record_failure(f.code, f.message, f.handle, f.offset,
                         std::to_string(static_cast<std::int16_t>(f.type_code)));
    };
    for (const RecordFailure& f : chunk.framing_failures) fail_one(f);
    for (const auto& [h, message] : out.failures)
        push_notification(s.input.notifications, NotificationKind::Error, message);
}

}  // namespace

void run_record_pass(BuildState& s) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<const CatalogEntry*> list;
    for (const CatalogEntry& e : s.catalog.entries)
        if (!table_type::is_table_code(e.type_code)) list.push_back(&e);
    s.lighting_units_photometric = prescan_lighting_units(s, list);
    s.ctx.photometric = s.lighting_units_photometric;

    Document& doc = s.doc;
    doc.entities.reserve(doc.entities.size() + list.size());
    doc.entity_index.reserve(doc.entity_index.size() + list.size());
    s.briefs.reserve(doc.entities.size() + list.size());
    doc.objects.reserve(doc.objects.size() + std::min<std::size_t>(list.size(), 16384));

    const std::size_t threads = std::max<std::size_t>(1, s.input.workers != 0 ? s.input.workers
                                                                               : platform::worker_count());
    const std::size_t batch = threads * 16384;
    // Planned for the pool, a small drawing's records are decoded on the
    // calling thread; a count the caller gives is followed as it is.
    const bool serial = threads == 1 || (s.input.workers == 0 && list.size() < kParallelRecords);
    double decode_ms = 0, commit_ms = 0;
    const RecordDecodeContext context{s.section, s.ctx, s.lookups, *s.classes, s.doc};
    const OwnerResolver owners(s.doc, &s.owner_links);
    EntityArenaPool arenas;
    std::size_t done = 0;
    while (done < list.size()) {
        const std::size_t length = std::min(batch, list.size() - done);
        const std::size_t chunks = (length + kChunk - 1) / kChunk;
        const auto t_decode = std::chrono::steady_clock::now();
        std::vector<ChunkResult> results(chunks);
        const auto failed = run_pieces(chunks, serial, [&](std::size_t c) {
            const std::size_t begin = done + c * kChunk;
            results[c] = decode_chunk(s, context, owners, arenas, list, begin, std::min(begin + kChunk, done + length));
        });
        for (const std::size_t c : failed) {
            const std::size_t begin = done + c * kChunk;
            results[c] = failed_chunk(list, begin, std::min(begin + kChunk, done + length));
        }
        decode_ms += elapsed_ms(t_decode);
        const auto t_commit = std::chrono::steady_clock::now();
        for (ChunkResult& r : results) commit(s, r);
        commit_ms += elapsed_ms(t_commit);
        done += length;
        s.progress(static_cast<std::uint16_t>(
            std::min<std::uint64_t>(870, 110 + static_cast<std::uint64_t>(done) * 760 / std::max<std::size_t>(list.size(), 1))));
    }
    if (s.perf)
        s.perf_line(fmt::format(
            "[perf] dwg-build pass2={:.1f}ms decode={:.1f}ms commit={:.1f}ms records={} threads={} arenas={} "
            "arena_bytes={}\n",
            elapsed_ms(start), decode_ms, commit_ms, list.size(), threads, arenas.arena_count(),
            arenas.reserved_bytes()));
}

// ---------------------------------------------------------------------------
// Post phase

namespace {

// Where one record of the joins lies: its chunk and its place there.
struct OwnedRecord {
    Handle owner = 0;
    std::uint32_t chunk = 0;
    std::uint32_t index = 0;
};

// The records of one list of the joins, grouped by owner: the owners ascend,
// and each owner's records stay in record order.
template <class List>
std::vector<OwnedRecord> group_by_owner(const std::vector<BuildState::ChunkJoins>& joins, List list) {
    std::size_t total = 0;
    for (const BuildState::ChunkJoins& j : joins) total += (j.*list).size();
    std::vector<OwnedRecord> grouped;
    grouped.reserve(total);
    for (std::size_t c = 0; c < joins.size(); ++c) {
        const auto& records = joins[c].*list;
        for (std::size_t i = 0; i < records.size(); ++i)
            grouped.push_back(OwnedRecord{records[i].first, static_cast<std::uint32_t>(c),
                                          static_cast<std::uint32_t>(i)});
    }
    // Records mostly come after their owner, and owners' handles ascend in
    // record order: then the list is grouped already.
    const auto by_owner = [](const OwnedRecord& a, const OwnedRecord& b) { return a.owner < b.owner; };
    if (!std::is_sorted(grouped.begin(), grouped.end(), by_owner))
        std::stable_sort(grouped.begin(), grouped.end(), by_owner);
    return grouped;
}

// Finds owners' groups. Searches that come in ascending owner order, as the
// records of a drawing mostly do, go on from where the last one ended.
class GroupFinder {
public:
    explicit GroupFinder(const std::vector<OwnedRecord>& grouped) : grouped_(grouped) {}

    // The first record of `owner`'s group, or the list's size when it has none.
    std::size_t find(Handle owner) {
        const std::size_t at = lower_bound_near(std::span<const OwnedRecord>(grouped_), owner, from_,
                                                [](const OwnedRecord& r) { return r.owner; });
        return at < grouped_.size() && grouped_[at].owner == owner ? at : grouped_.size();
    }

private:
    const std::vector<OwnedRecord>& grouped_;
    std::size_t from_ = 0;
};

// The end of the group that starts at `first`.
std::size_t group_end(const std::vector<OwnedRecord>& grouped, std::size_t first) {
    std::size_t last = first;
    while (last < grouped.size() && grouped[last].owner == grouped[first].owner) ++last;
    return last;
}

// The block references that have attributes: (entity position, first record
// of their attributes' group), in entity order. The search only reads, so it
// runs piece by piece on the pool; a piece whose job fails twice is searched
// once more on the calling thread.
std::vector<std::pair<std::size_t, std::size_t>> find_attributed_inserts(const Document& doc,
                                                                         const std::vector<OwnedRecord>& grouped) {
    constexpr std::size_t kPiece = 16384;
    const std::size_t count = doc.entities.size();
    const std::size_t pieces = (count + kPiece - 1) / kPiece;
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> parts(pieces);
    const auto search = [&](std::size_t p) {
        GroupFinder finder(grouped);
        std::vector<std::pair<std::size_t, std::size_t>> out;
        for (std::size_t i = p * kPiece, end = std::min(count, (p + 1) * kPiece); i < end; ++i) {
            const EntityType& e = *doc.entities[i];
            if (!e.is<Insert>()) continue;
            if (const std::size_t first = finder.find(entity_common(e).handle); first != grouped.size())
                out.emplace_back(i, first);
        }
        parts[p] = std::move(out);
    };
    for (const std::size_t p : run_pieces(pieces, count < kParallelRecords, search)) search(p);
    std::vector<std::pair<std::size_t, std::size_t>> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

void complete_polyline(EntityType& entity, const std::vector<VertexRecord*>& records,
                       const HandleTable<Handle>& seqend_links) {
    if (auto* p = entity.get_if<Polyline2D>()) {
        std::vector<Vertex2D> vertices;
        for (VertexRecord* v : records)
            if (auto* r = std::get_if<Vertex2DRecord>(v))
                vertices.push_back(Vertex2D{r->point, r->start_width, r->end_width, r->bulge, r->tangent_direction,
                                            r->vertex_id, r->flags});
        p->vertices = std::move(vertices);
    } else if (auto* p3 = entity.get_if<Polyline3D>()) {
        std::vector<Vertex3D> vertices;
        for (VertexRecord* v : records)
            if (auto* r = std::get_if<Vertex3DRecord>(v)) {
                Vertex3D x;
                x.handle = r->common.handle;
                x.position = r->point;
                x.flags = r->flags;
                vertices.push_back(std::move(x));
            }
        p3->vertices = std::move(vertices);
    } else if (auto* m = entity.get_if<PolyfaceMesh>()) {
        // Room first: the records' data then moves without allocating, so
        // either every record is taken or (when there is no room) none is.
        std::size_t vertex_count = 0, face_count = 0;
        for (const VertexRecord* v : records) {
            if (std::holds_alternative<VertexPFaceFaceRecord>(*v))
                ++face_count;
            else if (!std::holds_alternative<Vertex2DRecord>(*v))
                ++vertex_count;
        }
        m->vertices.reserve(m->vertices.size() + vertex_count);
        m->faces.reserve(m->faces.size() + face_count);
        for (VertexRecord* v : records) {
            if (auto* r = std::get_if<Vertex3DRecord>(v)) {
                m->vertices.push_back(PolyfaceVertex{std::move(r->common), r->point,
                                                     static_cast<std::uint16_t>(r->flags & ~4u)});
            } else if (auto* f = std::get_if<VertexPFaceRecord>(v)) {
                m->vertices.push_back(PolyfaceVertex{std::move(f->common), f->point,
                                                     static_cast<std::uint16_t>(f->flags & ~4u)});
            } else if (auto* face = std::get_if<VertexPFaceFaceRecord>(v)) {
                PolyfaceFace x;
                x.common = std::move(face->common);
                for (int i = 0; i < 4; ++i) x.vertex_indices[i] = face->indices[i];
                m->faces.push_back(std::move(x));
            }
        }
        if (const auto s = seqend_links.find(m->common.handle); s != seqend_links.end()) m->seqend_handle = s->second;
    } else if (auto* g = entity.get_if<PolygonMesh>()) {
        std::vector<PolygonMeshVertex> vertices;
        for (VertexRecord* v : records)
            if (auto* r = std::get_if<Vertex3DRecord>(v)) {
                PolygonMeshVertex x;
                x.common.handle = r->common.handle;
                x.position = r->point;
                x.flags = 0;
                vertices.push_back(std::move(x));
            }
        g->vertices = std::move(vertices);
    }
}

}  // namespace

void run_post_phase(BuildState& s) {
    Document& doc = s.doc;
    // 1. Pending polylines with their vertices. A polyline takes every
    // vertex that names it; a later polyline of the same handle finds them
    // taken.
    const bool serial = doc.entities.size() < kParallelRecords;
    std::vector<EntityType*> pending;
    for (BuildState::ChunkJoins& joins : s.joins)
        for (auto& [handle, entity] : joins.pending_entities) pending.push_back(&entity);
    const std::vector<OwnedRecord> vertices = group_by_owner(s.joins, &BuildState::ChunkJoins::vertex_records);
    std::vector<std::size_t> vertex_group(pending.size(), vertices.size());
    {
        std::vector<std::uint8_t> taken(vertices.size(), 0);
        GroupFinder finder(vertices);
        for (std::size_t i = 0; i < pending.size(); ++i) {
            const std::size_t first = finder.find(entity_common(*pending[i]).handle);
            if (first == vertices.size() || taken[first]) continue;
            taken[first] = 1;
            vertex_group[i] = first;
        }
    }
    // Each polyline is completed on its own, so the pieces run on the pool.
    // A polyline is first moved into its shared slot, then given its
    // vertices; each step either ends or leaves things as they were, so a
    // second run of a piece goes on where the first stopped.
    std::vector<SharedEntity> completed(pending.size());
    std::vector<EntityBrief> completed_briefs(pending.size());
    std::vector<std::uint8_t> joined(pending.size(), 0);
    constexpr std::size_t kPolylinePiece = 1024;
    const auto complete_piece = [&](std::size_t p) {
        std::vector<VertexRecord*> records;
        for (std::size_t i = p * kPolylinePiece, end = std::min(pending.size(), (p + 1) * kPolylinePiece); i < end;
             ++i) {
            if (!completed[i]) completed[i] = std::make_shared<EntityType>(std::move(*pending[i]));
            if (joined[i]) continue;
            if (const std::size_t first = vertex_group[i]; first != vertices.size()) {
                records.clear();
                for (std::size_t k = first, last = group_end(vertices, first); k < last; ++k)
                    records.push_back(&s.joins[vertices[k].chunk].vertex_records[vertices[k].index].second);
                complete_polyline(*completed[i], records, s.seqend_links);
            }
            completed_briefs[i] = entity_brief(*completed[i]);
            joined[i] = 1;
        }
    };
    if (!run_pieces((pending.size() + kPolylinePiece - 1) / kPolylinePiece, serial, complete_piece).empty()) {
        const auto unjoined = static_cast<std::size_t>(std::count(joined.begin(), joined.end(), 0));
        const auto lost = static_cast<std::size_t>(
            std::count_if(completed.begin(), completed.end(), [](const SharedEntity& e) { return !e; }));
        s.job_failed(fmt::format("Post phase: the job for {} polylines failed; {} of them are kept without their "
                                 "vertices and {} are left out",
                                 unjoined, unjoined - lost, lost));
    }
    for (std::size_t i = 0; i < completed.size(); ++i) {
        SharedEntity& entity = completed[i];
        if (!entity) continue;
        EntityBrief brief = joined[i] ? completed_briefs[i] : entity_brief(*entity);
        Handle h = brief.handle;
        if (h != 0) {
            if (h >= doc.next_handle) {
                doc.next_handle = h + 1;
                doc.header.HANDSEED = std::max(doc.header.HANDSEED, h + 1);
            }
        } else {
            h = give_out_handle(doc);
            as_entity(*entity).set_handle(h);
            brief.handle = h;
        }
        doc.entity_index.insert_or_assign(h, doc.entities.size());
        doc.entities.push_back(std::move(entity));
        if (s.briefs.size() + 1 == doc.entities.size()) s.briefs.push_back(brief);
        s.outcome.records_read = add_saturating_u64(s.outcome.records_read, 1);
    }

    // 2. Block references with their attributes; the first reference of a
    // handle takes them.
    const auto attribute_at = [&](const OwnedRecord& r) -> EntityType& {
        return s.joins[r.chunk].attribute_records[r.index].second;
    };
    const std::vector<OwnedRecord> attributes =
        group_by_owner(s.joins, &BuildState::ChunkJoins::attribute_records);
    std::vector<std::uint8_t> attributes_taken(attributes.size(), 0);
    if (!attributes.empty()) {
        std::vector<std::pair<std::size_t, std::size_t>> takers;  // (entity position, first attribute)
        for (const auto& [i, first] : find_attributed_inserts(doc, attributes)) {
            if (attributes_taken[first]) continue;
            attributes_taken[first] = 1;
            takers.emplace_back(i, first);
        }
        // Each reference takes its own attributes, so the pieces run on the
        // pool. A reference either takes all of them or (when there is no
        // room) none; a second run of a piece goes on where the first
        // stopped.
        std::vector<std::uint8_t> attached(takers.size(), 0);
        constexpr std::size_t kInsertPiece = 1024;
        const auto attach_piece = [&](std::size_t p) {
            for (std::size_t t = p * kInsertPiece, end = std::min(takers.size(), (p + 1) * kInsertPiece); t < end;
                 ++t) {
                if (attached[t]) continue;
                const auto [i, first] = takers[t];
                const std::size_t last = group_end(attributes, first);
                std::size_t count = 0;
                for (std::size_t k = first; k < last; ++k) count += attribute_at(attributes[k]).is<Attribute>();
                std::vector<Attribute> list;
                list.reserve(count);
                SharedEntity& e = doc.entities[i];
                if (e.use_count() > 1) e = std::make_shared<EntityType>(*e);
                for (std::size_t k = first; k < last; ++k)
                    if (auto* attribute = attribute_at(attributes[k]).get_if<Attribute>())
                        list.push_back(std::move(*attribute));
                Insert& insert = *e->get_if<Insert>();
                insert.attributes = std::move(list);
                const Handle h = attributes[first].owner;
                if (const auto seq = s.seqend_links.find(h); seq != s.seqend_links.end())
                    insert.seqend_handle = seq->second;
                attached[t] = 1;
            }
        };
        if (!run_pieces((takers.size() + kInsertPiece - 1) / kInsertPiece, serial, attach_piece).empty())
            s.job_failed(fmt::format("Post phase: the job for {} block references failed; their attributes are "
                                     "left out",
                                     std::count(attached.begin(), attached.end(), 0)));
    }
    // Attributes whose record names a block rather than an insert (an entity
    // mode other than 0) stay in that block as entities of their own, in
    // ascending owner order.
    for (std::size_t first = 0; first < attributes.size();) {
        const std::size_t last = group_end(attributes, first);
        const Handle owner = attributes[first].owner;
        if (!attributes_taken[first] && owner != 0 && !doc.entity_index.contains(owner)) {
            for (std::size_t k = first; k < last; ++k) {
                EntityType& a = attribute_at(attributes[k]);
                const Handle h = entity_common(a).handle;
                if (h == 0 || doc.entity_index.contains(h)) continue;
                doc.entity_index.insert_or_assign(h, doc.entities.size());
                doc.entities.push_back(std::make_shared<EntityType>(std::move(a)));
                s.brief_last_entity();
            }
        }
        first = last;
    }
    // The joined records are spent. They are freed on this thread: freed
    // side by side on the pool, the workers' returns of their blocks to the
    // system contended for the address space's lock, and the post phase
    // took no less time.
    s.joins.clear();
    s.seqend_links.clear();

    // 3. Multiline style names, 4. tolerance dimension styles, 8. image paths.
    HandleMap<std::string> mline_styles, images, dim_styles;
    for (const auto& [h, object] : doc.objects) {
        if (const auto* m = object.get_if<MLineStyle>(); m && !m->name.empty()) mline_styles[h] = m->name;
        if (const auto* i = object.get_if<ImageDefinition>(); i && !i->file_path.empty()) images[h] = i->file_path;
    }
    for (const auto& [key, d] : doc.dim_styles.entries) dim_styles[d.handle] = d.name;
    // Each entity is named on its own, so the pieces run on the pool; a piece
    // that runs twice gives the same names.
    const auto name_one = [&](SharedEntity& e) {
        auto change = [&]() -> EntityType& {
            if (e.use_count() > 1) e = std::make_shared<EntityType>(*e);
            return *e;
        };
        if (const auto* m = e->get_if<MLine>(); m && m->style_handle) {
            if (const auto n = mline_styles.find(*m->style_handle); n != mline_styles.end())
                change().get_if<MLine>()->style_name = n->second;
        } else if (const auto* t = e->get_if<Tolerance>(); t && t->dimension_style_handle) {
            if (const auto n = dim_styles.find(*t->dimension_style_handle); n != dim_styles.end())
                change().get_if<Tolerance>()->dimension_style_name = n->second;
        } else if (const auto* r = e->get_if<RasterImage>();
                   r && r->file_name.empty() && r->image_definition_handle) {
            if (const auto n = images.find(*r->image_definition_handle); n != images.end())
                change().get_if<RasterImage>()->file_name = n->second;
        }
    };
    constexpr std::size_t kPiece = 4096;
    const std::size_t count = doc.entities.size();
    const std::vector<EntityBrief>& briefs = s.entity_briefs();
    const auto failed = run_pieces((count + kPiece - 1) / kPiece, count < kParallelRecords, [&](std::size_t p) {
        for (std::size_t i = p * kPiece, end = std::min(count, (p + 1) * kPiece); i < end; ++i)
            if (briefs[i].flags & EntityBrief::kNamedByHandle) name_one(doc.entities[i]);
    });
    if (!failed.empty()) {
        std::size_t entities = 0;
        for (const std::size_t p : failed) entities += std::min(count, (p + 1) * kPiece) - p * kPiece;
        s.job_failed(fmt::format("Post phase: the job for {} entities failed; their multiline style, tolerance "
                                 "style and image names stay as their records give them",
                                 entities));
    }

    // 5. Group names from their dictionary entries, in ascending dictionary
    // handle so that the result does not depend on the object map's order.
    std::vector<Handle> dictionaries;
    for (const auto& [h, object] : doc.objects)
        if (object.is<Dictionary>()) dictionaries.push_back(h);
    std::sort(dictionaries.begin(), dictionaries.end());
    HandleMap<std::string> group_names;
    for (Handle d : dictionaries)
        for (const DictionaryEntry& entry : doc.objects.find(d)->second.get_if<Dictionary>()->entries) {
            const auto target = doc.objects.find(entry.handle);
            if (target != doc.objects.end() && target->second.is<Group>()) group_names[entry.handle] = entry.name;
        }
    for (auto& [h, name] : group_names) doc.objects.find(h)->second.get_if<Group>()->description = std::move(name);

    // 6, 7.
    name_xrecords_from_dictionaries(doc);
    apply_advmaterial_xrecords(doc);
}

}  // namespace tessark
