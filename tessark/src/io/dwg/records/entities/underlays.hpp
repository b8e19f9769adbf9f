#pragma once
// The descriptors of the underlays and of the drawing-view border. An
// underlay is read under the class of its document kind (PDF, DWF, DGN),
// which sets the kind, and written under the class of its kind. The
// drawing view's class has no code of its own: its records are routed by
// the class's program name. Their fields are in underlay_bodies.hpp.
#include <cstdint>
#include <string_view>

#include "entities/entity.hpp"
#include "io/dwg/records/entities/underlay_bodies.hpp"
#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

// The stored form of underlay kind `Kind` (0 PDF, 1 DWF, 2 DGN).
template <std::uint8_t Kind>
struct UnderlayForm {
    using Model = Underlay;
    static constexpr std::uint8_t form = Kind;
    static constexpr DwgVersion first_version = DwgVersion::AC1012;  // wherever the output has the class
    static constexpr bool kept_when_cut = true;
    static Model make() {
        Underlay u;
        u.underlay_kind = Kind;
        return u;
    }
    template <class C, class K>
    static void fields(C& c, K& k) { underlay_fields(c, k); }
};

// The PDF form writes every underlay, under the row of its kind.
struct PdfUnderlayDescriptor : UnderlayForm<0> {
    static constexpr std::uint16_t type_code = 65524;
    static constexpr std::string_view name = "PDFUNDERLAY";
    static constexpr std::string_view class_name = "PDFUNDERLAY";
    static std::uint8_t form_of(const Underlay& u) { return u.underlay_kind <= 2 ? u.underlay_kind : 0; }
};
struct DwfUnderlayDescriptor : UnderlayForm<1> {
    static constexpr std::uint16_t type_code = 65523;
    static constexpr std::string_view name = "DWFUNDERLAY";
    static constexpr std::string_view class_name = "DWFUNDERLAY";
};
struct DgnUnderlayDescriptor : UnderlayForm<2> {
    static constexpr std::uint16_t type_code = 65522;
    static constexpr std::string_view name = "DGNUNDERLAY";
    static constexpr std::string_view class_name = "DGNUNDERLAY";
};

struct DrawingViewDescriptor {
    using Model = DrawingView;
    static constexpr std::uint16_t type_code = 0;
    static constexpr std::string_view name = "DRAWINGVIEW";
    static constexpr std::string_view class_name = "DRAWINGVIEW";
    static constexpr std::string_view program_class = "AcDbViewBorder";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static Model make() { return new_drawing_view(); }
    template <class C, class K>
    static void fields(C& c, K& k) { drawing_view_fields(c, k); }
};

}  // namespace tessark
