// The rows of the point-cloud and coordination-model definitions.
#include "io/dwg/records/objects/named/point_cloud_definition_fields.hpp"

#include <array>
#include <string_view>

#include "io/dwg/records/objects/named_objects.hpp"

namespace tessark {

namespace {

// Ties each point-cloud or coordination-model class to its model type, its class names, its first
// version and the function that lays out its fields. The definition and reactor structs are
// templates, each instantiated for a plain and an "EX" class, while the colour map and the
// coordination model have a struct of their own. The rows built from these structs form one
// constant table, which the function at the end hands out as a span. A `fields` template runs for
// whichever codec it is given, so the order of its calls is the order in the record for reading
// and writing alike.
constexpr DwgVersion kPointCloudVersion = DwgVersion::AC1015;

// The two definition classes hold the same fields.
template <class M, const std::string_view& Name, const std::array<std::string_view, 1>& Other>
struct DefinitionMember {
    using Model = M;
    // `Name` and `Other` are references to constants because a string literal cannot be a template
    // argument. With `kDefinitionEx` and `kDefinitionExShort` this gives "ACDBPOINTCLOUDDEFEX",
    // also read as "POINTCLOUDDEFEX".
    static constexpr std::string_view class_name = Name;
    static constexpr std::array<std::string_view, 1> read_names = Other;
    static constexpr DwgVersion first_version = kPointCloudVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        // The fields sit in the model's `body`, so a model used with this template must have a
        // member of that name.
        point_cloud_definition_body_fields(c, k.body);
    }
};

template <class M, const std::string_view& Name, const std::array<std::string_view, 1>& Other>
struct ReactorMember {
    using Model = M;
    static constexpr std::string_view class_name = Name;
    static constexpr std::array<std::string_view, 1> read_names = Other;
    static constexpr DwgVersion first_version = kPointCloudVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        // The class version, a BL, is the whole body of both reactor classes.
        c.bl(k.class_version);
    }
};

// These names need static storage to be bound as template arguments. Some contain others, as
// "POINTCLOUDDEFEX" does "POINTCLOUDDEF", so they identify a class only when compared whole.
constexpr std::string_view kDefinition = "ACDBPOINTCLOUDDEF";
constexpr std::array<std::string_view, 1> kDefinitionShort = {"POINTCLOUDDEF"};
constexpr std::string_view kDefinitionEx = "ACDBPOINTCLOUDDEFEX";
constexpr std::array<std::string_view, 1> kDefinitionExShort = {"POINTCLOUDDEFEX"};
constexpr std::string_view kReactor = "ACDBPOINTCLOUDDEF_REACTOR";
constexpr std::array<std::string_view, 1> kReactorShort = {"POINTCLOUDDEF_REACTOR"};
constexpr std::string_view kReactorEx = "ACDBPOINTCLOUDDEF_REACTOR_EX";
constexpr std::array<std::string_view, 1> kReactorExShort = {"POINTCLOUDDEF_REACTOR_EX"};

struct ColorMapMember {
    using Model = PointCloudColorMap;
    static constexpr std::string_view class_name = "ACDBPOINTCLOUDCOLORMAP";
    static constexpr std::array<std::string_view, 1> read_names = {"POINTCLOUDCOLORMAP"};
    static constexpr DwgVersion first_version = kPointCloudVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env& env) {
        // `env` is passed on because the bounds on the ramp and name counts need it.
        point_cloud_color_map_fields(c, k, env);
    }
};

struct CoordinationModelMember {
    using Model = CoordinationModelDefinition;
    static constexpr std::string_view class_name = "NAVISWORKSMODELDEF";
    static constexpr std::array<std::string_view, 1> read_names = {"COORDINATION_MODEL_DEFINITION"};
    static constexpr DwgVersion first_version = kPointCloudVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        // The version here is a BS, unlike the BL of the point-cloud definitions, so the two
        // layouts cannot share a body function.
        coordination_model_definition_fields(c, k);
    }
};

constexpr NamedObjectRow kPointCloudDefinitionRows[] = {
    family_row<NamedObjectFamily, DefinitionMember<PointCloudDefinition, kDefinition, kDefinitionShort>>(),
    family_row<NamedObjectFamily, DefinitionMember<PointCloudDefinitionEx, kDefinitionEx, kDefinitionExShort>>(),
    family_row<NamedObjectFamily, ReactorMember<PointCloudDefinitionReactor, kReactor, kReactorShort>>(),
    family_row<NamedObjectFamily, ReactorMember<PointCloudDefinitionReactorEx, kReactorEx, kReactorExShort>>(),
    family_row<NamedObjectFamily, ColorMapMember>(),
    family_row<NamedObjectFamily, CoordinationModelMember>(),
};

}  // namespace

std::span<const NamedObjectRow> point_cloud_definition_rows() { return kPointCloudDefinitionRows; }

}  // namespace tessark
