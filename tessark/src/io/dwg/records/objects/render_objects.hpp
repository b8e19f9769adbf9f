#pragma once
// Visual styles and materials: VISUALSTYLE and MATERIAL bodies.
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/objects/described_objects.hpp"
#include "objects/material.hpp"
#include "objects/visual_style.hpp"

namespace tessark {

class RecordHandleCodec;

// Before AC1024 a visual style is a fixed record of 24 values; from AC1024
// a list of 28 typed properties, 58 from AC1027. Reading fills the property
// list of the file's layout; writing turns whatever list the style holds into
// the target's layout, each value written with the code of its position.
void read_body(RecordReadCodec& c, VisualStyle& s);
void write_body(RecordWriteCodec& c, const VisualStyle& s);
void visit_body(RecordHandleCodec& c, VisualStyle& s);

// The 30 properties that AC1027 adds, at their defaults.
std::vector<VisualStyleProperty> visual_style_extra_defaults();

void read_body(RecordReadCodec& c, Material& m);
void write_body(RecordWriteCodec& c, const Material& m);
void visit_body(RecordHandleCodec& c, Material& m);

namespace object_descriptors {

// The two render kinds are written from AC1015 on (real AC1015 and AC1018
// files hold them, a visual style in its fixed 24-value form), or into their
// own version.
struct VisualStyleDescriptor {
    using Model = VisualStyle;
    static constexpr ObjectForm forms[] = {{140, "VISUALSTYLE"}};
    static constexpr DwgVersion first_version = DwgVersion::AC1015;
};

struct MaterialDescriptor {
    using Model = Material;
    static constexpr ObjectForm forms[] = {{141, "MATERIAL"}};
    static constexpr DwgVersion first_version = DwgVersion::AC1015;
};

}  // namespace object_descriptors

}  // namespace tessark
