#pragma once
// The descriptors of the leader (type 45) and the multiline (type 47).
// Their fields are in leader_bodies.hpp; the records hold the style
// references, the kinds hold a dimension-style name and a multiline-style
// handle.
#include <cstdint>
#include <string_view>

#include "entities/entity.hpp"
#include "io/dwg/records/entities/leader_bodies.hpp"
#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

struct LeaderDescriptor {
    using Model = Leader;
    static constexpr std::uint16_t type_code = 45;
    static constexpr std::string_view name = "LEADER";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    // The style's name from the lookups ("Standard" when the handle names
    // none); a record whose point count cannot fit is kept as it is.
    static void read(EntityReadArgs& a);
    // The style found by its name in the document's dimension styles (0
    // when none has it).
    static void write(ObjectWriter& w, const EntityRow& row, std::uint16_t code, const Leader& l);
};

struct MLineDescriptor {
    using Model = MLine;
    static constexpr std::uint16_t type_code = 47;
    static constexpr std::string_view name = "MLINE";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static Model make() { return new_mline(); }
    // A record whose vertex or parameter counts cannot fit is kept as it is.
    static constexpr bool kept_when_cut = true;
    // A multiline without a style writes the drawing's current multiline
    // style.
    static void before_write(MLine& m, const ObjectWriter& w);
    template <class C, class K>
    static void fields(C& c, K& k) {
        // A style handle of 0 means none.
        Handle none = 0;
        if constexpr (visits_handles<C>) {
            mline_fields(c, k, k.style_handle ? *k.style_handle : none);
            return;
        }
        Handle style = k.style_handle.value_or(0);
        mline_fields(c, k, style);
        if constexpr (C::kReading) {
            if (style != 0)
                k.style_handle = style;
            else
                k.style_handle.reset();
        }
    }
};

}  // namespace tessark
