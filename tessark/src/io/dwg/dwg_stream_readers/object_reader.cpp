/*
 * Decodes a full colour across the main and text readers, and copies leading record bytes without
 * moving any reader.
 */
#include "io/dwg/dwg_stream_readers/object_reader.hpp"

#include <algorithm>

namespace tessark {

Color ObjectReader::read_full_cmc_color() {
    main.read_bit_short();
    const auto word = static_cast<std::uint32_t>(main.read_bit_long());
    const std::uint8_t flags = main.read_raw_char();
    // Even dropped names must be read: without a string stream they lie in main, and the next read
    // would start inside them.
    if (flags & 1u) read_text();
    if (flags & 2u) read_text();
    return color_from_cmc_word(word);
}

std::vector<std::uint8_t> ObjectReader::copy_record_bytes(std::size_t n) const {
    const std::span<const std::uint8_t> bytes = main.bytes();
    // Clamping keeps the end iterator below within the record.
    const std::size_t count = std::min(n, bytes.size());
    return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace tessark
