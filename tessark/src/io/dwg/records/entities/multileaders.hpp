#pragma once
// The descriptor of the multi-leader, held under its class. Its fields and
// those of its annotation context are in multileader_bodies.hpp.
#include <cstdint>
#include <string_view>

#include "entities/entity.hpp"
#include "io/dwg/records/entities/multileader_bodies.hpp"
#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

struct MultiLeaderDescriptor {
    using Model = MultiLeader;
    static constexpr std::uint16_t type_code = 65533;
    static constexpr std::string_view name = "MULTILEADER";
    static constexpr std::string_view class_name = "MULTILEADER";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;  // wherever the output has the class
    static Model make() { return new_multileader(); }
    template <class C, class K>
    static void fields(C& c, K& k) { multileader_fields(c, k); }
    // The fields, or the record kept as it is when one of its counts
    // cannot fit in the bits it has left.
    static void read(EntityReadArgs& a);
};

}  // namespace tessark
