// The rows of the view-representation objects.
#include "io/dwg/records/objects/named/view_representation_fields.hpp"

#include <array>
#include <string_view>

#include "io/dwg/records/objects/named_objects.hpp"

namespace tessark {

namespace {

// Programs that write these objects store them in AC1015 files as well.
constexpr DwgVersion kViewRepVersion = DwgVersion::AC1015;

struct SourceManagerMember {
    using Model = ViewRepSourceManager;
    static constexpr std::string_view class_name = "ACDBVIEWREPSOURCEMGR";
    static constexpr DwgVersion first_version = kViewRepVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        // The layout is fixed at a bit, a reference and a BL, so no count can clear `env.exact`.
        view_rep_source_manager_fields(c, k);
    }
};

struct StandardMember {
    using Model = ViewRepStandard;
    static constexpr std::string_view class_name = "ACDBVIEWREPSTANDARD";
    static constexpr DwgVersion first_version = kViewRepVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        // No count is stored: the number of BL values is the size of the model's `values`, so
        // changing that size changes the record layout.
        view_rep_standard_fields(c, k);
    }
};

// The record holds nothing after the common object data.
struct OrientationDefinitionMember {
    using Model = ViewRepOrientationDefinition;
    static constexpr std::string_view class_name = "ACDBVIEWREPORIENTATIONDEF";
    static constexpr DwgVersion first_version = kViewRepVersion;
    template <class C, class K, class Env>
    static void fields(C&, K&, Env&) {}
};

struct OrientationMember {
    using Model = ViewRepOrientation;
    static constexpr std::string_view class_name = "ACDBVIEWREPORIENTATION";
    static constexpr DwgVersion first_version = kViewRepVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        // As with the standard's values, the model sets how many vectors there are; each is three
        // BD.
        view_rep_orientation_fields(c, k);
    }
};

struct SectionDefinitionMember {
    using Model = ViewRepSectionDefinition;
    static constexpr std::string_view class_name = "ACDBVIEWREPSECTIONDEFINITION";
    static constexpr DwgVersion first_version = kViewRepVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        // The one double sits between the first and second BL, so the integers cannot be handled
        // as one run.
        view_rep_section_definition_fields(c, k);
    }
};

struct SelectionSetMember {
    using Model = ModelSpaceViewSelectionSet;
    static constexpr std::string_view class_name = "ACDBSYMODELSPACEVIEWSELSET";
    static constexpr DwgVersion first_version = kViewRepVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env& env) {
        // The handle count is a BL and is bounded by the handle stream at 8 bits a reference, so
        // `env` is passed on for counts that are negative or past the limit.
        model_space_view_selection_set_fields(c, k, env);
    }
};

struct ViewRepMember {
    using Model = ViewRep;
    static constexpr std::string_view class_name = "ACDBVIEWREP";
    static constexpr DwgVersion first_version = kViewRepVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env& env) {
        // The largest record of the family. `env` reaches its nested records, their curve geometry
        // and the optional extra part, and a bad count in one of them marks the whole object as
        // not exact. The geometry kind of each nested record selects its form: 11 holds thirteen
        // doubles, 19 and 23 hold six, 42 holds a curve, and other kinds hold none.
        view_rep_fields(c, k, env);
    }
};

struct ModelSpaceSourceMember {
    using Model = ViewRepModelSpaceSource;
    static constexpr std::string_view class_name = "ACDBVIEWREPMODELSPACESOURCE";
    static constexpr DwgVersion first_version = kViewRepVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        // One of its references, `handle_1`, lies in the main data between `value_3` and the
        // identifier, while the other three go through the usual `h` step. Moving it would shift
        // the main data that follows.
        view_rep_model_space_source_fields(c, k);
    }
};

// The orientation definition needs its row although its `fields` does nothing: the row is what
// ties its class name to its model.
constexpr NamedObjectRow kViewRepresentationRows[] = {
    family_row<NamedObjectFamily, SourceManagerMember>(),
    family_row<NamedObjectFamily, StandardMember>(),
    family_row<NamedObjectFamily, OrientationDefinitionMember>(),
    family_row<NamedObjectFamily, OrientationMember>(),
    family_row<NamedObjectFamily, SectionDefinitionMember>(),
    family_row<NamedObjectFamily, SelectionSetMember>(),
    family_row<NamedObjectFamily, ViewRepMember>(),
    family_row<NamedObjectFamily, ModelSpaceSourceMember>(),
};

}  // namespace

// The rows are constants with static storage, so the span needs no set-up call and never dangles.
std::span<const NamedObjectRow> view_representation_rows() { return kViewRepresentationRows; }

}  // namespace tessark
