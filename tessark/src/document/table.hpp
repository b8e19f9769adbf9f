#pragma once
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/handle.hpp"
#include "document/table_entries.hpp"
#include "document/unicode_upper.hpp"
#include "platform/ordered_map.hpp"

namespace tessark {

// A symbol table: entries keyed by the upper-cased entry name, in insertion
// order, with the handle of the table's control object.
template <typename E>
struct Table {
    using Entries = platform::OrderedMap<std::string, E>;
    Entries entries;
    Handle control_handle = 0;

    std::size_t size() const { return entries.size(); }
    // Lookup by name: the key of a name is its upper-cased form.
    E* get(std::string_view name) { return entries.get(to_upper_full(name)); }
    const E* get(std::string_view name) const { return entries.get(to_upper_full(name)); }
    bool contains(std::string_view name) const { return entries.contains(to_upper_full(name)); }
    // The entry's position in insertion order, or none.
    std::optional<std::size_t> position(std::string_view name) const {
        const std::string key = to_upper_full(name);
        std::size_t pos = 0;
        for (const auto& slot : entries) {
            if (slot.first == key) return pos;
            ++pos;
        }
        return std::nullopt;
    }
};

// The result of adding an entry: an error text for a duplicate name.
using TableAddResult = std::expected<void, std::string>;

// Appends the entry under its upper-cased name, or refuses it when that key is
// present ("Entry '<name as given>' already exists in table").
template <typename E>
TableAddResult add_table_entry(Table<E>& table, E entry) {
    std::string key = to_upper_full(entry.name);
    if (table.entries.contains(key)) return std::unexpected("Entry '" + entry.name + "' already exists in table");
    table.entries.try_emplace(std::move(key), std::move(entry));
    return {};
}

inline TableAddResult add_layer(Table<Layer>& t, Layer e) { return add_table_entry(t, std::move(e)); }
inline TableAddResult add_line_type(Table<LineType>& t, LineType e) { return add_table_entry(t, std::move(e)); }
inline TableAddResult add_block_record(Table<BlockRecord>& t, BlockRecord e) {
    return add_table_entry(t, std::move(e));
}
inline TableAddResult add_dim_style(Table<DimStyle>& t, DimStyle e) { return add_table_entry(t, std::move(e)); }
inline TableAddResult add_app_id(Table<AppId>& t, AppId e) { return add_table_entry(t, std::move(e)); }

// Gives the entry under `key` the name `new_name` and moves it to that name's
// key, at the end of the table's order. Returns the entry's former name; none,
// and the table unchanged, when no entry is under `key` or the new name's key
// is taken.
template <typename E>
std::optional<std::string> rename_table_entry(Table<E>& table, const std::string& key, std::string new_name) {
    const E* found = table.entries.get(key);
    if (!found || table.contains(new_name)) return std::nullopt;
    E entry = *found;
    table.entries.erase(key);
    std::string old_name = std::exchange(entry.name, std::move(new_name));
    std::string new_key = to_upper_full(entry.name);
    table.entries.try_emplace(std::move(new_key), std::move(entry));
    return old_name;
}

// Inserts under the upper-cased name; an entry of the same key is replaced in
// its position.
void insert_by_upper_name(Table<TextStyle>& table, TextStyle entry);

// The key `make_unique_name` gives an entry with this name and handle: the
// upper-cased name when it is free; else the name, one NUL character and the
// handle in upper-case hexadecimal without prefix (the number of entries when
// the handle is 0); while that is taken, the name, NUL, the handle in decimal,
// "-" and a counter from 1.
std::string unique_table_key(std::string_view upper_name, Handle handle, std::size_t entry_count,
                             const std::function<bool(const std::string&)>& taken);

// Inserts under `unique_table_key`, so that several entries may carry one
// name (viewports, viewport entity headers, text styles without a name). The
// entry's name is not changed.
template <typename E>
void make_unique_name(Table<E>& table, E entry) {
    std::string key = unique_table_key(to_upper_full(entry.name), entry.handle, table.entries.size(),
                                       [&](const std::string& k) { return table.entries.contains(k); });
    table.entries.try_emplace(std::move(key), std::move(entry));
}

// Name lists whose texts differ under ASCII case-insensitive comparison.
using NameList = std::vector<std::string>;
void append_name_unique(NameList& list, std::string_view name);
bool contains_name_ignore_case(const NameList& list, std::string_view name);

// ASCII case-insensitive equality of two texts.
bool equals_ignore_ascii_case(std::string_view a, std::string_view b);
// ASCII letters upper-cased, every other byte unchanged.
std::string to_upper_ascii(std::string_view s);

}  // namespace tessark
