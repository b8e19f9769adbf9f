#pragma once
#include <cstdint>

#include "platform/encoding.hpp"

namespace tessark {

// The text encoding of a Windows code-page number as VBA projects and
// property sets use them; unknown numbers are windows-1252.
platform::Encoding encoding_for_windows_code_page(std::uint16_t code_page);

}  // namespace tessark
