#pragma once
// The builder's one call into the record readers for the records of pass 2,
// and the commit of the side maps they fill.
#include <optional>
#include <string>

#include "document/document.hpp"
#include "io/dwg/dwg_document_builder/dwg_document_builder.hpp"
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/codec/record_contract.hpp"

namespace tessark {

// Shared read-only by every worker of a batch.
struct RecordDecodeContext {
    const ObjectSectionContext& section;
    const RecordContext& ctx;
    const RecordLookups& lookups;
    const ClassTables& classes;
    const Document& doc;
};

// A record that could not be framed, or that is damaged.
struct RecordFailure {
    std::string message;
    Handle handle = 0;
    std::uint64_t offset = 0;
    std::uint16_t type_code = 0;
    std::string code = "record-read-failed";
};

// The handle that a framed record stores for itself (the first field of
// its data). The object map lists the record under a handle; a record
// whose stored handle differs is damaged, and so is everything read after
// it: relative references count from the stored handle.
Handle stored_record_handle(FormatFamily family, const ObjectReader& reader);

// Frames and decodes one record into the chunk's output; a framing failure,
// or a record whose stored handle is not the one the object map lists it
// under (left out undecoded), is returned for the commit to report.
std::optional<RecordFailure> decode_record(const RecordDecodeContext& context, const CatalogEntry& entry,
                                           DecodeOutput& out);

// Merges the side maps of a chunk (fields, visibility parameters, block
// representations, section views, line styles, context scales) into the document.
void commit_side_maps(Document& doc, DecodeOutput& out);

}  // namespace tessark
