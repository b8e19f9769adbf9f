/*
 * Carries over data that objects hold about one another: dictionary names into the extended
 * records they list, and advanced values from such records into materials. Both functions follow
 * handles through doc.objects and skip those that lead nowhere. renumber_handles runs them last,
 * once keys and references agree again.
 */
#include "document/object_fixups.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "document/document.hpp"
#include "document/table.hpp"

namespace tessark {

void name_xrecords_from_dictionaries(Document& doc) {
    std::vector<std::pair<Handle, std::string>> names;
    for (const auto& [key, object] : doc.objects)
        if (const Dictionary* dict = object.get_if<Dictionary>())
            for (const DictionaryEntry& entry : dict->entries) names.emplace_back(entry.handle, entry.name);
    // Handle first, then the names byte by byte (a prefix first), so that
    // the greatest name is applied last.
    std::sort(names.begin(), names.end());
    // With handle 5 listed as "A" and "AB", the pairs arrive in that order and the record ends up
    // as "AB", whatever order the objects were walked in.
    for (auto& [handle, name] : names) {
        const auto it = doc.objects.find(handle);
        if (it == doc.objects.end()) continue;
        if (XRecord* record = it->second.get_if<XRecord>()) record->name = name;
    }
}

namespace {

// Takes an item only when its value has the type its code calls for; a mismatch or an unknown code
// leaves the material as it was.
void apply_item(Material& m, const GroupPair& item) {
    const auto* i16 = std::get_if<std::int16_t>(&item.value);
    const auto* flag = std::get_if<bool>(&item.value);
    const auto* real = std::get_if<double>(&item.value);
    switch (item.code) {
        case 270: if (i16) m.advanced_270 = *i16; break;
        case 272: if (i16) m.advanced_272 = *i16; break;
        case 273: if (i16) m.advanced_273 = *i16; break;
        case 290: if (flag) m.advanced_290 = *flag; break;
        case 293: if (flag) m.advanced_293 = *flag; break;
        case 460:
        case 461:
        case 462:
        case 463:
            // Codes 460 to 463 fill slots 0 to 3, so 461 with 45.0 puts 0.45 in slot 1. The
            // division starts from the record's value, not from the field, so a second run gives
            // the same result.
            if (real) m.advanced_460_to_463[static_cast<std::size_t>(item.code - 460)] = *real / 100.0;
            break;
        case 464: if (real) m.advanced_464 = *real; break;
        default: break;
    }
}

}  // namespace

// Works in two passes, because a material knows only its extension dictionary: the first gathers
// items by dictionary handle, the second looks them up for each material.
void apply_advmaterial_xrecords(Document& doc) {
    HandleMap<std::vector<GroupPair>> advanced;  // dictionary -> items of its ADVMATERIAL record
    for (const auto& [key, object] : doc.objects) {
        const Dictionary* dict = object.get_if<Dictionary>();
        if (!dict) continue;
        for (const DictionaryEntry& entry : dict->entries) {
            if (entry.name.size() != 11 || !equals_ignore_ascii_case(entry.name, "ADVMATERIAL")) continue;
            const auto it = doc.objects.find(entry.handle);
            if (it == doc.objects.end()) continue;
            // If a dictionary lists several matching records, the last one replaces the earlier
            // ones; their items are not merged.
            if (const XRecord* record = it->second.get_if<XRecord>())
                advanced.insert_or_assign(dict->handle, record->items);
        }
    }
    if (advanced.empty()) return;
    for (auto& [key, object] : doc.objects) {
        Material* material = object.get_if<Material>();
        if (!material || !material->links.xdictionary) continue;
        const auto it = advanced.find(*material->links.xdictionary);
        if (it == advanced.end()) continue;
        // Set as soon as a record is found, even if none of its items can be applied.
        material->from_advmaterial = true;
        for (const GroupPair& item : it->second) apply_item(*material, item);
    }
}

}  // namespace tessark
