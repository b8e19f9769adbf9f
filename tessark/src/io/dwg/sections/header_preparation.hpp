#pragma once
#include <optional>
#include <span>

#include "document/document.hpp"
#include "document/geometry.hpp"
#include "document/header_variables.hpp"
#include "io/dwg/sections/handle_writer.hpp"

namespace tessark {

// The copy of the document's header variables that a write stores: handle
// seed above every written handle, root dictionary and its standard entries
// looked up again, table controls from the tables, current layer, styles and
// line types falling back to the standard entries, extents from the written
// entities. The document is not changed.
HeaderVariables prepare_header_for_write(const Document& document, std::span<const ObjectMapEntry> written,
                                         const std::optional<BoundingBox>& extents);

// Makes every header handle that names none of the written records null, so
// that the header of a file names only records of that file.
void null_unwritten_header_handles(HeaderVariables& header, std::span<const ObjectMapEntry> written);

}  // namespace tessark
