#pragma once
#include <string>
#include <string_view>

namespace tessark {

// UTF-8 text in upper case with the full Unicode case mapping, so that one
// character may become several ("ß" becomes "SS"). Mappings that depend on
// language or context are not applied. Bytes that are not well-formed UTF-8
// are kept as they are.
std::string to_upper_full(std::string_view utf8);

}  // namespace tessark
