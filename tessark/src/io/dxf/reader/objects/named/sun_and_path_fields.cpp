// The class-named objects of the sun and the paths: the sun, sun studies,
// the light list, the motion, curve and point paths and the geographic map
// image, as the DWG records describe them together.
#include <algorithm>
#include <array>

#include "io/dxf/reader/loop/counted_lists.hpp"
#include "io/dxf/reader/objects/named/named_object_takes.hpp"

namespace tessark {

namespace {

// The sun and the sun study have separate markers although both use codes such as 90, 290 and 40.
constexpr std::string_view kSunMarker = "AcDbSun";
constexpr std::string_view kSunStudyMarker = "AcDbSunStudy";
constexpr std::string_view kLightListMarker = "AcDbLightList";
// The sun study's lists hold at most this many items.
constexpr std::size_t kSunStudyListLimit = 10000;

// --- Sun -------------------------------------------------------------------------

using SunRows = BagRows<Sun>;
// No code occurs twice here, so unlike in tables with repeated codes the order of the rows does
// not decide which field gets which value.
constexpr BagRow<Sun> kSunRows[] = {
    SunRows::at<&Sun::class_version, bag_i32>(kSunMarker, 90),
    SunRows::at<&Sun::status, bag_bool>(kSunMarker, 290),
    SunRows::at<&Sun::color, bag_color>(kSunMarker, 63),
    SunRows::at<&Sun::intensity, bag_f64>(kSunMarker, 40),
    SunRows::at<&Sun::has_shadow, bag_bool>(kSunMarker, 291),
    SunRows::at<&Sun::julian_day, bag_i32>(kSunMarker, 91),
    SunRows::at<&Sun::time, bag_i32>(kSunMarker, 92),
    SunRows::at<&Sun::is_daylight_saving, bag_bool>(kSunMarker, 292),
    SunRows::at<&Sun::shadow_type, bag_i32>(kSunMarker, 70),
    // A word: -1 keeps the bits of 65535.
    SunRows::at<&Sun::shadow_map_size, bag_i16>(kSunMarker, 71),
    SunRows::at<&Sun::shadow_softness, bag_byte>(kSunMarker, 280),
};

// The rows set the colour from code 63, and code 421 may then replace it. The test must follow the
// rows, or the colour number would overwrite the true colour. It is also needed in itself: an
// unconditional assignment would replace the colour number even where no 421 is present.
NamedObjectKind read_sun(GroupBag& bag) {
    Sun s;
    run_bag_rows(bag, kSunRows, s);
    // The sun's true colour, which files write beside its colour number,
    // wins over it.
    if (bag.has_group_value(kSunMarker, 421)) s.color = true_color(take_bag_i64(bag, kSunMarker, 421));
    return s;
}

// --- Sun study -------------------------------------------------------------------

using StudyRows = BagRows<SunStudy>;
// The output type closes this table because the reader must know it before it decides on the sheet
// rows.
constexpr BagRow<SunStudy> kSunStudyHead[] = {
    StudyRows::at<&SunStudy::class_version, bag_i32>(kSunStudyMarker, 90),
    StudyRows::at<&SunStudy::setup_name, bag_text>(kSunStudyMarker, 1),
    StudyRows::at<&SunStudy::description, bag_text>(kSunStudyMarker, 2),
    StudyRows::at<&SunStudy::output_type, bag_i32>(kSunStudyMarker, 70),
};
// Only when the output type is 0.
constexpr BagRow<SunStudy> kSunStudySheetRows[] = {
    StudyRows::at<&SunStudy::use_subset, bag_bool>(kSunStudyMarker, 290),
    StudyRows::at<&SunStudy::sheet_set_name, bag_text>(kSunStudyMarker, 3),
    StudyRows::at<&SunStudy::sheet_subset_name, bag_text>(kSunStudyMarker, 4),
};
// The date range stands between the list of dates and the list of hours, and its codes are used by
// neither.
constexpr BagRow<SunStudy> kSunStudyRange[] = {
    StudyRows::at<&SunStudy::select_range_of_dates, bag_bool>(kSunStudyMarker, 292),
    StudyRows::at<&SunStudy::range_start, bag_i32>(kSunStudyMarker, 93),
    StudyRows::at<&SunStudy::range_end, bag_i32>(kSunStudyMarker, 94),
    StudyRows::at<&SunStudy::range_interval, bag_i32>(kSunStudyMarker, 95),
};
// Four numbers and four handles go into arrays, one slot for each code: 74 to 77 fill values 0 to
// 3, and 340 to 343 fill handles 0 to 3. A slot therefore depends on its code and not on its place
// in the table.
constexpr BagRow<SunStudy> kSunStudyTail[] = {
    StudyRows::with(kSunStudyMarker, 74, bag_slot<&SunStudy::values, 0, bag_i32, SunStudy>),
    StudyRows::with(kSunStudyMarker, 75, bag_slot<&SunStudy::values, 1, bag_i32, SunStudy>),
    StudyRows::with(kSunStudyMarker, 76, bag_slot<&SunStudy::values, 2, bag_i32, SunStudy>),
    StudyRows::with(kSunStudyMarker, 77, bag_slot<&SunStudy::values, 3, bag_i32, SunStudy>),
    StudyRows::at<&SunStudy::step, bag_f64>(kSunStudyMarker, 40),
    StudyRows::at<&SunStudy::lock_viewports, bag_bool>(kSunStudyMarker, 293),
    StudyRows::at<&SunStudy::label_viewports, bag_bool>(kSunStudyMarker, 294),
    StudyRows::with(kSunStudyMarker, 340, bag_slot<&SunStudy::handles, 0, bag_handle, SunStudy>),
    StudyRows::with(kSunStudyMarker, 341, bag_slot<&SunStudy::handles, 1, bag_handle, SunStudy>),
    StudyRows::with(kSunStudyMarker, 342, bag_slot<&SunStudy::handles, 2, bag_handle, SunStudy>),
    StudyRows::with(kSunStudyMarker, 343, bag_slot<&SunStudy::handles, 3, bag_handle, SunStudy>),
};

// Two counted lists share the count code 91: the first 91 belongs to the dates and the second to
// the hours. The lists must be taken in this order, with the head before them, because its class
// version is the first 90 and the dates use 90 too.
NamedObjectKind read_sun_study(GroupBag& bag) {
    SunStudy s;
    run_bag_rows(bag, kSunStudyHead, s);
    // The condition also protects the hours, which use code 290 like use_subset. With output type
    // 1 and the 290s 1 and 0, both are hours; running the sheet rows anyway would take the first
    // one as the subset flag.
    if (s.output_type == 0) run_bag_rows(bag, kSunStudySheetRows, s);
    s.select_dates_from_calendar = bag.take_i32(kSunStudyMarker, 291) != 0;
    // The count is the number of dates, not of values, and each date uses two 90s. With a count of
    // 2, the 90s a, b, c, d become the dates (a, b) and (c, d).
    take_counted(bag, kSunStudyMarker, bag.take_i32(kSunStudyMarker, 91), kSunStudyListLimit, {90}, [&] {
        SunStudyDate d;
        d.julian_day = bag.take_i32(kSunStudyMarker, 90);
        d.time = bag.take_i32(kSunStudyMarker, 90);
        s.dates.push_back(d);
    });
    run_bag_rows(bag, kSunStudyRange, s);
    // The second 91 counts the hours. Each is stored as 1 or 0, so any nonzero value becomes 1.
    take_counted(bag, kSunStudyMarker, bag.take_i32(kSunStudyMarker, 91), kSunStudyListLimit, {290}, [&] {
        s.hours.push_back(bag.take_i32(kSunStudyMarker, 290) != 0 ? 1 : 0);
    });
    run_bag_rows(bag, kSunStudyTail, s);
    return s;
}

// --- Light list ------------------------------------------------------------------

NamedObjectKind read_light_list(GroupBag& bag) {
    LightList l;
    // The first 90 is the version and the second the count; swapping the two takes would turn the
    // version into the length of the list.
    l.class_version = bag.take_i32(kLightListMarker, 90);
    // Kept in a variable because it is needed twice: to take the pairs and to fill up the list
    // afterwards. A count of 3 with two pairs present gives three entries, the last one blank. A
    // count below 1 asks for no entries; cast directly, a negative number would become a huge size
    // and be cut to the limit instead of to zero.
    const std::int32_t count = bag.take_i32(kLightListMarker, 90);
    take_counted(bag, kLightListMarker, count, kNamedListLimit, {5, 1}, [&] {
        LightListEntry e;
        e.light = bag.take_handle(kLightListMarker, 5);
        e.name = bag.take_text(kLightListMarker, 1);
        l.lights.push_back(std::move(e));
    });
    // The lights whose pairs are missing are none, without a name.
    fill_to_count(l.lights, count < 1 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(count), kNamedListLimit));
    return l;
}

// --- Paths and the map image -----------------------------------------------------

using MotionRows = BagRows<MotionPath>;
constexpr std::string_view kMotionMarker = "AcDbMotionPath";
// Three fields share code 90 and three share code 340. The 90s 1, 30, 25 give version 1, 30 frames
// and frame rate 25, so the rows must keep this order.
constexpr BagRow<MotionPath> kMotionPathRows[] = {
    MotionRows::at<&MotionPath::class_version, bag_i32>(kMotionMarker, 90),
    MotionRows::at<&MotionPath::camera_path, bag_handle>(kMotionMarker, 340),
    MotionRows::at<&MotionPath::target_path, bag_handle>(kMotionMarker, 340),
    MotionRows::at<&MotionPath::view_table_record, bag_handle>(kMotionMarker, 340),
    MotionRows::at<&MotionPath::frames, bag_i16>(kMotionMarker, 90),
    MotionRows::at<&MotionPath::frame_rate, bag_i16>(kMotionMarker, 90),
    MotionRows::at<&MotionPath::corner_deceleration, bag_bool>(kMotionMarker, 290),
};

using CurveRows = BagRows<CurvePath>;
constexpr std::string_view kCurveMarker = "AcDbCurvePath";
constexpr BagRow<CurvePath> kCurvePathRows[] = {
    CurveRows::at<&CurvePath::class_version, bag_i32>(kCurveMarker, 90),
    CurveRows::at<&CurvePath::entity, bag_handle>(kCurveMarker, 340),
};

using PointRows = BagRows<PointPath>;
constexpr std::string_view kPointMarker = "AcDbPointPath";
// Code 90 is taken as a 16-bit value here, while the other paths take their class version as 32
// bits.
constexpr BagRow<PointPath> kPointPathRows[] = {
    PointRows::at<&PointPath::class_version, bag_i16>(kPointMarker, 90),
    PointRows::at<&PointPath::point, bag_point3>(kPointMarker, 10),
};

using MapRows = BagRows<GeoMapImage>;
constexpr std::string_view kMapMarker = "AcDbGeomapImage";
// Each field has a code of its own. The size is a two-dimensional point under code 13, and code
// 280 is a flag while 281 to 283 are bytes.
constexpr BagRow<GeoMapImage> kGeoMapImageRows[] = {
    MapRows::at<&GeoMapImage::class_version, bag_i32>(kMapMarker, 90),
    MapRows::at<&GeoMapImage::position, bag_point3>(kMapMarker, 10),
    MapRows::at<&GeoMapImage::size, bag_point2>(kMapMarker, 13),
    MapRows::at<&GeoMapImage::resolution, bag_i16>(kMapMarker, 70),
    MapRows::at<&GeoMapImage::show_image, bag_bool>(kMapMarker, 280),
    MapRows::at<&GeoMapImage::brightness, bag_byte>(kMapMarker, 281),
    MapRows::at<&GeoMapImage::contrast, bag_byte>(kMapMarker, 282),
    MapRows::at<&GeoMapImage::fade, bag_byte>(kMapMarker, 283),
};

NamedObjectKind read_geo_map_image(GroupBag& bag) {
    GeoMapImage g;
    run_bag_rows(bag, kGeoMapImageRows, g);
    return g;
}

// The three paths need no step beyond their rows, so one template reads them with the row table as
// its argument. The table has to be a constant with static storage for that.
constexpr NamedKindReader kSunKindReaders[] = {
    {named_kind<Sun>, read_sun},
    {named_kind<SunStudy>, read_sun_study},
    {named_kind<LightList>, read_light_list},
    {named_kind<MotionPath>, read_by_bag_rows<MotionPath, kMotionPathRows>},
    {named_kind<CurvePath>, read_by_bag_rows<CurvePath, kCurvePathRows>},
    {named_kind<PointPath>, read_by_bag_rows<PointPath, kPointPathRows>},
    {named_kind<GeoMapImage>, read_geo_map_image},
};

}  // namespace

// The span refers to a constant array that lives as long as the program.
std::span<const NamedKindReader> named_sun_kind_readers() { return kSunKindReaders; }

}  // namespace tessark
