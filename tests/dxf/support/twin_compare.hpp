/*
 * compare_kind walks the entities of one document, looks each one up by handle in the other, and
 * passes the pair to the compare overload for its type. Those overloads report through gtest
 * expectations instead of a return value. Reals go through the near overloads, which allow a
 * tolerance, while counts, flags and variant alternatives must match exactly. An ASSERT inside a
 * compare leaves just that call, so the walk goes on to the next entity.
 */
#pragma once
// Two readings of the same curve, dimension, area and annotation entities
// compared value by value: the DXF and DWG twins of a drawing, or a drawing
// before and after a conversion. Records are matched by handle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "document/document.hpp"
#include "document/unicode_upper.hpp"
#include "entities/entity.hpp"

namespace dxf_test {

using namespace tessark;


// DXF texts carry reals to about 16 digits.
inline bool near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)}); }
// Each component gets its own tolerance: 1e-9 absolute up to magnitude 1 and relative beyond it,
// so 1e-3 at a coordinate of 1e6. A NaN is near nothing, not even another NaN.
inline bool near(const Vector3& a, const Vector3& b) { return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z); }
inline bool near(const Vector2& a, const Vector2& b) { return near(a.x, b.x) && near(a.y, b.y); }
// Keep the scalar overload above this template: double has no associated namespace, so the element
// call finds just what is declared before it.
template <typename T>
inline bool near(const std::vector<T>& a, const std::vector<T>& b) {
    // The loop indexes b by a's size, so this test must come first. Two empty vectors count as
    // near.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!near(a[i], b[i])) return false;
    return true;
}

inline void compare(const Spline& x, const Spline& w) {
    // A DWG file holds a spline with fit points by its fit data alone.
    if (x.fit_points.empty() && w.fit_points.empty()) {
        EXPECT_TRUE(near(x.knots, w.knots));
        EXPECT_TRUE(near(x.control_points, w.control_points));
    }
    // If one side alone has fit points, the sizes differ and this check fails, even though the
    // knots and control points were skipped.
    EXPECT_TRUE(near(x.fit_points, w.fit_points));
    EXPECT_EQ(x.degree, w.degree);
}

inline void compare(const Dimension& x, const Dimension& w) {
    // A different kind would offer a different set of points below, so a mismatch ends the
    // comparison here.
    ASSERT_EQ(x.kind.index(), w.kind.index());
    EXPECT_TRUE(near(x.data().measurement, w.data().measurement)) << x.data().measurement << " " << w.data().measurement;
    EXPECT_TRUE(near(x.data().text_midpoint, w.data().text_midpoint));
    EXPECT_TRUE(near(x.data().definition_point, w.data().definition_point));
    // for_box_points hands over the points that the kind counts towards its box. They are
    // collected in visiting order and compared as lists, so one visitor serves every kind.
    std::vector<Vector3> a, b;
    std::visit([&](const auto& k) { k.for_box_points([&](const Vector3& p) { a.push_back(p); }); }, x.kind);
    std::visit([&](const auto& k) { k.for_box_points([&](const Vector3& p) { b.push_back(p); }); }, w.kind);
    EXPECT_TRUE(near(a, b));
}

inline void compare(const Hatch& x, const Hatch& w) {
    EXPECT_EQ(x.pattern_name, w.pattern_name);
    // The size checks here are ASSERTs because the loops index both hatches with one counter.
    ASSERT_EQ(x.boundary_paths.size(), w.boundary_paths.size());
    for (std::size_t i = 0; i < x.boundary_paths.size(); ++i) {
        EXPECT_EQ(x.boundary_paths[i].flags, w.boundary_paths[i].flags);
        ASSERT_EQ(x.boundary_paths[i].edges.size(), w.boundary_paths[i].edges.size());
        // Edges are matched by their variant alternative; their coordinates are not compared.
        for (std::size_t j = 0; j < x.boundary_paths[i].edges.size(); ++j)
            EXPECT_EQ(x.boundary_paths[i].edges[j].index(), w.boundary_paths[i].edges[j].index());
    }
    ASSERT_EQ(x.pattern_lines.size(), w.pattern_lines.size());
    for (std::size_t i = 0; i < x.pattern_lines.size(); ++i) {
        EXPECT_TRUE(near(x.pattern_lines[i].angle, w.pattern_lines[i].angle));
        EXPECT_TRUE(near(x.pattern_lines[i].dash_lengths, w.pattern_lines[i].dash_lengths));
    }
    EXPECT_EQ(x.solid_fill, w.solid_fill);
}

inline void compare(const Viewport& x, const Viewport& w) {
    EXPECT_TRUE(near(x.center, w.center));
    EXPECT_TRUE(near(x.width, w.width));
    EXPECT_TRUE(near(x.height, w.height));
    EXPECT_TRUE(near(x.view_center, w.view_center));
    EXPECT_TRUE(near(x.view_height, w.view_height));
    EXPECT_EQ(x.frozen_layers, w.frozen_layers);
}

inline void compare(const MultiLeader& x, const MultiLeader& w) {
    EXPECT_EQ(x.context.default_text, w.context.default_text);
    EXPECT_TRUE(near(x.context.text_location, w.context.text_location));
    // Roots, and the lines within them, are paired by position, so their order counts.
    ASSERT_EQ(x.context.roots.size(), w.context.roots.size());
    for (std::size_t i = 0; i < x.context.roots.size(); ++i) {
        ASSERT_EQ(x.context.roots[i].lines.size(), w.context.roots[i].lines.size());
        for (std::size_t j = 0; j < x.context.roots[i].lines.size(); ++j)
            EXPECT_TRUE(near(x.context.roots[i].lines[j].points, w.context.roots[i].lines[j].points));
    }
    EXPECT_EQ(x.content_type, w.content_type);
}

// Text for failure messages: the point (1, 2.5) alone gives "1: (1.000000,2.500000)".
// std::to_string keeps six decimals, so two lists that differ by less can print alike and still
// not be near.
inline std::string points_text(const std::vector<Vector2>& v) {
    std::string out = std::to_string(v.size()) + ":";
    for (const Vector2& p : v) out += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return out;
}

inline void compare(const Wipeout& x, const Wipeout& w) {
    EXPECT_TRUE(near(x.clip_vertices, w.clip_vertices)) << points_text(x.clip_vertices) << " / "
                                                        << points_text(w.clip_vertices);
    EXPECT_TRUE(near(x.insertion_point, w.insertion_point));
    EXPECT_TRUE(near(x.u_vector, w.u_vector));
}

inline void compare(const MLine& x, const MLine& w) {
    ASSERT_EQ(x.vertices.size(), w.vertices.size());
    for (std::size_t i = 0; i < x.vertices.size(); ++i) {
        EXPECT_TRUE(near(x.vertices[i].position, w.vertices[i].position));
        EXPECT_EQ(x.vertices[i].elements.size(), w.vertices[i].elements.size());
    }
    // Style names without case, as the tables key them.
    EXPECT_EQ(to_upper_full(x.style_name), to_upper_full(w.style_name));
}

// Every entity of kind K that `listed` holds compared with the entity of its
// handle in `looked_up`; the number compared.
template <typename K>
std::size_t compare_kind(const Document& looked_up, const Document& listed) {
    std::size_t n = 0;
    for (const auto& e : listed.entities) {
        const K* w = e->get_if<K>();
        if (!w) continue;
        const Handle h = as_entity(*e).handle();
        // Adds the handle to each failure reported in this iteration, including those raised
        // inside compare.
        SCOPED_TRACE(std::to_string(h));
        const EntityType* x = get_entity(looked_up, h);
        // An ASSERT cannot stand here, since it expands to a return without a value and this
        // function returns a count. The null test that follows does the skipping.
        EXPECT_NE(x, nullptr);
        if (!x) continue;
        EXPECT_NE(x->get_if<K>(), nullptr);
        if (const K* k = x->get_if<K>()) {
            compare(*k, *w);
            // A dimension's block, by handle: every file numbers its
            // anonymous blocks anew.
            if constexpr (std::is_same_v<K, Dimension>) {
                // The names may differ between the two files, so each is resolved in its own
                // document. A null from either lookup fails the expectation before a handle is
                // read.
                const BlockRecord* a = looked_up.block_records.get(k->data().block_name);
                const BlockRecord* b = listed.block_records.get(w->data().block_name);
                EXPECT_TRUE(a && b && a->handle == b->handle) << k->data().block_name << " " << w->data().block_name;
            }
            // Counts pairs compared, whether or not they agreed; a result of zero tells the caller
            // that nothing was checked.
            ++n;
        }
    }
    return n;
}


}  // namespace dxf_test
