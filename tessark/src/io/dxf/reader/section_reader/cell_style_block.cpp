// A stand-in for the table content's cell style reader: it passes over the
// block, so that a cell style map keeps each style's identity and defaults.
#include "io/dxf/reader/section_reader/core_object_readers.hpp"

namespace tessark {

Result<std::optional<CellStyle>> read_cell_style(DxfPairReader& reader) {
    for (;;) {
        auto next = next_record_pair(reader);
        if (!next) return fail(next.error());
        if (!*next) return std::optional<CellStyle>{};
        if ((*next)->code == 309 && trim_unicode_space((*next)->text) == "TABLEFORMAT_END")
            return std::optional<CellStyle>{};
    }
}

}  // namespace tessark
