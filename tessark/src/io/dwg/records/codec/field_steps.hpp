#pragma once
// Field steps built on the codec calls, shared by every kind. Each works in
// both directions: `C` is `RecordReadCodec` or `RecordWriteCodec`, and `V`
// the model's field (const when writing). Included by record_codec.hpp.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "document/color.hpp"
#include "document/handle.hpp"

namespace tessark {

// --- colours -------------------------------------------------------------------

// The colour in the AC1018 form whatever the version (BS, BL colour word,
// RC flags and the names the flags announce; the names are dropped).
template <class C, class V>
void full_cmc(C& c, V& v) {
    if constexpr (C::kReading)
        v = c.reader().read_full_cmc_color();
    else
        c.data().write_full_cmc_color(v);
}

// --- line weights --------------------------------------------------------------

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

// --- counts --------------------------------------------------------------------

// A count cut to a ceiling when reading; written as it stands.
template <class C>
std::size_t capped(std::size_t n, std::size_t ceiling) {
    if constexpr (C::kReading) return std::min(n, ceiling);
    return n;
}

// --- flags and mapped numbers ----------------------------------------------------

// A flag stored as a BL that is "set" when not 0 (or, with `inverted`, when
// 0). Writing gives 1 or 0.
template <class C, class V>
void flag_bl(C& c, V& flag, bool inverted = false) {
    std::int32_t raw = 0;
    if constexpr (!C::kReading) raw = (static_cast<bool>(flag) != inverted) ? 1 : 0;
    c.bl(raw);
    if constexpr (C::kReading) flag = (raw != 0) != inverted;
}

// A flag stored as a bit, with `inverted` its sense turned around.
template <class C, class V>
void flag_bit(C& c, V& flag, bool inverted) {
    bool raw = false;
    if constexpr (!C::kReading) raw = static_cast<bool>(flag) != inverted;
    c.b(raw);
    if constexpr (C::kReading) flag = raw != inverted;
}

// An RC field held in a wider integer of the model.
template <class C, class V>
void rc_as(C& c, V& v) {
    std::uint8_t raw = C::kReading ? 0 : static_cast<std::uint8_t>(v);
    c.rc(raw);
    if constexpr (C::kReading) v = static_cast<std::remove_cvref_t<V>>(raw);
}

// A 16-bit code held as its model value: `map` gives the model value of a
// stored code. A stored code that the model value does not give back is
// kept in `raw` and written again while it still maps to the model value;
// otherwise the model value is written as it stands.
template <class C, class V, class Raw, class Map>
void mapped_bs(C& c, V& v, Raw& raw, Map map) {
    std::int16_t code = 0;
    if constexpr (!C::kReading) {
        code = static_cast<std::int16_t>(v);
        if (raw && static_cast<std::int16_t>(map(*raw)) == code) code = *raw;
    }
    c.bs(code);
    if constexpr (C::kReading) {
        v = map(code);
        if (code != static_cast<std::int16_t>(v))
            raw = code;
        else
            raw.reset();
    }
}

// --- handles -------------------------------------------------------------------

// A handle written into the main stream (the sort handles of a draw-order
// table): relative to the record's own handle when read, written with code 0.
template <class C, class V>
void main_stream_handle(C& c, V& h) {
    if constexpr (C::kVisiting)
        c.h(h, 0, kNamesKeptRecord);  // a sort handle: an entity's, or an order of its own
    else if constexpr (C::kReading)
        h = c.reader().main.read_handle_reference(c.reader().own_handle);
    else
        c.data().write_handle_reference(0, h);
}

}  // namespace tessark
