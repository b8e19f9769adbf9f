#pragma once
// Lower bound in a sorted sequence, searched outwards from where the last
// search ended: a run of lookups in nearly ascending order then costs a
// step or two each instead of a bisection of the whole sequence.
#include <algorithm>
#include <cstddef>
#include <span>

namespace tessark {

// The first place whose key is not below `key` (items.size() when none);
// `at` is where the last search ended and moves to this one's answer.
template <class T, class Key, class KeyOf>
std::size_t lower_bound_near(std::span<const T> items, const Key& key, std::size_t& at, KeyOf key_of) {
    const std::size_t n = items.size();
    const std::size_t from = std::min(at, n);
    // The answer lies in [lo, hi]: the search doubles its step away from
    // `from` until it has passed the key, then bisects what it stepped over.
    std::size_t lo = 0, hi = n;
    if (from < n && key_of(items[from]) < key) {
        lo = from + 1;
        for (std::size_t step = 1;; step *= 2) {
            const std::size_t probe = from + step;
            if (probe >= n) break;
            if (!(key_of(items[probe]) < key)) {
                hi = probe;
                break;
            }
            lo = probe + 1;
        }
    } else {
        hi = from;
        for (std::size_t step = 1;; step *= 2) {
            if (step > from) break;
            const std::size_t probe = from - step;
            if (key_of(items[probe]) < key) {
                lo = probe + 1;
                break;
            }
            hi = probe;
        }
    }
    const auto found = std::partition_point(items.begin() + static_cast<std::ptrdiff_t>(lo),
                                            items.begin() + static_cast<std::ptrdiff_t>(hi),
                                            [&](const T& item) { return key_of(item) < key; });
    at = static_cast<std::size_t>(found - items.begin());
    return at;
}

}  // namespace tessark
