#include "io/dwg/records/record_type_codes.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "document/unicode_upper.hpp"

namespace tessark {

namespace {

constexpr std::size_t kCatalogueSize = std::size(kClassTypeCodes);

// The catalogue's positions ordered by name, so that a name is found by a
// binary search: every drawing's class table (a few hundred names) is
// looked up once per read.
constexpr std::array<std::uint8_t, kCatalogueSize> kByName = [] {
    static_assert(kCatalogueSize <= 255);
    std::array<std::uint8_t, kCatalogueSize> order{};
    for (std::size_t i = 0; i < kCatalogueSize; ++i) order[i] = static_cast<std::uint8_t>(i);
    // Equal names keep their catalogue order: the first one is the one the
    // catalogue gives.
    std::sort(order.begin(), order.end(), [](std::uint8_t a, std::uint8_t b) {
        const std::string_view x = kClassTypeCodes[a].dxf_name, y = kClassTypeCodes[b].dxf_name;
        return x < y || (x == y && a < b);
    });
    return order;
}();

constexpr std::size_t kLongestName = [] {
    std::size_t n = 0;
    for (const ClassTypeCode& c : kClassTypeCodes) n = std::max(n, c.dxf_name.size());
    return n;
}();

std::optional<ClassTypeCode> entry_of_upper_name(std::string_view upper) {
    const auto it = std::lower_bound(kByName.begin(), kByName.end(), upper, [](std::uint8_t i, std::string_view n) {
        return kClassTypeCodes[i].dxf_name < n;
    });
    if (it == kByName.end() || kClassTypeCodes[*it].dxf_name != upper) return std::nullopt;
    return kClassTypeCodes[*it];
}

}  // namespace

std::optional<ClassTypeCode> class_type_code_entry_any_case(std::string_view dxf_name) {
    // A name of ASCII bytes is upper-cased here, without a string; any other
    // byte takes the full upper-casing (some letters beyond ASCII have an
    // ASCII upper case).
    if (std::all_of(dxf_name.begin(), dxf_name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        if (dxf_name.size() > kLongestName) return std::nullopt;
        std::array<char, kLongestName> upper{};
        for (std::size_t i = 0; i < dxf_name.size(); ++i) {
            const char c = dxf_name[i];
            upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        }
        return entry_of_upper_name(std::string_view(upper.data(), dxf_name.size()));
    }
    return entry_of_upper_name(to_upper_full(dxf_name));
}

std::optional<std::uint16_t> record_type_code_for_class(std::string_view dxf_name) {
    const auto entry = class_type_code_entry_any_case(dxf_name);
    return entry ? std::optional<std::uint16_t>(entry->code) : std::nullopt;
}

std::optional<std::string_view> class_name_of_type_code(std::uint16_t code) {
    for (const ClassTypeCode& c : kClassTypeCodes)
        if (c.code == code) return c.dxf_name;
    return std::nullopt;
}

}  // namespace tessark
