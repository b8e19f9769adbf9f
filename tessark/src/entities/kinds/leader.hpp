#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "document/kept_value.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

enum class LeaderAnnotationKind : std::uint8_t {
    Text = 0,
    Tolerance = 1,
    BlockReference = 2,
    None = 3,
};

// Entity kind 25: a single-path leader of WCS points ending at an annotation.
// The fields without a DXF group come only from DWG records and are kept so
// that a DWG file read and written again keeps them.
struct Leader {
    static constexpr EntityKind kKind = EntityKind::Leader;
    static constexpr std::string_view kName = "LEADER";
    EntityCommon common;
    std::string dimension_style_name = "Standard";
    std::vector<Vector3> vertices;
    double text_height = 2.5;
    double text_width = 0.0;
    Handle annotation_handle = 0;  // 0: none
    Vector3 normal{0, 0, 1};
    Vector3 horizontal_direction{1, 0, 0};
    Vector3 block_offset;       // last vertex from a block annotation's insertion point
    Vector3 annotation_offset;  // last vertex from the annotation's placement point
    Vector3 origin;             // leader plane origin; (0, 0, 0) means not given
    double dimension_gap = 0.0;
    double arrowhead_size = 0.0;
    std::int16_t arrowhead_type = 0;  // R13/R14: bit 3 carries the hook-line flag
    std::uint16_t byblock_color = 0;
    std::uint16_t passthrough_word = 0;
    bool arrowhead_enabled = true;
    bool is_spline = false;
    bool hookline_along_horizontal = false;
    bool has_hookline = false;
    bool leading_flag = false;
    std::array<bool, 2> legacy_flags{false, false};
    std::array<bool, 2> trailing_flags{false, false};
    LeaderAnnotationKind annotation_kind = LeaderAnnotationKind::Text;
    // The annotation type and path type a record stored where they map to
    // other values (annotation type 4 and up, path type other than 0 or 1).
    KeptValue<std::int16_t> stored_annotation_type;
    KeptValue<std::int16_t> stored_path_type;

    // The vertices only.
    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    void transform(const Matrix4& m);
    bool operator==(const Leader&) const = default;
};

Leader new_leader();

}  // namespace tessark
