#include "io/dwg/sections/drawing_extents.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "entities/entity.hpp"
#include "entities/geometry_rules.hpp"
#include "io/dwg/sections/table_writer.hpp"
#include "platform/thread_pool.hpp"

namespace tessark {

namespace {

bool finite_point(const Vector3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The corners of a box (one where it is a point, four where it is flat);
// nothing for an empty box or one with a coordinate that is no number.
void add_corners(const BoundingBox& b, std::vector<Vector3>& out) {
    if (b.is_empty()) return;
    const Vector3 lo{b.min_x, b.min_y, b.min_z}, hi{b.max_x, b.max_y, b.max_z};
    if (!finite_point(lo) || !finite_point(hi)) return;
    for (const double z : {lo.z, hi.z}) {
        for (const double y : {lo.y, hi.y})
            for (const double x : {lo.x, hi.x}) {
                out.push_back({x, y, z});
                if (lo.x == hi.x) break;
            }
        if (lo.z == hi.z) break;
    }
}

// The points that span what an entity of the straight kinds draws, where
// they are fewer and closer than the corners of its box (a rotated block
// reference then adds the lines it draws, not their boxes); false for the
// other kinds.
bool add_drawn_points(const EntityType& e, std::vector<Vector3>& out) {
    const auto add = [&](const Vector3& p) {
        if (finite_point(p)) out.push_back(p);
    };
    if (const Line* l = e.get_if<Line>()) {
        add(l->start_point);
        add(l->end_point);
    } else if (const Point* p = e.get_if<Point>()) {
        add(p->position);
    } else if (const Face3D* f = e.get_if<Face3D>()) {
        for (const Vector3* c : {&f->first_corner, &f->second_corner, &f->third_corner, &f->fourth_corner}) add(*c);
    } else if (const Polyline3D* p3 = e.get_if<Polyline3D>()) {
        for (const auto& v : p3->vertices) add(v.position);
    } else if (const LwPolyline* lw = e.get_if<LwPolyline>()) {
        const bool straight = std::all_of(lw->vertices.begin(), lw->vertices.end(),
                                          [](const LwPolylineVertex& v) { return v.bulge == 0.0; });
        if (!straight || !(lw->normal == Vector3{0, 0, 1})) return false;
        for (const LwPolylineVertex& v : lw->vertices) add({v.position.x, v.position.y, lw->elevation});
    } else {
        return false;
    }
    return true;
}

// Points that cover what a block draws, in the block's own coordinates:
// the corners of the convex outline of its contents across the XY plane, at
// the lowest and at the highest Z of the contents. Empty when the block
// draws nothing.
using Outline = std::vector<Vector3>;

double turn(const Vector3& o, const Vector3& a, const Vector3& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

Outline outline_of(std::vector<Vector3> points) {
    // A placed point with a coordinate that is no number (a reference with a
    // NaN scale, say) has no place in the outline, nor in the sort below.
    std::erase_if(points, [](const Vector3& p) { return !finite_point(p); });
    if (points.empty()) return {};
    double zmin = points.front().z, zmax = zmin;
    for (const Vector3& p : points) {
        zmin = std::min(zmin, p.z);
        zmax = std::max(zmax, p.z);
    }
    std::sort(points.begin(), points.end(),
              [](const Vector3& a, const Vector3& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    points.erase(std::unique(points.begin(), points.end(),
                             [](const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y; }),
                 points.end());
    std::vector<Vector3> hull;
    if (points.size() < 3) {
        hull = points;
    } else {
        // Andrew's monotone chain: the lower, then the upper chain.
        hull.resize(2 * points.size());
        std::size_t k = 0;
        for (const Vector3& p : points) {
            while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= 0) --k;
            hull[k++] = p;
        }
        for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
            while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
            hull[k++] = points[i];
        }
        hull.resize(k - 1);
    }
    Outline out;
    out.reserve(hull.size() * 2);
    for (const Vector3& p : hull) out.push_back({p.x, p.y, zmin});
    if (zmax != zmin)
        for (const Vector3& p : hull) out.push_back({p.x, p.y, zmax});
    return out;
}

// Where a block's point lands under a reference: relative to the base
// point, scaled, rotated about the normal, moved by the array offset and
// the insertion point (both in the reference's OCS), then into WCS.
struct Placement {
    Vector3 base, insertion, scale{1, 1, 1};
    double rotation = 0.0;
    OcsAxes axes;

    Vector3 place(const Vector3& p, double offset_x, double offset_y) const {
        const double c = std::cos(rotation), s = std::sin(rotation);
        const double x = (p.x - base.x) * scale.x + offset_x, y = (p.y - base.y) * scale.y + offset_y;
        const double z = (p.z - base.z) * scale.z;
        return axes.to_wcs({insertion.x + c * x - s * y, insertion.y + s * x + c * y, insertion.z + z});
    }
};

class ExtentsGatherer {
public:
    explicit ExtentsGatherer(const Document& doc) : doc_(doc) {}

    // What one entity of a space adds, as points.
    void add_points(const EntityType& e, std::vector<Vector3>& out) const {
        if (const Insert* i = e.get_if<Insert>()) {
            add_insert(*i, out);
        } else if (const Dimension* d = e.get_if<Dimension>()) {
            add_corners(d->bounding_box(), out);
            const DimensionData& data = d->data();
            if (const Outline* o = settled(data.block_name)) {
                const Placement p = placement(data.block_name, data.insertion_point, data.insertion_scale,
                                              data.insertion_rotation, data.normal);
                for (const Vector3& q : *o) out.push_back(p.place(q, 0, 0));
            }
        } else if (!add_drawn_points(e, out)) {
            add_corners(extents_contribution(e), out);
        }
    }

    // Settles the outlines of every block that the entities refer to, the
    // blocks they refer to first.
    void settle_blocks_of(std::span<const EntityType* const> entities) {
        for (const EntityType* e : entities)
            if (e)
                if (const BlockRecord* b = referenced_block(*e)) settle(b);
    }

private:
    const Document& doc_;
    std::map<const BlockRecord*, Outline> outlines_;

    const BlockRecord* block_named(const std::string& name) const {
        return name.empty() ? nullptr : doc_.block_records.get(name);
    }

    const BlockRecord* referenced_block(const EntityType& e) const {
        if (const Insert* i = e.get_if<Insert>()) return block_named(i->block_name);
        if (const Dimension* d = e.get_if<Dimension>()) return block_named(d->data().block_name);
        return nullptr;
    }

    // The outline of a settled block; none for a block still being settled
    // (a reference back into itself) or unknown.
    const Outline* settled(const std::string& name) const {
        const BlockRecord* b = block_named(name);
        if (!b) return nullptr;
        const auto it = outlines_.find(b);
        return it == outlines_.end() ? nullptr : &it->second;
    }

    Placement placement(const std::string& name, const Vector3& insertion, const Vector3& scale, double rotation,
                        const Vector3& normal) const {
        Placement p;
        if (const BlockRecord* b = block_named(name)) p.base = block_base_point(doc_, *b);
        p.insertion = insertion;
        p.scale = scale;
        p.rotation = rotation;
        p.axes = ocs_axes(normal);
        return p;
    }

    void add_insert(const Insert& i, std::vector<Vector3>& out) const {
        if (const Outline* o = settled(i.block_name); o && !o->empty()) {
            const Placement p =
                placement(i.block_name, i.insertion_point, {i.x_scale, i.y_scale, i.z_scale}, i.rotation, i.normal);
            // The outline of an array is that of its four corner copies.
            const double columns = std::max<std::uint16_t>(i.column_count, 1) - 1.0;
            const double rows = std::max<std::uint16_t>(i.row_count, 1) - 1.0;
            for (const double cx : {0.0, columns * i.column_spacing}) {
                for (const double ry : {0.0, rows * i.row_spacing}) {
                    for (const Vector3& q : *o) out.push_back(p.place(q, cx, ry));
                    if (rows == 0.0) break;
                }
                if (columns == 0.0) break;
            }
        }
        for (const Attribute& a : i.attributes)
            if (!a.is_invisible()) add_corners(a.bounding_box(), out);
    }

    // What a block draws: its entities but the attribute definitions that
    // its references show as attributes (constant ones are drawn).
    Outline gather(const BlockRecord& b) {
        std::vector<Vector3> points;
        for (const Handle h : b.entities) {
            const EntityType* e = get_entity(doc_, h);
            if (!e) continue;
            if (const AttributeDefinition* a = e->get_if<AttributeDefinition>(); a && !a->flags.constant) continue;
            add_points(*e, points);
        }
        return outline_of(std::move(points));
    }

    // Depth first without recursion, so that deep nesting cannot exhaust
    // the stack; a block under way is marked by an entry without outline.
    void settle(const BlockRecord* root) {
        if (outlines_.contains(root)) return;
        struct Frame {
            const BlockRecord* block;
            std::size_t next = 0;
        };
        std::map<const BlockRecord*, bool> under_way;
        std::vector<Frame> stack{{root}};
        under_way[root] = true;
        while (!stack.empty()) {
            const BlockRecord* child = nullptr;
            Frame& f = stack.back();
            for (; f.next < f.block->entities.size(); ++f.next) {
                const EntityType* e = get_entity(doc_, f.block->entities[f.next]);
                const BlockRecord* b = e ? referenced_block(*e) : nullptr;
                if (b && !outlines_.contains(b) && !under_way.contains(b)) {
                    child = b;
                    break;
                }
            }
            if (child) {
                under_way[child] = true;
                stack.push_back({child});
                continue;
            }
            outlines_[f.block] = gather(*f.block);
            under_way.erase(f.block);
            stack.pop_back();
        }
    }
};

}  // namespace

namespace {

// The extents are gathered in slices of this many entities on the pool when
// there are at least two slices; fewer entities are gathered on the calling
// thread.
constexpr std::size_t kExtentsSlice = 4096;

// What the entities of a slice add, coordinate by coordinate as the one
// running box would hold them had it started with the slice.
BoundingBox extents_of_slice(const ExtentsGatherer& gatherer, std::span<const EntityType* const> entities) {
    BoundingBox box;
    std::vector<Vector3> points;
    for (const EntityType* e : entities) {
        if (!e) continue;
        if (e->is<Insert>() || e->is<Dimension>()) {
            points.clear();
            gatherer.add_points(*e, points);
            for (const Vector3& p : points) box.extend(p);
            // A dimension's own points count as its box does, also where a
            // coordinate is no number.
            if (const Dimension* d = e->get_if<Dimension>()) box.extend(d->bounding_box());
        } else {
            box.extend(extents_contribution(*e));
        }
    }
    return box;
}

}  // namespace

std::optional<BoundingBox> extents_of_entities(const Document& doc, std::span<const EntityType* const> entities) {
    ExtentsGatherer gatherer(doc);
    gatherer.settle_blocks_of(entities);
    // With the blocks settled the gatherer is only read, so slices can be
    // gathered at the same time. Their boxes are joined in order, each
    // coordinate on its own (`fmin`/`fmax`, as a point is taken in): the
    // same box, to the bit, as one running box over all entities gives, a
    // slice whose box is empty in one coordinate only included.
    const std::size_t slices = (entities.size() + kExtentsSlice - 1) / kExtentsSlice;
    BoundingBox box;
    if (slices < 2 || platform::worker_count() < 2) {
        box = extents_of_slice(gatherer, entities);
    } else {
        std::vector<BoundingBox> parts(slices);
        const bool all_done = platform::parallel_for(slices, [&](std::size_t i) {
            const std::size_t first = i * kExtentsSlice;
            parts[i] = extents_of_slice(gatherer, entities.subspan(first, std::min(kExtentsSlice, entities.size() - first)));
        });
        // A slice cut off (memory exhausted, say): the whole run is
        // gathered again on this thread.
        if (!all_done) parts.assign(1, extents_of_slice(gatherer, entities));
        for (const BoundingBox& part : parts) {
            box.min_x = std::fmin(box.min_x, part.min_x);
            box.min_y = std::fmin(box.min_y, part.min_y);
            box.min_z = std::fmin(box.min_z, part.min_z);
            box.max_x = std::fmax(box.max_x, part.max_x);
            box.max_y = std::fmax(box.max_y, part.max_y);
            box.max_z = std::fmax(box.max_z, part.max_z);
        }
    }
    if (box.is_empty()) return std::nullopt;
    return box;
}

}  // namespace tessark
