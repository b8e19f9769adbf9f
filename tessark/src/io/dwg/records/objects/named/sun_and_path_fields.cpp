// The rows of the sun, sun study, light list, motion paths and geographic map image.
#include "io/dwg/records/objects/named/sun_and_path_fields.hpp"

#include <array>
#include <string_view>

#include "io/dwg/records/objects/named_objects.hpp"

namespace tessark {

namespace {

// The kinds have no version of their own: a target takes them while its
// drawing has their class.
struct EverySunVersionMember {
    // The member structs inherit this value; one that declares its own `first_version` would hide
    // it.
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
};

struct LightListMember : EverySunVersionMember {
    using Model = LightList;
    static constexpr std::string_view class_name = "LIGHTLIST";
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env& env) {
        // `env` is needed because a list of more than `kMaxLightListEntries` lights is cut when
        // read, which clears `env.exact`.
        light_list_fields(c, k, env);
    }
};

struct SunMember : EverySunVersionMember {
    using Model = Sun;
    static constexpr std::string_view class_name = "SUN";
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        // A sun has a fixed layout without counts or optional parts, so `env` has no use.
        sun_fields(c, k);
    }
};

// The three path kinds, also read under their class names without the
// "ACDB" prefix.
struct MotionPathMember : EverySunVersionMember {
    using Model = MotionPath;
    static constexpr std::string_view class_name = "ACDBMOTIONPATH";
    static constexpr std::array<std::string_view, 1> read_names = {"MOTIONPATH"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        // The camera path, target path and view are stored as references; the path objects
        // themselves are separate records with their own rows.
        motion_path_fields(c, k);
    }
};

struct CurvePathMember : EverySunVersionMember {
    using Model = CurvePath;
    static constexpr std::string_view class_name = "ACDBCURVEPATH";
    static constexpr std::array<std::string_view, 1> read_names = {"CURVEPATH"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        // Only a class version and one reference to the entity are stored, not the geometry of the
        // curve.
        curve_path_fields(c, k);
    }
};

struct PointPathMember : EverySunVersionMember {
    using Model = PointPath;
    static constexpr std::string_view class_name = "ACDBPOINTPATH";
    static constexpr std::array<std::string_view, 1> read_names = {"POINTPATH"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        // The class version of this kind is a BS, where the other six kinds in this file store a
        // BL, so a common version step would misread it.
        point_path_fields(c, k);
    }
};

struct SunStudyMember : EverySunVersionMember {
    using Model = SunStudy;
    static constexpr std::string_view class_name = "SUNSTUDY";
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env& env) {
        // Dates and hours are two separately capped lists. A record that states 12000 dates and
        // has the bits for them yields 10000 and clears `env.exact`. The subset names and the date
        // range are present only when the values read before them say so.
        sun_study_fields(c, k, env);
    }
};

struct GeoMapImageMember : EverySunVersionMember {
    using Model = GeoMapImage;
    static constexpr std::string_view class_name = "GEOMAPIMAGE";
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        // Position and size are raw doubles, not the compressed BD form that the point path uses.
        geo_map_image_fields(c, k);
    }
};

// Each row binds one member struct to the named-object family, so a struct without a row here is
// not among the kinds this file offers.
constexpr NamedObjectRow kSunAndPathRows[] = {
    family_row<NamedObjectFamily, LightListMember>(),
    family_row<NamedObjectFamily, SunMember>(),
    family_row<NamedObjectFamily, MotionPathMember>(),
    family_row<NamedObjectFamily, CurvePathMember>(),
    family_row<NamedObjectFamily, PointPathMember>(),
    family_row<NamedObjectFamily, SunStudyMember>(),
    family_row<NamedObjectFamily, GeoMapImageMember>(),
};

}  // namespace

// Views the static array above, so the caller owns nothing and may keep the span.
std::span<const NamedObjectRow> sun_and_path_rows() { return kSunAndPathRows; }

}  // namespace tessark
