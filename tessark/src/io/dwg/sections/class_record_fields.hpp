#pragma once
// The data of the "AcDb:Classes" section, described once for the reader and
// the writer (over the record codec: texts go to the string data from
// AC1021, as in object records).
#include <cstdint>

#include "classes/class_collection.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

// What comes before the class records from AC1018: the largest class
// number (the reader stops at a record numbered above it), two RCs and a
// bit that real files hold as 0, 0 and 1.
struct ClassesHead {
    std::int16_t largest_class_number = 0;
    std::uint8_t first_zero = 0;
    std::uint8_t second_zero = 0;
    bool flag = true;
};

template <class C, class H>
void classes_head_fields(C& c, H& h) {
    if (!c.ctx().r2004_plus()) return;
    c.bs(h.largest_class_number);
    c.rc(h.first_zero);
    c.rc(h.second_zero);
    c.b(h.flag);
}

// One class record; the counts and versions from AC1018.
template <class C, class K>
void class_record_fields(C& c, K& k) {
    c.bs(k.class_number);
    c.bs(k.proxy_flags);
    c.t(k.app_name);
    c.t(k.class_name);
    c.t(k.dxf_name);
    c.b(k.was_a_zombie);
    c.bs(k.item_class_id);
    if (!c.ctx().r2004_plus()) return;
    c.bl(k.instance_count);
    c.bl(k.dwg_version);
    c.bl(k.maintenance_version);
    c.bl(k.unknown1);
    c.bl(k.unknown2);
}

}  // namespace tessark
