// The class-named objects of point clouds: point-cloud definitions, their
// reactors and colour maps, and coordination models.
#include <cmath>
#include <limits>

#include "io/dxf/reader/objects/named/named_object_takes.hpp"

namespace tessark {

namespace {

// --- Point clouds and coordination models ----------------------------------------

constexpr std::string_view kPointCloudDefMarker = "AcDbPointCloudDef";
// The extended definition uses the same codes as the plain one, so the marker is all that
// separates the two when they are read.
constexpr std::string_view kPointCloudDefExMarker = "AcDbPointCloudDefEx";
constexpr std::string_view kColorMapMarker = "AcDbPointCloudColorMap";
constexpr std::string_view kModelDefMarker = "AcDbNavisworksModelDef";

// Both kinds of definition are read here, with the caller's marker choosing the queues. No code is
// taken twice, so the order of the takes is free.
PointCloudDefinitionBody read_point_cloud_def_part(GroupBag& bag, std::string_view m) {
    PointCloudDefinitionBody b;
    b.class_version = bag.take_i32(m, 90);
    b.file_name = bag.take_text(m, 1);
    b.flag = bag.take_i32(m, 280) != 0;
    // The count is parsed as 64-bit text, so it may pass the range of a 32-bit number. Missing or
    // malformed text gives 0.
    b.point_count = static_cast<std::uint64_t>(take_bag_i64(bag, m, 160));
    take_extents_corner(bag, m, 10, b.extents, 0);
    take_extents_corner(bag, m, 11, b.extents, 3);
    return b;
}

NamedObjectKind read_point_cloud_def(GroupBag& bag) {
    return PointCloudDefinition{read_point_cloud_def_part(bag, kPointCloudDefMarker)};
}
NamedObjectKind read_point_cloud_def_ex(GroupBag& bag) {
    return PointCloudDefinitionEx{read_point_cloud_def_part(bag, kPointCloudDefExMarker)};
}
NamedObjectKind read_point_cloud_def_reactor(GroupBag& bag) {
    return PointCloudDefinitionReactor{bag.take_i32("AcDbPointCloudDefReactor", 90)};
}
NamedObjectKind read_point_cloud_def_reactor_ex(GroupBag& bag) {
    return PointCloudDefinitionReactorEx{bag.take_i32("AcDbPointCloudDefReactorEx", 90)};
}

// Code 90 serves both as the number of ramps and as the number of names in each ramp, so the order
// of takes decides the meaning. With 2, 1, 3 under 90 there are two ramps, the first with one name
// and the second with three.
std::vector<ColorRamp> read_point_cloud_color_map(GroupBag& bag) {
    constexpr std::string_view m = kColorMapMarker;
    std::vector<ColorRamp> out;
    take_counted(bag, m, bag.take_i32(m, 90), kNamedListLimit, {70, 90, 1}, [&] {
        ColorRamp r;
        r.value = bag.take_i16(m, 70);
        // Names of all ramps share one queue under code 1, so each ramp has to take its names
        // before the next begins.
        take_counted(bag, m, bag.take_i32(m, 90), kNamedListLimit, {1},
                     [&] { r.names.push_back(bag.take_text(m, 1)); });
        out.push_back(std::move(r));
    });
    return out;
}

NamedObjectKind read_point_cloud_color_map_object(GroupBag& bag) {
    constexpr std::string_view m = kColorMapMarker;
    PointCloudColorMap c;
    // The version and the three scheme names come off the same queues, 70 and 1, that the ramps
    // use. They have to be taken first, or the ramps would use them up as values and names.
    c.class_version = bag.take_i16(m, 70);
    c.scheme_name_1 = bag.take_text(m, 1);
    c.scheme_name_2 = bag.take_text(m, 1);
    c.scheme_name_3 = bag.take_text(m, 1);
    c.ramps_1 = read_point_cloud_color_map(bag);
    // The second list starts where the first stopped. With 1, 2, 1, 1 under 90, the first call
    // makes one ramp of two names and this one makes one ramp of one name.
    c.ramps_2 = read_point_cloud_color_map(bag);
    return c;
}

NamedObjectKind read_model_definition(GroupBag& bag) {
    constexpr std::string_view m = kModelDefMarker;
    CoordinationModelDefinition d;
    d.class_version = bag.take_i16(m, 70);
    d.file_name = bag.take_text(m, 1);
    // The first value under 290 is this flag and the second is the other one below. The extents
    // use other codes, so only the order of the two flag takes matters.
    d.flag_1 = bag.take_i32(m, 290) != 0;
    take_extents_corner(bag, m, 10, d.extents, 0);
    take_extents_corner(bag, m, 11, d.extents, 3);
    d.flag_2 = bag.take_i32(m, 290) != 0;
    return d;
}

// The plain and extended kinds need separate rows, as each reader fixes its own marker and result
// type.
constexpr NamedKindReader kPointCloudKindReaders[] = {
    {named_kind<PointCloudDefinition>, read_point_cloud_def},
    {named_kind<PointCloudDefinitionEx>, read_point_cloud_def_ex},
    {named_kind<PointCloudDefinitionReactor>, read_point_cloud_def_reactor},
    {named_kind<PointCloudDefinitionReactorEx>, read_point_cloud_def_reactor_ex},
    {named_kind<PointCloudColorMap>, read_point_cloud_color_map_object},
    {named_kind<CoordinationModelDefinition>, read_model_definition},
};

}  // namespace

std::span<const NamedKindReader> named_point_cloud_kind_readers() { return kPointCloudKindReaders; }

}  // namespace tessark
