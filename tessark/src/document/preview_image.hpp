#pragma once
#include <cstdint>
#include <vector>

namespace tessark {

enum class PreviewKind : std::uint8_t { Bmp = 0, Wmf = 1, Png = 2 };

// The preview picture of a drawing, carried from the read to the write.
struct PreviewImage {
    std::vector<std::uint8_t> data;
    PreviewKind kind = PreviewKind::Bmp;
    bool operator==(const PreviewImage&) const = default;
};

}  // namespace tessark
