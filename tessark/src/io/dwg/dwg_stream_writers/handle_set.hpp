#pragma once
// A set of record handles for the writer's per-record bookkeeping: open
// addressing with linear probing in one array, so that inserting a record's
// handle allocates nothing (the array doubles when half full) and a lookup
// touches one place of memory. Handle 0 is kept beside the array.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/handle.hpp"
#include "platform/ordered_map.hpp"

namespace tessark {

class FlatHandleSet {
public:
    // True when the handle was not in the set.
    bool insert(Handle h) {
        if (h == 0) {
            const bool added = !has_zero_;
            has_zero_ = true;
            return added;
        }
        if ((count_ + 1) * 2 > slots_.size()) grow((count_ + 1) * 2);
        std::size_t i = slot_of(h);
        while (slots_[i] != 0) {
            if (slots_[i] == h) return false;
            i = (i + 1) & (slots_.size() - 1);
        }
        slots_[i] = h;
        ++count_;
        return true;
    }

    bool contains(Handle h) const {
        if (h == 0) return has_zero_;
        if (slots_.empty()) return false;
        std::size_t i = slot_of(h);
        while (slots_[i] != 0) {
            if (slots_[i] == h) return true;
            i = (i + 1) & (slots_.size() - 1);
        }
        return false;
    }

    // Room for `n` handles without growing.
    void reserve(std::size_t n) {
        if (n * 2 > slots_.size()) grow(n * 2);
    }

    std::size_t size() const { return count_ + (has_zero_ ? 1 : 0); }
    bool empty() const { return size() == 0; }

    bool operator==(const FlatHandleSet& o) const {
        if (size() != o.size() || has_zero_ != o.has_zero_) return false;
        for (const Handle h : slots_)
            if (h != 0 && !o.contains(h)) return false;
        return true;
    }

private:
    std::size_t slot_of(Handle h) const {
        return platform::hash_integer(h) & (slots_.size() - 1);
    }

    void grow(std::size_t at_least) {
        std::size_t n = 16;
        while (n < at_least) n *= 2;
        std::vector<Handle> old = std::move(slots_);
        slots_.assign(n, 0);
        for (const Handle h : old) {
            if (h == 0) continue;
            std::size_t i = slot_of(h);
            while (slots_[i] != 0) i = (i + 1) & (n - 1);
            slots_[i] = h;
        }
    }

    std::vector<Handle> slots_;
    std::size_t count_ = 0;  // handles in `slots_`
    bool has_zero_ = false;
};

}  // namespace tessark
