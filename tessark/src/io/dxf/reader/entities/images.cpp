// The readers of the picture-like kinds: IMAGE and WIPEOUT records (an
// insertion point, two pixel vectors, a pixel size and a clip boundary in
// pixels, display settings and the handles of an image definition), and the
// subdivision mesh (MESH), which the DWG records describe beside the images.
#include <cstdint>

#include "entities/kinds/image_display.hpp"
#include "entities/kinds/mesh.hpp"
#include "entities/kinds/raster_image.hpp"
#include "entities/kinds/wipeout.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dxf/reader/loop/kind_records.hpp"

namespace tessark {

namespace {

// Builds raster image, wipeout and mesh entities from a stream of code/value pairs. Images and
// wipeouts share one table of codes, whose small take functions write a member and report whether
// the value was usable. Their points gather in a separate set while the record is read and are
// assigned afterwards, because each coordinate arrives in a pair of its own. Meshes reuse the same
// few codes for several lists, so their reader keeps track of which list is open and joins creases
// to edges once the record has ended.
bool take_definition_handle(const DxfPair& p, std::optional<Handle>& f) {
    const Handle h = parse_hex_handle(p.text);
    if (h == 0) return false;
    f = h;
    return true;
}
// The comma stores the value first and then returns true; a value that is no boolean leaves the
// member as it was.
bool take_clip_mode(const DxfPair& p, bool& f) {
    if (const auto b = p.value.as_bool()) return f = *b, true;
    return false;
}

// The codes of the placement that images and wipeouts share.
template <typename K>
struct PlacementCodes {
    using P = ImagePlacement;
    // One template serves both kinds, so a code changed here changes for images and wipeouts
    // alike. Rows that need the whole entity use a lambda, while rows that fill a single member
    // name it together with its take function.
    static constexpr CodeRow<K> rows[] = {
        Rows<K>::with(13, [](const DxfPair& p, K& e) { return take_real(p, e.image_size.x); }),
        Rows<K>::with(23, [](const DxfPair& p, K& e) { return take_real(p, e.image_size.y); }),
        Rows<K>::with(14,
                               [](const DxfPair& p, K& e) {
                                   // A 14 opens a vertex with y at 0 and the 24 after it fills in
                                   // the y. The pairs 14=5, 24=7, 14=9 thus give (5, 7) and (9,
                                   // 0).
                                   const auto d = p.value.as_double();
                                   if (d) e.clip_vertices.push_back({*d, 0.0});
                                   return d.has_value();
                               }),
        Rows<K>::with(24,
                               [](const DxfPair& p, K& e) {
                                   const auto d = p.value.as_double();
                                   // A 24 with no vertex before it is refused, since back() on an
                                   // empty list is undefined.
                                   if (!d || e.clip_vertices.empty()) return false;
                                   e.clip_vertices.back().y = *d;
                                   return true;
                               }),
        // The vertex count: the boundary read after it replaces the default.
        Rows<K>::with(91, [](const DxfPair&, K& e) { return e.clip_vertices.clear(), true; }),
        Rows<K>::with(70,
                               [](const DxfPair& p, K& e) {
                                   // Only the low four bits are kept, so 23 is stored as 7.
                                   const auto v = p.value.as_i16();
                                   if (v) e.display_flags = static_cast<std::uint16_t>(*v & 0x0F);
                                   return v.has_value();
                               }),
        Rows<K>::with(71,
                               [](const DxfPair& p, K& e) {
                                   // Just 2 is kept as it is; 0, 3 or a negative value is stored
                                   // as 1, so the member holds no third value.
                                   const auto v = p.value.as_i16();
                                   if (v) e.clip_boundary_type = *v == 2 ? 2 : 1;
                                   return v.has_value();
                               }),
        Rows<K>::template at<&P::class_version, take_i32<std::uint32_t>>(90),
        Rows<K>::template at<&P::clipping_enabled, take_flag16>(280),
        Rows<K>::template at<&P::brightness, take_display_percent>(281),
        Rows<K>::template at<&P::contrast, take_display_percent>(282),
        Rows<K>::template at<&P::fade, take_display_percent>(283),
        Rows<K>::template at<&P::clip_mode, take_clip_mode>(290),
        Rows<K>::template at<&P::image_definition_handle, take_definition_handle>(340),
        Rows<K>::template at<&P::image_definition_reactor_handle, take_definition_handle>(360),
    };
};

}  // namespace

// The value is clamped before it reaches the 8-bit member. Without a 16-bit value the member keeps
// what the entity started with.
bool take_display_percent(const DxfPair& p, std::uint8_t& f) {
    const auto v = p.value.as_i16();
    if (!v) return false;
    f = clamp_display_percent(*v);
    return true;
}

EntityResult read_raster_image_record(DxfPairReader& r) {
    RasterImage e = new_raster_image({}, 1.0, 1.0);
    auto pts = points(10, 11, 12);
    auto st = read_table_kind<RasterImage>(r, e, pts, PlacementCodes<RasterImage>::rows);
    // The members must stand in the order of the codes given to points(): 10, 11, 12.
    pts.assign(e, {&RasterImage::insertion_point, &RasterImage::u_vector, &RasterImage::v_vector});
    return done(st, std::move(e));
}

EntityResult read_wipeout_record(DxfPairReader& r) {
    Wipeout e = new_wipeout();
    auto pts = points(10, 11, 12);
    auto st = read_table_kind<Wipeout>(r, e, pts, PlacementCodes<Wipeout>::rows);
    pts.assign(e, {&Wipeout::insertion_point, &Wipeout::u_vector, &Wipeout::v_vector});
    // A DXF file closes a polygon boundary by repeating its first vertex; the
    // DWG file of the same drawing holds the polygon without it.
    auto& v = e.clip_vertices;
    // This waits for the end of the record because it needs both the final boundary type and the
    // whole list. At least four vertices are required, so A, B, C, A becomes A, B, C, while a list
    // of three is never shortened.
    if (e.clip_boundary_type == 2 && v.size() >= 4 && v.back() == v.front()) v.pop_back();
    return done(st, std::move(e));
}

// The reader of MESH records: the vertex, face, edge and crease lists one
// after the other, each opened by its count code. The counts only switch
// the list being read; the lists hold what the file gives.

namespace {

// The list that the shared codes currently belong to. Reading starts in Header, and no code leads
// back to it.
enum class MeshList : std::uint8_t { Header, Vertices, Faces, Edges, Creases };

constexpr CodeRow<Mesh> kMeshCodes[] = {
    Rows<Mesh>::at<&Mesh::version, take_i16<std::uint16_t>>(71),
    Rows<Mesh>::at<&Mesh::blend_crease, take_flag16>(72),
};

}  // namespace

// Works as a small state machine: 92 to 95 select the list, and the meaning of 10, 20, 30, 90, 91
// and 140 depends on that choice. A face still short of indices when the record ends is not
// stored.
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
                // The number itself is not kept; it only has to be an integer for the switch to
                // happen.
                if (p.value.as_i32())
                    list = p.code == 92 ? MeshList::Vertices
                           : p.code == 93 ? MeshList::Faces
                           : p.code == 94 ? MeshList::Edges
                                          : MeshList::Creases;
                return true;
            case 10:
            case 20:
            case 30:
                // Coordinates outside the vertex list are consumed without effect.
                if (list != MeshList::Vertices) return true;
                add_coordinate(vertex, p);
                // The 30 pair finishes a vertex, which is why x and y must have come before it.
                // Its z is read straight from this pair and falls back to 0.
                if (p.code == 30 && vertex.complete()) {
                    e.vertices.push_back({*vertex.x, *vertex.y, p.value.as_double().value_or(0.0)});
                    vertex.clear();
                }
                return true;
            case 90: {
                const auto v = p.value.as_i32();
                if (!v) return true;
                // In the face list the first 90 is a size and the next ones are that many indices:
                // 4, 0, 1, 2, 3 gives the face 0, 1, 2, 3, and the following 90 is a size again.
                if (list == MeshList::Faces) {
                    if (!face_size) {
                        face_size = *v;
                        face.clear();
                    } else {
                        face.push_back(*v);
                        if (static_cast<std::int64_t>(face.size()) == *face_size) {
                            e.faces.push_back(std::move(face));
                            // A moved-from vector has no specified content, so it is cleared
                            // before it is used again.
                            face.clear();
                            face_size.reset();
                        }
                    }
                } else if (list == MeshList::Edges) {
                    // Edges come as two indices each: 0, 1, 1, 2 gives the edges 0-1 and 1-2.
                    // Their crease stays unset until the loop after the record.
                    edge.push_back(*v);
                    if (edge.size() == 2) {
                        e.edges.push_back(MeshEdge{std::nullopt, edge[0], edge[1]});
                        edge.clear();
                    }
                }
                return true;
            }
            case 91:
                // Once a count code has opened a list, a 91 no longer changes the subdivision
                // level.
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
    // Creases match edges by position, and the shorter list ends the loop. Creases 0 and 2.5 for
    // three edges set only the second edge; a zero leaves the crease unset.
    for (std::size_t i = 0; i < creases.size() && i < e.edges.size(); ++i)
        if (creases[i] != 0.0) e.edges[i].crease = creases[i];
    return std::optional<EntityType>(EntityType(std::move(e)));
}

}  // namespace tessark
