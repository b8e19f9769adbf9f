#pragma once
// The bodies of INSERT and MINSERT records (and of view-representation block
// references, read as inserts), and of BLOCK records. One field list for
// both directions.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "document/handle.hpp"
#include "entities/kinds/insert.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

// What an insert record stores besides the entity's own fields.
struct InsertLinks {
    Handle block = 0;                 // the block record (H 5)
    Handle view_representation = 0;   // view-representation form only (H 4)
    std::vector<Handle> attributes;   // owned ATTRIB records
    Handle seqend = 0;                // their SEQEND
    bool has_attributes = false;
};

// An insert is a MINSERT when it has more than one column or row, or says so.
inline bool is_multiple_insert(const Insert& i) {
    return i.column_count >= 2 || i.row_count >= 2 || i.is_minsert;
}

// The scale code of AC1015 and later and the values it leaves out.
std::uint8_t insert_scale_code(const Insert& i);

// Scale factors too close to 0 to divide by become 1e-12.
inline double insert_scale_from_file(double v) { return std::fabs(v) < Insert::kMinScale ? Insert::kMinScale : v; }

// The body; `minsert` says whether the column/row block follows, and
// `view_representation` whether the record is a view-representation
// reference with its extra handle.
template <class C, class K, class L>
void insert_fields(C& c, K& in, L& links, bool minsert, bool view_representation) {
    c.bd3(in.insertion_point);
    if (c.ctx().family == FormatFamily::AC12) {
        c.bd(in.x_scale);
        c.bd(in.y_scale);
        c.bd(in.z_scale);
    } else {
        std::uint8_t code = 0;
        if constexpr (!C::kReading) code = insert_scale_code(in);
        c.bb(code);
        if constexpr (C::kReading) {
            switch (code) {
                case 0:
                    c.rd(in.x_scale);
                    c.dd(in.y_scale, in.x_scale);
                    c.dd(in.z_scale, in.x_scale);
                    break;
                case 1:
                    in.x_scale = 1.0;
                    c.dd(in.y_scale, 1.0);
                    c.dd(in.z_scale, 1.0);
                    break;
                case 2:
                    c.rd(in.x_scale);
                    in.y_scale = in.z_scale = in.x_scale;
                    break;
                default: in.x_scale = in.y_scale = in.z_scale = 1.0; break;
            }
        } else {
            switch (code) {
                case 0:
                    c.rd(in.x_scale);
                    c.dd(in.y_scale, in.x_scale);
                    c.dd(in.z_scale, in.x_scale);
                    break;
                case 1:
                    c.dd(in.y_scale, 1.0);
                    c.dd(in.z_scale, 1.0);
                    break;
                case 2: c.rd(in.x_scale); break;
                default: break;
            }
        }
    }
    if constexpr (C::kReading) {
        in.x_scale = insert_scale_from_file(in.x_scale);
        in.y_scale = insert_scale_from_file(in.y_scale);
        in.z_scale = insert_scale_from_file(in.z_scale);
    }
    c.bd(in.rotation);
    c.bd3(in.normal);
    c.b(links.has_attributes);
    // From AC1018 the number of owned attributes; the count itself, not the
    // handles, says how many handles follow.
    std::size_t owned = links.attributes.size();
    if (links.has_attributes && c.ctx().r2004_plus()) owned = c.count_bl_handles(links.attributes.size());
    c.h(links.block, 5, kNamesKeptRecord);
    if (view_representation) c.h(links.view_representation, 4);
    if (minsert) {
        std::uint16_t columns = in.column_count <= 1 ? 1 : in.column_count;
        std::uint16_t rows = in.row_count == 0 ? 1 : in.row_count;
        c.bs(columns);
        c.bs(rows);
        if constexpr (C::kReading) {
            in.column_count = columns;
            in.row_count = rows;
            in.is_minsert = true;
        }
        c.bd(in.column_spacing);
        c.bd(in.row_spacing);
    }
    if (links.has_attributes) {
        if (c.ctx().r2004_plus()) {
            c.items(links.attributes, owned, [&](auto& h) { c.h(h, 3, kNamesKeptRecord); });
        } else {
            Handle first = links.attributes.empty() ? 0 : links.attributes.front();
            Handle last = links.attributes.empty() ? 0 : links.attributes.back();
            c.h(first, 4, kNamesKeptRecord);
            c.h(last, 4, kNamesKeptRecord);
            if constexpr (C::kReading) links.attributes = {first, last};
        }
        c.h(links.seqend, 3, kNamesKeptRecord);
    }
}

}  // namespace tessark
