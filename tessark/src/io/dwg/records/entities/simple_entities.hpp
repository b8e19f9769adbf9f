/*
 * Ties each stored record type to its model through structs of compile-time constants and static
 * functions, which hold no state. Most pair make(), which gives a model to read into, with
 * fields(), which passes the codec and the model to one shared field list, so reading and writing
 * cannot drift apart in field order. The block brackets and SEQEND have a read() of their own
 * instead, as their records do not fit that pattern. Where two descriptors share a model, `form`
 * separates them.
 */
#pragma once
// The descriptors of the simple geometric entities, the tolerance frame,
// the viewport, the OLE frame and the block brackets. Their fields are in
// simple_entity_fields.hpp.
#include <cstdint>
#include <string>
#include <string_view>

#include "entities/entity.hpp"
#include "io/dwg/records/entities/simple_entity_fields.hpp"
#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

struct PointDescriptor {
    using Model = Point;
    // The object type number that marks this record in the file; it is part of the format, so
    // changing it would make existing records unreadable as points.
    static constexpr std::uint16_t type_code = 27;
    static constexpr std::string_view name = "POINT";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static Model make() { return new_point(); }
    // K is const when writing, so a field list that assigns to the model outside a kReading branch
    // does not compile for the writer.
    template <class C, class K>
    static void fields(C& c, K& k) { point_fields(c, k); }
};

struct LineDescriptor {
    using Model = Line;
    static constexpr std::uint16_t type_code = 19;
    static constexpr std::string_view name = "LINE";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static Model make() { return new_line(); }
    template <class C, class K>
    static void fields(C& c, K& k) { line_fields(c, k); }
};

struct CircleDescriptor {
    using Model = Circle;
    static constexpr std::uint16_t type_code = 18;
    static constexpr std::string_view name = "CIRCLE";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static Model make() { return new_circle(); }
    template <class C, class K>
    static void fields(C& c, K& k) { circle_fields(c, k); }
};

// arc_fields runs circle_fields and then adds the two angles, so a change to the circle's body
// changes the arc's as well.
struct ArcDescriptor {
    using Model = Arc;
    static constexpr std::uint16_t type_code = 17;
    static constexpr std::string_view name = "ARC";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static Model make() { return new_arc(); }
    template <class C, class K>
    static void fields(C& c, K& k) { arc_fields(c, k); }
};

struct EllipseDescriptor {
    using Model = Ellipse;
    static constexpr std::uint16_t type_code = 35;
    static constexpr std::string_view name = "ELLIPSE";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static Model make() { return new_ellipse(); }
    template <class C, class K>
    static void fields(C& c, K& k) { ellipse_fields(c, k); }
};

struct RayDescriptor {
    using Model = Ray;
    static constexpr std::uint16_t type_code = 40;
    static constexpr std::string_view name = "RAY";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static Model make() { return Ray(new_ray({}, {})); }
    template <class C, class K>
    static void fields(C& c, K& k) { ray_fields(c, k); }
};

// Shares new_ray and ray_fields with RayDescriptor; the bytes of the two bodies look alike, so the
// type code alone tells which of them a record holds.
struct XLineDescriptor {
    using Model = XLine;
    static constexpr std::uint16_t type_code = 41;
    static constexpr std::string_view name = "XLINE";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static Model make() { return XLine(new_ray({}, {})); }
    template <class C, class K>
    static void fields(C& c, K& k) { ray_fields(c, k); }
};

// SOLID and TRACE: one kind, two stored codes.
struct SolidDescriptor {
    using Model = Solid;
    static constexpr std::uint16_t type_code = 31;
    static constexpr std::string_view name = "SOLID";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static constexpr std::uint8_t form = 0;
    // Gives the form of the row that fits a given solid: 1 matches TraceDescriptor::form, 0
    // matches this one. The model type cannot decide it, since both rows use Solid.
    static std::uint8_t form_of(const Solid& s) { return s.is_trace ? 1 : 0; }
    static Model make() { return new_solid({}, {}, {}, {}); }
    template <class C, class K>
    static void fields(C& c, K& k) { solid_fields(c, k); }
};

struct TraceDescriptor {
    using Model = Solid;
    static constexpr std::uint16_t type_code = 32;
    static constexpr std::string_view name = "TRACE";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static constexpr std::uint8_t form = 1;
    static Model make() {
        Solid s = new_solid({}, {}, {}, {});
        // The body stores nothing that marks a trace, so it has to be set here; without it a TRACE
        // would read as a plain solid and form_of would give 0.
        s.is_trace = true;
        return s;
    }
    template <class C, class K>
    static void fields(C& c, K& k) { solid_fields(c, k); }
};

// From R2000 corners two to four are stored relative to the corner before, so none can be decoded
// until the earlier ones are known.
struct Face3DDescriptor {
    using Model = Face3D;
    static constexpr std::uint16_t type_code = 28;
    static constexpr std::string_view name = "3DFACE";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static Model make() { return new_face3d({}, {}, {}, {}); }
    template <class C, class K>
    static void fields(C& c, K& k) { face3d_fields(c, k); }
};

struct ShapeDescriptor {
    using Model = Shape;
    static constexpr std::uint16_t type_code = 33;
    static constexpr std::string_view name = "SHAPE";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static Model make() { return new_shape(); }
    template <class C, class K>
    static void fields(C& c, K& k) { shape_fields(c, k); }
};

// before_write has to run ahead of fields(), which writes the style handle as it stands. A handle
// already set is kept, and a style name not found in the document gives 0.
struct ToleranceDescriptor {
    using Model = Tolerance;
    static constexpr std::uint16_t type_code = 46;
    static constexpr std::string_view name = "TOLERANCE";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static Model make() { return new_tolerance(); }
    template <class C, class K>
    static void fields(C& c, K& k) { tolerance_fields(c, k); }
    // A frame without a stored style handle names its style: the handle of
    // that entry goes out.
    static void before_write(Tolerance& t, const ObjectWriter& w);
};

// Some values do not come back as they went in: a render mode of 7 or more reads as 0, a grid
// frequency below 1 is written as 5 from R2007, and zero frozen-layer handles are dropped on
// reading.
struct ViewportDescriptor {
    using Model = Viewport;
    static constexpr std::uint16_t type_code = 34;
    static constexpr std::string_view name = "VIEWPORT";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static Model make() { return new_viewport(); }
    template <class C, class K>
    static void fields(C& c, K& k) { viewport_fields(c, k); }
};

// The two corners are not fields of their own: they are packed into the data bytes with the frame
// header and the compound file, and parsed out again. An object type other than 1 or 3 reads as 2.
struct Ole2FrameDescriptor {
    using Model = Ole2Frame;
    static constexpr std::uint16_t type_code = 74;
    static constexpr std::string_view name = "OLE2FRAME";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static Model make() { return new_ole2frame(); }
    template <class C, class K>
    static void fields(C& c, K& k) { ole2frame_fields(c, k); }
};

// The BLOCK body: the block's name, in the string stream where the target has one.
template <class C, class S>
void block_fields(C& c, S& name) {
    c.t(name);
}

// BLOCK and ENDBLK are read here and written by the block loop of the
// objects section, which takes their codes from these rows.
struct BlockDescriptor {
    using Model = Block;
    static constexpr std::uint16_t type_code = 4;
    static constexpr std::string_view name = "BLOCK";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    // The name must be read first because new_block takes it, so there is no empty model to fill
    // as with make() and fields().
    static void read(EntityReadArgs& a);
};

// ENDBLK adds no fields to the common entity data, so its read() takes nothing from the codec.
struct BlockEndDescriptor {
    using Model = BlockEnd;
    static constexpr std::uint16_t type_code = 5;
    static constexpr std::string_view name = "ENDBLK";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static void read(EntityReadArgs& a);
};

// SEQEND: read as a link from its owner; written by the owners of
// attributes and vertices.
struct SeqendDescriptor {
    static constexpr std::uint16_t type_code = 6;
    static constexpr std::string_view name = "SEQEND";
    // Given outright, as there is no Model here: reading yields a handle pair in seqend_links, not
    // an entity.
    static constexpr EntityKind kind = EntityKind::Seqend;
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static void read(EntityReadArgs& a);
};

}  // namespace tessark
