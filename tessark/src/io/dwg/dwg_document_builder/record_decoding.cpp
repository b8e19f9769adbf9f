#include "io/dwg/dwg_document_builder/record_decoding.hpp"

#include <fmt/format.h>

#include "io/dwg/dwg_document_builder/record_framing.hpp"

namespace tessark {

std::optional<RecordFailure> decode_record(const RecordDecodeContext& context, const CatalogEntry& entry,
                                           DecodeOutput& out) {
    auto framed = frame_object_record(context.section, entry.offset);
    if (!framed)
        return RecordFailure{fmt::format("Could not read record at handle 0x{:X}, type_code={}: {}", entry.handle,
                                         static_cast<std::int16_t>(entry.type_code), framed.error().to_string()),
                             entry.handle, entry.offset, entry.type_code};
    (void)out;
    return std::nullopt;
}

void commit_side_maps(Document& doc, DecodeOutput& out) {
    (void)doc;
    (void)out;
}

}  // namespace tessark
