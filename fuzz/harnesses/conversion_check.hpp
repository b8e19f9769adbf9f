#pragma once
// The check of the conversion harnesses: a document read from fuzz input is
// written as every target, each output is read back with our reader, and
// whatever an output gets wrong is reported as a finding. This is what finds
// silent corruption: an output that crashes nothing but that another program
// could not open, or that lost entities on the way.
#include "document/document.hpp"

namespace tessark_fuzz {

// Writes the five targets of the converter and checks each read back: it
// must be readable; every handle it stores must name one of its records (or
// be null); HANDSEED must lie above every handle of its object map; both
// space blocks must be there; and it must hold as many drawn entities as the
// writer wrote.
void check_conversion(const char* harness, const tessark::Document& doc);

}  // namespace tessark_fuzz
