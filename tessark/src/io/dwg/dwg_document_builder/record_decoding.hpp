#pragma once
// The builder's one call into the record readers for the records of pass 2,
// and the commit of the side maps they fill.
#include <optional>
#include <string>

#include "document/document.hpp"
#include "io/dwg/dwg_document_builder/dwg_document_builder.hpp"
#include "io/dwg/record_codec.hpp"
#include "io/dwg/record_contract.hpp"

namespace tessark {

// Shared read-only by every worker of a batch.
struct RecordDecodeContext {
    const ObjectSectionContext& section;
    const RecordContext& ctx;
    const RecordLookups& lookups;
    const ClassTables& classes;
    const Document& doc;
};

// A record that could not be framed.
struct RecordFailure {
    std::string message;
    Handle handle = 0;
    std::uint64_t offset = 0;
    std::uint16_t type_code = 0;
};

// Frames and decodes one record into the chunk's output; a framing failure
// is returned for the commit to report.
std::optional<RecordFailure> decode_record(const RecordDecodeContext& context, const CatalogEntry& entry,
                                           DecodeOutput& out);

// Merges the side maps of a chunk (fields, visibility parameters, block
// representations, section views, line styles, context scales) into the document.
void commit_side_maps(Document& doc, DecodeOutput& out);

}  // namespace tessark
