// The section symbol (SECTIONLINE) and the view border (DRAWINGVIEW) of
// drawing views: their own values stand under their subclass markers, the
// shared entity codes under the others.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "entities/kinds/drawing_view.hpp"
#include "entities/kinds/section_line.hpp"
#include "io/dxf/reader/entities/entity_readers.hpp"
#include "io/dxf/reader/loop/kind_records.hpp"

namespace tessark {

namespace {

constexpr std::string_view kViewSymbolMarker = "AcDbViewSymbol";
constexpr std::string_view kSectionSymbolMarker = "AcDbSectionSymbol";
constexpr std::string_view kViewBorderMarker = "AcDbViewBorder";

// A real of the record, 0 when the pair holds none.
double real_or_zero(const DxfPair& p) { return p.value.as_double().value_or(0.0); }
std::int16_t i16_or_zero(const DxfPair& p) { return p.value.as_i16().value_or(0); }
std::int32_t i32_or_zero(const DxfPair& p) { return p.value.as_i32().value_or(0); }
Handle handle_or_zero(const DxfPair& p) { return try_parse_hex_handle(p.text).value_or(0); }

// The entity's own values under its markers, the shared entity codes
// elsewhere; `take` is given the pairs under the markers.
template <typename Take>
Status read_view_symbol_record(DxfPairReader& r, EntityCommon& common, Take&& take) {
    RecordState state;
    const RecordLoopOptions options;
    auto st = read_record(
        r, options, state, [&](const DxfPair& p) -> Result<bool> { return take(p, state.marker); },
        [&](const DxfPair& p) { return take_entity_common_code(r, p, common, options); });
    apply_record_state(std::move(state), common);
    return st;
}

}  // namespace

// The section symbol: under "AcDbViewSymbol" its scale (40), two flags
// (the first two 70), its view (330) and style (340); under
// "AcDbSectionSymbol" its flags (70), two values and the segment count (the
// three 90s) and one segment per 10 pair, which the pairs after it fill
// (1 label, 20 and 30 the point, 40, 11, 21 and 31 the direction, 280).
// A record without a count holds as many segments as it gives.
EntityResult read_section_line_record(DxfPairReader& r) {
    SectionLine e = new_section_line();
    std::size_t view_flags = 0, numbers = 0;
    auto st = read_view_symbol_record(r, e.common, [&](const DxfPair& p, std::string_view marker) -> bool {
        if (marker == kViewSymbolMarker) {
            switch (p.code) {
                case 40: e.symbol_scale = p.value.as_double().value_or(1.0); return true;
                case 70:
                    if (view_flags < 2) (view_flags == 0 ? e.view_symbol_value_1 : e.view_symbol_value_2) = i16_or_zero(p);
                    ++view_flags;
                    return true;
                case 330: e.view_handle = handle_or_zero(p); return true;
                case 340: e.style_handle = handle_or_zero(p); return true;
                default: return false;
            }
        }
        if (marker != kSectionSymbolMarker) return false;
        switch (p.code) {
            case 10:
                e.segments.emplace_back().point.x = real_or_zero(p);
                return true;
            case 70: e.section_symbol_value = i16_or_zero(p); return true;
            case 90:
                if (numbers == 0) e.section_value_1 = i32_or_zero(p);
                if (numbers == 1) e.section_value_2 = i32_or_zero(p);
                if (numbers == 2) e.segment_count = i32_or_zero(p);
                ++numbers;
                return true;
            default: break;
        }
        if (e.segments.empty()) return false;
        SectionLineSegment& s = e.segments.back();
        switch (p.code) {
            case 1: s.label = p.text; return true;
            case 20: s.point.y = real_or_zero(p); return true;
            case 30: s.point.z = real_or_zero(p); return true;
            case 40: s.segment_value = real_or_zero(p); return true;
            case 11: s.direction.x = real_or_zero(p); return true;
            case 21: s.direction.y = real_or_zero(p); return true;
            case 31: s.direction.z = real_or_zero(p); return true;
            case 280: s.segment_flag = static_cast<std::uint8_t>(i16_or_zero(p)); return true;
            default: return false;
        }
    });
    if (numbers < 3) e.segment_count = static_cast<std::int32_t>(std::min<std::size_t>(e.segments.size(), std::numeric_limits<std::int32_t>::max()));
    take_ends_from_segments(e);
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
