// Header variables prepared for writing from what the record writer wrote.
#include "io/dwg/sections/header_preparation.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "document/renumber_handles.hpp"

namespace tessark {

namespace {

template <typename E>
bool table_has_handle(const Table<E>& table, Handle h) {
    for (const auto& [key, entry] : table.entries)
        if (entry.handle == h) return true;
    return false;
}

template <typename E>
std::optional<Handle> handle_of_name(const Table<E>& table, std::string_view name) {
    if (const E* e = table.get(name)) return e->handle;
    return std::nullopt;
}

// Keeps a current-entry handle that names an entry, else the "Standard" entry's, else 0.
template <typename E>
Handle current_or_standard(const Table<E>& table, Handle current) {
    if (current != 0 && table_has_handle(table, current)) return current;
    return handle_of_name(table, "Standard").value_or(0);
}

bool ascii_equal_ignore_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The root dictionary: the header's when the document holds that object,
// else the owner-less dictionary with the most entries (the larger handle on
// equal counts).
const NonGraphicalObject* find_root_dictionary(const Document& doc) {
    const Handle named = doc.header.named_objects_dictionary_handle;
    if (named != 0)
        if (auto it = doc.objects.find(named); it != doc.objects.end()) return &it->second;
    const NonGraphicalObject* best = nullptr;
    const Dictionary* best_dict = nullptr;
    for (const auto& [handle, object] : doc.objects) {
        const auto* d = std::get_if<Dictionary>(&object.value);
        if (d == nullptr || d->owner_handle != 0) continue;
        if (best_dict == nullptr || d->entries.size() > best_dict->entries.size() ||
            (d->entries.size() == best_dict->entries.size() && d->handle > best_dict->handle)) {
            best = &object;
            best_dict = d;
        }
    }
    return best;
}

Handle entry_handle(const Dictionary& dict, std::string_view name) {
    for (const auto& e : dict.entries)
        if (ascii_equal_ignore_case(e.name, name)) return e.handle;
    return 0;
}

}  // namespace

HeaderVariables prepare_header_for_write(const Document& doc, std::span<const ObjectMapEntry> written,
                                         const std::optional<BoundingBox>& extents) {
    HeaderVariables h = doc.header;

    // 1. Handle seed above every written handle.
    Handle largest = 0;
    for (const auto& e : written) largest = std::max(largest, e.handle);
    if (h.HANDSEED <= largest) h.HANDSEED = largest + 1;

    // 2. Root dictionary and its standard entries.
    const NonGraphicalObject* root = find_root_dictionary(doc);
    const Dictionary* root_dict = root ? std::get_if<Dictionary>(&root->value) : nullptr;
    struct Entry {
        Handle HeaderVariables::*field;
        std::string_view name;
    };
    static constexpr Entry kEntries[] = {
        {&HeaderVariables::group_dictionary_handle, "ACAD_GROUP"},
        {&HeaderVariables::mlinestyle_dictionary_handle, "ACAD_MLINESTYLE"},
        {&HeaderVariables::layout_dictionary_handle, "ACAD_LAYOUT"},
        {&HeaderVariables::plotsettings_dictionary_handle, "ACAD_PLOTSETTINGS"},
        {&HeaderVariables::plotstylename_dictionary_handle, "ACAD_PLOTSTYLENAME"},
        {&HeaderVariables::material_dictionary_handle, "ACAD_MATERIAL"},
        {&HeaderVariables::color_dictionary_handle, "ACAD_COLOR"},
        {&HeaderVariables::visualstyle_dictionary_handle, "ACAD_VISUALSTYLE"},
    };
    for (const auto& e : kEntries) h.*e.field = root_dict ? entry_handle(*root_dict, e.name) : 0;
    if (root_dict && !root_dict->entries.empty()) h.named_objects_dictionary_handle = root_dict->handle;

    // 3. Fixed line types and the layout blocks.
    h.bylayer_linetype_handle = handle_of_name(doc.line_types, "ByLayer").value_or(h.bylayer_linetype_handle);
    h.byblock_linetype_handle = handle_of_name(doc.line_types, "ByBlock").value_or(h.byblock_linetype_handle);
    h.continuous_linetype_handle =
        handle_of_name(doc.line_types, "Continuous").value_or(h.continuous_linetype_handle);
    h.model_space_block_handle =
        handle_of_name(doc.block_records, "*Model_Space").value_or(h.model_space_block_handle);
    h.paper_space_block_handle =
        handle_of_name(doc.block_records, "*Paper_Space").value_or(h.paper_space_block_handle);

    // 4. to 7. Current layer, styles and line type.
    if (h.clayer_handle == 0 || !table_has_handle(doc.layers, h.clayer_handle))
        h.clayer_handle = handle_of_name(doc.layers, "0").value_or(h.clayer_handle);
    h.textstyle_handle = current_or_standard(doc.text_styles, h.textstyle_handle);
    h.dimtxsty_handle = current_or_standard(doc.text_styles, h.dimtxsty_handle);
    h.dimstyle_handle = current_or_standard(doc.dim_styles, h.dimstyle_handle);
    if (h.celtype_handle == 0 || !table_has_handle(doc.line_types, h.celtype_handle))
        h.celtype_handle = h.bylayer_linetype_handle;

    // 8. Current multiline style; among several "Standard" styles the one with
    // the smallest handle, so that every write picks the same.
    const auto current_mline = h.cmlstyle_handle != 0 ? doc.objects.find(h.cmlstyle_handle) : doc.objects.end();
    if (current_mline == doc.objects.end() || !std::holds_alternative<MLineStyle>(current_mline->second.value)) {
        Handle standard = 0;
        bool found = false;
        for (const auto& [handle, object] : doc.objects) {
            const auto* s = std::get_if<MLineStyle>(&object.value);
            if (s == nullptr || s->name != "Standard") continue;
            if (!found || s->handle < standard) standard = s->handle;
            found = true;
        }
        h.cmlstyle_handle = standard;
    }

    // 9. Current material only when it was written.
    if (std::none_of(written.begin(), written.end(),
                     [&](const ObjectMapEntry& e) { return e.handle == h.CMATERIAL; }))
        h.CMATERIAL = 0;

    // 10. and 11. References into the UCS and line-type tables.
    for (Handle* ref : {&h.ucsorthoref_handle, &h.pucsorthoref_handle})
        if (!table_has_handle(doc.ucss, *ref)) *ref = 0;
    for (Handle* ref : {&h.dimltype_handle, &h.dimltex1_handle, &h.dimltex2_handle})
        if (!table_has_handle(doc.line_types, *ref)) *ref = 0;

    // 12. Table controls.
    for_each_table(doc, [&](const auto& t, Handle HeaderVariables::*field) { h.*field = t.control_handle; });

    // 13. Extents of the written entities.
    if (extents) {
        h.EXTMIN = {extents->min_x, extents->min_y, extents->min_z};
        h.EXTMAX = {extents->max_x, extents->max_y, extents->max_z};
    }
    return h;
}

void null_unwritten_header_handles(HeaderVariables& h, std::span<const ObjectMapEntry> written) {
    // The header names a few dozen records: each written record is looked
    // for among those, rather than every written handle sorted.
    std::vector<Handle> named;
    for_each_header_handle(h, [&](Handle& field) {
        if (field != 0) named.push_back(field);
    });
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    std::vector<bool> in_file(named.size(), false);
    // A written handle's low bits pick a bit of this filter: only a handle
    // whose bit a named one set is searched for.
    constexpr std::size_t kFilterBits = 4096;
    std::array<std::uint64_t, kFilterBits / 64> filter{};
    for (const Handle n : named) filter[(n % kFilterBits) / 64] |= std::uint64_t{1} << (n % 64);
    for (const auto& e : written) {
        if (!(filter[(e.handle % kFilterBits) / 64] >> (e.handle % 64) & 1u)) continue;
        if (const auto it = std::lower_bound(named.begin(), named.end(), e.handle); it != named.end() && *it == e.handle)
            in_file[static_cast<std::size_t>(it - named.begin())] = true;
    }
    for_each_header_handle(h, [&](Handle& field) {
        if (field == 0) return;
        const auto it = std::lower_bound(named.begin(), named.end(), field);
        if (!in_file[static_cast<std::size_t>(it - named.begin())]) field = 0;
    });
}

}  // namespace tessark
