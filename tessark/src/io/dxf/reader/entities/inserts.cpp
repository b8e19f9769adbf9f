// The reader of INSERT records: the block, scale, rotation and array of the
// reference, and the attributes that follow it up to their SEQEND.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "document/geometry_helpers.hpp"
#include "document/unicode_upper.hpp"
#include "entities/text_alignment.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dxf/reader/entities/entity_readers.hpp"
#include "io/dxf/reader/loop/kind_records.hpp"

namespace tessark {

namespace {

// Reads a block reference and then, if its 66 pair announces them, the attribute records that
// follow it in the stream. The reference's own pairs go through a code table and a handler for the
// codes that depend on context. The attribute loop then reads one pair ahead and pushes back
// whatever is not its own, so the next reader starts at the right place.
bool take_array_count(const DxfPair& p, std::uint16_t& f) {
    const auto v = p.value.as_i16();
    // Counts below 2 mean a single column or row: -3, 0 and 1 all give 1, while 5 stays 5.
    if (v) f = *v >= 2 ? static_cast<std::uint16_t>(*v) : 1;
    return v.has_value();
}

constexpr CodeRow<Insert> kInsertCodes[] = {
    Rows<Insert>::at<&Insert::block_name, take_text>(2),
    Rows<Insert>::at<&Insert::x_scale, take_real>(41),
    Rows<Insert>::at<&Insert::y_scale, take_real>(42),
    Rows<Insert>::at<&Insert::z_scale, take_real>(43),
    Rows<Insert>::at<&Insert::column_spacing, take_real>(44),
    Rows<Insert>::at<&Insert::row_spacing, take_real>(45),
    Rows<Insert>::at<&Insert::rotation, take_degrees>(50),
    Rows<Insert>::at<&Insert::column_count, take_array_count>(70),
    Rows<Insert>::at<&Insert::row_count, take_array_count>(71),
};

EntityResult read_insert(DxfPairReader& r) {
    Insert e;
    auto pts = points(10, 210);
    bool attributes_follow = false, view_rep = false;
    auto st = read_kind_record<Insert>(r, e.common, pts, {}, kInsertCodes, e, [&](const DxfPair& q) -> Result<bool> {
        switch (q.code) {
            case 66: attributes_follow = q.value.as_int() == 1; return true;
            // Each 100 marker sets this anew, so a 330 counts as the view representation only
            // while that marker is the latest one.
            case 100: view_rep = equals_ignore_ascii_case(trim_unicode_space(q.text), "ACDBVIEWREPBLOCKREFERENCE"); return true;
            case 330:
                // Under the view-representation marker 330 is the view
                // representation, else the owner.
                if (!view_rep) return false;
                e.view_representation_handle = try_parse_hex_handle(q.text);
                return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    pts.assign(e, {&Insert::insertion_point, &Insert::normal});
    // Keeps each factor away from zero. The test uses the magnitude, so -2 stays -2, but a tiny
    // negative factor becomes the positive minimum.
    for (double* s : {&e.x_scale, &e.y_scale, &e.z_scale})
        if (std::fabs(*s) < Insert::kMinScale) *s = Insert::kMinScale;
    // The attributes and the SEQEND that follow; at the end of the stream
    // the first read gives nothing.
    if (!attributes_follow) return std::optional<EntityType>(EntityType(std::move(e)));
    for (;;) {
        auto p = r.read_pair();
        if (!p) return fail(p.error());
        if (!*p) break;
        if ((*p)->code != 0) {
            r.push_back(std::move(**p));
            break;
        }
        // Record names are compared in upper case and without surrounding space, so "attrib"
        // matches as well.
        const std::string name = to_upper_ascii(trim_unicode_space((*p)->text));
        if (name == "ATTRIB") {
            // An attribute that cannot be read fails the whole reference, including the attributes
            // already gathered.
            auto a = read_attrib_entity(r);
            if (!a) return fail(a.error());
            e.attributes.push_back(std::move(*a));
            continue;
        }
        if (name == "SEQEND") {
            // The SEQEND record is read to move the stream past it; nothing of it is stored.
            if (auto st = read_seqend_entity(r); !st) return fail(st.error());
            break;
        }
        // Another record begins here, so the sequence ends without a SEQEND. Its opening pair must
        // go back, or that record would lose its name.
        r.push_back(std::move(**p));
        break;
    }
    return std::optional<EntityType>(EntityType(std::move(e)));
}

}  // namespace

EntityResult read_insert_record(DxfPairReader& r) { return read_insert(r); }

}  // namespace tessark
