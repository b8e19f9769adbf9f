/*
 * Builds the string keys that table entries are stored under and compares names with only ASCII
 * letters folded. The key search reaches the table only through a callback, so it inserts nothing
 * itself.
 */
#include "document/table.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace tessark {

void insert_by_upper_name(Table<TextStyle>& table, TextStyle entry) {
    // The key needs its own statement, because the next one moves the entry away, name included.
    std::string key = to_upper_full(entry.name);
    table.entries.insert_or_assign(std::move(key), std::move(entry));
}

std::string unique_table_key(std::string_view upper_name, Handle handle, std::size_t entry_count,
                             const std::function<bool(const std::string&)>& taken) {
    std::string key(upper_name);
    if (!taken(key)) return key;
    std::string base = key;
    base.push_back('\0');
    // With "A" taken, handle 0x2A gives A, NUL, "2A"; if that is taken too, the loop tries A, NUL,
    // "42-1", then "42-2".
    std::string candidate = base + (handle != 0 ? fmt::format("{:X}", handle) : std::to_string(entry_count));
    for (std::uint64_t counter = 1; taken(candidate); ++counter)
        candidate = base + std::to_string(handle) + "-" + std::to_string(counter);
    return candidate;
}

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
    // Bytes outside a to z must match exactly, so UTF-8 "é" and "É" differ.
    auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return fold(x) == fold(y);
           });
}

std::string to_upper_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

void append_name_unique(NameList& list, std::string_view name) {
    // Dropping earlier spellings first leaves the newest one, at the end.
    std::erase_if(list, [&](const std::string& s) { return equals_ignore_ascii_case(s, name); });
    list.emplace_back(name);
}

bool contains_name_ignore_case(const NameList& list, std::string_view name) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& s) { return equals_ignore_ascii_case(s, name); });
}

}  // namespace tessark
