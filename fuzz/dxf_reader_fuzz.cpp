// Fuzz target of the DXF reader: one input (a file named on the command
// line, or standard input) is read as a DXF drawing, with and without the
// failsafe option. Built for AFL++ (afl-clang-fast++ or afl-g++) and, with
// -DTESSARK_LIBFUZZER, as a libFuzzer target.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <span>
#include <sstream>
#include <string>

#include "io/dxf/reader/section_reader.hpp"

namespace {

void read_once(const std::string& bytes, bool failsafe) {
    const std::span<const std::uint8_t> head(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             bytes.size() < 24 ? bytes.size() : 24);
    auto form = tessark::probe_dxf_form(head);
    if (!form) return;
    tessark::DxfReadOptions options;
    options.reader = tessark::make_pair_reader(std::make_unique<std::istringstream>(bytes), *form);
    options.failsafe = failsafe;
    options.capacity_hint = 16;
    (void)tessark::read_dxf_document(std::move(options));
}

void run(const std::string& bytes) {
    read_once(bytes, false);
    read_once(bytes, true);
}

}  // namespace

#ifdef TESSARK_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    run(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
#else
int main(int argc, char** argv) {
    std::string bytes;
    if (argc > 1) {
        std::ifstream in(argv[1], std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    } else {
        bytes.assign(std::istreambuf_iterator<char>(std::cin), {});
    }
    run(bytes);
    return 0;
}
#endif
