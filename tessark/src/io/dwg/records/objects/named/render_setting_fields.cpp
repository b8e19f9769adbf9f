// The rows of the render settings, environments and backgrounds.
#include "io/dwg/records/objects/named/render_setting_fields.hpp"

#include <array>
#include <string_view>

#include "io/dwg/records/objects/named_objects.hpp"

namespace tessark {

namespace {

// The kinds have no version of their own: a target takes them while its
// drawing has their class.
constexpr DwgVersion kEveryRenderVersion = DwgVersion::AC1012;

// What every member of the file shares.
struct EveryRenderVersionMember {
    // The twelve member structs below inherit this value. A kind that needs a later version can
    // declare its own `first_version`, which hides this one, whereas a change here moves them all.
    static constexpr DwgVersion first_version = kEveryRenderVersion;
};

struct RenderSettingsMember : EveryRenderVersionMember {
    using Model = RenderSettings;
    static constexpr std::string_view class_name = "RENDERSETTINGS";
    // `K` is deduced, so the same template accepts a mutable object to fill or a const one to
    // write. The environment parameter has no name because the fields need only the codec and the
    // object.
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        render_settings_fields(c, k);
    }
};

struct MentalRayMember : EveryRenderVersionMember {
    using Model = MentalRayRenderSettings;
    // "RENDERSETTINGS" is the tail of this name and of "RAPIDRTRENDERSETTINGS", so the three kinds
    // are told apart only by their whole names.
    static constexpr std::string_view class_name = "MENTALRAYRENDERSETTINGS";
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        mental_ray_render_settings_fields(c, k);
    }
};

// Not to be confused with `RapidRtEnvironmentMember` further down: that one has another model,
// another class name and other fields.
struct RapidRtMember : EveryRenderVersionMember {
    using Model = RapidRtRenderSettings;
    static constexpr std::string_view class_name = "RAPIDRTRENDERSETTINGS";
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        rapid_rt_render_settings_fields(c, k);
    }
};

struct GradientMember : EveryRenderVersionMember {
    using Model = GradientBackground;
    // The background class names separate their words with underscores, while the names of the
    // render kinds run together. The spelling has to stay exact, since it is what links a record's
    // class to this row.
    static constexpr std::string_view class_name = "GRADIENT_BACKGROUND";
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        gradient_background_fields(c, k);
    }
};

struct GroundPlaneMember : EveryRenderVersionMember {
    using Model = GroundPlaneBackground;
    static constexpr std::string_view class_name = "GROUND_PLANE_BACKGROUND";
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        ground_plane_background_fields(c, k);
    }
};

struct ImageMember : EveryRenderVersionMember {
    using Model = ImageBackground;
    static constexpr std::string_view class_name = "IMAGE_BACKGROUND";
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        image_background_fields(c, k);
    }
};

struct SkylightMember : EveryRenderVersionMember {
    using Model = SkylightBackground;
    static constexpr std::string_view class_name = "SKYLIGHT_BACKGROUND";
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        skylight_background_fields(c, k);
    }
};

struct SolidMember : EveryRenderVersionMember {
    using Model = SolidBackground;
    static constexpr std::string_view class_name = "SOLID_BACKGROUND";
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        solid_background_fields(c, k);
    }
};

// Shares only the version with `RenderSettingsMember`; neither model nor fields come from there,
// so a change to the settings' fields does not reach this kind.
struct RenderEntryMember : EveryRenderVersionMember {
    using Model = RenderEntry;
    static constexpr std::string_view class_name = "RENDERENTRY";
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        render_entry_fields(c, k);
    }
};

struct RenderEnvironmentMember : EveryRenderVersionMember {
    using Model = RenderEnvironment;
    static constexpr std::string_view class_name = "RENDERENVIRONMENT";
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        render_environment_fields(c, k);
    }
};

struct RenderGlobalMember : EveryRenderVersionMember {
    using Model = RenderGlobal;
    static constexpr std::string_view class_name = "RENDERGLOBAL";
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        render_global_fields(c, k);
    }
};

// The image-based lighting environment; older drawings name its class
// "IBL_BACKGROUND", and a record read under that name is written under it
// again.
struct RapidRtEnvironmentMember : EveryRenderVersionMember {
    using Model = RapidRtRenderEnvironment;
    static constexpr std::string_view class_name = "RAPIDRTRENDERENVIRONMENT";
    // Despite its ending, the older name belongs to this environment and not to one of the
    // background models above. It is listed here and not in `class_name`, which stays the name of
    // the kind itself.
    static constexpr std::array<std::string_view, 1> read_names = {"IBL_BACKGROUND"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        rapid_rt_render_environment_fields(c, k);
    }
};

// A member struct takes effect only through its row, so a new kind needs both. The order is not
// that of the declarations: `RapidRtEnvironmentMember`, declared last, is the sixth row, between
// the ground plane and the image background.
constexpr NamedObjectRow kRenderSettingRows[] = {
    family_row<NamedObjectFamily, RenderSettingsMember>(),
    family_row<NamedObjectFamily, MentalRayMember>(),
    family_row<NamedObjectFamily, RapidRtMember>(),
    family_row<NamedObjectFamily, GradientMember>(),
    family_row<NamedObjectFamily, GroundPlaneMember>(),
    family_row<NamedObjectFamily, RapidRtEnvironmentMember>(),
    family_row<NamedObjectFamily, ImageMember>(),
    family_row<NamedObjectFamily, SkylightMember>(),
    family_row<NamedObjectFamily, SolidMember>(),
    family_row<NamedObjectFamily, RenderEntryMember>(),
    family_row<NamedObjectFamily, RenderEnvironmentMember>(),
    family_row<NamedObjectFamily, RenderGlobalMember>(),
};

}  // namespace

// The span refers to the table and copies nothing. It stays valid for the whole run because a
// constant at namespace scope has static storage.
std::span<const NamedObjectRow> render_setting_rows() { return kRenderSettingRows; }

}  // namespace tessark
