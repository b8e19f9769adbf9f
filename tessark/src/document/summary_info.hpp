#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tessark {

// The drawing's properties as a DWG file's summary section holds them,
// carried from the read to the write. Texts are UTF-8.
struct SummaryInfo {
    // Title, subject, author, keywords, comments, last saved by, revision
    // number, hyperlink base.
    std::array<std::string, 8> texts;
    std::array<std::uint8_t, 24> times{};  // editing time, creation and update dates, as stored
    std::vector<std::pair<std::string, std::string>> properties;  // custom properties: name, value
    std::array<std::uint32_t, 2> trailer{};
    bool operator==(const SummaryInfo&) const = default;
};

}  // namespace tessark
