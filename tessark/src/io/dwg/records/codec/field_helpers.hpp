#pragma once
// Small field steps that several object kinds share. Each works in both
// directions, like the codec calls it builds on.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "document/color.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark::object_fields {

// The colour in the AC1018 form whatever the version (BS, BL colour word,
// RC flags and the names the flags announce; the names are dropped).
template <class C, class V>
void full_cmc(C& c, V& v) {
    if constexpr (C::kReading)
        v = c.reader().read_full_cmc_color();
    else
        c.data().write_full_cmc_color(v);
}

// A line-weight number (-1 by layer, -2 by block, -3 default, else
// hundredths of a millimetre) held in the low 16 bits of a BL or in a BS.
inline std::int16_t lineweight_number(const LineWeight& w) {
    switch (w.tag) {
        case LineWeight::Tag::ByLayer: return -1;
        case LineWeight::Tag::ByBlock: return -2;
        case LineWeight::Tag::Default: return -3;
        case LineWeight::Tag::Value: break;
    }
    return w.value;
}

template <class C, class V>
void lineweight_bl(C& c, V& w) {
    std::int32_t raw = 0;
    if constexpr (!C::kReading) raw = lineweight_number(w);
    c.bl(raw);
    if constexpr (C::kReading) w = lineweight_from_number(static_cast<std::int16_t>(raw & 0xFFFF));
}

template <class C, class V>
void lineweight_bs(C& c, V& w) {
    std::int16_t raw = 0;
    if constexpr (!C::kReading) raw = lineweight_number(w);
    c.bs(raw);
    if constexpr (C::kReading) w = lineweight_from_number(raw);
}

// A count cut to a ceiling when reading; written as it stands.
template <class C>
std::size_t capped(std::size_t n, std::size_t ceiling) {
    if constexpr (C::kReading) return std::min(n, ceiling);
    return n;
}

// A flag stored as a BL or BS that is "set" when not 0 (or, with `inverted`,
// when 0). Writing gives 1 or 0.
template <class C, class V>
void flag_bl(C& c, V& flag, bool inverted = false) {
    std::int32_t raw = 0;
    if constexpr (!C::kReading) raw = (static_cast<bool>(flag) != inverted) ? 1 : 0;
    c.bl(raw);
    if constexpr (C::kReading) flag = (raw != 0) != inverted;
}

template <class C, class V>
void flag_bit(C& c, V& flag, bool inverted) {
    bool raw = false;
    if constexpr (!C::kReading) raw = static_cast<bool>(flag) != inverted;
    c.b(raw);
    if constexpr (C::kReading) flag = raw != inverted;
}

// A handle that the model holds as 0 for none; the reference code is the
// one the writer stores.
template <class C, class V>
void handle(C& c, V& h, std::uint8_t code) {
    c.h(h, code);
}

}  // namespace tessark::object_fields
