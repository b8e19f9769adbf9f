#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "compound_file/compound_file.hpp"
#include "compound_file/ole2frame_data.hpp"
#include "document/geometry.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 41: an embedded or linked OLE object in a rectangular frame.
// The object's data is kept as its parsed compound file and what stood in
// front of it, so the DWG writer can write it again; the frame's two corners
// measure and move the entity.
struct Ole2Frame {
    static constexpr EntityKind kKind = EntityKind::Ole2Frame;
    static constexpr std::string_view kName = "OLE2FRAME";
    EntityCommon common;
    std::string description;  // as read; no writer writes it
    CompoundFile compound_file;
    Ole2FrameHeader frame_header;
    Vector3 upper_left_corner{1, 1, 0};
    Vector3 lower_right_corner{0, 0, 0};
    std::uint16_t object_type = 2;  // 1, 2 or 3
    std::uint16_t ole_version = 2;
    std::uint16_t tile_mode = 0;
    bool in_paper_space = false;  // the tile mode says paper space
    std::uint8_t trailing_byte = 0;

    // The box of the two corners, whichever of them really lies upper left.
    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    // Both corners as points; the data is not rewritten (the DWG writer
    // builds a parsed header from the moved corners).
    void transform(const Matrix4& m);
    bool operator==(const Ole2Frame&) const = default;
};

Ole2Frame new_ole2frame();

}  // namespace tessark
