#pragma once
// A hash table keyed by handle, for the tables that hold one entry per record
// of a drawing (the entity index, the handle map, the owner links of a
// build).
//
// A drawing's handles mostly run in steps of one, and the build and the
// writer visit them in that order. The table keeps each run of eight
// neighbouring handles in eight neighbouring slots: the low three bits of a
// handle pick its place within a group of slots, the seeded hash of the
// other bits picks the group. A visit in handle order then walks memory a
// group at a time instead of missing the cache once per handle, which is
// what made a node-based map's cost grow faster than the drawing. Handles
// that do not run (any other pattern) still spread as the seeded hash
// spreads them.
//
// Open addressing with linear probing and backward-shift erasure; the load
// stays at or below one half. Iteration runs in slot order, which depends on
// the process's hash seed: a caller that needs an order sorts.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "document/handle.hpp"
#include "platform/ordered_map.hpp"

namespace tessark {

template <typename V>
class HandleTable {
public:
    using key_type = Handle;
    using mapped_type = V;
    using value_type = std::pair<Handle, V>;
    using size_type = std::size_t;

    template <bool Const>
    class Iter {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = HandleTable::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, const value_type&, value_type&>;
        using pointer = std::conditional_t<Const, const value_type*, value_type*>;
        using Owner = std::conditional_t<Const, const HandleTable, HandleTable>;

        Iter() = default;
        Iter(Owner* table, std::size_t slot) : table_(table), slot_(slot) { skip_free(); }
        template <bool C = Const, std::enable_if_t<C, int> = 0>
        Iter(const Iter<false>& other) : table_(other.table_), slot_(other.slot_) {}

        reference operator*() const { return table_->slots_[slot_]; }
        pointer operator->() const { return &table_->slots_[slot_]; }
        Iter& operator++() {
            ++slot_;
            skip_free();
            return *this;
        }
        Iter operator++(int) {
            Iter before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iter& other) const { return slot_ == other.slot_; }

    private:
        friend class HandleTable;
        template <bool>
        friend class Iter;
        void skip_free() {
            const std::size_t n = table_->used_.size();
            while (slot_ < n && !table_->used_[slot_]) ++slot_;
        }
        Owner* table_ = nullptr;
        std::size_t slot_ = 0;
    };
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, slots_.size()); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, slots_.size()); }

    std::size_t size() const { return size_; }

    // The slots, for visiting the table in parts (one part per worker, say):
    // f(entry) for every entry whose slot lies in [first, last).
    std::size_t slot_count() const { return slots_.size(); }
    template <typename F>
    void for_each_in_slots(std::size_t first, std::size_t last, F&& f) const {
        for (std::size_t i = first; i < last && i < slots_.size(); ++i)
            if (used_[i]) f(slots_[i]);
    }
    bool empty() const { return size_ == 0; }

    void clear() {
        slots_.clear();
        used_.clear();
        size_ = 0;
        mask_ = 0;
    }

    // Room for `count` entries without growing.
    void reserve(std::size_t count) {
        const std::size_t wanted = slots_for(count);
        if (wanted > slots_.size()) rehash(wanted);
    }

    // Has the processor fetch the slots where h is held or would be placed,
    // ahead of its lookup or insertion: a caller that knows the next handles
    // it enters (a map read from a file) overlaps their cache misses instead
    // of taking them one at a time. Changes nothing.
    void prefetch(Handle h) const {
        if (slots_.empty()) return;
        const std::size_t i = home(h);
        __builtin_prefetch(used_.data() + i, 1);
        __builtin_prefetch(slots_.data() + i, 1);
    }

    iterator find(Handle h) { return iterator(this, locate(h)); }
    const_iterator find(Handle h) const { return const_iterator(this, locate(h)); }
    bool contains(Handle h) const { return locate(h) != slots_.size(); }
    std::size_t count(Handle h) const { return contains(h) ? 1 : 0; }

    V& at(Handle h) {
        const std::size_t i = locate(h);
        if (i == slots_.size()) throw std::out_of_range("HandleTable::at");
        return slots_[i].second;
    }
    const V& at(Handle h) const {
        const std::size_t i = locate(h);
        if (i == slots_.size()) throw std::out_of_range("HandleTable::at");
        return slots_[i].second;
    }

    V& operator[](Handle h) { return slots_[place(h).first].second; }

    template <typename M>
    std::pair<iterator, bool> insert_or_assign(Handle h, M&& value) {
        const auto [i, fresh] = place(h);
        slots_[i].second = std::forward<M>(value);
        return {iterator(this, i), fresh};
    }
    template <typename... Args>
    std::pair<iterator, bool> try_emplace(Handle h, Args&&... args) {
        const auto [i, fresh] = place(h);
        if (fresh) slots_[i].second = V(std::forward<Args>(args)...);
        return {iterator(this, i), fresh};
    }
    std::pair<iterator, bool> insert(const value_type& entry) { return try_emplace(entry.first, entry.second); }

    std::size_t erase(Handle h) {
        std::size_t i = locate(h);
        if (i == slots_.size()) return 0;
        // Backward shift: each later entry of the probe run that may live in
        // the freed slot moves into it, so that no search stops early.
        for (std::size_t j = (i + 1) & mask_; used_[j]; j = (j + 1) & mask_) {
            const std::size_t k = home(slots_[j].first);
            const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
            if (stays) continue;
            slots_[i] = std::move(slots_[j]);
            i = j;
        }
        slots_[i] = value_type{};
        used_[i] = 0;
        --size_;
        return 1;
    }

private:
    static constexpr unsigned kRunBits = 3;
    static constexpr Handle kRunMask = (Handle{1} << kRunBits) - 1;
    static constexpr std::size_t kSmallest = 16;

    static std::size_t slots_for(std::size_t count) {
        std::size_t n = kSmallest;
        while (n / 2 < count) n *= 2;
        return n;
    }

    std::size_t home(Handle h) const {
        const std::size_t group = platform::hash_integer(h >> kRunBits);
        return ((group << kRunBits) | static_cast<std::size_t>(h & kRunMask)) & mask_;
    }

    // The slot of h, or slots_.size() when h is not held.
    std::size_t locate(Handle h) const {
        if (size_ == 0) return slots_.size();
        for (std::size_t i = home(h);; i = (i + 1) & mask_) {
            if (!used_[i]) return slots_.size();
            if (slots_[i].first == h) return i;
        }
    }

    // The slot of h, made (with a default value) when h is not held yet.
    std::pair<std::size_t, bool> place(Handle h) {
        if ((size_ + 1) * 2 > slots_.size()) rehash(slots_for(size_ + 1));
        std::size_t i = home(h);
        for (; used_[i]; i = (i + 1) & mask_)
            if (slots_[i].first == h) return {i, false};
        slots_[i].first = h;
        slots_[i].second = V{};
        used_[i] = 1;
        ++size_;
        return {i, true};
    }

    void rehash(std::size_t slots) {
        std::vector<value_type> old_slots(slots);
        std::vector<std::uint8_t> old_used(slots, 0);
        old_slots.swap(slots_);
        old_used.swap(used_);
        mask_ = slots - 1;
        for (std::size_t j = 0; j < old_used.size(); ++j) {
            if (!old_used[j]) continue;
            std::size_t i = home(old_slots[j].first);
            while (used_[i]) i = (i + 1) & mask_;
            slots_[i] = std::move(old_slots[j]);
            used_[i] = 1;
        }
    }

    std::vector<value_type> slots_;
    std::vector<std::uint8_t> used_;
    std::size_t size_ = 0;
    std::size_t mask_ = 0;
};

}  // namespace tessark
