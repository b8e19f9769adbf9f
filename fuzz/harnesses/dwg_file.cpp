// The DWG file reader over a whole file (all three layouts). An input that
// the reader refuses is read once more with the failsafe option; one it
// accepts is not, since the failsafe option only changes what a failed step
// does.
#include <sstream>
#include <string>

#include "harness.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "platform/thread_pool.hpp"

TESSARK_FUZZ_ENTRY(dwg_file) {
    // One worker: every step runs on this thread, so coverage is stable.
    static const bool serial = platform::set_worker_count(1);
    (void)serial;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const bool failsafe : {false, true}) {
        std::istringstream file(bytes, std::ios::binary);
        tessark::DwgReader reader;
        reader.file = &file;
        reader.failsafe = failsafe;
        reader.workers = 1;
        if (tessark::read_dwg(reader)) break;
    }
    return 0;
}
