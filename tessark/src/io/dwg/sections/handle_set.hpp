#pragma once
// A set of record handles for the writer's per-record bookkeeping. The
// handles of a drawing are mostly dense, so those of a range chosen once
// (`cover`, `size_for`) are bits of one bitmap over that range; others go to
// an open-addressing table with linear probing (4-byte slots for handles
// below 2^32 - 1, a table of 8-byte ones for the rest). Inserting allocates
// nothing while the table is less than half full, and a lookup touches one
// place of memory. A set costs what it holds: its bitmap spans a range only
// where the handles expected in it are dense enough that the bits take no
// more room than the table would.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/handle.hpp"
#include "platform/ordered_map.hpp"

namespace tessark {

class FlatHandleSet {
public:
    // The most handles the bitmap covers (1 MB of bits).
    static constexpr std::uint64_t kMaxBitmapHandles = std::uint64_t{1} << 23;

    // Lets the bitmap cover the handles below `limit` (capped) from where it
    // starts (handle 0 for a set without one); handles already in the table
    // stay there.
    void cover(std::uint64_t limit) {
        limit = std::min(limit - std::min(limit, first_), kMaxBitmapHandles);
        const std::size_t words = static_cast<std::size_t>((limit + 63) / 64);
        if (words > bits_.size()) bits_.resize(words, 0);
    }

    // Widens the bitmap, where the set has one (an empty one too, placed by
    // `size_for` at the fresh handles), to the handles below `limit` when
    // `more` handles are about to join: as far as the widened range stays
    // as dense as `size_for` asks.
    void widen(std::uint64_t limit, std::size_t more) {
        if ((bits_.empty() && first_ == 0) || limit <= first_) return;
        if ((limit - first_) / kBitsPerHandle <= count_ + more) cover(limit);
    }

    // Readies an empty set for about `expected` handles, most of them in
    // [first, limit), the rest fresh ones given out in order from `fresh`
    // on: a bitmap over the range where its bits take no more room than the
    // table's slots for them would (`kBitsPerHandle`) and it stays within
    // the cap; else room in the table, and a bitmap that starts empty at
    // `fresh`, which the fresh handles widen as they come (or `widen` at
    // once) instead of entering the table.
    void size_for(Handle first, Handle limit, std::size_t expected) { size_for(first, limit, expected, limit); }
    void size_for(Handle first, Handle limit, std::size_t expected, Handle fresh) {
        const std::uint64_t span = limit > first ? limit - first : 0;
        const std::uint64_t table_bits = std::uint64_t{kBitsPerHandle} * std::max<std::size_t>(expected, 1);
        const bool unused = empty() && bits_.empty();
        if (unused && span <= std::min(table_bits, kMaxBitmapHandles)) {
            first_ = first / 64 * 64;
            cover(limit);
        } else {
            reserve(expected);
            if (unused) first_ = fresh / 64 * 64;
        }
    }

    // True when the handle was not in the set.
    bool insert(Handle h) {
        if (h == kEmpty) {
            const bool added = !has_max_;
            has_max_ = true;
            count_ += added ? 1 : 0;
            return added;
        }
        // A handle a little past the bitmap (the writer's fresh handles, given
        // out above the drawing's own) widens it rather than entering the
        // table; only handles far past it go there. It widens only as far as
        // the handles it holds stay as dense as `size_for` asks: sparse
        // handles climbing in small steps would otherwise double it up to
        // its cap.
        if (!in_bitmap(h) && h >= first_ && h - first_ < kMaxBitmapHandles &&
            (h - first_) / 64 < 2 * bits_.size() + kGrowthWords) {
            const std::uint64_t span = std::max<std::uint64_t>(h - first_ + 1, 2 * 64 * bits_.size());
            if (span <= kBitsPerHandle * (count_ + 1) + 64 * kGrowthWords) cover(first_ + span);
        }
        if (in_bitmap(h)) {
            std::uint64_t& word = bits_[word_of(h)];
            const std::uint64_t bit = std::uint64_t{1} << (h % 64);
            if (word & bit) return false;
            if (in_table(h)) return false;
            word |= bit;
            ++count_;
            return true;
        }
        const bool added = is_narrow(h) ? narrow_.insert(static_cast<std::uint32_t>(h)) : wide_.insert(h);
        if (!added) return false;
        ++count_;
        table_min_ = std::min(table_min_, h);
        return true;
    }

    // Takes the handle out; true when it was in the set. The bitmap keeps
    // its cover.
    bool erase(Handle h) {
        if (h == kEmpty) {
            if (!has_max_) return false;
            has_max_ = false;
            --count_;
            return true;
        }
        if (in_bitmap(h)) {
            std::uint64_t& word = bits_[word_of(h)];
            const std::uint64_t bit = std::uint64_t{1} << (h % 64);
            if (word & bit) {
                word &= ~bit;
                --count_;
                return true;
            }
        }
        if (h < table_min_) return false;
        const bool gone = is_narrow(h) ? narrow_.erase(static_cast<std::uint32_t>(h)) : wide_.erase(h);
        if (gone) --count_;
        return gone;
    }

    bool contains(Handle h) const {
        if (h == kEmpty) return has_max_;
        if (in_bitmap(h) && (bits_[word_of(h)] >> (h % 64) & 1u)) return true;
        return in_table(h);
    }

    // Room for `n` handles outside the bitmap without growing (those below
    // 2^32 - 1, as a drawing's are).
    void reserve(std::size_t n) { narrow_.reserve(n); }

    std::size_t size() const { return count_; }
    // The bytes the set holds for its bitmap and its tables.
    std::size_t bytes_held() const {
        return bits_.capacity() * sizeof(std::uint64_t) + narrow_.bytes_held() + wide_.bytes_held();
    }
    bool empty() const { return count_ == 0; }

    bool operator==(const FlatHandleSet& o) const {
        if (count_ != o.count_ || has_max_ != o.has_max_) return false;
        for (std::size_t w = 0; w < bits_.size(); ++w)
            for (std::uint64_t word = bits_[w]; word != 0; word &= word - 1)
                if (!o.contains(first_ + w * 64 + static_cast<std::uint64_t>(__builtin_ctzll(word)))) return false;
        const auto in_other = [&](Handle h) { return o.contains(h); };
        return narrow_.all_of(in_other) && wide_.all_of(in_other);
    }

private:
    static constexpr Handle kEmpty = ~Handle{0};

    // An open-addressing table of keys with linear probing, kept at most
    // half full; the key with all bits set marks a free slot. Handles below
    // 2^32 - 1 take 4-byte slots: a drawing's handles, sparse ones too, fit
    // them, and a table of half the size is half the memory touched.
    template <class Key>
    class ProbeTable {
    public:
        static constexpr Key kFree = static_cast<Key>(~Key{0});

        bool contains(Key k) const {
            if (slots_.empty()) return false;
            for (std::size_t i = home(k); slots_[i] != kFree; i = (i + 1) & mask())
                if (slots_[i] == k) return true;
            return false;
        }

        bool insert(Key k) {
            if ((count_ + 1) * 2 > slots_.size()) grow((count_ + 1) * 2);
            std::size_t i = home(k);
            while (slots_[i] != kFree) {
                if (slots_[i] == k) return false;
                i = (i + 1) & mask();
            }
            slots_[i] = k;
            ++count_;
            return true;
        }

        bool erase(Key k) {
            if (slots_.empty()) return false;
            std::size_t i = home(k);
            while (slots_[i] != k) {
                if (slots_[i] == kFree) return false;
                i = (i + 1) & mask();
            }
            // The keys probed past the freed slot move back into it where
            // their own slot lies at or before it, so that every key stays
            // reachable from its own slot without gaps.
            for (std::size_t j = (i + 1) & mask(); slots_[j] != kFree; j = (j + 1) & mask()) {
                const std::size_t h = home(slots_[j]);
                const bool between = i <= j ? (h > i && h <= j) : (h > i || h <= j);
                if (!between) {
                    slots_[i] = slots_[j];
                    i = j;
                }
            }
            slots_[i] = kFree;
            --count_;
            return true;
        }

        void reserve(std::size_t n) {
            if (n * 2 > slots_.size()) grow(n * 2);
        }

        template <class Pred>
        bool all_of(const Pred& pred) const {
            for (const Key k : slots_)
                if (k != kFree && !pred(Handle{k})) return false;
            return true;
        }

        std::size_t bytes_held() const { return slots_.capacity() * sizeof(Key); }

    private:
        std::size_t mask() const { return slots_.size() - 1; }
        std::size_t home(Key k) const { return platform::hash_integer(k) & mask(); }

        void grow(std::size_t at_least) {
            std::size_t n = 16;
            while (n < at_least) n *= 2;
            std::vector<Key> old = std::move(slots_);
            slots_.assign(n, kFree);
            for (const Key k : old) {
                if (k == kFree) continue;
                std::size_t i = home(k);
                while (slots_[i] != kFree) i = (i + 1) & mask();
                slots_[i] = k;
            }
        }

        std::vector<Key> slots_;
        std::size_t count_ = 0;
    };

    // The most bits of a bitmap's range per handle expected in it: what a
    // table slot of a drawing's handle takes at most half full.
    static constexpr std::uint64_t kBitsPerHandle = 2 * 8 * sizeof(std::uint32_t);
    // How far past the bitmap's end (in words of 64 handles) a handle may
    // lie and still widen it.
    static constexpr std::size_t kGrowthWords = 64;

    static bool is_narrow(Handle h) { return h < ProbeTable<std::uint32_t>::kFree; }
    bool in_bitmap(Handle h) const { return h >= first_ && (h - first_) / 64 < bits_.size(); }
    std::size_t word_of(Handle h) const { return static_cast<std::size_t>((h - first_) / 64); }

    bool in_table(Handle h) const {
        if (h == kEmpty || h < table_min_) return false;
        return is_narrow(h) ? narrow_.contains(static_cast<std::uint32_t>(h)) : wide_.contains(h);
    }

    std::vector<std::uint64_t> bits_;  // from handle `first_` on
    Handle first_ = 0;                 // a multiple of 64
    ProbeTable<std::uint32_t> narrow_;  // handles below 2^32 - 1 outside the bitmap
    ProbeTable<Handle> wide_;           // the others outside it
    std::size_t count_ = 0;             // handles in the set
    Handle table_min_ = kEmpty;         // the least handle in the tables (kEmpty: none)
    bool has_max_ = false;         // the handle that marks empty slots
};

}  // namespace tessark
