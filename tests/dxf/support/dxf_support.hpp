#pragma once
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "io/dxf/reader/section_reader.hpp"

namespace dxf_test {

// An ASCII DXF text from (code, value) pairs, one line each.
inline std::string ascii(const std::vector<std::pair<int, std::string>>& pairs) {
    std::string out;
    for (const auto& [code, value] : pairs) out += std::to_string(code) + "\n" + value + "\n";
    return out;
}

inline std::unique_ptr<tessark::DxfPairReader> ascii_reader(std::string text) {
    return std::make_unique<tessark::AsciiPairReader>(std::make_unique<std::istringstream>(std::move(text)));
}

// A binary DXF stream (sentinel included) read with the given code width.
inline std::unique_ptr<tessark::DxfPairReader> binary_reader(const std::string& body, bool one_byte_codes) {
    std::string bytes(tessark::kBinaryDxfSentinel);
    bytes += body;
    return std::make_unique<tessark::BinaryPairReader>(std::make_unique<std::istringstream>(bytes), one_byte_codes);
}

inline tessark::Result<tessark::Document> read_text(std::string text, bool failsafe = false) {
    tessark::DxfReadOptions options;
    options.reader = ascii_reader(std::move(text));
    options.failsafe = failsafe;
    return tessark::read_dxf_document(std::move(options));
}

// A whole drawing: the given sections' pairs, each wrapped in SECTION/ENDSEC,
// then EOF.
inline std::string drawing(const std::vector<std::pair<std::string, std::vector<std::pair<int, std::string>>>>& sections) {
    std::vector<std::pair<int, std::string>> pairs;
    for (const auto& [name, body] : sections) {
        pairs.emplace_back(0, "SECTION");
        pairs.emplace_back(2, name);
        pairs.insert(pairs.end(), body.begin(), body.end());
        pairs.emplace_back(0, "ENDSEC");
    }
    pairs.emplace_back(0, "EOF");
    return ascii(pairs);
}

}  // namespace dxf_test
