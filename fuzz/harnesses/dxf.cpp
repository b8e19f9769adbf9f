// The DXF reader, ASCII and binary (the form is told from the first bytes, as
// the converter does). An input that the reader refuses is read once more
// with the failsafe option; one it accepts is not, since the failsafe option
// only changes what a failed step does.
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
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const bool failsafe : {false, true}) {
        tessark::DxfReadOptions options;
        options.reader = tessark::make_pair_reader(std::make_unique<std::istringstream>(bytes), *form);
        options.failsafe = failsafe;
        options.capacity_hint = 16;
        if (tessark::read_dxf_document(std::move(options))) break;
    }
    return 0;
}
