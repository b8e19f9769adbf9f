/*
 * Takes one catalogue entry to decoded entities and objects in a chunk's output, and later moves
 * that chunk's side maps into the document. Pool workers run decode_record side by side, so it
 * takes the shared context as const and hands its results to the DecodeOutput of its own chunk.
 * commit_side_maps changes the document and belongs to the sequential commit.
 */
#include "io/dwg/dwg_document_builder/record_decoding.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "io/dwg/records/record_dispatch.hpp"
#include "io/dwg/sections/object_record_reader.hpp"

namespace tessark {

Handle stored_record_handle(FormatFamily family, const ObjectReader& reader) {
    // A copy, so the caller's reader keeps its position for read_object.
    BitReader scratch = reader.main;
    // In these two families a raw long precedes the handle; unskipped, its bits would be read as
    // the handle.
    if (family == FormatFamily::AC15 || family == FormatFamily::AC18) scratch.read_raw_long();
    return scratch.read_handle_reference(0);
}

std::optional<RecordFailure> decode_record(const RecordDecodeContext& context, const CatalogEntry& entry,
                                           DecodeOutput& out) {
    // The build holds the section until every record is decoded.
    auto framed = read_object_record(context.section, entry.offset, SectionHold::Caller);
    if (!framed)
        return RecordFailure{fmt::format("Could not read record at handle 0x{:X}, type_code={}: {}", entry.handle,
                                         static_cast<std::int16_t>(entry.type_code), framed.error().to_string()),
                             entry.handle, entry.offset, entry.type_code};
    if (const Handle stored = stored_record_handle(context.section.family, framed->reader); stored != entry.handle)
        return RecordFailure{fmt::format("Damaged record at handle 0x{:X}, type_code={}: it stores the handle 0x{:X}; "
                                         "the record is left out",
                                         entry.handle, static_cast<std::int16_t>(entry.type_code), stored),
                             entry.handle, entry.offset, entry.type_code, "record-handle-mismatch"};
    const RecordReadContext read{&context.section, &context.lookups, &context.classes.maps, context.ctx.photometric};
    read_object(read, entry, std::move(framed->reader), out);
    // Says only that the record was framed and its handle matched; decoding failures travel in the
    // output.
    return std::nullopt;
}

void commit_side_maps(Document& doc, DecodeOutput& out) {
    // A later chunk replaces an earlier value under the same handle.
    for (auto& [h, v] : out.fields) doc.objects.insert_or_assign(h, NonGraphicalObject(std::move(v)));
    for (auto& [h, v] : out.line_style_components) doc.objects.insert_or_assign(h, NonGraphicalObject(std::move(v)));
    for (auto& [h, v] : out.context_scale_handles) doc.context_scale_handles.insert_or_assign(h, v);
}

}  // namespace tessark
