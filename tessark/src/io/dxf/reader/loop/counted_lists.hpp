#pragma once
// Counted lists of the DXF object readers: a list whose record gives its
// count has as many entries as the count says, the entries whose pairs are
// missing taking their zero values; a count that asks for far more entries
// than the record holds is damage, and the list then keeps the entries
// present.
#include <cstddef>

namespace tessark {

// The most entries of a counted list that are made up of zero values.
inline constexpr std::size_t kMostDefaultEntries = 256;

// The entries a counted list gets when `present` of its `counted` entries
// have pairs.
inline std::size_t filled_entries(std::size_t counted, std::size_t present) {
    if (present >= counted) return counted;
    return counted - present <= kMostDefaultEntries ? counted : present;
}

// A counted list read from the pairs present, brought to its count.
template <class V>
void fill_to_count(V& list, std::size_t counted) {
    if (list.size() < counted) list.resize(filled_entries(counted, list.size()));
}

}  // namespace tessark
