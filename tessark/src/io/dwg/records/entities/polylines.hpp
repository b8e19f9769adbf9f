#pragma once
// The descriptors of the polyline family: the light-weight polyline, the
// old-style polylines and meshes (an owner record, one record per vertex or
// face, a SEQEND) and their vertex records. Their fields are in
// polyline_bodies.hpp.
#include <cstdint>
#include <string_view>

#include "entities/entity.hpp"
#include "io/dwg/records/entities/polyline_bodies.hpp"
#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

struct LwPolylineDescriptor {
    using Model = LwPolyline;
    static constexpr std::uint16_t type_code = 77;
    static constexpr std::string_view name = "LWPOLYLINE";
    static constexpr DwgVersion first_version = DwgVersion::AC1014;
    static Model make() { return new_lw_polyline(); }
    template <class C, class K>
    static void fields(C& c, K& k) { lw_polyline_fields(c, k); }
};

// The owners wait, as plain values, for the vertex records filed under
// them; each writes its vertices and the SEQEND after its own record.
struct Polyline2DDescriptor {
    using Model = Polyline2D;
    static constexpr std::uint16_t type_code = 15;
    static constexpr std::string_view name = "POLYLINE_2D";
    static constexpr std::string_view dxf_name = "POLYLINE";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static void read(EntityReadArgs& a);
    static void write(ObjectWriter& w, const EntityRow& row, std::uint16_t code, const Polyline2D& p);
};

struct Polyline3DDescriptor {
    using Model = Polyline3D;
    static constexpr std::uint16_t type_code = 16;
    static constexpr std::string_view name = "POLYLINE_3D";
    static constexpr std::string_view dxf_name = "POLYLINE";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static void read(EntityReadArgs& a);
    static void write(ObjectWriter& w, const EntityRow& row, std::uint16_t code, const Polyline3D& p);
};

struct PolyfaceMeshDescriptor {
    using Model = PolyfaceMesh;
    static constexpr std::uint16_t type_code = 29;
    static constexpr std::string_view name = "POLYLINE_PFACE";
    static constexpr std::string_view dxf_name = "POLYLINE";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static void read(EntityReadArgs& a);
    static void write(ObjectWriter& w, const EntityRow& row, std::uint16_t code, const PolyfaceMesh& m);
};

struct PolygonMeshDescriptor {
    using Model = PolygonMesh;
    static constexpr std::uint16_t type_code = 30;
    static constexpr std::string_view name = "POLYLINE_MESH";
    static constexpr std::string_view dxf_name = "POLYLINE";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static void read(EntityReadArgs& a);
    static void write(ObjectWriter& w, const EntityRow& row, std::uint16_t code, const PolygonMesh& m);
};

// A plain polyline (one made in memory) goes out as a 3-D polyline.
struct PlainPolylineDescriptor {
    using Model = Polyline;
    static constexpr std::uint16_t type_code = 0;  // no record of its own
    static constexpr std::string_view name = "POLYLINE";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static void write(ObjectWriter& w, const EntityRow& row, std::uint16_t code, const Polyline& p);
};

// The vertex and face records: filed under their owner for the builder,
// written by the owners. Their kind is the owner's; `form` tells them from
// the owner's row.
struct Vertex2DDescriptor {
    static constexpr std::uint16_t type_code = 10;
    static constexpr std::string_view name = "VERTEX_2D";
    static constexpr std::string_view dxf_name = "VERTEX";
    static constexpr EntityKind kind = EntityKind::Polyline2D;
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static constexpr std::uint8_t form = 1;
    static void read(EntityReadArgs& a);
};

struct Vertex3DDescriptor {
    static constexpr std::uint16_t type_code = 11;
    static constexpr std::string_view name = "VERTEX_3D";
    static constexpr std::string_view dxf_name = "VERTEX";
    static constexpr EntityKind kind = EntityKind::Polyline3D;
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static constexpr std::uint8_t form = 1;
    static void read(EntityReadArgs& a);
};

struct VertexMeshDescriptor {
    static constexpr std::uint16_t type_code = 12;
    static constexpr std::string_view name = "VERTEX_MESH";
    static constexpr std::string_view dxf_name = "VERTEX";
    static constexpr EntityKind kind = EntityKind::PolygonMesh;
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static constexpr std::uint8_t form = 1;
    static void read(EntityReadArgs& a);
};

struct VertexPFaceDescriptor {
    static constexpr std::uint16_t type_code = 13;
    static constexpr std::string_view name = "VERTEX_PFACE";
    static constexpr std::string_view dxf_name = "VERTEX";
    static constexpr EntityKind kind = EntityKind::PolyfaceMesh;
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static constexpr std::uint8_t form = 1;
    static void read(EntityReadArgs& a);
};

struct PFaceFaceDescriptor {
    static constexpr std::uint16_t type_code = 14;
    static constexpr std::string_view name = "VERTEX_PFACE_FACE";
    static constexpr std::string_view dxf_name = "VERTEX";
    static constexpr EntityKind kind = EntityKind::PolyfaceMesh;
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static constexpr std::uint8_t form = 2;
    static void read(EntityReadArgs& a);
};

}  // namespace tessark
