#pragma once
// The fields of the view-representation objects: one description per kind, run by the reading and
// the writing codec.
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/objects/object_families.hpp"
#include "objects/named_object.hpp"

namespace tessark {}  // namespace tessark
