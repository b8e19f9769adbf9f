// The OLE compound-file reader (with the property-set and VBA streams it
// decodes), the OLE frame data around it, and the writer on what was read.
#include <span>

#include "compound_file/compound_file.hpp"
#include "compound_file/ole2frame_data.hpp"
#include "harness.hpp"

TESSARK_FUZZ_ENTRY(compound_file) {
    const std::span<const std::uint8_t> bytes(data, size);
    const tessark::CompoundFile file = tessark::read_compound_file(bytes);
    (void)tessark::write_compound_file(file);
    (void)tessark::parse_ole2frame_data(bytes);
    return 0;
}
