#pragma once
#include <cstdint>
#include <string>

namespace tessark {

// An object handle; 0 means "no object".
using Handle = std::uint64_t;

// "0x" followed by upper-case hexadecimal digits without leading zeros.
std::string hex_form(std::uint64_t value);

}  // namespace tessark
