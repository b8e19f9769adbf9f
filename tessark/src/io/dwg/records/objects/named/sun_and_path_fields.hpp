#pragma once
// The fields of the sun, sun study, light list, motion paths and geographic map image: one description per kind, run
// by the reading and the writing codec.
#include <cstddef>
#include <cstdint>

#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/objects/object_families.hpp"
#include "objects/named_object.hpp"

namespace tessark {

// A sun study keeps at most this many dates and hour flags; a record that
// states more is read on from where the last kept entry ended.
inline constexpr std::size_t kMaxSunStudyEntries = 10000;
// A light list keeps at most this many lights.
inline constexpr std::size_t kMaxLightListEntries = 100000;

namespace sun_fields_detail {

// A count cut to `most` when reading: the record then stated more than the
// model keeps, so it is not written back as read and stays kept as it is
// (`exact` cleared).
template <class C, class Env>
std::size_t capped_count(std::size_t n, std::size_t most, Env& env) {
    if constexpr (C::kReading) {
        if (n > most) {
            env.exact = false;
            return most;
        }
    }
    return n;
}

}  // namespace sun_fields_detail

template <class C, class K>
void sun_fields(C& c, K& k) {
    c.bl(k.class_version);
    c.b(k.status);
    c.cmc(k.color);
    c.bd(k.intensity);
    c.b(k.has_shadow);
    c.bl(k.julian_day);
    c.bl(k.time);
    c.b(k.is_daylight_saving);
    c.bl(k.shadow_type);
    c.bs(k.shadow_map_size);
    c.rc(k.shadow_softness);
}

// `env.exact` is cleared when a list states more entries than the record
// has bits for, or more than the kind keeps.
template <class C, class K, class Env>
void sun_study_fields(C& c, K& k, Env& env) {
    c.bl(k.class_version);
    c.t(k.setup_name);
    c.t(k.description);
    c.bl(k.output_type);
    if (k.output_type == 0) {
        c.b(k.use_subset);
        c.t(k.sheet_set_name);
        c.t(k.sheet_subset_name);
    }
    c.b(k.select_dates_from_calendar);
    // A date is two BL of at least two bits each.
    const std::size_t dates = sun_fields_detail::capped_count<C>(c.count_bl(k.dates.size(), 4), kMaxSunStudyEntries, env);
    c.items(k.dates, dates, [&](auto& d) {
        c.bl(d.julian_day);
        c.bl(d.time);
    });
    c.b(k.select_range_of_dates);
    if (k.select_range_of_dates) {
        c.bl(k.range_start);
        c.bl(k.range_end);
        c.bl(k.range_interval);
    }
    const std::size_t hours = sun_fields_detail::capped_count<C>(c.count_bl(k.hours.size(), 1), kMaxSunStudyEntries, env);
    c.items(k.hours, hours, [&](auto& h) {
        bool set = C::kReading ? false : h != 0;
        c.b(set);
        if constexpr (C::kReading) h = set ? 1 : 0;
    });
    for (auto& v : k.values) c.bl(v);
    c.bd(k.step);
    c.b(k.lock_viewports);
    c.b(k.label_viewports);
    c.h(k.handles[0], 5);
    c.h(k.handles[1], 5);
    c.h(k.handles[2], 2);
    c.h(k.handles[3], 2);
}

template <class C, class K, class Env>
void light_list_fields(C& c, K& k, Env& env) {
    c.bl(k.class_version);
    // Each light is a reference of at least one byte in the handle stream.
    const std::size_t n = sun_fields_detail::capped_count<C>(c.count_bl_handles(k.lights.size(), ~std::size_t{0}),
                                                             kMaxLightListEntries, env);
    c.items(k.lights, n, [&](auto& e) {
        c.h(e.light, 5);
        c.t(e.name);
    });
}

template <class C, class K>
void motion_path_fields(C& c, K& k) {
    c.bl(k.class_version);
    c.h(k.camera_path, 5);
    c.h(k.target_path, 5);
    c.h(k.view_table_record, 5);
    c.bs(k.frames);
    c.bs(k.frame_rate);
    c.b(k.corner_deceleration);
}

template <class C, class K>
void curve_path_fields(C& c, K& k) {
    c.bl(k.class_version);
    c.h(k.entity, 5);
}

template <class C, class K>
void point_path_fields(C& c, K& k) {
    c.bs(k.class_version);
    c.bd3(k.point);
}

template <class C, class K>
void geo_map_image_fields(C& c, K& k) {
    c.bl(k.class_version);
    c.rd3(k.position);
    c.rd2(k.size);
    c.bs(k.resolution);
    c.b(k.show_image);
    c.rc(k.brightness);
    c.rc(k.contrast);
    c.rc(k.fade);
}

}  // namespace tessark
