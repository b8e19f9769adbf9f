#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "document/handle.hpp"
#include "objects/named/data_objects.hpp"
#include "objects/named/point_cloud_definitions.hpp"
#include "objects/named/render_settings.hpp"
#include "objects/named/section_views.hpp"
#include "objects/named/sun_and_paths.hpp"
#include "objects/named/view_representations.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// The class-named kinds, in their fixed order: the position of a kind is
// its number (0, the empty kind, is never read). Each kind's record is read
// and written by one description (io/dwg/records/objects/named/).
using NamedObjectKind = std::variant<std::monostate,  // 0
                                     SpatialIndex, LayerFilter, PartialViewingIndex, VbaProject,  // 1-4
                                     SectionManager, SectionSettings, LightList, Sun,  // 5-8
                                     RenderSettings, MentalRayRenderSettings, RapidRtRenderSettings,  // 9-11
                                     GradientBackground, GroundPlaneBackground, RapidRtRenderEnvironment,  // 12-14
                                     ImageBackground, SkylightBackground, SolidBackground,  // 15-17
                                     RenderEntry, RenderEnvironment, RenderGlobal,  // 18-20
                                     MotionPath, CurvePath, PointPath, TvDeviceProperties,  // 21-24
                                     PointCloudDefinition, PointCloudDefinitionEx, PointCloudDefinitionReactor,  // 25-27
                                     PointCloudDefinitionReactorEx, PointCloudColorMap,  // 28-29
                                     CoordinationModelDefinition, ContextDataManager, SunStudy,  // 30-32
                                     DataTable, DataLink, PersistentSubentityManager, GeoMapImage,  // 33-36
                                     DetailViewStyle, SectionViewStyle, CommandHistory, Scope,  // 37-40
                                     StateManager, DocumentOptions, ViewRepSourceManager, ViewRepStandard,  // 41-44
                                     ViewRepOrientationDefinition, ViewRepOrientation, ViewRepSectionDefinition,  // 45-47
                                     ModelSpaceViewSelectionSet, ViewRep, ViewRepModelSpaceSource>;  // 48-50

inline constexpr std::size_t kNamedObjectKindCount = std::variant_size_v<NamedObjectKind>;
static_assert(kNamedObjectKindCount == 51);

// Object kind NamedObject: an object of one of the class-named kinds.
struct NamedObject {
    static constexpr ObjectKind kKind = ObjectKind::NamedObject;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    NamedObjectKind kind;
    // The upper-cased class name the record was read under; it is written
    // under that name again (a kind read under one of its other names keeps
    // it). Empty: the kind's own class name.
    std::string class_name;
    bool operator==(const NamedObject&) const = default;
};

}  // namespace tessark
