// The root dictionary of a document, shared by the DWG and DXF readers.
#include "document/root_dictionary.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "document/table.hpp"
#include "entities/entity.hpp"

namespace tessark {

namespace {

std::string recovered_key(Handle h) { return fmt::format("RECOVERED_{:X}", h); }

}  // namespace

void repair_root_dictionary(Document& doc, const std::function<platform::HashSet<Handle>&()>& handles_in_use) {
    HeaderVariables& hv = doc.header;
    // The file's root stays when it was read as a dictionary. A record kept
    // unread under the root's handle is no root: it is written back only into
    // a file of its own version (a DXF-read one into none), and every other
    // output's header would name a record it does not hold. A null root
    // handle names none, also when a damaged record was read under handle 0
    // (no output holds a record there).
    if (const auto root = doc.objects.find(hv.named_objects_dictionary_handle);
        hv.named_objects_dictionary_handle != 0 && root != doc.objects.end() && root->second.is<Dictionary>())
        return;
    // Adoption: the ownerless dictionary with the most entries, the larger
    // handle among equals.
    Handle adopted = 0;
    std::size_t most = 0;
    for (const auto& [h, o] : doc.objects) {
        const auto* d = o.get_if<Dictionary>();
        if (!d || d->owner_handle != 0) continue;
        if (adopted == 0 || d->entries.size() > most || (d->entries.size() == most && h > adopted)) {
            adopted = h;
            most = d->entries.size();
        }
    }
    if (adopted != 0) {
        hv.named_objects_dictionary_handle = adopted;
        return;
    }
    // The root the first-level dictionaries still name as their reactor.
    std::vector<Handle> dictionaries;
    for (const auto& [h, reactors] : doc.object_reactors) {
        const auto o = doc.objects.find(h);
        if (o != doc.objects.end() && (o->second.is<Dictionary>() || o->second.is<DictionaryWithDefault>()))
            dictionaries.push_back(h);
    }
    std::sort(dictionaries.begin(), dictionaries.end());
    std::map<Handle, std::uint64_t> votes;  // ordered: ties go to the smaller handle
    for (Handle h : dictionaries)
        for (Handle r : doc.object_reactors.find(h)->second) {
            const auto o = doc.objects.find(r);
            if (o != doc.objects.end() && o->second.is<Dictionary>()) continue;
            ++votes[r];
        }
    Handle old_root = 0;
    std::uint64_t best = 0;
    for (const auto& [h, n] : votes)
        if (n > best) {
            best = n;
            old_root = h;
        }
    if (old_root == 0) old_root = hv.named_objects_dictionary_handle;

    const Handle root = give_out_unused_handle(doc, handles_in_use());
    Dictionary dict;
    dict.handle = root;
    dict.cloning_flag = 1;
    dict.hard_owner = false;
    auto replace_reactor = [&](Handle h) {
        if (auto r = doc.object_reactors.find(h); r != doc.object_reactors.end())
            std::replace(r->second.begin(), r->second.end(), old_root, root);
    };
    const std::pair<const char*, Handle> from_header[] = {
        {"ACAD_GROUP", hv.group_dictionary_handle},
        {"ACAD_MLINESTYLE", hv.mlinestyle_dictionary_handle},
        {"ACAD_LAYOUT", hv.layout_dictionary_handle},
        {"ACAD_PLOTSETTINGS", hv.plotsettings_dictionary_handle},
        {"ACAD_PLOTSTYLENAME", hv.plotstylename_dictionary_handle},
        {"ACAD_MATERIAL", hv.material_dictionary_handle},
        {"ACAD_COLOR", hv.color_dictionary_handle},
        {"ACAD_VISUALSTYLE", hv.visualstyle_dictionary_handle},
    };
    for (const auto& [key, h] : from_header) {
        const auto o = doc.objects.find(h);
        if (h == 0 || o == doc.objects.end() || !(o->second.is<Dictionary>() || o->second.is<DictionaryWithDefault>()))
            continue;
        dict.entries.push_back({key, h});
        o->second.set_owner_handle(root);
        replace_reactor(h);
    }
    // Dictionaries that name the old root as a reactor, in ascending handle.
    std::vector<Handle> attached;
    for (const auto& [h, reactors] : doc.object_reactors)
        if (std::find(reactors.begin(), reactors.end(), old_root) != reactors.end()) attached.push_back(h);
    std::sort(attached.begin(), attached.end());
    for (Handle h : attached) {
        const auto o = doc.objects.find(h);
        if (o == doc.objects.end() || !o->second.is<Dictionary>()) continue;
        const Dictionary& d = *o->second.get_if<Dictionary>();
        auto some_target = [&](auto tag) {
            using K = decltype(tag);
            return std::any_of(d.entries.begin(), d.entries.end(), [&](const DictionaryEntry& e) {
                const auto t = doc.objects.find(e.handle);
                return t != doc.objects.end() && t->second.template is<K>();
            });
        };
        auto some_name = [&](std::string_view n) {
            return std::any_of(d.entries.begin(), d.entries.end(),
                               [&](const DictionaryEntry& e) { return equals_ignore_ascii_case(e.name, n); });
        };
        std::string key;
        if (some_target(Layout{})) key = "ACAD_LAYOUT";
        else if (some_target(MLineStyle{})) key = "ACAD_MLINESTYLE";
        else if (some_target(PlotSettings{})) key = "ACAD_PLOTSETTINGS";
        else if (some_target(MultiLeaderStyle{})) key = "ACAD_MLEADERSTYLE";
        else if (some_target(TableStyle{})) key = "ACAD_TABLESTYLE";
        else if (some_target(Scale{})) key = "ACAD_SCALELIST";
        else if (some_target(VisualStyle{})) key = "ACAD_VISUALSTYLE";
        else if (some_target(Material{})) key = "ACAD_MATERIAL";
        else if (some_target(DbColor{})) key = "ACAD_COLOR";
        else if (some_target(Group{})) key = "ACAD_GROUP";
        else if (some_name("AcDsRecords") || some_name("AcDsSchemas")) key = "ACAD_ACDSRECORDS";
        else if (some_name("CANNOSCALE")) key = "AcDbVariableDictionary";
        else key = recovered_key(h);
        if (std::any_of(dict.entries.begin(), dict.entries.end(),
                        [&](const DictionaryEntry& e) { return equals_ignore_ascii_case(e.name, key); }))
            key = recovered_key(h);
        dict.entries.push_back({key, h});
        if (o->second.owner_handle() == 0 || o->second.owner_handle() == old_root) o->second.set_owner_handle(root);
        replace_reactor(h);
    }
    doc.objects.insert_or_assign(root, NonGraphicalObject(std::move(dict)));
    hv.named_objects_dictionary_handle = root;
}

platform::HashSet<Handle> document_handles_in_use(const Document& doc) {
    platform::HashSet<Handle> used;
    used.reserve(doc.entities.size() + doc.objects.size() + 64);
    for (const SharedEntity& e : doc.entities)
        if (const Handle h = entity_common(*e).handle; h != 0) used.insert(h);
    for (const auto& [h, o] : doc.objects) used.insert(h);
    for_each_table(doc, [&](const auto& t, auto) {
        used.insert(t.control_handle);
        for (const auto& [key, entry] : t.entries) used.insert(entry.handle);
    });
    for (const auto& [key, b] : doc.block_records.entries) {
        used.insert(b.block_entity_handle);
        used.insert(b.end_block_handle);
    }
    used.insert(doc.header.named_objects_dictionary_handle);
    used.erase(0);
    return used;
}

}  // namespace tessark
