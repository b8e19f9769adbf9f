#pragma once
// The body of the subdivision mesh record: vertices, the face list (each
// face its index count, then its indices, all as one run of BL entries
// whose length the record states first), the edges and the crease list.
// One description for reading and writing; K is `Mesh` when reading and
// `const Mesh` when writing.
//
// Every count is bounded by the bits the record has left before anything is
// read or allocated; a count that cannot fit (and a face that runs past the
// end of its list) marks the record as cut, and the record is then kept as
// it is: cutting one count would leave everything after it misaligned.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "entities/kinds/mesh.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

namespace mesh_detail {

// The crease of an edge given by a stored crease value: 0.0 is none.
inline std::optional<double> crease_of(double v) {
    if (v != 0.0) return v;
    return std::nullopt;
}

// The length of the crease list a mesh is written with: the stored one
// while no edge past it has a crease, else one value per edge. Value i is
// edge i's crease, 0.0 for an edge without one or past the last edge.
inline std::size_t crease_count_for_writing(const Mesh& m) {
    if (const auto& n = m.stored_crease_count.stored; n && *n >= 0) {
        bool fits = true;
        for (std::size_t i = static_cast<std::size_t>(*n); i < m.edges.size(); ++i) fits = fits && !m.edges[i].crease;
        if (fits) return static_cast<std::size_t>(*n);
    }
    return m.edges.size();
}

inline double crease_value(const Mesh& m, std::size_t i) {
    return i < m.edges.size() ? m.edges[i].crease.value_or(0.0) : 0.0;
}

// The number of BL entries of the face list: per face its count and its indices.
inline std::size_t face_entries(const std::vector<std::vector<std::int64_t>>& faces) {
    std::size_t n = 0;
    for (const auto& f : faces) n += f.size() + 1;
    return n;
}

template <class C, class V>
void index_bl(C& c, V& index) {
    std::int32_t raw = static_cast<std::int32_t>(index);
    c.bl(raw);
    if constexpr (C::kReading) index = raw;
}

template <class C, class K>
void face_list_fields(C& c, K& m) {
    // Each entry is a BL of at least two bits.
    const std::size_t entries = c.count_bl(face_entries(m.faces), 2);
    if constexpr (C::kReading) {
        m.faces.clear();
        std::size_t used = 0;
        while (used < entries) {
            std::int32_t n = 0;
            c.bl(n);
            ++used;
            if (n < 0 || static_cast<std::size_t>(n) > entries - used) {
                c.count_cannot_fit();
                return;
            }
            std::vector<std::int64_t>& face = m.faces.emplace_back(static_cast<std::size_t>(n));
            for (std::int64_t& i : face) index_bl(c, i);
            used += static_cast<std::size_t>(n);
        }
    } else {
        for (const auto& face : m.faces) {
            std::int32_t n = static_cast<std::int32_t>(face.size());
            c.bl(n);
            for (const std::int64_t& i : face) index_bl(c, i);
        }
    }
}

}  // namespace mesh_detail

template <class C, class K>
void mesh_fields(C& c, K& m) {
    using namespace mesh_detail;
    c.bs(m.version);
    c.b(m.blend_crease);
    c.bl(m.subdivision_level);
    c.list_bl(m.vertices, 6, [&](auto& p) { c.bd3(p); });
    face_list_fields(c, m);
    c.list_bl(m.edges, 4, [&](auto& e) {
        index_bl(c, e.start);
        index_bl(c, e.end);
    });
    if constexpr (C::kReading) {
        std::vector<double> creases;
        c.list_bl(creases, 2, [&](double& v) { c.bd(v); });
        for (std::size_t i = 0; i < m.edges.size(); ++i)
            m.edges[i].crease = i < creases.size() ? crease_of(creases[i]) : std::nullopt;
        // Creases past the last edge belong to no edge: the model cannot
        // hold them, so the record is kept as it is.
        for (std::size_t i = m.edges.size(); i < creases.size(); ++i)
            if (creases[i] != 0.0) c.count_cannot_fit();
        m.stored_crease_count.stored = static_cast<std::int32_t>(creases.size());
    } else {
        const std::size_t n = c.count_bl(crease_count_for_writing(m), 2);
        for (std::size_t i = 0; i < n; ++i) {
            const double v = crease_value(m, i);
            c.bd(v);
        }
    }
    c.bl(m.override_count);
}

}  // namespace tessark
