// The DXF reader, ASCII and binary (the form is told from the first bytes, as
// the converter does). Each input is read once: with the failsafe option when
// its length is odd, without it when even. Most mutated inputs are refused
// somewhere, and reading each of them twice (plain, then failsafe) halved the
// rate; a byte more or less moves an input to the other mode, so the fuzzer
// explores both, and a saved input always replays the same way.
#include <memory>
#include <span>
#include <sstream>
#include <string>

#include "harness.hpp"
#include "io/dxf/reader/section_reader.hpp"

TESSARK_FUZZ_ENTRY(dxf) {
    const std::span<const std::uint8_t> head(data, size < 24 ? size : 24);
    const auto form = tessark::probe_dxf_form(head);
    if (!form) return 0;
    tessark::DxfReadOptions options;
    options.reader = tessark::make_pair_reader(
        std::make_unique<std::istringstream>(std::string(reinterpret_cast<const char*>(data), size)), *form);
    options.failsafe = size % 2 == 1;
    options.capacity_hint = 16;
    (void)tessark::read_dxf_document(std::move(options));
    return 0;
}
