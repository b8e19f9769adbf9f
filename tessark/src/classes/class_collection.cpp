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

const ClassCollection::State& ClassCollection::held() const {
    static const State none;
    return state_ ? *state_ : none;
}

ClassCollection::State& ClassCollection::own() {
    if (!state_)
        state_ = std::make_shared<State>();
    else if (state_.use_count() > 1)
        state_ = std::make_shared<State>(*state_);
    return *state_;
}

void ClassCollection::reserve(std::size_t count) {
    State& s = own();
    s.entries.reserve(count);
    s.names.reserve(count);
}

ClassRecord& ClassCollection::insert(ClassRecord record) {
    State& s = own();
    const std::int16_t number = record.class_number;
    std::string key = to_upper_ascii(record.dxf_name);
    if (ClassRecord* held = s.entries.get(number)) {
        // The replaced record's name now leads to the latest other record of
        // that name, if any.
        std::string old_key = to_upper_ascii(held->dxf_name);
        *held = std::move(record);
        if (old_key != key) {
            s.names.erase(old_key);
            for (const auto& [n, c] : s.entries)
                if (n != number && to_upper_ascii(c.dxf_name) == old_key) s.names.insert_or_assign(old_key, n);
        }
        s.names.insert_or_assign(std::move(key), number);
        return *held;
    }
    if (s.entries.empty() || number > s.largest) s.largest = number;
    s.names.insert_or_assign(std::move(key), number);
    return s.entries.try_emplace(number, std::move(record)).first->second;
}

const ClassRecord* ClassCollection::find_name(std::string_view dxf_name) const {
    if (!state_) return nullptr;
    const auto it = state_->names.find(to_upper_ascii(dxf_name));
    return it == state_->names.end() ? nullptr : state_->entries.get(it->second);
}

ClassRecord* ClassCollection::find_name(std::string_view dxf_name) {
    if (!state_) return nullptr;
    const auto found = std::as_const(*this).find_name(dxf_name);
    return found == nullptr ? nullptr : own().entries.get(found->class_number);
}

ClassRecord* ClassCollection::find_number(std::int16_t number) {
    if (std::as_const(*this).find_number(number) == nullptr) return nullptr;
    return own().entries.get(number);
}

bool ClassCollection::operator==(const ClassCollection& other) const {
    if (state_ == other.state_) return true;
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
