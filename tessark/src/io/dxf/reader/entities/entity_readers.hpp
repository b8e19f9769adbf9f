#pragma once
#include <optional>
#include <span>
#include <string_view>

#include "document/cad_error.hpp"
#include "entities/entity_type.hpp"
#include "io/dxf/reader/pair_reader.hpp"
#include "io/dxf/reader/loop/record_codes.hpp"
#include "io/dxf/reader/loop/record_loop.hpp"

namespace tessark {

struct EntityRow;

// The common data of an entity from what the record loop collected: the
// handle, owner, groups, extended data and the colour by the loop's rules.
void apply_record_state(RecordState&& state, EntityCommon& common);

// The codes an entity takes beside the loop's shared ones: 8 layer, 370 line
// weight (when the options take it) and the rest of `read_common_codes`.
Result<bool> take_entity_common_code(DxfPairReader& reader, const DxfPair& pair, EntityCommon& common,
                                     const RecordLoopOptions& options);

// The record loop of an entity: `take` is the kind's own take, `rest` the
// rule for pairs nobody took (dropped by default).
template <typename Take, typename Rest = DropPair>
Status read_entity_record(DxfPairReader& reader, EntityCommon& common, const RecordLoopOptions& options,
                          Take&& take, Rest&& rest = {}) {
    RecordState state;
    auto st = read_record(
        reader, options, state, std::forward<Take>(take),
        [&](const DxfPair& p) { return take_entity_common_code(reader, p, common, options); },
        std::forward<Rest>(rest));
    apply_record_state(std::move(state), common);
    return st;
}
template <typename Take>
Status read_entity_record(DxfPairReader& reader, EntityCommon& common, Take&& take) {
    return read_entity_record(reader, common, RecordLoopOptions{}, std::forward<Take>(take));
}

// The annotation context data of a multi-leader, after its 300 pair
// "CONTEXT_DATA{": up to its 301 pair (consumed) or a code-0 pair (pushed
// back). Fields no pair names keep the values `context` had.
Status read_multileader_context(DxfPairReader& reader, MultiLeaderContext& context);

// How a record name finds its reader: the name (exactly, in its case) finds
// an entity row by the row's DXF name, the row gives the kind, and the kind
// its DXF reader. An alias is a DXF name that no row carries, read as the
// row of another DXF name.
struct DxfEntityAlias {
    std::string_view dxf_name;
    std::string_view row_dxf_name;
};
std::span<const DxfEntityAlias> dxf_entity_aliases();
// The row whose kind's reader reads records of this name; none: the name
// has no reader (a wrapper name, SEQEND or an unknown entity).
const EntityRow* dxf_entity_row(std::string_view name);
bool has_dxf_entity_reader(EntityKind kind);

// Reads the entity record whose 0/<name> pair was just read, by the name
// lookup above; `in_block` selects the rules of the BLOCKS
// section. Nothing for a record that yields no entity (SEQEND). Where
// `pairs_dropped` is given it receives the pairs an unknown record could not
// keep (see read_unknown_entity).
Result<std::optional<EntityType>> read_named_entity(DxfPairReader& reader, const std::string& name, bool in_block,
                                                    bool& unknown, std::uint64_t* pairs_dropped = nullptr);

// The extended entities (the rarer kinds one entity kind holds as an inner
// value): whether a record name, in any case, names one of their kinds, and
// the reader of a record of such a name (nothing read and no entity for
// another name).
bool is_generic_named_entity(std::string_view name);
Result<std::optional<EntityType>> read_generic_named_entity(DxfPairReader& reader, std::string_view name);

Result<Attribute> read_attrib_entity(DxfPairReader& reader);
Status read_seqend_entity(DxfPairReader& reader);
// What one record without a reader keeps of its own pairs; the pairs past
// either bound are read and dropped, and counted in `pairs_dropped`.
inline constexpr std::size_t kUnknownRecordPairLimit = 4096;
inline constexpr std::size_t kUnknownRecordByteLimit = 256 * 1024;
Result<UnknownEntity> read_unknown_entity(DxfPairReader& reader, std::string name,
                                          std::uint64_t* pairs_dropped = nullptr);

}  // namespace tessark
