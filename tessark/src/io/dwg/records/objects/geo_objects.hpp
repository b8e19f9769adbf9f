#pragma once
// The geographic data of a drawing and the clip boundary of a block
// reference.
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/objects/described_objects.hpp"
#include "objects/geo_data.hpp"
#include "objects/spatial_filter.hpp"

namespace tessark {

class RecordHandleCodec;

void read_body(RecordReadCodec& c, GeoData& o);
void write_body(RecordWriteCodec& c, const GeoData& o);
void visit_body(RecordHandleCodec& c, GeoData& o);
void read_body(RecordReadCodec& c, SpatialFilter& o);
void write_body(RecordWriteCodec& c, const SpatialFilter& o);
void visit_body(RecordHandleCodec& c, SpatialFilter& o);

// The north direction that version 1's stored north angle (radians from
// the Y axis, clockwise) stands for, and the angle a direction is stored as.
Vector2 north_of_angle(double angle);
double angle_of_north(const Vector2& north);

namespace object_descriptors {

struct GeoDataDescriptor {
    using Model = GeoData;
    static constexpr ObjectForm forms[] = {{131, "GEODATA"}};
};

struct SpatialFilterDescriptor {
    using Model = SpatialFilter;
    static constexpr ObjectForm forms[] = {{134, "SPATIAL_FILTER"}};
};

}  // namespace object_descriptors

}  // namespace tessark
