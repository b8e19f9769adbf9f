#pragma once
// Hash containers with a per-process random hash seed, and an insertion-
// ordered hash map (used for the name tables, the class list and the section
// lists, whose consumers walk the entries in the order they were added).
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace platform {

namespace hash_detail {

inline std::uint64_t fold(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

inline std::uint64_t make_seed() {
    std::uint64_t seed = 0;
    try {
        std::random_device device;
        seed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (...) {
        // No random source: the clock and an address still vary per run.
    }
    const auto ticks = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    int local = 0;
    seed ^= fold(ticks ^ 0x9E3779B97F4A7C15ull,
                 reinterpret_cast<std::uintptr_t>(&local) | 1u);
    return seed | 1u;
}

inline constexpr std::uint64_t kMul1 = 0xA0761D6478BD642Full;
inline constexpr std::uint64_t kMul2 = 0xE7037ED1A0B428DBull;
inline constexpr std::uint64_t kMul3 = 0x8EBC6AF09C88C6E3ull;

}  // namespace hash_detail

// The random seed of every hash of this process, chosen on first use.
inline std::uint64_t hash_seed() {
    static const std::uint64_t seed = hash_detail::make_seed();
    return seed;
}

// Seeded hash of a run of bytes (eight bytes per step, multiply-fold mixing).
inline std::size_t hash_bytes(const void* data, std::size_t size) {
    using namespace hash_detail;
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint64_t h = hash_seed() ^ fold(size ^ kMul1, kMul2);
    std::size_t n = size;
    while (n >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        h = fold(h ^ word ^ kMul1, kMul3 ^ hash_seed());
        p += 8;
        n -= 8;
    }
    if (n > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, n);
        h = fold(h ^ word ^ kMul2, kMul3 ^ hash_seed());
    }
    return static_cast<std::size_t>(fold(h ^ kMul1, size ^ kMul2));
}

inline std::size_t hash_integer(std::uint64_t value) {
    using namespace hash_detail;
    return static_cast<std::size_t>(fold(value ^ hash_seed(), kMul1) ^ value);
}

// The seeded hash. Texts hash their bytes (std::string, std::string_view and
// C strings alike, so that a string-keyed container can be searched with a
// view); integers and enumerations are mixed with the seed; other types mix
// their std::hash value with the seed.
template <typename T, typename = void>
struct SeededHash {
    std::size_t operator()(const T& value) const {
        return hash_integer(static_cast<std::uint64_t>(std::hash<T>{}(value)));
    }
};

template <typename T>
struct SeededHash<T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>>> {
    std::size_t operator()(T value) const { return hash_integer(static_cast<std::uint64_t>(value)); }
};

struct SeededStringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return hash_bytes(s.data(), s.size()); }
    std::size_t operator()(const std::string& s) const { return hash_bytes(s.data(), s.size()); }
    std::size_t operator()(const char* s) const { return (*this)(std::string_view(s)); }
};

template <>
struct SeededHash<std::string> : SeededStringHash {};
template <>
struct SeededHash<std::string_view> : SeededStringHash {};

// Unordered containers with the seeded hash; string keys accept views.
template <typename K, typename V, typename Hash = SeededHash<K>, typename Eq = std::equal_to<>>
using HashMap = std::unordered_map<K, V, Hash, Eq>;
template <typename K, typename Hash = SeededHash<K>, typename Eq = std::equal_to<>>
using HashSet = std::unordered_set<K, Hash, Eq>;

// A hash map that remembers the order in which keys were first inserted.
//
// Lookup, insertion and erasure take constant time on average. Entries live
// in one vector in insertion order; an open-addressing index (linear probing,
// backward-shift deletion) maps hashes to positions in it. Erasing leaves a
// hole that iteration skips; holes are squeezed out once they outnumber the
// live entries, keeping the order of the rest. Replacing the value of a key
// keeps its position; a key erased and inserted again goes to the end.
//
// Iteration yields std::pair<K, V>&: the key must not be changed through it.
// Insertion and erasure invalidate iterators and references.
template <typename K, typename V, typename Hash = SeededHash<K>, typename Eq = std::equal_to<>>
class OrderedMap {
public:
    using key_type = K;
    using mapped_type = V;
    using value_type = std::pair<K, V>;
    using size_type = std::size_t;

private:
    struct Entry {
        std::size_t hash;
        std::optional<value_type> item;
    };

    template <bool Const>
    class Iter {
        using EntryPtr = std::conditional_t<Const, const Entry*, Entry*>;

    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = OrderedMap::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, const value_type&, value_type&>;
        using pointer = std::conditional_t<Const, const value_type*, value_type*>;

        Iter() = default;
        Iter(EntryPtr at, EntryPtr end) : at_(at), end_(end) { skip_holes(); }
        // A mutable iterator converts to a constant one.
        template <bool C = Const, typename = std::enable_if_t<C>>
        Iter(const Iter<false>& other) : at_(other.at_), end_(other.end_) {}

        reference operator*() const { return *at_->item; }
        pointer operator->() const { return &*at_->item; }
        Iter& operator++() {
            ++at_;
            skip_holes();
            return *this;
        }
        Iter operator++(int) {
            Iter old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const Iter& a, const Iter& b) { return a.at_ == b.at_; }

    private:
        friend class OrderedMap;
        template <bool>
        friend class Iter;
        void skip_holes() {
            while (at_ != end_ && !at_->item) ++at_;
        }
        EntryPtr at_ = nullptr;
        EntryPtr end_ = nullptr;
    };

public:
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    OrderedMap() = default;
    explicit OrderedMap(const Hash& hash, const Eq& eq = Eq()) : hash_(hash), eq_(eq) {}

    size_type size() const { return live_; }
    bool empty() const { return live_ == 0; }

    void clear() {
        entries_.clear();
        index_.clear();
        live_ = 0;
    }

    void reserve(size_type count) {
        entries_.reserve(count);
        if (index_capacity_for(count) > index_.size()) rebuild_index(index_capacity_for(count));
    }

    iterator begin() { return {entries_.data(), entries_.data() + entries_.size()}; }
    iterator end() { return {entries_.data() + entries_.size(), entries_.data() + entries_.size()}; }
    const_iterator begin() const { return {entries_.data(), entries_.data() + entries_.size()}; }
    const_iterator end() const {
        return {entries_.data() + entries_.size(), entries_.data() + entries_.size()};
    }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    template <typename Q>
    iterator find(const Q& key) {
        const auto slot = find_slot(key, hash_(key));
        if (!slot) return end();
        return {entries_.data() + (index_[*slot] - 1), entries_.data() + entries_.size()};
    }
    template <typename Q>
    const_iterator find(const Q& key) const {
        return const_cast<OrderedMap*>(this)->find(key);
    }
    template <typename Q>
    bool contains(const Q& key) const {
        return find_slot(key, hash_(key)).has_value();
    }
    // The value of a key, or null.
    template <typename Q>
    V* get(const Q& key) {
        const auto it = find(key);
        return it == end() ? nullptr : &it->second;
    }
    template <typename Q>
    const V* get(const Q& key) const {
        return const_cast<OrderedMap*>(this)->get(key);
    }

    // Inserts the key with a value made from args unless the key is present;
    // returns the entry and whether it was inserted.
    template <typename... Args>
    std::pair<iterator, bool> try_emplace(K key, Args&&... args) {
        const std::size_t h = hash_(key);
        if (const auto slot = find_slot(key, h)) return {iterator_at(index_[*slot] - 1), false};
        return {append(h, std::move(key), V(std::forward<Args>(args)...)), true};
    }

    // Inserts the key or replaces its value in place (the entry keeps its
    // position); returns the entry and whether it was inserted.
    template <typename M>
    std::pair<iterator, bool> insert_or_assign(K key, M&& value) {
        const std::size_t h = hash_(key);
        if (const auto slot = find_slot(key, h)) {
            const std::size_t pos = index_[*slot] - 1;
            entries_[pos].item->second = std::forward<M>(value);
            return {iterator_at(pos), false};
        }
        return {append(h, std::move(key), V(std::forward<M>(value))), true};
    }

    V& operator[](K key) { return try_emplace(std::move(key)).first->second; }

    // Removes the key; the other entries keep their order. Returns whether
    // the key was present.
    template <typename Q>
    bool erase(const Q& key) {
        const auto slot = find_slot(key, hash_(key));
        if (!slot) return false;
        const std::size_t pos = index_[*slot] - 1;
        remove_slot(*slot);
        entries_[pos].item.reset();
        --live_;
        if (entries_.size() - live_ > live_ && entries_.size() - live_ >= 16) compact();
        return true;
    }

private:
    static constexpr std::size_t kMinIndex = 16;

    // The index stays at most half full.
    static std::size_t index_capacity_for(std::size_t count) {
        std::size_t cap = kMinIndex;
        while (cap < 2 * count) cap *= 2;
        return cap;
    }

    iterator iterator_at(std::size_t pos) {
        return {entries_.data() + pos, entries_.data() + entries_.size()};
    }

    template <typename Q>
    std::optional<std::size_t> find_slot(const Q& key, std::size_t h) const {
        if (index_.empty()) return std::nullopt;
        const std::size_t mask = index_.size() - 1;
        for (std::size_t slot = h & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t stored = index_[slot];
            if (stored == 0) return std::nullopt;
            const Entry& entry = entries_[stored - 1];
            if (entry.hash == h && eq_(entry.item->first, key)) return slot;
        }
    }

    iterator append(std::size_t h, K&& key, V&& value) {
        if (index_capacity_for(live_ + 1) > index_.size()) {
            rebuild_index(index_capacity_for(live_ + 1));
        }
        entries_.push_back(Entry{h, value_type(std::move(key), std::move(value))});
        ++live_;
        place(h, static_cast<std::uint32_t>(entries_.size()));
        return iterator_at(entries_.size() - 1);
    }

    void place(std::size_t h, std::uint32_t stored) {
        const std::size_t mask = index_.size() - 1;
        std::size_t slot = h & mask;
        while (index_[slot] != 0) slot = (slot + 1) & mask;
        index_[slot] = stored;
    }

    // Backward-shift deletion: later members of the probe run move up so
    // that no lookup stops early at the emptied slot.
    void remove_slot(std::size_t hole) {
        const std::size_t mask = index_.size() - 1;
        std::size_t next = (hole + 1) & mask;
        while (index_[next] != 0) {
            const std::size_t home = entries_[index_[next] - 1].hash & mask;
            // Move the member into the hole unless its home lies cyclically
            // within (hole, next].
            const bool stays = hole <= next ? (home > hole && home <= next)
                                            : (home > hole || home <= next);
            if (!stays) {
                index_[hole] = index_[next];
                hole = next;
            }
            next = (next + 1) & mask;
        }
        index_[hole] = 0;
    }

    void rebuild_index(std::size_t capacity) {
        index_.assign(capacity, 0);
        for (std::size_t pos = 0; pos < entries_.size(); ++pos) {
            if (entries_[pos].item) place(entries_[pos].hash, static_cast<std::uint32_t>(pos + 1));
        }
    }

    void compact() {
        std::size_t out = 0;
        for (std::size_t pos = 0; pos < entries_.size(); ++pos) {
            if (!entries_[pos].item) continue;
            if (out != pos) entries_[out] = std::move(entries_[pos]);
            ++out;
        }
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(out), entries_.end());
        rebuild_index(index_capacity_for(live_));
    }

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> index_;  // 0 = empty, else position in entries_ + 1
    std::size_t live_ = 0;
    [[no_unique_address]] Hash hash_{};
    [[no_unique_address]] Eq eq_{};
};

}  // namespace platform
