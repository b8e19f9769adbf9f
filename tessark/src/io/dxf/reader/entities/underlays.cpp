// The readers of the PDF, DWF and DGN underlays (a definition, a scale,
// rotation and clip boundary, display flags, contrast and fade) and of the
// view border of drawing views (DRAWINGVIEW), which the DWG records describe
// beside the underlays.
#include <cstdint>

#include "entities/kinds/drawing_view.hpp"
#include "entities/kinds/underlay.hpp"
#include "io/dwg/records/entities/underlays.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dxf/reader/entities/view_symbol_records.hpp"
#include "io/dxf/reader/loop/kind_records.hpp"

namespace tessark {

namespace {

using dxf_view_symbols::handle_or_zero;
using dxf_view_symbols::kViewBorderMarker;
using dxf_view_symbols::read_view_symbol_record;
using dxf_view_symbols::real_or_zero;

bool take_underlay_flags(const DxfPair& p, Underlay& u) {
    const auto v = p.value.as_i16();
    if (!v) return false;
    u.flags = static_cast<std::uint8_t>(*v & 0x1F);
    u.clip_inverted = (*v & 16) != 0;
    return true;
}

constexpr CodeRow<Underlay> kUnderlayCodes[] = {
    Rows<Underlay>::at<&Underlay::definition_handle, take_handle>(340),
    Rows<Underlay>::with(41, [](const DxfPair& p, Underlay& u) { return take_real(p, u.scale.x); }),
    Rows<Underlay>::with(42, [](const DxfPair& p, Underlay& u) { return take_real(p, u.scale.y); }),
    Rows<Underlay>::with(43, [](const DxfPair& p, Underlay& u) { return take_real(p, u.scale.z); }),
    Rows<Underlay>::at<&Underlay::rotation, take_real>(50),
    Rows<Underlay>::with(11,
                         [](const DxfPair& p, Underlay& u) {
                             const auto d = p.value.as_double();
                             if (d) u.clip_vertices.push_back({*d, 0.0});
                             return d.has_value();
                         }),
    Rows<Underlay>::with(21,
                         [](const DxfPair& p, Underlay& u) {
                             const auto d = p.value.as_double();
                             if (!d || u.clip_vertices.empty()) return false;
                             u.clip_vertices.back().y = *d;
                             return true;
                         }),
    Rows<Underlay>::with(280, take_underlay_flags),
    Rows<Underlay>::at<&Underlay::contrast, take_display_percent>(281),
    Rows<Underlay>::at<&Underlay::fade, take_display_percent>(282),
};

}  // namespace

EntityResult read_underlay_record(DxfPairReader& r, const EntityRow& row) {
    Underlay e;
    // The stored form of each underlay kind is its kind (PDF, DWF, DGN).
    e.underlay_kind = row.form == DwfUnderlayDescriptor::form ? 1 : row.form == DgnUnderlayDescriptor::form ? 2 : 0;
    auto pts = points(10, 210);
    auto st = read_table_kind<Underlay>(r, e, pts, kUnderlayCodes);
    pts.assign(e, {&Underlay::insertion_point, &Underlay::normal});
    return done(st, std::move(e));
}

// The view border, all under "AcDbViewBorder": its flags (70), view (330)
// and style (340), its two corners (10/20 pairs, the second after the
// first's 20) and its scale, value and reference point (the 40 pairs in
// that order).
EntityResult read_drawing_view_record(DxfPairReader& r) {
    DrawingView e = new_drawing_view();
    std::size_t corner = 0, reals = 0;
    auto st = read_view_symbol_record(r, e.common, [&](const DxfPair& p, std::string_view marker) -> bool {
        if (marker != kViewBorderMarker) return false;
        switch (p.code) {
            case 70: e.view_flags = i16_or_zero(p); return true;
            case 330: e.view_handle = handle_or_zero(p); return true;
            case 340: e.style_handle = handle_or_zero(p); return true;
            case 10:
                if (corner < 2) (corner == 0 ? e.extents_min : e.extents_max).x = real_or_zero(p);
                return true;
            case 20:
                if (corner < 2) (corner == 0 ? e.extents_min : e.extents_max).y = real_or_zero(p);
                ++corner;
                return true;
            case 40: {
                double* const slots[] = {&e.view_scale, &e.view_value, &e.reference_point.x, &e.reference_point.y};
                if (reals < 4) *slots[reals] = real_or_zero(p);
                ++reals;
                return true;
            }
            default: return false;
        }
    });
    return done(st, std::move(e));
}

}  // namespace tessark
