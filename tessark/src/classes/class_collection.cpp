#include "classes/class_collection.hpp"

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

void add_or_update_class(ClassCollection& classes, ClassRecord record) {
    std::string key = to_upper_ascii(record.dxf_name);
    if (ClassRecord* known = classes.get(key)) {
        known->instance_count = record.instance_count;
        return;
    }
    if (record.class_number < 500) record.class_number = static_cast<std::int16_t>(500 + classes.size());
    classes.try_emplace(std::move(key), std::move(record));
}

const ClassRecord* find_class(const ClassCollection& classes, std::string_view dxf_name) {
    return classes.get(to_upper_ascii(dxf_name));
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
