#pragma once
// The fields of the view-representation objects: one description per kind, run by the reading and
// the writing codec. Also the count and identifier steps that the other class-named families share.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <variant>

#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/objects/object_families.hpp"
#include "objects/named_object.hpp"

namespace tessark {

// The most entries a list of a class-named object holds.
inline constexpr std::size_t kMaxNamedListEntries = 100000;

// The count of a list, stored as a BL (or, with `as_bs`, a BS), whose
// entries each take at least `main_bits` bits of the main data and
// `handle_bits` bits of the handle stream. Reading bounds the count by the
// bits the record has left, so that no count drives a loop or an
// allocation beyond the record; a count that cannot fit, a negative count
// (it reads no entries, but an empty list is written back as 0) and a count
// past `limit` (the entries past it are not read) each keep the record as
// it was read. Writing stores `n`.
template <class C, class Env>
std::size_t named_count(C& c, std::size_t n, Env& env, unsigned main_bits, unsigned handle_bits = 0,
                        std::size_t limit = kMaxNamedListEntries, bool as_bs = false) {
    if constexpr (C::kReading) {
        std::int32_t raw = 0;
        if (as_bs) {
            std::int16_t s = 0;
            c.bs(s);
            raw = s;
        } else {
            c.bl(raw);
        }
        if (raw < 0) {
            env.exact = false;
            return 0;
        }
        std::size_t k = c.bounded(raw, main_bits);
        if (handle_bits != 0) {
            const std::uint64_t most = c.reader().handle_reader().remaining_bits() / handle_bits;
            if (k > most) {
                c.count_cannot_fit();
                k = static_cast<std::size_t>(most);
            }
        }
        if (k > limit) {
            env.exact = false;
            k = limit;
        }
        return k;
    } else {
        if (as_bs) {
            const auto s = static_cast<std::int16_t>(n);
            c.bs(s);
        } else {
            const auto raw = static_cast<std::int32_t>(n);
            c.bl(raw);
        }
        return n;
    }
}

// A globally unique identifier: BL, BS, BS, then eight bytes.
template <class C, class G>
void guid_fields(C& c, G& g) {
    c.bl(g.data1);
    c.bs(g.data2);
    c.bs(g.data3);
    for (auto& b : g.data4) c.rc(b);
}

// The alternative `T` of a variant: reading makes the variant hold it;
// writing a variant that holds another alternative writes a zero `T`.
template <class T, class C, class V, class F>
void variant_alternative(C&, V& v, F&& f) {
    if constexpr (C::kReading) {
        f(v.template emplace<T>());
    } else if (const T* p = std::get_if<T>(&v)) {
        f(*p);
    } else {
        const T zero{};
        f(zero);
    }
}

// A reference stored in the main data with code 0 (read relative to the
// record's own handle; written null when the target does not receive it).
template <class C, class V>
void main_data_reference(C& c, V& h) {
    if constexpr (C::kReading)
        h = c.reader().main.read_handle_reference(c.reader().own_handle);
    else if constexpr (visits_handles<C>)
        c.h(h, 0);
    else
        c.data().write_handle_reference(0, c.reference(h));
}

// --- the kinds -------------------------------------------------------------------------

template <class C, class K>
void view_rep_source_manager_fields(C& c, K& k) {
    c.b(k.flag);
    c.h(k.handle, 2);
    c.bl(k.value);
}

template <class C, class K>
void view_rep_standard_fields(C& c, K& k) {
    for (auto& v : k.values) c.bl(v);
}

template <class C, class K>
void view_rep_orientation_fields(C& c, K& k) {
    for (auto& v : k.vectors) c.bd3(v);
}

template <class C, class K>
void view_rep_section_definition_fields(C& c, K& k) {
    c.bl(k.value_1);
    c.bd(k.double_1);
    c.bl(k.value_2);
    c.bl(k.value_3);
}

template <class C, class K, class Env>
void model_space_view_selection_set_fields(C& c, K& k, Env& env) {
    c.bl(k.value);
    auto&& handles = c.live(k.handles);
    const std::size_t n = named_count(c, handles.size(), env, 0, 8);
    c.items(handles, n, [&](auto& h) { c.h(h, 4); });
}

template <class C, class K>
void view_rep_model_space_source_fields(C& c, K& k) {
    c.b(k.flag);
    for (auto& v : k.values_1) c.bl(v);
    for (auto& d : k.doubles) c.bd(d);
    c.bl(k.value_2);
    c.bl(k.value_3);
    main_data_reference(c, k.handle_1);
    guid_fields(c, k.guid);
    c.h(k.handle_2, 4);
    c.h(k.handle_3, 4);
    c.bl(k.value_4);
    c.bl(k.value_5);
    c.h(k.handle_4, 2);
}

// One list of a curve geometry: BL count, two BL, the entries. The count
// is kept as stored while the list is empty (a count of 0 or less).
template <class C, class L, class Env, class F>
void view_rep_curve_list(C& c, L& l, Env& env, unsigned item_bits, F&& item) {
    std::int32_t count = l.head[0];
    if constexpr (!C::kReading)
        count = l.entries.empty() && l.head[0] <= 0 ? l.head[0] : static_cast<std::int32_t>(l.entries.size());
    c.bl(count);
    c.bl(l.head[1]);
    c.bl(l.head[2]);
    std::size_t n = l.entries.size();
    if constexpr (C::kReading) {
        l.head[0] = count;
        n = c.bounded(count, item_bits);
        if (n > kMaxNamedListEntries) {
            env.exact = false;
            n = kMaxNamedListEntries;
        }
    }
    c.items(l.entries, n, item);
}

template <class C, class K, class Env>
void view_rep_curve_fields(C& c, K& k, Env& env) {
    c.b(k.flag_1);
    c.b(k.flag_2);
    c.bs(k.short_1);
    c.bd(k.double_1);
    view_rep_curve_list(c, k.list_1, env, 2, [&](auto& d) { c.bd(d); });
    view_rep_curve_list(c, k.list_2, env, 2, [&](auto& d) { c.bd(d); });
    view_rep_curve_list(c, k.points, env, 6, [&](auto& p) { c.bd3(p); });
}

template <class C, class K, class Env>
void view_rep_record_fields(C& c, K& r, Env& env) {
    for (auto& v : r.values) c.bl(v);
    // Each pair is a reference and a bit.
    const std::size_t m = named_count(c, r.handle_flags.size(), env, 1, 8);
    c.items(r.handle_flags, m, [&](auto& x) {
        c.h(x.handle, 4);
        c.b(x.flag);
    });
    c.bl(r.value);
    c.b(r.flag);
    c.bl(r.geometry_kind);
    switch (r.geometry_kind) {
        case 11:
            variant_alternative<std::array<double, 13>>(c, r.geometry, [&](auto& a) {
                for (auto& d : a) c.bd(d);
            });
            break;
        case 19:
        case 23:
            variant_alternative<std::array<double, 6>>(c, r.geometry, [&](auto& a) {
                for (auto& d : a) c.bd(d);
            });
            break;
        case 42:
            variant_alternative<ViewRepCurve>(c, r.geometry, [&](auto& g) { view_rep_curve_fields(c, g, env); });
            break;
        default:
            if constexpr (C::kReading) r.geometry = std::monostate{};
            break;
    }
    c.b(r.flag_2);
}

// A group stores the number of its handles minus one, so it holds at least
// one: a group without handles is written with one null handle, and a
// stored count below 0 (one handle, as 0) is written back while the group
// holds one handle.
template <class C, class K>
void view_rep_handle_group_fields(C& c, K& g) {
    c.t(g.name);
    std::int16_t stored = 0;
    if constexpr (!C::kReading)
        stored = g.handles.size() <= 1 && g.stored_count.stored ? *g.stored_count.stored
                 : g.handles.empty()                           ? std::int16_t{0}
                                                               : static_cast<std::int16_t>(g.handles.size() - 1);
    c.bs(stored);
    if constexpr (C::kReading) {
        if (stored < 0)
            g.stored_count.stored = stored;
        else
            g.stored_count.stored.reset();
        std::size_t n = stored <= 0 ? 1 : static_cast<std::size_t>(stored) + 1;
        const std::uint64_t most = c.reader().handle_reader().remaining_bits() / 8;
        if (n > most) {
            c.count_cannot_fit();
            n = static_cast<std::size_t>(most);
        }
        c.items(g.handles, n, [&](auto& h) { c.h(h, 4); });
    } else if (g.handles.empty()) {
        const Handle none = 0;
        c.h(none, 4);
    } else {
        for (const Handle& h : g.handles) c.h(h, 4);
    }
}

template <class C, class K, class Env>
void view_rep_extra_fields(C& c, K& e, Env& env) {
    c.t(e.text);
    c.bl(e.value);
    const std::size_t n = named_count(c, e.entries.size(), env, 16, 8);
    c.items(e.entries, n, [&](auto& x) {
        c.rc(x.byte_1);
        c.rc(x.byte_2);
        c.h(x.handle, 4);
    });
}

template <class C, class K, class Env>
void view_rep_fields(C& c, K& k, Env& env) {
    for (auto& v : k.head_values) c.bl(v);
    c.t(k.text_1);
    for (auto& v : k.values_2) c.bl(v);
    c.t(k.text_2);
    c.bll(k.long_1);
    c.b(k.flag_1);
    c.bl(k.value_3);
    c.bll(k.long_2);
    guid_fields(c, k.guid);
    c.rc(k.byte_1);
    for (auto& d : k.doubles) c.bd(d);
    c.bl(k.value_4);
    c.bll(k.long_3);
    c.bl(k.value_5);
    c.bl(k.value_6);
    // A record takes at least four BL, two bits and its geometry kind.
    const std::size_t records = named_count(c, k.records.size(), env, 12);
    c.items(k.records, records, [&](auto& r) { view_rep_record_fields(c, r, env); });
    constexpr std::uint8_t kFirstHandleCodes[7] = {4, 4, 5, 3, 3, 4, 4};
    for (std::size_t i = 0; i < 7; ++i) c.h(k.handles_1[i], kFirstHandleCodes[i]);
    c.rd2(k.raw_pair);
    c.bd(k.double_1);
    c.h(k.handle_2, 5);
    c.b(k.flag_2);
    c.bs(k.short_1);
    c.h(k.handle_3, 4);
    c.h(k.handle_4, 4);
    // A group takes at least its BS and one handle.
    const std::size_t groups = named_count(c, k.handle_groups.size(), env, 2, 8);
    c.items(k.handle_groups, groups, [&](auto& g) { view_rep_handle_group_fields(c, g); });
    c.bl(k.link_flag);
    if (k.link_flag != 0) c.h(k.link_handle, 3);
    c.b(k.flag_3);
    c.h(k.handle_5, 4);
    for (auto& v : k.values_7) c.bl(v);
    c.bll(k.long_4);
    for (auto& v : k.values_8) c.bl(v);
    c.bll(k.long_5);
    bool has_extra = k.extra.has_value();
    c.b(has_extra);
    if (has_extra) {
        if constexpr (C::kReading) k.extra.emplace();
        view_rep_extra_fields(c, *k.extra, env);
    }
    c.h(k.last_handle, 5);
}

}  // namespace tessark
