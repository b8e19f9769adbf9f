#pragma once
// The read for a caller that takes the document alone (the converter), apart
// from dwg_reader.hpp so that the many files that include that header need
// not see it.
#include "io/dwg/dwg_reader.hpp"

namespace tessark {

// Reads as read_dwg does, for a caller that takes the document alone: the
// result holds no objects section, and the build lets the object map go once
// it has catalogued the records, so that a large drawing's read holds less
// at its peak. The document is the one read_dwg gives.
Result<DwgReadResult> read_dwg_document(DwgReader& reader);

}  // namespace tessark
