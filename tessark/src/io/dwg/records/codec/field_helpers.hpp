#pragma once
// The shared field steps under the names the object kinds used before they
// moved into the codec (field_steps.hpp).
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark::object_fields {

using tessark::capped;
using tessark::flag_bit;
using tessark::flag_bl;
using tessark::full_cmc;
using tessark::lineweight_bl;
using tessark::lineweight_bs;
using tessark::lineweight_number;

}  // namespace tessark::object_fields
