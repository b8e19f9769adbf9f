#pragma once
// The working state that the build's phases share.
#include <chrono>
#include <algorithm>
#include <functional>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "document/document.hpp"
#include "entities/entity.hpp"
#include "io/dwg/dwg_document_builder/dwg_document_builder.hpp"
#include "io/dwg/dwg_document_builder/owner_links.hpp"
#include "io/dwg/records/tables/table_records.hpp"
#include "io/dwg/records/codec/record_contract.hpp"

namespace tessark {

template <class R>
struct Parsed {
    Handle handle = 0;
    R record;
};
struct BlockControlParsed {
    Handle model_space = 0, paper_space = 0;
};
struct VpEntHdrControlParsed {
    std::vector<Handle> entries;
};
struct DimStyleControlParsed {
    std::vector<Handle> extras;
};

// What pass 1 makes of one table object.
using ParsedTableRecord =
    std::variant<Parsed<LayerRecord>, Parsed<BlockHeaderRecord>, Parsed<TextStyleRecord>, Parsed<LineTypeRecord>,
                 Parsed<DimStyleRecord>, Parsed<View>, Parsed<Ucs>, Parsed<VPortRecord>, Parsed<AppIdRecord>,
                 Parsed<ViewportEntityHeader>, BlockControlParsed, VpEntHdrControlParsed,
                 DimStyleControlParsed>;

// Saturating sum.
inline std::uint64_t add_saturating_u64(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

struct BuildState {
    BuildState(ObjectSectionInput& in, Document& d) : input(in), doc(d) {}
    ObjectSectionInput& input;
    Document& doc;
    ObjectSectionContext section;
    RecordContext ctx;
    bool perf = false;
    std::vector<Handle> handles;  // ascending
    std::shared_ptr<const ClassTables> classes;  // never null once the build has begun
    Catalog catalog;
    BuildOutcome outcome;

    // Pass 1.
    std::vector<ParsedTableRecord> parsed;  // committed kinds, in read order
    HandleMap<std::string> layer_names, text_style_names, line_type_names, dim_style_names;
    std::vector<std::string> line_type_name_list;
    OwnerLinks owner_links;  // beside catalog.entries
    RecordLookups lookups;

    // Pass 2, until the post phase.
    // One brief per entity of doc.entities, from the commit on; valid until
    // the symbol-table repair.
    std::vector<EntityBrief> briefs;
    // The briefs, made again from the entities if they do not match them.
    std::vector<EntityBrief>& entity_briefs();
    // Adds doc.entities.back()'s brief.
    void brief_last_entity();
    // What the records of one decoding chunk leave for the post phase to
    // join: polyline headers waiting for their vertices, the vertices, and
    // the attributes of block references, each as (owner, record) in record
    // order. They stay where the chunk put them, chunk after chunk in record
    // order, so that the commit moves no record; the post phase groups them
    // by owner.
    struct ChunkJoins {
        std::vector<std::pair<Handle, EntityType>> pending_entities;
        std::vector<std::pair<Handle, VertexRecord>> vertex_records;
        std::vector<std::pair<Handle, EntityType>> attribute_records;
    };
    std::vector<ChunkJoins> joins;
    // Owner -> the end record of its sequence; a later record of the same
    // owner replaces an earlier one.
    HandleTable<Handle> seqend_links;
    bool lighting_units_photometric = false;

    std::uint64_t catalog_failures = 0;
    std::uint32_t table_failures = 0;
    std::uint32_t record_failures = 0;
    std::uint64_t tables_read = 0;

    void progress(std::uint16_t value) const;
    void perf_line(const std::string& text) const;
    // A record that could not be read: an Error notification and a diagnostic.
    void record_failure(std::string code, std::string message, Handle handle, std::optional<std::uint64_t> offset,
                        std::optional<std::string> record_type);
    // A phase's pool job that failed twice: an Error notification and a
    // diagnostic "build-job-failed"; the phase has kept the document whole.
    void job_failed(std::string message);
};

double elapsed_ms(std::chrono::steady_clock::time_point since);

// Runs job(p) for every piece p in [0, pieces): on the pool, or in order on
// the calling thread when `serial`. A job that throws (memory exhausted,
// say) does not end the build: its piece runs once more on the calling
// thread, and the pieces that fail again are returned in ascending order
// for the phase to note. Each job must leave its piece as a fresh run would
// (every phase's pieces recompute their whole result), so a second run after
// a partial first one gives the same result.
std::vector<std::size_t> run_pieces(std::size_t pieces, bool serial, const std::function<void(std::size_t)>& job);

// The handles of the entities whose brief a pick accepts, in entity order,
// gathered piece by piece on the pool. make_pick() gives each piece's run its
// own pick (a pick may keep state, such as where its last search ended). A
// piece whose job fails twice is gathered once more on the calling thread.
template <class MakePick>
std::vector<Handle> gather_entity_handles(const std::vector<EntityBrief>& briefs, MakePick&& make_pick) {
    constexpr std::size_t kPiece = 16384;
    const std::size_t count = briefs.size();
    const std::size_t pieces = (count + kPiece - 1) / kPiece;
    std::vector<std::vector<Handle>> parts(pieces);
    const auto gather = [&](std::size_t p) {
        auto pick = make_pick();
        std::vector<Handle> out;
        for (std::size_t i = p * kPiece, end = std::min(count, (p + 1) * kPiece); i < end; ++i)
            if (pick(briefs[i])) out.push_back(briefs[i].handle);
        parts[p] = std::move(out);
    };
    for (const std::size_t p : run_pieces(pieces, false, gather)) gather(p);
    std::size_t total = 0;
    for (const auto& part : parts) total += part.size();
    std::vector<Handle> all;
    all.reserve(total);
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Which block owns an entity: the block whose stored list names it, else
// the owner its record names, else the space its entity mode gives; any of
// these that is no block record gives way to the model space.
class OwnerResolver {
public:
    OwnerResolver(const Document& doc, const OwnerLinks* owner_links);
    // `cursor` is where the caller's last lookup of a link ended.
    Handle owner_of(const EntityBrief& b, OwnerLinks::Cursor& cursor) const;
    bool is_block(Handle h) const { return blocks_.contains(h); }

private:
    HandleTable<bool> blocks_;
    Handle model_ = 0, paper_ = 0;
    bool model_present_ = false, paper_present_ = false;
    const OwnerLinks* links_ = nullptr;
};

// Gives the entity (not a block bracket or attribute) the owner the resolver
// finds, copying it first when another holder shares it; keeps the brief in
// step. True when the owner changed.
bool settle_entity_owner(const OwnerResolver& resolver, OwnerLinks::Cursor& cursor, SharedEntity& slot,
                         EntityBrief& b);

// assign_entity_owners, with a note when some entities' job failed.
void assign_entity_owners_noted(BuildState& s, const OwnerLinks* owner_links,
                                const HandleTable<std::uint64_t>* record_offsets);

// The phases, in build order.
void run_table_pass(BuildState& s);
void run_record_pass(BuildState& s);
void run_post_phase(BuildState& s);
void run_ownership_phase(BuildState& s);
void run_handle_and_root_repair(BuildState& s);
void run_annotative_phase(BuildState& s);
void run_extended_data_phase(BuildState& s);
void run_symbol_table_repair(BuildState& s);


}  // namespace tessark
