#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "document/geometry.hpp"
#include "entities/entity_common.hpp"
#include "entities/kinds/mtext.hpp"

namespace tessark {

// The six flags of the attribute flags byte, one per bit.
struct AttributeFlags {
    bool invisible_flag = false;  // bit 0 (1)
    bool constant = false;        // bit 1 (2)
    bool verify = false;          // bit 2 (4)
    bool preset = false;          // bit 3 (8)
    bool flag_16 = false;         // bit 4 (16)
    bool flag_128 = false;        // bit 7 (128)
    bool operator==(const AttributeFlags&) const = default;
};

// What attributes and attribute definitions share: a tagged text field placed
// like a single-line text, with both alignment points always present.
struct AttributeData {
    EntityCommon common;
    std::string tag;
    std::string style_name = "Standard";
    Vector3 insertion_point;  // OCS
    Vector3 alignment_point;  // OCS
    double text_height = 2.5;
    double rotation = 0.0;
    double width_factor = 1.0;
    double oblique_angle = 0.0;
    Vector3 normal{0, 0, 1};
    // The multi-line text of a multi-line attribute; it keeps its own
    // geometry and no operation of the attribute moves it.
    std::optional<MText> multiline_text;
    AttributeFlags flags;
    std::uint16_t generation_flags = 0;
    std::uint16_t field_length = 0;
    std::uint16_t line_count = 1;
    bool is_multiline = false;
    bool lock_position = false;
    std::uint8_t vertical_alignment = 0;
    std::uint8_t multiline_kind = 0;  // 2 multi-line attribute, 4 multi-line constant definition
    std::uint8_t horizontal_alignment = 0;

    // Invisible by its own flag or by the common one.
    bool is_invisible() const { return flags.invisible_flag || common.invisible; }
    void translate(const Vector3& d);
    // attribute_transform_core (and the same for definitions); mirror is the
    // same operation, the oblique angle keeps its sign.
    void transform(const Matrix4& m);
    bool operator==(const AttributeData&) const = default;

protected:
    // The estimated box of the given text at the insertion point.
    BoundingBox text_box(const std::string& text) const;
};

}  // namespace tessark
