// The reader of MESH records: the vertex, face, edge and crease lists one
// after the other, each opened by its count code. The counts only switch
// the list being read; the lists hold what the file gives.
#include <cstdint>

#include "entities/kinds/mesh.hpp"
#include "io/dxf/reader/loop/kind_records.hpp"

namespace tessark {

namespace {

// Says which list the next pairs belong to. Codes 90 and 91 depend on it: 90 is part of a face or
// of an edge by the list in force, and 91 sets the subdivision level only while Header is current.
enum class MeshList : std::uint8_t { Header, Vertices, Faces, Edges, Creases };

constexpr CodeRow<Mesh> kMeshCodes[] = {
    Rows<Mesh>::at<&Mesh::version, take_i16<std::uint16_t>>(71),
    Rows<Mesh>::at<&Mesh::blend_crease, take_flag16>(72),
};

}  // namespace

EntityResult read_mesh_record(DxfPairReader& r) {
    Mesh e;
    MeshList list = MeshList::Header;
    PointAccumulator vertex;
    std::optional<std::int64_t> face_size;
    std::vector<std::int64_t> face;
    std::vector<std::int64_t> edge;
    std::vector<double> creases;
    PointSet<0> none{};
    auto st = read_kind_record<Mesh>(r, e.common, none, {}, kMeshCodes, e, [&](const DxfPair& p) -> Result<bool> {
        switch (p.code) {
            case 92:
            case 93:
            case 94:
            case 95:
                // An unreadable count leaves the current list in force; the pair still counts as
                // taken.
                if (p.value.as_i32())
                    list = p.code == 92 ? MeshList::Vertices
                           : p.code == 93 ? MeshList::Faces
                           : p.code == 94 ? MeshList::Edges
                                          : MeshList::Creases;
                return true;
            case 10:
            case 20:
            case 30:
                if (list != MeshList::Vertices) return true;
                add_coordinate(vertex, p);
                // A vertex is stored when its code 30 arrives, so x and y must come before z. An
                // unreadable z becomes 0.0.
                if (p.code == 30 && vertex.complete()) {
                    e.vertices.push_back({*vertex.x, *vertex.y, p.value.as_double().value_or(0.0)});
                    vertex.clear();
                }
                return true;
            case 90: {
                const auto v = p.value.as_i32();
                if (!v) return true;
                if (list == MeshList::Faces) {
                    // A face is its size followed by that many indices, all in code 90. The values
                    // 4, 0, 1, 2, 3 set face_size to 4 and close the face at the fourth index, so
                    // the next 90 is read as a size again.
                    if (!face_size) {
                        face_size = *v;
                        face.clear();
                    } else {
                        face.push_back(*v);
                        if (static_cast<std::int64_t>(face.size()) == *face_size) {
                            e.faces.push_back(std::move(face));
                            face.clear();
                            face_size.reset();
                        }
                    }
                } else if (list == MeshList::Edges) {
                    edge.push_back(*v);
                    // Two 90 pairs make one edge. Its crease stays unset here and is filled after
                    // the loop.
                    if (edge.size() == 2) {
                        e.edges.push_back(MeshEdge{std::nullopt, edge[0], edge[1]});
                        edge.clear();
                    }
                }
                return true;
            }
            case 91:
                if (list == MeshList::Header) take_i32(p, e.subdivision_level);
                return true;
            case 140:
                if (list == MeshList::Creases)
                    if (const auto d = p.value.as_double()) creases.push_back(*d);
                return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    // Creases belong to edges by position, so this waits until both lists are read. Surplus
    // creases are dropped and a crease of 0.0 leaves the optional unset: 0.0 and 2.5 for three
    // edges set just the second.
    for (std::size_t i = 0; i < creases.size() && i < e.edges.size(); ++i)
        if (creases[i] != 0.0) e.edges[i].crease = creases[i];
    return std::optional<EntityType>(EntityType(std::move(e)));
}

}  // namespace tessark
