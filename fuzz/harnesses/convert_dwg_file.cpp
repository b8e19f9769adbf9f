// The conversion from a whole DWG file: read it, and when it reads, write
// every target and check each output read back.
#include <sstream>
#include <string>

#include "conversion_check.hpp"
#include "harness.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "platform/thread_pool.hpp"

TESSARK_FUZZ_ENTRY(convert_dwg_file) {
    static const bool serial = platform::set_worker_count(1);
    (void)serial;
    std::istringstream file(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
    tessark::DwgReader reader;
    reader.file = &file;
    reader.workers = 1;
    auto read = tessark::read_dwg(reader);
    if (read) tessark_fuzz::check_conversion("convert_dwg_file", read->document);
    return 0;
}
