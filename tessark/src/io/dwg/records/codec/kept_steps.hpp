#pragma once
// Field steps for values that the model holds mapped or cut while the
// record's own form is kept beside them (`KeptValue`), so that a record
// written back for its own version gives the bits it was read with, and a
// model changed since (or never read) is written from what it says.
#include <concepts>
#include <cstddef>
#include <cstdint>

#include "document/kept_value.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

// A code held as its model value: `map` gives the model value of a stored
// code and `step` is the codec call of the code (`c.bs`, `c.rc`, ...).
// Reading keeps the code when the model value does not give it back;
// writing gives the kept code while it still maps to the model value, else
// the model value itself. Returns the code read or written.
template <class T, class C, class V, class K, class Map, class Step>
T mapped_code(C& /*codec*/, V& value, K& kept, Map map, Step&& step) {
    T code{};
    if constexpr (!C::kReading) {
        code = static_cast<T>(value);
        if (kept.stored && map(*kept.stored) == value) code = *kept.stored;
    }
    step(code);
    if constexpr (C::kReading) {
        value = map(code);
        if (static_cast<T>(value) != code)
            kept.stored = code;
        else
            kept.stored.reset();
    }
    return code;
}

// A BL count of items that each take at least `min_item_bits` bits. A
// record may store a negative count, which means no items: it is kept and
// written again while the list is still empty. Reading bounds the count by
// the bits the record has left (`count_was_bounded` then tells).
template <class C, class K>
std::size_t signed_count_bl(C& c, std::size_t n, unsigned min_item_bits, K& kept) {
    std::int32_t raw = 0;
    if constexpr (!C::kReading) raw = n == 0 && kept.stored ? *kept.stored : static_cast<std::int32_t>(n);
    c.bl(raw);
    if constexpr (C::kReading) {
        if (raw < 0)
            kept.stored = raw;
        else
            kept.stored.reset();
        return c.bounded(raw, min_item_bits);
    }
    return n;
}

}  // namespace tessark
