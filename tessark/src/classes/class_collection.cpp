#include "classes/class_collection.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "document/table.hpp"

namespace tessark {

ClassRecord new_class_record(std::string dxf_name, std::string class_name) {
    ClassRecord c;
    c.dxf_name = std::move(dxf_name);
    c.class_name = std::move(class_name);
    return c;
}

void ClassCollection::reserve(std::size_t count) {
    entries_.reserve(count);
    names_.reserve(count);
}

ClassRecord& ClassCollection::insert(ClassRecord record) {
    const std::int16_t number = record.class_number;
    std::string key = to_upper_ascii(record.dxf_name);
    if (ClassRecord* held = entries_.get(number)) {
        // The replaced record's name now leads to the latest other record of
        // that name, if any.
        std::string old_key = to_upper_ascii(held->dxf_name);
        *held = std::move(record);
        if (old_key != key) {
            names_.erase(old_key);
            for (const auto& [n, c] : entries_)
                if (n != number && to_upper_ascii(c.dxf_name) == old_key) names_.insert_or_assign(old_key, n);
        }
        names_.insert_or_assign(std::move(key), number);
        return *held;
    }
    if (entries_.empty() || number > largest_) largest_ = number;
    names_.insert_or_assign(std::move(key), number);
    return entries_.try_emplace(number, std::move(record)).first->second;
}

const ClassRecord* ClassCollection::find_name(std::string_view dxf_name) const {
    const auto it = names_.find(to_upper_ascii(dxf_name));
    return it == names_.end() ? nullptr : entries_.get(it->second);
}

ClassRecord* ClassCollection::find_name(std::string_view dxf_name) {
    const auto it = names_.find(to_upper_ascii(dxf_name));
    return it == names_.end() ? nullptr : entries_.get(it->second);
}

bool ClassCollection::operator==(const ClassCollection& other) const {
    if (size() != other.size()) return false;
    auto b = other.begin();
    for (auto a = begin(); a != end(); ++a, ++b)
        if (a->first != b->first || a->second != b->second) return false;
    return true;
}

void add_or_update_class(ClassCollection& classes, ClassRecord record) {
    if (ClassRecord* known = classes.find_name(record.dxf_name)) {
        known->instance_count = record.instance_count;
        return;
    }
    if (record.class_number < 500 || classes.find_number(record.class_number) != nullptr) {
        const std::int32_t next = classes.empty() ? 500 : std::max<std::int32_t>(500, classes.largest_number() + 1);
        record.class_number = static_cast<std::int16_t>(std::min<std::int32_t>(next, 32767));
    }
    classes.insert(std::move(record));
}

const ClassRecord* find_class(const ClassCollection& classes, std::string_view dxf_name) {
    return classes.find_name(dxf_name);
}

const ClassRecord* find_class_by_number(const ClassCollection& classes, std::int16_t number) {
    return classes.find_number(number);
}

std::string canonical_class_name(std::string_view name) {
    std::string s = to_upper_ascii(name);
    if (s.size() > 8 && s.starts_with("ACDBASSOC")) s.erase(0, 4);
    if (s == "ACDBDIMASSOC") return "DIMASSOC";
    if (s == "ACDBPERSSUBENTMANAGER") return "PERSUBENTMGR";
    if (s == "ASSOCALIGNEDIMACTIONBODY") return "ASSOCALIGNEDDIMACTIONBODY";
    return s;
}

std::string_view named_object_dxf_name(std::uint8_t kind) {
    static constexpr std::array<std::string_view, 50> kNames = {
    "SPATIAL_INDEX",
    "LAYERFILTER",
    "PARTIAL_VIEWING_INDEX",
    "VBA_PROJECT",
    "SECTION_MANAGER",
    "SECTION_SETTINGS",
    "LIGHTLIST",
    "SUN",
    "RENDERSETTINGS",
    "MENTALRAYRENDERSETTINGS",
    "RAPIDRTRENDERSETTINGS",
    "GRADIENT_BACKGROUND",
    "GROUND_PLANE_BACKGROUND",
    "RAPIDRTRENDERENVIRONMENT",
    "IMAGE_BACKGROUND",
    "SKYLIGHT_BACKGROUND",
    "SOLID_BACKGROUND",
    "RENDERENTRY",
    "RENDERENVIRONMENT",
    "RENDERGLOBAL",
    "ACDBMOTIONPATH",
    "ACDBCURVEPATH",
    "ACDBPOINTPATH",
    "TVDEVICEPROPERTIES",
    "ACDBPOINTCLOUDDEF",
    "ACDBPOINTCLOUDDEFEX",
    "ACDBPOINTCLOUDDEF_REACTOR",
    "ACDBPOINTCLOUDDEF_REACTOR_EX",
    "ACDBPOINTCLOUDCOLORMAP",
    "NAVISWORKSMODELDEF",
    "CONTEXTDATAMANAGER",
    "SUNSTUDY",
    "DATATABLE",
    "DATALINK",
    "ACDBPERSSUBENTMANAGER",
    "GEOMAPIMAGE",
    "ACDBDETAILVIEWSTYLE",
    "ACDBSECTIONVIEWSTYLE",
    "ACMECOMMANDHISTORY",
    "ACMESCOPE",
    "ACMESTATEMGR",
    "CSACDOCUMENTOPTIONS",
    "ACDBVIEWREPSOURCEMGR",
    "ACDBVIEWREPSTANDARD",
    "ACDBVIEWREPORIENTATIONDEF",
    "ACDBVIEWREPORIENTATION",
    "ACDBVIEWREPSECTIONDEFINITION",
    "ACDBSYMODELSPACEVIEWSELSET",
    "ACDBVIEWREP",
    "ACDBVIEWREPMODELSPACESOURCE"
    };
    if (kind == 0 || kind > kNames.size()) return {};
    return kNames[kind - 1];
}

}  // namespace tessark
