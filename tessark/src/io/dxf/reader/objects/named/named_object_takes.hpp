#pragma once
// The takes of the class-named objects: each kind reads its values out of
// the object's GroupBag (one queue per subclass marker and group code, in
// file order) by a constexpr table of rows {marker, code, member, taker},
// run in table order; counted lists are small loops on the same takers.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "document/section_view_settings.hpp"
#include "io/dxf/reader/pair_reader.hpp"
#include "io/dxf/reader/loop/record_codes.hpp"
#include "io/dwg/records/family_table.hpp"
#include "objects/named_object.hpp"

namespace tessark {

// The usual upper bound of a counted list of these objects.
inline constexpr std::size_t kNamedListLimit = 100000;

// A signed 64-bit decimal number: an optional sign and digits, nothing
// else; 0 when missing, malformed or out of range.
inline std::int64_t take_bag_i64(GroupBag& bag, std::string_view marker, std::int32_t code) {
    return parse_integer_text(trim_unicode_space(bag.take_text(marker, code))).value_or(0);
}

// --- Takers: one value of (marker, code) into a field ----------------------------

inline void bag_i32(GroupBag& b, std::string_view m, std::int32_t c, std::int32_t& f) { f = b.take_i32(m, c); }
inline void bag_i16(GroupBag& b, std::string_view m, std::int32_t c, std::int16_t& f) { f = b.take_i16(m, c); }
inline void bag_bool(GroupBag& b, std::string_view m, std::int32_t c, bool& f) { f = b.take_i32(m, c) != 0; }
inline void bag_f64(GroupBag& b, std::string_view m, std::int32_t c, double& f) { f = b.take_f64(m, c); }
inline void bag_text(GroupBag& b, std::string_view m, std::int32_t c, std::string& f) { f = b.take_text(m, c); }
inline void bag_handle(GroupBag& b, std::string_view m, std::int32_t c, Handle& f) { f = b.take_handle(m, c); }
// A colour number; a colour the object does not give keeps the field's
// default, as files that leave these colours out mean it.
inline void bag_color(GroupBag& b, std::string_view m, std::int32_t c, Color& f) {
    if (b.has_group_value(m, c)) f = color_from_index(b.take_i16(m, c));
}
// The low 8 bits of a 16-bit value.
inline void bag_byte(GroupBag& b, std::string_view m, std::int32_t c, std::uint8_t& f) {
    f = static_cast<std::uint8_t>(static_cast<std::uint16_t>(b.take_i16(m, c)) & 0xFF);
}
// The low 8 bits of a 32-bit value.
inline void bag_byte32(GroupBag& b, std::string_view m, std::int32_t c, std::uint8_t& f) {
    f = static_cast<std::uint8_t>(static_cast<std::uint32_t>(b.take_i32(m, c)) & 0xFF);
}
// A 64-bit value, held with the same bits.
inline void bag_u64(GroupBag& b, std::string_view m, std::int32_t c, std::uint64_t& f) {
    f = static_cast<std::uint64_t>(take_bag_i64(b, m, c));
}
inline void bag_point2(GroupBag& b, std::string_view m, std::int32_t c, Vector2& f) { f = b.take_point2(m, c); }
inline void bag_point3(GroupBag& b, std::string_view m, std::int32_t c, Vector3& f) { f = b.take_point3(m, c); }

// --- Rows ------------------------------------------------------------------------

template <typename S>
struct BagRow {
    std::string_view marker;
    std::int32_t code;
    void (*take)(GroupBag&, std::string_view, std::int32_t, S&);
};

template <typename S>
struct BagRows {
    template <auto M, auto T>
    static void member(GroupBag& b, std::string_view m, std::int32_t c, S& s) {
        T(b, m, c, s.*M);
    }
    // The member `M` (of `S`) filled by the taker `T`.
    template <auto M, auto T>
    static constexpr BagRow<S> at(std::string_view marker, std::int32_t code) {
        return BagRow<S>{marker, code, &member<M, T>};
    }
    // A row whose taker works on the whole value (array slots, nested parts).
    static constexpr BagRow<S> with(std::string_view marker, std::int32_t code,
                                    void (*take)(GroupBag&, std::string_view, std::int32_t, S&)) {
        return BagRow<S>{marker, code, take};
    }
    static void drop_value(GroupBag& b, std::string_view m, std::int32_t c, S&) { (void)b.take_text(m, c); }
    // A value taken and dropped: it keeps the code's later takes in step.
    static constexpr BagRow<S> drop(std::string_view marker, std::int32_t code) {
        return BagRow<S>{marker, code, &drop_value};
    }
};

// Slot `I` of the array member `M` filled by `T`.
template <auto M, std::size_t I, auto T, typename S>
void bag_slot(GroupBag& b, std::string_view m, std::int32_t c, S& s) {
    T(b, m, c, (s.*M)[I]);
}

template <typename S, std::size_t N>
void run_bag_rows(GroupBag& bag, const BagRow<S> (&rows)[N], S& s) {
    for (const BagRow<S>& r : rows) r.take(bag, r.marker, r.code, s);
}

// Whether the bag still holds a value of one of these codes.
inline bool bag_holds_any(const GroupBag& bag, std::string_view marker, std::initializer_list<std::int32_t> codes) {
    return std::any_of(codes.begin(), codes.end(), [&](std::int32_t c) { return bag.has_group_value(marker, c); });
}

// The items of a counted list. A count below 1 gives none; a larger one is
// an upper bound, cut to `limit`: the list ends where the values of its
// item codes run out (a count the values contradict reserves and makes
// nothing), or at an item that took no value at all. `item` takes one item
// and appends it.
template <typename Item>
void take_counted(GroupBag& bag, std::string_view marker, std::int64_t count, std::size_t limit,
                  std::initializer_list<std::int32_t> item_codes, Item&& item) {
    if (count < 1) return;
    const std::size_t n = static_cast<std::uint64_t>(count) > limit ? limit : static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < n; ++i) {
        if (!bag_holds_any(bag, marker, item_codes)) return;
        const std::size_t before = bag.value_count();
        item();
        if (bag.value_count() == before) return;
    }
}

// Three coordinates from codes c, c + 10 and c + 20 into out[at..at + 2].
inline void take_extents_corner(GroupBag& bag, std::string_view m, std::int32_t c, std::array<double, 6>& out,
                                std::size_t at) {
    const Vector3 p = bag.take_point3(m, c);
    out[at] = p.x;
    out[at + 1] = p.y;
    out[at + 2] = p.z;
}

// The place of a kind among the class-named kinds (its family member).
template <class K>
inline constexpr std::size_t named_kind = family_detail::AlternativeIndex<K, NamedObjectKind>::value;

// The kind readers of the class-named objects, by the kind they read (the
// record names that reach them come from the family's rows); each part's
// table is in its own file.
struct NamedKindReader {
    std::size_t alternative;
    NamedObjectKind (*read)(GroupBag& bag);
};
std::span<const NamedKindReader> named_render_kind_readers();
std::span<const NamedKindReader> named_data_kind_readers();
std::span<const NamedKindReader> named_view_kind_readers();
std::span<const NamedKindReader> named_point_cloud_kind_readers();
std::span<const NamedKindReader> named_view_rep_kind_readers();
std::span<const NamedKindReader> named_sun_kind_readers();

// The drawing's section view settings that a section view style gives.
SectionViewSettings section_view_settings_of(const SectionViewStyle& style);

// A kind whose values are its table's rows alone.
template <typename S, const auto& Rows>
NamedObjectKind read_by_bag_rows(GroupBag& bag) {
    S s;
    run_bag_rows(bag, Rows, s);
    return s;
}

}  // namespace tessark
