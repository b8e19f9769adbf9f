// Coverage-guided fuzz target of the DWG reader, built with AFL++'s GCC
// plugin (scripts/fuzz.sh). Each input is read as a whole DWG file, once
// without and once with the failsafe flag. With TESSARK_AFL_PERSISTENT (the
// GCC plugin's build) inputs come through AFL++'s shared memory, many per
// process; otherwise the program reads the files named on its command line,
// which is also how a saved input is replayed.
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "io/dwg/dwg_reader.hpp"
#include "platform/thread_pool.hpp"

namespace {

void read_once(std::span<const unsigned char> data) {
    for (const bool failsafe : {false, true}) {
        std::istringstream file(std::string(reinterpret_cast<const char*>(data.data()), data.size()),
                                std::ios::binary);
        tessark::DwgReader reader;
        reader.file = &file;
        reader.failsafe = failsafe;
        auto result = tessark::read_dwg(reader);
        if (result) {
            // Touch what the read produced so that nothing is optimised away.
            volatile std::size_t sink = result->document.classes.size() + result->report.handle_count;
            (void)sink;
        }
    }
}

}  // namespace

#ifdef TESSARK_AFL_PERSISTENT
__AFL_FUZZ_INIT();
#endif

int main(int argc, char** argv) {
    // One worker: page decoding runs on this thread, so coverage is stable.
    platform::set_worker_count(1);
#ifdef TESSARK_AFL_PERSISTENT
    if (argc < 2) {
        __AFL_INIT();
        const unsigned char* buf = __AFL_FUZZ_TESTCASE_BUF;
        while (__AFL_LOOP(10000)) {
            const int len = __AFL_FUZZ_TESTCASE_LEN;
            read_once(std::span<const unsigned char>(buf, static_cast<std::size_t>(len)));
        }
        return 0;
    }
#endif
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::cerr << "cannot open " << argv[i] << "\n";
            return 2;
        }
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        read_once(bytes);
    }
    return 0;
}
