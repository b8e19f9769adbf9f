#pragma once
// The document that a record-path input builds: the default header and
// content of a new drawing, the input's classes, and the input's records
// decoded by the document builder.
#include <optional>
#include <span>

#include "document/document.hpp"

namespace tessark_fuzz {

// None when the bytes are no record-path input.
std::optional<tessark::Document> build_record_path_document(std::span<const std::uint8_t> bytes);

}  // namespace tessark_fuzz
