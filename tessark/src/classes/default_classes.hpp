#pragma once
// Lookups in the default classes that every document starts from.
#include <string_view>

namespace tessark {

// The program class name of the default class of this DXF name, compared
// in upper case; empty when no default class has the name.
std::string_view default_class_name(std::string_view dxf_name);

}  // namespace tessark
