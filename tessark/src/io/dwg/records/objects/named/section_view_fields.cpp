// The rows of the section manager, section settings and detail and section view styles.
#include "io/dwg/records/objects/named/section_view_fields.hpp"

#include <array>
#include <string_view>

#include "io/dwg/records/objects/named_objects.hpp"

namespace tessark {

namespace {

// Programs that write these objects store them in AC1015 files as well.
constexpr DwgVersion kSectionVersion = DwgVersion::AC1015;

// The list of section references is what needs `env` here: its count clears `env.exact` when it is
// negative, and the record then stays kept as it was read.
struct SectionManagerMember {
    using Model = SectionManager;
    static constexpr std::string_view class_name = "SECTION_MANAGER";
    static constexpr DwgVersion first_version = kSectionVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env& env) {
        section_manager_fields(c, k, env);
    }
};

// `env` goes two levels down from here, because the type settings, their source objects and their
// geometry settings each state a count of their own.
struct SectionSettingsMember {
    using Model = SectionSettings;
    static constexpr std::string_view class_name = "SECTION_SETTINGS";
    static constexpr DwgVersion first_version = kSectionVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env& env) {
        section_settings_fields(c, k, env);
    }
};

struct DetailViewStyleMember {
    using Model = DetailViewStyle;
    static constexpr std::string_view class_name = "ACDBDETAILVIEWSTYLE";
    // The name without the "ACDB" prefix is accepted for reading as well.
    static constexpr std::array<std::string_view, 1> read_names = {"DETAILVIEWSTYLE"};
    static constexpr DwgVersion first_version = kSectionVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        // This style stores no counted list, so nothing in its own fields can clear `env.exact`
        // and `env` stays unnamed.
        detail_view_style_fields(c, k);
    }
};

struct SectionViewStyleMember {
    using Model = SectionViewStyle;
    static constexpr std::string_view class_name = "ACDBSECTIONVIEWSTYLE";
    static constexpr std::array<std::string_view, 1> read_names = {"SECTIONVIEWSTYLE"};
    static constexpr DwgVersion first_version = kSectionVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env& env) {
        // Unlike the detail style, this one ends in a counted list of hatch angles, so it has to
        // pass `env` on.
        section_view_style_fields(c, k, env);
    }
};

// One row for each member struct above; a kind added to this file needs both its struct and a row
// here.
constexpr NamedObjectRow kSectionViewRows[] = {
    family_row<NamedObjectFamily, SectionManagerMember>(),
    family_row<NamedObjectFamily, SectionSettingsMember>(),
    family_row<NamedObjectFamily, DetailViewStyleMember>(),
    family_row<NamedObjectFamily, SectionViewStyleMember>(),
};

}  // namespace

// The span views a constant array with static storage, so it stays valid for the whole run and
// copies nothing.
std::span<const NamedObjectRow> section_view_rows() { return kSectionViewRows; }

}  // namespace tessark
