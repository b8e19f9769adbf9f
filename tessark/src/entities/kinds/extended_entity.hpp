#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "compound_file/compound_file.hpp"
#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "document/kept_value.hpp"
#include "entities/binary_chunks.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"
#include "entities/kinds/dynamic_block_element.hpp"
#include "entities/kinds/mtext.hpp"
#include "objects/typed_value.hpp"

namespace tessark {

struct Camera {
    Handle view_handle = 0;  // 340
    bool operator==(const Camera&) const = default;
};

struct SectionObject {
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> back_line_vertices;
    Vector3 vertical_direction{0, 0, 1};
    double top_height = 0.0;
    double bottom_height = 0.0;
    Color indicator_color = Color::by_layer();
    std::int32_t state = 0;
    std::int32_t flags = 0;
    std::int16_t indicator_transparency = 0;
    Handle section_settings_handle = 0;
    bool operator==(const SectionObject&) const = default;
};

struct ArcAlignedText {
    std::string text;
    std::string font_name;
    std::string bigfont_name;
    std::string style_name;
    Vector3 center;
    double radius = 0.0;
    double width_factor = 1.0;
    double text_height = 0.0;
    double char_spacing = 0.0;
    double offset_from_arc = 0.0;
    double right_offset = 0.0;
    double left_offset = 0.0;
    double start_angle = 0.0;
    double end_angle = 0.0;
    Vector3 normal{0, 0, 1};
    Handle arc_handle = 0;
    std::int32_t text_color = 0;
    std::int16_t direction = 0;      // 71
    std::int16_t alignment = 0;      // 72
    std::int16_t side = 0;           // 73
    std::int16_t character_set = 0;  // 77
    std::int16_t pitch = 0;          // 78
    bool reversed_character_order = false;  // 70
    bool bold = false;                      // 74
    bool italic = false;                    // 75
    bool underline = false;                 // 76
    bool font_type = false;                 // 79
    bool dwg_flag = false;                  // only DWG records fill it
    // The six flags' 16-bit words as read, where one is neither 0 nor 1
    // (in record order: 70, 74, 75, 76, 79, the DWG flag).
    std::array<KeptValue<std::int16_t>, 6> stored_flag_words;
    bool operator==(const ArcAlignedText&) const = default;
};

struct RText {
    std::string style_name;
    std::string contents;
    Vector3 insertion_point;
    Vector3 normal{0, 0, 1};
    double rotation = 0.0;
    double height = 0.0;
    Handle style_handle = 0;
    std::int16_t flags = 0;
    bool operator==(const RText&) const = default;
};

struct GeoPositionMarker {
    Vector3 position;
    double radius = 0.0;
    double landing_gap = 0.0;
    std::int32_t marker_type = 0;
    std::string notes;
    std::uint8_t text_alignment = 0;
    bool flag_1 = false;
    bool flag_2 = false;
    std::optional<MText> mtext;
    bool operator==(const GeoPositionMarker&) const = default;
};

struct CoordinationModel {
    Handle definition_handle = 0;
    Matrix4 placement;
    double value = 0.0;
    std::int16_t value_16 = 0;
    bool operator==(const CoordinationModel&) const = default;
};

// What a record holds after the fields its kind reads, kept as read.
struct KeptRecordRest {
    BinaryChunks main_bits;
    BinaryChunks string_bits;
    std::vector<ObjectReference> references;
    bool operator==(const KeptRecordRest&) const = default;
};

// One clip boundary of a point cloud: a rectangle (two points) or a polygon.
struct PointCloudClipBoundary {
    std::int16_t kind = 0;
    bool inverted = false;
    std::vector<Vector2> points;
    double z_min = 0.0;  // only one kind carries the two Z limits
    double z_max = 0.0;
    // As an extended point cloud's cropping stores them: its second flag,
    // its nine frame reals (the limits are the third and the ninth) and the
    // heights of its points.
    KeptValue<bool> flag_2;
    KeptValue<std::array<double, 9>> frame_reals;
    KeptValue<std::vector<double>> point_heights;
    bool operator==(const PointCloudClipBoundary&) const = default;
};

struct PointCloud {
    std::int16_t class_version = 0;
    Vector3 origin;
    std::string saved_file_name;
    std::vector<std::string> source_file_names;
    Vector3 extents_min;
    Vector3 extents_max;
    std::uint64_t point_count = 0;
    std::string ucs_name;
    Vector3 ucs_origin;
    Vector3 ucs_x_axis{1, 0, 0};
    Vector3 ucs_y_axis{0, 1, 0};
    Vector3 ucs_z_axis{0, 0, 1};
    Handle definition_handle = 0;
    Handle reactor_handle = 0;
    // AC1027 and later.
    bool show_intensity = false;
    std::int16_t intensity_scheme = 0;
    std::array<double, 4> intensity_values{};
    bool clipping = false;
    std::vector<PointCloudClipBoundary> clip_boundaries;
    // What follows a non-empty list of source files, kept as read.
    KeptValue<KeptRecordRest> rest;
    bool operator==(const PointCloud&) const = default;
};

struct PointCloudEx {
    std::int16_t class_version = 0;
    Vector3 extents_min;
    Vector3 extents_max;
    Vector3 ucs_origin;
    Vector3 ucs_x_axis{1, 0, 0};
    Vector3 ucs_y_axis{0, 1, 0};
    Vector3 ucs_z_axis{0, 0, 1};
    bool locked = false;
    Handle definition_handle = 0;
    Handle reactor_handle = 0;
    std::string name;
    // The intensity, colour-map and clipping settings, held as the record
    // gives them.
    std::vector<std::string> setting_texts;
    std::vector<double> setting_reals;
    std::vector<std::int32_t> setting_values_32;
    std::vector<std::int16_t> setting_values_16;
    std::vector<PointCloudClipBoundary> clip_boundaries;
    // The two flags after the name, and what follows a non-empty list of
    // croppings, kept as read.
    KeptValue<std::array<bool, 2>> name_flags;
    KeptValue<KeptRecordRest> rest;
    bool operator==(const PointCloudEx&) const = default;
};

struct ProxyEntity {
    std::uint32_t proxy_class_id = 0;
    std::uint32_t application_class_id = 0;
    std::uint32_t drawing_format = 0;
    bool original_data_is_dxf = false;
    BinaryChunks proxy_data;
    std::vector<ObjectReference> object_references;
    // As a DWG record holds them: the class text (from AC1018), the
    // maintenance version beside `drawing_format`, the string-stream bits.
    std::string proxy_text;
    std::uint32_t maintenance_version = 0;
    BinaryChunks string_data;
    bool operator==(const ProxyEntity&) const = default;
};

struct OleFrame {
    std::int16_t flags = 0;
    std::int16_t second_value = 0;  // later DWG versions
    CompoundFile ole_data;  // the OLE data, parsed
    // The data bytes as read; written again while `ole_data` is what their
    // first bytes hold.
    KeptValue<std::vector<std::uint8_t>> source_bytes;
    bool operator==(const OleFrame&) const = default;
};

struct LayoutPrintConfig {
    std::uint16_t value_1 = 0;
    std::uint16_t value_2 = 0;
    std::vector<std::uint8_t> record_bytes;
    std::uint64_t handle_stream_bits = 0;
    std::uint8_t source_version = 255;  // a DwgVersion; 255 none
    bool operator==(const LayoutPrintConfig&) const = default;
};

struct FormatRecord {
    std::vector<std::pair<std::int32_t, std::string>> pairs;  // from DXF
    std::vector<std::uint8_t> record_bytes;                   // from DWG
    std::optional<std::uint8_t> kind_code;
    std::uint64_t handle_stream_bits = 0;
    std::uint8_t source_version = 255;
    bool operator==(const FormatRecord&) const = default;
};

// LOAD, JUMP, REPEAT and ENDREP records of old files.
struct LegacyRecord {
    std::uint8_t kind_code = 2;  // REPEAT 0, ENDREP 1, LOAD 2, JUMP 3
    std::string text;            // LOAD
    std::int32_t value_70 = 0;
    std::int32_t value_71 = 0;
    std::int32_t value_90 = 0;
    double real_40 = 0.0;
    double real_41 = 0.0;
    bool operator==(const LegacyRecord&) const = default;
};

// A parameter or grip entity of a dynamic block: its kind (and the angular
// constraint parameter's value). What the record of a bare kind holds after
// the common data is kept as read, with the version it was read from, and
// written again into targets that store texts where that version does.
struct BlockParameterEntity : DynamicBlockElement {
    KeptValue<KeptRecordRest> rest;
    KeptValue<std::uint8_t> source_version;  // a DwgVersion
    bool operator==(const BlockParameterEntity&) const = default;
};

// A record of another application's class, kept as bytes with what was
// decoded of it.
struct WrappedRecord {
    std::string dxf_name;
    std::string class_name;
    std::vector<std::uint8_t> record_bytes;
    // The extra items kept with the record; while empty, the writer writes
    // the record under its own class name, otherwise as a proxy entity.
    std::vector<GroupPair> kept_pairs;
    // The named values of a registered class that a proxy entity carried
    // in its data; while any is held the entity is written as a proxy
    // entity carrying them again.
    std::vector<RegisteredClassItem> values;
    BinaryChunks data;  // the rest of the main stream
    std::vector<ObjectReference> object_references;
    std::uint64_t handle_stream_bits = 0;
    std::uint8_t source_version = 255;
    bool operator==(const WrappedRecord&) const = default;
};

// The inner value of an extended entity. Alternative v carries the tag
// 74 + v, except the block parameter entities, which carry their own
// element kind number (below 74).
struct ExtendedEntityData {
    using Value = std::variant<Camera, SectionObject, ArcAlignedText, RText, GeoPositionMarker, CoordinationModel,
                               PointCloud, PointCloudEx, ProxyEntity, OleFrame, LayoutPrintConfig, FormatRecord,
                               LegacyRecord, BlockParameterEntity, WrappedRecord>;
    static constexpr std::size_t kBlockParameterIndex = 13;
    Value value;

    std::uint8_t tag() const;
    bool operator==(const ExtendedEntityData&) const = default;
};

// Entity kind 46: the rarer kinds and those of other applications. Only the
// inner kinds' points are measured and moved; every transform only moves
// the entity by the image of the origin, never turning or scaling it.
struct ExtendedEntity {
    static constexpr EntityKind kKind = EntityKind::ExtendedEntity;
    static constexpr std::string_view kName = "EXTENDED_ENTITY";
    EntityCommon common;
    ExtendedEntityData data;
    // The upper-cased class name the record was read under when it is not
    // its inner kind's own; it is written under that name again while the
    // output has the class.
    std::string class_name;

    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    // Maps the points of the inner kind as points, its normals and axes as
    // normals and its lengths by the X-axis scale; mirror and the generic
    // operations go through it.
    void transform(const Matrix4& m);

    bool operator==(const ExtendedEntity&) const = default;
};

}  // namespace tessark
