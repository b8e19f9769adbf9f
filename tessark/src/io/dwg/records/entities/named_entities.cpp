#include "io/dwg/records/entities/named_entities.hpp"

#include <array>
#include <string_view>
#include <type_traits>

#include "io/dwg/records/kept_records.hpp"
#include "io/dwg/records/codec/kind_io.hpp"
#include "io/dwg/records/entities/named_entity_fields.hpp"
#include "io/dwg/records/entities/text_bodies.hpp"

namespace tessark {

namespace {

constexpr std::uint16_t kOleFrameCode = 43;

// The class names of the parameter and grip entities, by sub-tag − 57.
constexpr std::array<std::string_view, 15> kBlockParameterEntityClasses = {
    "ALIGNMENTPARAMETERENTITY", "BASEPOINTPARAMETERENTITY", "FLIPPARAMETERENTITY",
    "LINEARPARAMETERENTITY",    "POINTPARAMETERENTITY",     "ROTATIONPARAMETERENTITY",
    "VISIBILITYPARAMETERENTITY", "XYPARAMETERENTITY",       "BLOCKANGULARCONSTRAINTPARAMETERENTITY",
    "FLIPGRIPENTITY",           "LINEARGRIPENTITY",         "POLARGRIPENTITY",
    "ROTATIONGRIPENTITY",       "VISIBILITYGRIPENTITY",     "XYGRIPENTITY"};

constexpr std::uint8_t kAngularConstraintParameterTag = 65;

// The class an inner kind is written under; empty for the kinds with a
// fixed type code or without a record.
std::string_view class_of(const ExtendedEntityData& d) {
    return std::visit(
        [](const auto& k) -> std::string_view {
            using K = std::remove_cvref_t<decltype(k)>;
            if constexpr (std::is_same_v<K, Camera>) return "CAMERA";
            else if constexpr (std::is_same_v<K, SectionObject>) return "SECTIONOBJECT";
            else if constexpr (std::is_same_v<K, ArcAlignedText>) return "ARCALIGNEDTEXT";
            else if constexpr (std::is_same_v<K, RText>) return "RTEXT";
            else if constexpr (std::is_same_v<K, GeoPositionMarker>) return "POSITIONMARKER";
            else if constexpr (std::is_same_v<K, CoordinationModel>) return "COORDINATION_MODEL";
            else if constexpr (std::is_same_v<K, PointCloud>) return "ACDBPOINTCLOUD";
            else if constexpr (std::is_same_v<K, PointCloudEx>) return "ACDBPOINTCLOUDEX";
            else if constexpr (std::is_same_v<K, LayoutPrintConfig>) return "LAYOUTPRINTCONFIG";
            else if constexpr (std::is_same_v<K, FormatRecord>) return "Format";
            else if constexpr (std::is_same_v<K, BlockParameterEntity>) {
                if (k.kind < 57 || k.kind > 71) return {};
                return kBlockParameterEntityClasses[k.kind - 57u];
            } else if constexpr (std::is_same_v<K, WrappedRecord>) return k.dxf_name;
            else return {};
        },
        d.value);
}

Handle text_style_entry(const ObjectWriter& w, std::string_view name) {
    if (name.empty()) return 0;
    const TextStyle* s = w.doc().text_styles.get(name);
    return s ? s->handle : 0;
}

// The multi-line text of a position marker: the stored one, or one made
// from the marker's text, position and size.
MTextFields position_marker_text(const ObjectWriter& w, const GeoPositionMarker& g) {
    MText m;
    if (g.mtext) {
        m = *g.mtext;
    } else {
        m = new_mtext();
        m.contents = g.notes;
        m.insertion_point = g.position;
        m.normal = {0, 0, 1};
        m.rotation = 0.0;
        m.text_height = g.radius;
        m.style_name = "STANDARD";
    }
    return mtext_to_fields(m, text_style_entry(w, m.style_name));
}

// The body of one inner kind.
void write_body(ObjectWriter& w, const ExtendedEntityData& d) {
    RecordWriteCodec c = record_codec(w);
    std::visit(
        [&](const auto& k) {
            using K = std::remove_cvref_t<decltype(k)>;
            if constexpr (std::is_same_v<K, Camera>) {
                camera_fields(c, k);
            } else if constexpr (std::is_same_v<K, SectionObject>) {
                section_object_fields(c, k);
            } else if constexpr (std::is_same_v<K, ArcAlignedText>) {
                arc_aligned_text_fields(c, k);
            } else if constexpr (std::is_same_v<K, RText>) {
                Handle style = k.style_handle != 0 ? k.style_handle : text_style_entry(w, k.style_name);
                rtext_fields(c, k, style);
            } else if constexpr (std::is_same_v<K, GeoPositionMarker>) {
                bool has_text = k.flag_2 || k.mtext.has_value();
                position_marker_fields(c, k, has_text);
                if (has_text) {
                    const MTextFields text = position_marker_text(w, k);
                    embedded_mtext_fields(c, text, w.version >= DwgVersion::AC1032);
                }
            } else if constexpr (std::is_same_v<K, CoordinationModel>) {
                coordination_model_fields(c, k);
            } else if constexpr (std::is_same_v<K, PointCloud>) {
                point_cloud_fields(c, k);
            } else if constexpr (std::is_same_v<K, PointCloudEx>) {
                point_cloud_ex_fields(c, k);
            } else if constexpr (std::is_same_v<K, OleFrame>) {
                ole_frame_fields(c, k);
            } else if constexpr (std::is_same_v<K, LayoutPrintConfig>) {
                layout_print_config_fields(c, k);
            } else if constexpr (std::is_same_v<K, BlockParameterEntity>) {
                if (k.kind == kAngularConstraintParameterTag) {
                    const BlockAngularConstraintParameter none;
                    angular_constraint_parameter_fields(c, k.angular_constraint ? *k.angular_constraint : none);
                }
            } else if constexpr (std::is_same_v<K, WrappedRecord>) {
                write_proxy_data(w, k.data, k.object_references);
            }
            // Format records have no body; proxy entities and legacy
            // records never get here.
        },
        d.value);
}

}  // namespace

std::optional<std::uint16_t> named_entity_type_code(const ObjectWriter& w, const ExtendedEntity& e) {
    const ExtendedEntityData& d = e.data;
    if (std::holds_alternative<ProxyEntity>(d.value)) return 498;
    if (std::holds_alternative<OleFrame>(d.value)) return kOleFrameCode;
    if (std::holds_alternative<LegacyRecord>(d.value)) return std::nullopt;
    // Pairs kept from a registered class go out as a proxy entity, whose
    // payload this writer does not build.
    if (const auto* k = std::get_if<WrappedRecord>(&d.value); k && !k->kept_pairs.empty()) return std::nullopt;
    const std::string_view name = class_of(d);
    if (name.empty()) return std::nullopt;
    return output_class_number(w, name);
}

void write_named_entity(ObjectWriter& w, const ExtendedEntity& e) {
    const auto code = named_entity_type_code(w, e);
    if (!code) return;
    if (std::holds_alternative<ProxyEntity>(e.data.value)) {
        write_proxy_entity(w, e);
        return;
    }
    write_common_entity_data(w, *code, e.common);
    write_body(w, e.data);
    finish_object_record(w, e.common.handle);
}

void read_ole_frame(EntityReadArgs& a) {
    OleFrame frame;
    ole_frame_fields(a.c, frame);
    ExtendedEntity e;
    e.common = std::move(a.common);
    e.data.value = std::move(frame);
    box_entity(a.out, EntityType(std::move(e)));
}

}  // namespace tessark
