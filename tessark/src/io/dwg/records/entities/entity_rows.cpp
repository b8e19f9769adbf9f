// The rows of the entity dispatch: one line per stored entity form, made
// from the form's descriptor (beside the family's fields in this folder).
// Kinds without a row are kept as UnknownEntity and written back only into
// their source version.
#include "io/dwg/records/entities/dimensions.hpp"
#include "io/dwg/records/entities/entity_descriptor.hpp"
#include "io/dwg/records/entities/hatches.hpp"
#include "io/dwg/records/entities/images.hpp"
#include "io/dwg/records/entities/inserts.hpp"
#include "io/dwg/records/entities/leaders.hpp"
#include "io/dwg/records/entities/lights.hpp"
#include "io/dwg/records/entities/modeler_entities.hpp"
#include "io/dwg/records/entities/multileaders.hpp"
#include "io/dwg/records/entities/named_entities.hpp"
#include "io/dwg/records/entities/polylines.hpp"
#include "io/dwg/records/entities/simple_entities.hpp"
#include "io/dwg/records/entities/splines.hpp"
#include "io/dwg/records/entities/surfaces.hpp"
#include "io/dwg/records/entities/tables.hpp"
#include "io/dwg/records/entities/texts.hpp"
#include "io/dwg/records/entities/underlays.hpp"
#include "io/dwg/records/kept_records.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dwg/records/record_type_codes.hpp"

namespace tessark {

namespace {

// Entity kinds with fixed type codes that are kept without a reader of
// their own: their rows name them and mark their codes as entities.
template <std::uint16_t Code, EntityKind Kind>
struct KeptKindDescriptor {
    static constexpr std::uint16_t type_code = Code;
    static constexpr EntityKind kind = Kind;
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
};
// An entity code that no kind uses: kept as an unknown entity.
struct UnusedEntityCodeDescriptor : KeptKindDescriptor<9, EntityKind::UnknownEntity> {
    static constexpr std::string_view name = "";
};
// A proxy entity, kept as an extended entity with its data as read.
struct ProxyEntityDescriptor : KeptKindDescriptor<kProxyEntityCode, EntityKind::ExtendedEntity> {
    static constexpr std::string_view name = "ACAD_PROXY_ENTITY";
    static constexpr EntityReadFn read = read_proxy_entity;
    static constexpr EntityWriteFn write = write_extended_entity;
    static constexpr EntityWritableFn writable = extended_entity_writable;
    static constexpr EntityVisitFn visit = visit_extended_entity;
};
// The writer of the entities kept as unknown, under the code they were read with.
struct UnknownEntityDescriptor : KeptKindDescriptor<0, EntityKind::UnknownEntity> {
    static constexpr std::string_view name = "";
    static constexpr EntityWriteFn write = write_unknown_entity;
    static constexpr EntityWritableFn writable = unknown_entity_writable;
};

constexpr EntityRow kEntityRows[] = {
    entity_row<TextDescriptor>(),
    entity_row<AttributeDescriptor>(),
    entity_row<AttributeDefinitionDescriptor>(),
    entity_row<BlockDescriptor>(),
    entity_row<BlockEndDescriptor>(),
    entity_row<SeqendDescriptor>(),
    entity_row<InsertDescriptor>(),
    entity_row<MultipleInsertDescriptor>(),
    entity_row<ViewReferenceDescriptor>(),
    entity_row<UnusedEntityCodeDescriptor>(),
    entity_row<Vertex2DDescriptor>(),
    entity_row<Vertex3DDescriptor>(),
    entity_row<VertexMeshDescriptor>(),
    entity_row<VertexPFaceDescriptor>(),
    entity_row<PFaceFaceDescriptor>(),
    entity_row<Polyline2DDescriptor>(),
    entity_row<Polyline3DDescriptor>(),
    entity_row<ArcDescriptor>(),
    entity_row<CircleDescriptor>(),
    entity_row<LineDescriptor>(),
    entity_row<DimensionOrdinateDescriptor>(),
    entity_row<DimensionLinearDescriptor>(),
    entity_row<DimensionAlignedDescriptor>(),
    entity_row<DimensionAngular3PointDescriptor>(),
    entity_row<DimensionAngular2LineDescriptor>(),
    entity_row<DimensionRadiusDescriptor>(),
    entity_row<DimensionDiameterDescriptor>(),
    entity_row<PointDescriptor>(),
    entity_row<Face3DDescriptor>(),
    entity_row<SolidDescriptor>(),
    entity_row<TraceDescriptor>(),
    entity_row<PolyfaceMeshDescriptor>(),
    entity_row<PolygonMeshDescriptor>(),
    entity_row<ShapeDescriptor>(),
    entity_row<ViewportDescriptor>(),
    entity_row<EllipseDescriptor>(),
    entity_row<SplineDescriptor>(),
    entity_row<RegionDescriptor>(),
    entity_row<Solid3DDescriptor>(),
    entity_row<BodyDescriptor>(),
    entity_row<RayDescriptor>(),
    entity_row<XLineDescriptor>(),
    entity_row<OleFrameDescriptor>(),
    entity_row<MTextDescriptor>(),
    entity_row<LeaderDescriptor>(),
    entity_row<ToleranceDescriptor>(),
    entity_row<MLineDescriptor>(),
    entity_row<Ole2FrameDescriptor>(),
    entity_row<LwPolylineDescriptor>(),
    entity_row<HatchDescriptor>(),
    entity_row<MPolygonDescriptor>(),
    entity_row<LargeRadialDimensionDescriptor>(),
    entity_row<ArcDimensionDescriptor>(),
    entity_row<HelixDescriptor>(),
    entity_row<RasterImageDescriptor>(),
    entity_row<WipeoutDescriptor>(),
    entity_row<MeshDescriptor>(),
    entity_row<PdfUnderlayDescriptor>(),
    entity_row<DwfUnderlayDescriptor>(),
    entity_row<DgnUnderlayDescriptor>(),
    entity_row<DrawingViewDescriptor>(),
    entity_row<MultiLeaderDescriptor>(),
    entity_row<PlainPolylineDescriptor>(),
    entity_row<LightDescriptor>(),
    entity_row<SectionLineDescriptor>(),
    entity_row<TableEntityDescriptor>(),
    entity_row<PlainSurfaceDescriptor>(),
    entity_row<PlaneSurfaceDescriptor>(),
    entity_row<ExtrudedSurfaceDescriptor>(),
    entity_row<LoftedSurfaceDescriptor>(),
    entity_row<RevolvedSurfaceDescriptor>(),
    entity_row<SweptSurfaceDescriptor>(),
    entity_row<NurbsSurfaceDescriptor>(),
    entity_row<ProxyEntityDescriptor>(),
    entity_row<UnknownEntityDescriptor>(),
};

// The rows agree with the catalogue of class codes: a class-numbered row
// has the catalogue's code of its class, a fixed-code row whose name the
// catalogue holds has that code, and every code the catalogue marks as an
// entity below the class numbers has a row.
constexpr bool rows_agree_with_catalogue() {
    for (const EntityRow& r : kEntityRows) {
        const std::string_view name = r.class_name.empty() ? r.name : r.class_name;
        const std::optional<ClassTypeCode> c = name.empty() ? std::nullopt : class_type_code_entry(name);
        if (!r.class_name.empty() && !c && (r.program_class.empty() || r.type_code != 0)) return false;
        if (c && (c->code != r.type_code || !c->entity)) return false;
    }
    for (const ClassTypeCode& c : kClassTypeCodes) {
        if (!c.entity || c.code >= 500) continue;
        bool found = false;
        for (const EntityRow& r : kEntityRows) found = found || r.type_code == c.code;
        if (!found) return false;
    }
    return true;
}
static_assert(rows_agree_with_catalogue(), "entity rows and the catalogue of class codes disagree");

// Record names are unique: the writers find a descriptor's row by its name.
constexpr bool names_unique() {
    for (std::size_t i = 0; i < std::size(kEntityRows); ++i)
        for (std::size_t j = i + 1; j < std::size(kEntityRows); ++j)
            if (!kEntityRows[i].name.empty() && kEntityRows[i].name == kEntityRows[j].name) return false;
    return true;
}
static_assert(names_unique(), "two entity rows share a record name");

}  // namespace

std::span<const EntityRow> entity_rows() { return kEntityRows; }

}  // namespace tessark
