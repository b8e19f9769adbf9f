#pragma once
#include <functional>

#include "document/document.hpp"
#include "platform/ordered_map.hpp"

namespace tessark {

// Makes the header name a root dictionary that the document holds. The
// header's own stays when the document holds it as a dictionary (a record
// kept unread under its handle is not written into every output); else the
// owner-less dictionary with the most entries is adopted; else a new root is
// made under a handle outside the set `handles_in_use` gives (which takes
// it) and the first-level dictionaries join it under their standard names.
// Both readers run it once the objects are in. The set is asked for only
// when a new root is made: most files keep their root, and a large
// drawing's set of every handle is memory the read would otherwise take at
// its peak for nothing.
void repair_root_dictionary(Document& doc, const std::function<platform::HashSet<Handle>&()>& handles_in_use);

// Every handle a record of the document holds: entities, objects, table
// controls and entries, block begin and end records, the root dictionary.
platform::HashSet<Handle> document_handles_in_use(const Document& doc);

}  // namespace tessark
