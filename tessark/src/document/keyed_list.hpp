#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessark {

// An insertion-ordered map from text keys to values: the storage of the name
// tables and the class collection. Iteration follows insertion order; a
// replaced value keeps its position.
template <typename V>
class KeyedList {
public:
    using Slot = std::pair<std::string, V>;

    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }

    std::optional<std::size_t> position(std::string_view key) const {
        const auto it = index_.find(std::string(key));
        if (it == index_.end()) return std::nullopt;
        return it->second;
    }
    bool contains(std::string_view key) const { return position(key).has_value(); }

    V* find(std::string_view key) {
        const auto p = position(key);
        return p ? &slots_[*p].second : nullptr;
    }
    const V* find(std::string_view key) const {
        const auto p = position(key);
        return p ? &slots_[*p].second : nullptr;
    }

    const std::string& key_at(std::size_t pos) const { return slots_.at(pos).first; }
    V& at(std::size_t pos) { return slots_.at(pos).second; }
    const V& at(std::size_t pos) const { return slots_.at(pos).second; }

    // Appends under a new key; returns false (and drops the value) when the
    // key is present.
    bool insert_new(std::string key, V value) {
        if (contains(key)) return false;
        index_.emplace(key, slots_.size());
        slots_.emplace_back(std::move(key), std::move(value));
        return true;
    }
    // Appends under a new key, or replaces the value in place.
    void insert_or_replace(std::string key, V value) {
        if (const auto p = position(key)) {
            slots_[*p].second = std::move(value);
            return;
        }
        index_.emplace(key, slots_.size());
        slots_.emplace_back(std::move(key), std::move(value));
    }
    bool erase(std::string_view key) {
        const auto p = position(key);
        if (!p) return false;
        index_.erase(std::string(key));
        slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(*p));
        for (std::size_t i = *p; i < slots_.size(); ++i) index_[slots_[i].first] = i;
        return true;
    }
    void clear() {
        slots_.clear();
        index_.clear();
    }
    void reserve(std::size_t n) {
        slots_.reserve(n);
        index_.reserve(n);
    }

    // Slots in order; the keys must not be changed through them.
    auto begin() { return slots_.begin(); }
    auto end() { return slots_.end(); }
    auto begin() const { return slots_.begin(); }
    auto end() const { return slots_.end(); }

private:
    std::vector<Slot> slots_;
    std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace tessark
