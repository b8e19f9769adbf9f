#pragma once
// The type codes that class-numbered records are read under.
//
// A class-numbered record is stored under its class's number, which differs
// from drawing to drawing. The builder maps each class, by its DXF name, to
// one fixed type code of this catalogue, and the record readers dispatch on
// that code. Several names can stand for one code (a kind renamed between
// releases). The entity rows are checked against this catalogue when they
// are compiled: a row's code and class name agree with it.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessark {

// The fixed type codes of the proxy entity and of the VBA project record,
// named by their readers, writers and dispatch rows.
inline constexpr std::uint16_t kProxyEntityCode = 498;
inline constexpr std::uint16_t kVbaProjectCode = 81;

struct ClassTypeCode {
    std::string_view dxf_name;  // the class's DXF name, upper case
    std::uint16_t code = 0;     // the type code its records are read under
    bool entity = false;        // whether its records are entities
};

inline constexpr ClassTypeCode kClassTypeCodes[] = {
    {"ACDBVIEWREPBLOCKREFERENCE", 7, true}, {"OLE2FRAME", 74, true}, {"LONG_TRANSACTION", 76},
    {"LWPOLYLINE", 77, true}, {"HATCH", 78, true}, {"XRECORD", 79}, {"ACDBPLACEHOLDER", 80}, {"LAYOUT", 82},
    {"TABLECONTENT", 105}, {"TABLESTYLE", 106}, {"ACDBDICTIONARYWDFLT", 120}, {"DICTIONARYVAR", 121},
    {"PLOTSETTINGS", 122}, {"MLEADERSTYLE", 123}, {"IMAGEDEF", 124}, {"IMAGEDEF_REACTOR", 125}, {"SCALE", 126},
    {"SORTENTSTABLE", 127}, {"RASTERVARIABLES", 128}, {"DBCOLOR", 129}, {"WIPEOUTVARIABLES", 130},
    {"GEODATA", 131}, {"ACDBGEODATA", 131}, {"BLOCKVISIBILITYPARAMETER", 132}, {"BLOCKREPRESENTATION", 133},
    {"ACDB_BLOCKREPRESENTATION_DATA", 133}, {"SPATIALFILTER", 134}, {"SPATIAL_FILTER", 134},
    {"PDFDEFINITION", 135}, {"DWFDEFINITION", 136}, {"DGNDEFINITION", 137}, {"FIELD", 138}, {"ACDBFIELD", 138},
    {"FIELDLIST", 139}, {"ACDBFIELDLIST", 139}, {"VISUALSTYLE", 140}, {"MATERIAL", 141}, {"OBJECT_PTR", 142},
    {"ACAD_PROXY_ENTITY", 498, true}, {"ACAD_PROXY_OBJECT", 499}, {"MPOLYGON", 65508, true},
    {"POINTCLOUDEX", 65509, true}, {"ACDBPOINTCLOUDEX", 65509, true}, {"POINTCLOUD", 65510, true},
    {"ACDBPOINTCLOUD", 65510, true}, {"NAVISWORKSMODEL", 65511, true}, {"COORDINATION_MODEL", 65511, true},
    {"POSITIONMARKER", 65512, true}, {"GEOPOSITIONMARKER", 65512, true}, {"RTEXT", 65513, true},
    {"ARCALIGNEDTEXT", 65514, true}, {"SECTIONOBJECT", 65515, true}, {"CAMERA", 65516, true},
    {"LARGE_RADIAL_DIMENSION", 65517, true}, {"ARC_DIMENSION", 65518, true}, {"LIGHT", 65519, true},
    {"ACAD_TABLE", 65520, true}, {"HELIX", 65521, true}, {"DGNUNDERLAY", 65522, true},
    {"DWFUNDERLAY", 65523, true}, {"PDFUNDERLAY", 65524, true}, {"NURBSURFACE", 65525, true},
    {"SWEPTSURFACE", 65526, true}, {"REVOLVEDSURFACE", 65527, true}, {"LOFTEDSURFACE", 65528, true},
    {"EXTRUDEDSURFACE", 65529, true}, {"PLANESURFACE", 65530, true}, {"SURFACE", 65531, true},
    {"WIPEOUT", 65532, true}, {"MULTILEADER", 65533, true}, {"MESH", 65534, true}, {"IMAGE", 65535, true},
};

// The catalogue's entry of an upper-case class DXF name, or none.
constexpr std::optional<ClassTypeCode> class_type_code_entry(std::string_view upper_dxf_name) {
    for (const ClassTypeCode& c : kClassTypeCodes)
        if (c.dxf_name == upper_dxf_name) return c;
    return std::nullopt;
}

// The catalogue's entry of a class DXF name in any case, or none.
std::optional<ClassTypeCode> class_type_code_entry_any_case(std::string_view dxf_name);

// The type code that records of a class are read under, by the class's DXF
// name in any case; none for classes the catalogue does not hold.
std::optional<std::uint16_t> record_type_code_for_class(std::string_view dxf_name);

// The class DXF name that a class-numbered record's type code stands for
// (the first of the catalogue's names for that code); none for other codes.
std::optional<std::string_view> class_name_of_type_code(std::uint16_t code);

// Whether the catalogue's records of this type code are entities.
constexpr bool is_class_entity_type_code(std::uint16_t code) {
    for (const ClassTypeCode& c : kClassTypeCodes)
        if (c.code == code) return c.entity;
    return false;
}

}  // namespace tessark
