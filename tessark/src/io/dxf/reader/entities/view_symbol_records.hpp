#pragma once
// What the readers of the view symbols share (the section symbol, read
// with the lights, and the view border, read with the underlays): their own
// values stand under their subclass markers, the shared entity codes under
// the others.
#include <cstdint>
#include <string_view>

#include "io/dxf/reader/entities/entity_readers.hpp"
#include "io/dxf/reader/loop/kind_records.hpp"

namespace tessark::dxf_view_symbols {

inline constexpr std::string_view kViewSymbolMarker = "AcDbViewSymbol";
inline constexpr std::string_view kSectionSymbolMarker = "AcDbSectionSymbol";
inline constexpr std::string_view kViewBorderMarker = "AcDbViewBorder";

// A real of the record, 0 when the pair holds none.
inline double real_or_zero(const DxfPair& p) { return p.value.as_double().value_or(0.0); }
inline Handle handle_or_zero(const DxfPair& p) { return try_parse_hex_handle(p.text).value_or(0); }

// The entity's own values under its markers, the shared entity codes
// elsewhere; `take` is given the pairs under the markers.
template <typename Take>
Status read_view_symbol_record(DxfPairReader& r, EntityCommon& common, Take&& take) {
    RecordState state;
    const RecordLoopOptions options;
    auto st = read_record(
        r, options, state, [&](const DxfPair& p) -> Result<bool> { return take(p, state.marker); },
        [&](const DxfPair& p) { return take_entity_common_code(r, p, common, options); });
    apply_record_state(std::move(state), common);
    return st;
}

}  // namespace tessark::dxf_view_symbols
