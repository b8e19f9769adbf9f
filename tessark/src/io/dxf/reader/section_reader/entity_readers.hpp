#pragma once
#include <optional>
#include <span>
#include <string_view>

#include "document/cad_error.hpp"
#include "entities/entity_type.hpp"
#include "io/dxf/reader/pair_reader.hpp"
#include "io/dxf/reader/section_reader/record_codes.hpp"

namespace tessark {

struct EntityRow;

// The record loop that every entity reader runs: pairs are read up to the
// code-0 pair of the next record, which is pushed back; each pair goes to
// `take` first (true: taken) and otherwise to `read_common_codes`.
template <typename Take>
Status read_entity_record(DxfPairReader& reader, EntityCommon& common, Take&& take) {
    for (;;) {
        auto p = next_record_pair(reader);
        if (!p) return fail(p.error());
        if (!*p) return {};
        Result<bool> taken = take(**p);
        if (!taken) return fail(taken.error());
        if (*taken) continue;
        if (auto c = read_common_codes(reader, **p, common); !c) return fail(c.error());
    }
}

// The common entity codes that the readers take themselves: 8 layer,
// 62 colour number, 370 line weight. Where `held_color` is given, the
// colour number is held apart and applied at the end unless a true colour
// (420) was read.
struct CommonEntityCodes {
    std::optional<Color> held_color;
    bool hold_color = false;

    bool take(const DxfPair& p, EntityCommon& common) {
        switch (p.code) {
            case 8: common.layer = p.text; return true;
            case 62:
                if (hold_color) {
                    Color c;
                    if (take_color_number(p, c)) held_color = c;
                } else {
                    take_color_number(p, common.color);
                }
                return true;
            case 370: take_line_weight(p, common.line_weight); return true;
            default: return false;
        }
    }
    void finish(EntityCommon& common) const {
        if (held_color && !common.color.is_rgb()) common.color = *held_color;
    }
};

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

Result<Attribute> read_attrib_entity(DxfPairReader& reader);
Status read_seqend_entity(DxfPairReader& reader);
// What one record without a reader keeps of its own pairs; the pairs past
// either bound are read and dropped, and counted in `pairs_dropped`.
inline constexpr std::size_t kUnknownRecordPairLimit = 4096;
inline constexpr std::size_t kUnknownRecordByteLimit = 256 * 1024;
Result<UnknownEntity> read_unknown_entity(DxfPairReader& reader, std::string name,
                                          std::uint64_t* pairs_dropped = nullptr);

}  // namespace tessark
