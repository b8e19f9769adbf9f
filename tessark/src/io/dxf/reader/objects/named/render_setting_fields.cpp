// The class-named objects of rendering: the render settings of the three
// renderers, render environments, entries and global options, and the
// backgrounds.
#include <array>

#include "io/dxf/reader/loop/counted_lists.hpp"
#include "io/dxf/reader/objects/named/named_object_takes.hpp"

namespace tessark {

namespace {

// Values common to the three render settings kinds stand under this marker, and the mental-ray and
// rapid kinds keep their own under a second one. The same codes can therefore be used in both
// parts without one part taking the other's values.
constexpr std::string_view kRenderSettingsMarker = "AcDbRenderSettings";
constexpr std::string_view kMentalRayMarker = "AcDbMentalRayRenderSettings";
constexpr std::string_view kRapidRtMarker = "AcDbRapidRTRenderSettings";
constexpr std::string_view kRenderEnvironmentMarker = "AcDbRenderEnvironment";
constexpr std::string_view kRenderEntryMarker = "AcDbRenderEntry";
constexpr std::string_view kRenderGlobalMarker = "AcDbRenderGlobal";

// --- Render settings -------------------------------------------------------------

using CommonRows = BagRows<RenderSettingsCommon>;
// Several members share a code, so the order of the rows tells them apart. The first value under 1
// is the name, the second the image file name and the third the description; the four flags share
// 290 in the same way. Swapping two such rows still compiles and swaps the values.
constexpr BagRow<RenderSettingsCommon> kRenderSettingsCommon[] = {
    CommonRows::at<&RenderSettingsCommon::class_version, bag_i32>(kRenderSettingsMarker, 90),
    CommonRows::at<&RenderSettingsCommon::name, bag_text>(kRenderSettingsMarker, 1),
    CommonRows::at<&RenderSettingsCommon::fog_enabled, bag_bool>(kRenderSettingsMarker, 290),
    CommonRows::at<&RenderSettingsCommon::fog_background_enabled, bag_bool>(kRenderSettingsMarker, 290),
    CommonRows::at<&RenderSettingsCommon::backfaces_enabled, bag_bool>(kRenderSettingsMarker, 290),
    CommonRows::at<&RenderSettingsCommon::environment_image_enabled, bag_bool>(kRenderSettingsMarker, 290),
    CommonRows::at<&RenderSettingsCommon::environment_image_file_name, bag_text>(kRenderSettingsMarker, 1),
    CommonRows::at<&RenderSettingsCommon::description, bag_text>(kRenderSettingsMarker, 1),
    CommonRows::at<&RenderSettingsCommon::display_index, bag_i32>(kRenderSettingsMarker, 90),
};

// The shared part; `with_predefined`: the plain and mental-ray kinds take
// the predefined flag here, the rapid kind at the end of its own part.
RenderSettingsCommon read_render_settings_base(GroupBag& bag, bool with_predefined) {
    RenderSettingsCommon c;
    run_bag_rows(bag, kRenderSettingsCommon, c);
    // This is the fifth value under 290, after the four flags of the table, so the rows have to
    // run first. Without the flag the member keeps its initial value, and the rapid reader sets it
    // afterwards.
    if (with_predefined) c.is_predefined = bag.take_i32(kRenderSettingsMarker, 290) != 0;
    return c;
}

NamedObjectKind read_render_settings(GroupBag& bag) { return RenderSettings{read_render_settings_base(bag, true)}; }

// The mental-ray renderer's values in record order: the group code of each
// and how its number is read (a whole number, a flag, a real; the one text
// has a field of its own).
enum class RayValue : std::uint8_t { I32, I16, Flag, Real, Text };
// A row has no target member: its position in the table is the slot its number goes to.
struct RayRow {
    std::int32_t code;
    RayValue as;
};
// Row i fills slot i of the values, so a row added or removed in the middle moves all slots after
// it. Equal codes are served in row order: the first three values under 90 go to slots 0, 1 and 2,
// and the fourth goes to slot 13.
constexpr std::array<RayRow, kMentalRayValueCount> kMentalRayRows = {{
    {90, RayValue::I32},  {90, RayValue::I32},  {90, RayValue::I32},  {70, RayValue::I16},  {40, RayValue::Real},
    {40, RayValue::Real}, {40, RayValue::Real}, {40, RayValue::Real}, {40, RayValue::Real}, {40, RayValue::Real},
    {70, RayValue::I16},  {290, RayValue::Flag}, {290, RayValue::Flag}, {90, RayValue::I32}, {90, RayValue::I32},
    {90, RayValue::I32},  {290, RayValue::Flag}, {90, RayValue::I32}, {290, RayValue::Flag}, {40, RayValue::Real},
    {90, RayValue::I32},  {90, RayValue::I32},  {90, RayValue::I32},  {90, RayValue::I32},  {290, RayValue::Flag},
    {90, RayValue::I32},  {290, RayValue::Flag}, {290, RayValue::Flag}, {290, RayValue::Flag}, {40, RayValue::Real},
    {40, RayValue::Real}, {40, RayValue::Real}, {70, RayValue::I16},  {70, RayValue::I16},  {40, RayValue::Real},
    {70, RayValue::I16},  {70, RayValue::I16},  {290, RayValue::Flag}, {1, RayValue::Text},  {90, RayValue::I32},
    {70, RayValue::I16},  {90, RayValue::I32},  {290, RayValue::Flag}, {40, RayValue::Real},
}};

NamedObjectKind read_mental_ray_render_settings(GroupBag& bag) {
    MentalRayRenderSettings m;
    m.common = read_render_settings_base(bag, true);
    // The loop runs by index because the index is also the slot written. The base part is read
    // beforehand but under another marker, so it takes nothing from these queues.
    for (std::size_t i = 0; i < kMentalRayRows.size(); ++i) {
        const RayRow& r = kMentalRayRows[i];
        switch (r.as) {
            case RayValue::I32: m.values[i] = bag.take_i32(kMentalRayMarker, r.code); break;
            case RayValue::I16: m.values[i] = bag.take_i16(kMentalRayMarker, r.code); break;
            // A flag is stored as 1.0 or 0.0 beside the other numbers, so a file value of 2 is
            // kept as 1.0.
            case RayValue::Flag: m.values[i] = bag.take_i32(kMentalRayMarker, r.code) != 0 ? 1.0 : 0.0; break;
            case RayValue::Real: m.values[i] = bag.take_f64(kMentalRayMarker, r.code); break;
            // The text sits at row 38 and goes to its own member. The loop writes nothing to slot
            // 38, and the row keeps its place so that the rows after it still match their slots.
            case RayValue::Text: m.text = bag.take_text(kMentalRayMarker, r.code); break;
        }
    }
    return m;
}

using RapidRows = BagRows<RapidRtRenderSettings>;
// The slots follow the order of the rows while the values come from two queues: those under 90
// fill slots 0, 2 and 3, and those under 70 fill slots 1, 4 and 5. Under 40 the filter width comes
// before the height.
constexpr BagRow<RapidRtRenderSettings> kRapidRtRows[] = {
    RapidRows::with(kRapidRtMarker, 90, bag_slot<&RapidRtRenderSettings::values, 0, bag_i32, RapidRtRenderSettings>),
    RapidRows::with(kRapidRtMarker, 70, bag_slot<&RapidRtRenderSettings::values, 1, bag_i32, RapidRtRenderSettings>),
    RapidRows::with(kRapidRtMarker, 90, bag_slot<&RapidRtRenderSettings::values, 2, bag_i32, RapidRtRenderSettings>),
    RapidRows::with(kRapidRtMarker, 90, bag_slot<&RapidRtRenderSettings::values, 3, bag_i32, RapidRtRenderSettings>),
    RapidRows::with(kRapidRtMarker, 70, bag_slot<&RapidRtRenderSettings::values, 4, bag_i32, RapidRtRenderSettings>),
    RapidRows::with(kRapidRtMarker, 70, bag_slot<&RapidRtRenderSettings::values, 5, bag_i32, RapidRtRenderSettings>),
    RapidRows::at<&RapidRtRenderSettings::filter_width, bag_f64>(kRapidRtMarker, 40),
    RapidRows::at<&RapidRtRenderSettings::filter_height, bag_f64>(kRapidRtMarker, 40),
};

NamedObjectKind read_rapid_rt_render_settings(GroupBag& bag) {
    RapidRtRenderSettings r;
    // Passing false leaves the predefined flag untaken under the base marker, because this kind
    // has it under its own marker.
    r.common = read_render_settings_base(bag, false);
    run_bag_rows(bag, kRapidRtRows, r);
    // The rapid renderer's predefined flag ends its own part.
    r.common.is_predefined = bag.take_i32(kRapidRtMarker, 290) != 0;
    return r;
}

// --- Render environment, entry and global options --------------------------------

using EnvRows = BagRows<RenderEnvironment>;
// Three codes repeat, so rows with the same code must keep their order. The third 290 is the image
// flag, although its row stands after the fog distances. The fog colour takes three values under
// 280, each cut to its low 8 bits: 255 stays 255 and 256 becomes 0.
constexpr BagRow<RenderEnvironment> kRenderEnvironmentRows[] = {
    EnvRows::at<&RenderEnvironment::class_version, bag_i32>(kRenderEnvironmentMarker, 90),
    EnvRows::at<&RenderEnvironment::fog_enabled, bag_bool>(kRenderEnvironmentMarker, 290),
    EnvRows::at<&RenderEnvironment::fog_background_enabled, bag_bool>(kRenderEnvironmentMarker, 290),
    EnvRows::with(kRenderEnvironmentMarker, 280, bag_slot<&RenderEnvironment::fog_color, 0, bag_byte, RenderEnvironment>),
    EnvRows::with(kRenderEnvironmentMarker, 280, bag_slot<&RenderEnvironment::fog_color, 1, bag_byte, RenderEnvironment>),
    EnvRows::with(kRenderEnvironmentMarker, 280, bag_slot<&RenderEnvironment::fog_color, 2, bag_byte, RenderEnvironment>),
    EnvRows::at<&RenderEnvironment::fog_density_near, bag_f64>(kRenderEnvironmentMarker, 40),
    EnvRows::at<&RenderEnvironment::fog_density_far, bag_f64>(kRenderEnvironmentMarker, 40),
    EnvRows::at<&RenderEnvironment::fog_distance_near, bag_f64>(kRenderEnvironmentMarker, 40),
    EnvRows::at<&RenderEnvironment::fog_distance_far, bag_f64>(kRenderEnvironmentMarker, 40),
    EnvRows::at<&RenderEnvironment::environment_image_enabled, bag_bool>(kRenderEnvironmentMarker, 290),
    EnvRows::at<&RenderEnvironment::environment_image_file_name, bag_text>(kRenderEnvironmentMarker, 1),
};

NamedObjectKind read_render_environment(GroupBag& bag) {
    RenderEnvironment e;
    run_bag_rows(bag, kRenderEnvironmentRows, e);
    return e;
}

NamedObjectKind read_render_entry(GroupBag& bag) {
    constexpr std::string_view m = kRenderEntryMarker;
    RenderEntry e;
    // Code 90 gives the version, then the width, the height and at last the array of values below,
    // so these takes have to keep their order. The three names under 1 depend on order in the same
    // way.
    e.class_version = bag.take_i32(m, 90);
    e.image_file_name = bag.take_text(m, 1);
    e.preset_name = bag.take_text(m, 1);
    e.view_name = bag.take_text(m, 1);
    e.width = bag.take_i32(m, 90);
    e.height = bag.take_i32(m, 90);
    // The size of each array sets how many values are taken under 70. The end time starts where
    // the start time stopped, so changing the length of the first array also shifts the second.
    for (std::int16_t& t : e.start_time) t = bag.take_i16(m, 70);
    for (std::int16_t& t : e.end_time) t = bag.take_i16(m, 70);
    e.render_time = bag.take_f64(m, 40);
    // These are the values under 90 left after the version, width and height, and have to be read
    // after them.
    for (std::int32_t& v : e.values) v = bag.take_i32(m, 90);
    return e;
}

using GlobalRows = BagRows<RenderGlobal>;
// Five numbers share code 90 and three flags share 290. The image width is the fourth value under
// 90 and the height the fifth, even though a flag and a file name stand between them and the
// destination; rows with other codes do not affect that count.
constexpr BagRow<RenderGlobal> kRenderGlobalRows[] = {
    GlobalRows::at<&RenderGlobal::class_version, bag_i32>(kRenderGlobalMarker, 90),
    GlobalRows::at<&RenderGlobal::procedure, bag_i32>(kRenderGlobalMarker, 90),
    GlobalRows::at<&RenderGlobal::destination, bag_i32>(kRenderGlobalMarker, 90),
    GlobalRows::at<&RenderGlobal::save_enabled, bag_bool>(kRenderGlobalMarker, 290),
    GlobalRows::at<&RenderGlobal::save_file_name, bag_text>(kRenderGlobalMarker, 1),
    GlobalRows::at<&RenderGlobal::image_width, bag_i32>(kRenderGlobalMarker, 90),
    GlobalRows::at<&RenderGlobal::image_height, bag_i32>(kRenderGlobalMarker, 90),
    GlobalRows::at<&RenderGlobal::predefined_presets_first, bag_bool>(kRenderGlobalMarker, 290),
    GlobalRows::at<&RenderGlobal::high_info_level, bag_bool>(kRenderGlobalMarker, 290),
};

NamedObjectKind read_render_global(GroupBag& bag) {
    RenderGlobal g;
    run_bag_rows(bag, kRenderGlobalRows, g);
    return g;
}

// --- Backgrounds -----------------------------------------------------------------

constexpr std::string_view kSolidMarker = "AcDbSolidBackground";
constexpr std::string_view kGradientMarker = "AcDbGradientBackground";
constexpr std::string_view kGroundMarker = "AcDbGroundPlaneBackground";
constexpr std::string_view kImageMarker = "AcDbImageBackground";
constexpr std::string_view kSkyMarker = "AcDbSkyBackground";
constexpr std::string_view kIblMarker = "AcDbIBLBackground";

NamedObjectKind read_solid_background(GroupBag& bag) {
    SolidBackground s;
    // The version has to be taken first, because the colour is the next value in the same queue.
    s.class_version = bag.take_i32(kSolidMarker, 90);
    s.color = bag.take_i32(kSolidMarker, 90);  // the second 90 is the colour word
    return s;
}

using GradientRows = BagRows<GradientBackground>;
// Only the first two rows depend on their order, as the version and the top colour both stand
// under 90. The other members have a code each.
constexpr BagRow<GradientBackground> kGradientRows[] = {
    GradientRows::at<&GradientBackground::class_version, bag_i32>(kGradientMarker, 90),
    GradientRows::at<&GradientBackground::color_top, bag_i32>(kGradientMarker, 90),
    GradientRows::at<&GradientBackground::color_middle, bag_i32>(kGradientMarker, 91),
    GradientRows::at<&GradientBackground::color_bottom, bag_i32>(kGradientMarker, 92),
    GradientRows::at<&GradientBackground::horizon, bag_f64>(kGradientMarker, 140),
    GradientRows::at<&GradientBackground::height, bag_f64>(kGradientMarker, 141),
    GradientRows::at<&GradientBackground::rotation, bag_f64>(kGradientMarker, 142),
};

NamedObjectKind read_gradient_background(GroupBag& bag) {
    GradientBackground g;
    run_bag_rows(bag, kGradientRows, g);
    return g;
}

NamedObjectKind read_ground_plane_background(GroupBag& bag) {
    GroundPlaneBackground g;
    // The loop below starts at 90 again, so the version has to be off that queue first, or it
    // would become the first colour.
    g.class_version = bag.take_i32(kGroundMarker, 90);
    // Slot i is read from code 90 + i: slot 0 takes the second value under 90, slot 1 the first
    // under 91, slot 2 the first under 92. The array's size sets how far the codes run.
    for (std::size_t i = 0; i < g.colors.size(); ++i)
        g.colors[i] = bag.take_i32(kGroundMarker, 90 + static_cast<std::int32_t>(i));
    return g;
}

using ImageRows = BagRows<ImageBackground>;
// Each member has a code of its own, so the rows do not rely on their order. The offset and the
// scale are each taken as a whole point by one row.
constexpr BagRow<ImageBackground> kImageRows[] = {
    ImageRows::at<&ImageBackground::class_version, bag_i32>(kImageMarker, 90),
    ImageRows::at<&ImageBackground::file_name, bag_text>(kImageMarker, 300),
    ImageRows::at<&ImageBackground::fit_to_screen, bag_bool>(kImageMarker, 290),
    ImageRows::at<&ImageBackground::maintain_aspect_ratio, bag_bool>(kImageMarker, 291),
    ImageRows::at<&ImageBackground::use_tiling, bag_bool>(kImageMarker, 292),
    ImageRows::at<&ImageBackground::offset, bag_point2>(kImageMarker, 140),
    ImageRows::at<&ImageBackground::scale, bag_point2>(kImageMarker, 142),
};

NamedObjectKind read_image_background(GroupBag& bag) {
    ImageBackground i;
    run_bag_rows(bag, kImageRows, i);
    return i;
}

NamedObjectKind read_skylight_background(GroupBag& bag) {
    SkylightBackground s;
    s.class_version = bag.take_i32(kSkyMarker, 90);
    // The background holds just a reference to its sun; the sun itself is not read here.
    s.sun = bag.take_handle(kSkyMarker, 340);
    return s;
}

using IblRows = BagRows<RapidRtRenderEnvironment>;
// The first value under 290 tells whether the environment is enabled and the second whether its
// image is displayed. These two rows must keep their order; the others have codes of their own.
constexpr BagRow<RapidRtRenderEnvironment> kIblRows[] = {
    IblRows::at<&RapidRtRenderEnvironment::class_version, bag_i32>(kIblMarker, 90),
    IblRows::at<&RapidRtRenderEnvironment::enabled, bag_bool>(kIblMarker, 290),
    IblRows::at<&RapidRtRenderEnvironment::image_name, bag_text>(kIblMarker, 1),
    IblRows::at<&RapidRtRenderEnvironment::rotation, bag_f64>(kIblMarker, 40),
    IblRows::at<&RapidRtRenderEnvironment::display_image, bag_bool>(kIblMarker, 290),
    IblRows::at<&RapidRtRenderEnvironment::background, bag_handle>(kIblMarker, 340),
};

NamedObjectKind read_ibl_background(GroupBag& bag) {
    RapidRtRenderEnvironment e;
    run_bag_rows(bag, kIblRows, e);
    return e;
}

// The position of a row has no meaning, as the kind's place is computed from its type. A pair with
// the wrong reader would still compile, because the readers share one signature, and would give an
// object of another kind.
constexpr NamedKindReader kRenderKindReaders[] = {
    {named_kind<RenderSettings>, read_render_settings},
    {named_kind<MentalRayRenderSettings>, read_mental_ray_render_settings},
    {named_kind<RapidRtRenderSettings>, read_rapid_rt_render_settings},
    {named_kind<RenderEnvironment>, read_render_environment},
    {named_kind<RenderEntry>, read_render_entry},
    {named_kind<RenderGlobal>, read_render_global},
    {named_kind<SolidBackground>, read_solid_background},
    {named_kind<GradientBackground>, read_gradient_background},
    {named_kind<GroundPlaneBackground>, read_ground_plane_background},
    {named_kind<ImageBackground>, read_image_background},
    {named_kind<SkylightBackground>, read_skylight_background},
    {named_kind<RapidRtRenderEnvironment>, read_ibl_background},
};

}  // namespace

// The table has static storage, so the span stays valid after the call and nothing is copied.
std::span<const NamedKindReader> named_render_kind_readers() { return kRenderKindReaders; }

}  // namespace tessark
