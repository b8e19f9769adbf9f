// Page setups and layouts: PLOTSETTINGS and LAYOUT records, one code table
// for the page-setup part both begin with.
#include <array>
#include <string_view>

#include "io/dxf/reader/objects/object_readers.hpp"

namespace tessark {

namespace dxf_layouts {
namespace {

using ObjectResult = Result<NonGraphicalObject>;

// These adapters let one point be filled from separate codes: each writes a single axis and leaves
// the others as they were.
bool take_x(const DxfPair& p, Vector2& v) { return take_real(p, v.x); }
bool take_y(const DxfPair& p, Vector2& v) { return take_real(p, v.y); }
bool take_x3(const DxfPair& p, Vector3& v) { return take_real(p, v.x); }
bool take_y3(const DxfPair& p, Vector3& v) { return take_real(p, v.y); }
bool take_z3(const DxfPair& p, Vector3& v) { return take_real(p, v.z); }

// The marker is part of a row's key. Codes 1, 70, 76 and 330 occur in both the page-setup and the
// layout rows with different targets, so matching by code alone would put a layout's name into
// page_setup_name or the reverse.
constexpr std::string_view kPlotSettingsMarker = "AcDbPlotSettings";
constexpr std::string_view kLayoutMarker = "AcDbLayout";

bool take_plot_flags(const DxfPair& p, PlotLayoutFlags& flags) {
    // The comma expression stores the flags and then yields true. The cast keeps the low 16 bits,
    // so 65537 is read as 1; a value that is no integer leaves flags untouched and yields false.
    if (const auto v = p.value.as_i32()) return flags = split_plot_layout_flags(static_cast<std::int16_t>(*v)), true;
    return false;
}

// Builds the page-setup rows for a record type S that holds its page setup in a member called
// settings. Layout and PlotSettings both do, so one table serves the two and a code added here
// reaches both readers.
template <typename S>
struct PlotRows {
    using R = Rows<S>;
    // The first step of the two-step member path: nested goes from S to settings, and from there
    // to the field named in the row.
    static constexpr auto S_ = &S::settings;
    // The array size must equal the number of rows. A row too many does not compile, but a row too
    // few does, and leaves a value-initialized row at the end; change the 33 whenever a row is
    // added or removed.
    static constexpr std::array<CodeRow<S>, 33> rows(std::string_view m) {
        using D = PlotSettingsData;
        return {
            R::with(1, nested<S_, &D::page_setup_name, take_text, S>, m),
            R::with(2, nested<S_, &D::printer_name, take_text, S>, m),
            R::with(4, nested<S_, &D::paper_size, take_text, S>, m),
            R::with(6, nested<S_, &D::plot_view_name, take_text, S>, m),
            R::with(7, nested<S_, &D::style_sheet, take_text, S>, m),
            R::with(40, nested<S_, &D::margin_left, take_real, S>, m),
            R::with(41, nested<S_, &D::margin_bottom, take_real, S>, m),
            R::with(42, nested<S_, &D::margin_right, take_real, S>, m),
            R::with(43, nested<S_, &D::margin_top, take_real, S>, m),
            R::with(44, nested<S_, &D::paper_width, take_real, S>, m),
            R::with(45, nested<S_, &D::paper_height, take_real, S>, m),
            R::with(46, nested<S_, &D::plot_origin, take_x, S>, m),
            R::with(47, nested<S_, &D::plot_origin, take_y, S>, m),
            R::with(48, nested<S_, &D::window_min, take_x, S>, m),
            R::with(49, nested<S_, &D::window_min, take_y, S>, m),
            R::with(140, nested<S_, &D::window_max, take_x, S>, m),
            R::with(141, nested<S_, &D::window_max, take_y, S>, m),
            R::with(142, nested<S_, &D::real_world_units, take_real, S>, m),
            R::with(143, nested<S_, &D::drawing_units, take_real, S>, m),
            R::with(147, nested<S_, &D::scale_factor, take_real, S>, m),
            R::with(148, nested<S_, &D::paper_image_origin, take_x, S>, m),
            R::with(149, nested<S_, &D::paper_image_origin, take_y, S>, m),
            R::with(70, nested<S_, &D::plot_layout_flags, take_plot_flags, S>, m),
            R::with(72, nested<S_, &D::paper_units, take_i16<std::int16_t>, S>, m),
            R::with(73, nested<S_, &D::plot_rotation, take_i16<std::int16_t>, S>, m),
            R::with(74, nested<S_, &D::plot_type, take_i16<std::int16_t>, S>, m),
            R::with(75, nested<S_, &D::scale_type, take_i16<std::int16_t>, S>, m),
            R::with(76, nested<S_, &D::shade_plot_mode, take_i16<std::int16_t>, S>, m),
            R::with(77, nested<S_, &D::shade_plot_resolution, take_i16<std::int16_t>, S>, m),
            R::with(78, nested<S_, &D::shade_plot_dpi, take_i16<std::uint16_t>, S>, m),
            R::with(333, nested<S_, &D::visual_style, take_handle, S>, m),
            R::with(332, nested<S_, &D::plot_view, take_handle, S>, m),
            // A 330 inside the page setup part is no owner.
            R::with(330, [](const DxfPair&, S&) { return true; }, m),
        };
    }
};

// Copies a, then b, into one array at compile time. The elements of b must convert to A, and A
// must be default constructible because out is filled with empty rows before the copies.
template <typename A, std::size_t N, typename B, std::size_t M>
constexpr std::array<A, N + M> joined(const std::array<A, N>& a, const std::array<B, M>& b) {
    std::array<A, N + M> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = a[i];
    for (std::size_t i = 0; i < M; ++i) out[N + i] = b[i];
    return out;
}

using LR = Rows<Layout>;
// Here too the declared count, 29, has to follow the rows. Points take one row per axis, with
// codes ten apart: 12, 22 and 32 are the x, y and z of insertion_base. Code 330 under this marker
// is block_record, whereas under the page-setup marker it is swallowed.
constexpr std::array<CodeRow<Layout>, 29> kLayoutOwnRows{
    LR::at<&Layout::name, take_text>(1, kLayoutMarker),
    LR::with(10, nested<&Layout::limits_min, &Vector2::x, take_real, Layout>, kLayoutMarker),
    LR::with(20, nested<&Layout::limits_min, &Vector2::y, take_real, Layout>, kLayoutMarker),
    LR::with(11, nested<&Layout::limits_max, &Vector2::x, take_real, Layout>, kLayoutMarker),
    LR::with(21, nested<&Layout::limits_max, &Vector2::y, take_real, Layout>, kLayoutMarker),
    LR::at<&Layout::insertion_base, take_x3>(12, kLayoutMarker),
    LR::at<&Layout::insertion_base, take_y3>(22, kLayoutMarker),
    LR::at<&Layout::insertion_base, take_z3>(32, kLayoutMarker),
    LR::at<&Layout::ucs_origin, take_x3>(13, kLayoutMarker),
    LR::at<&Layout::ucs_origin, take_y3>(23, kLayoutMarker),
    LR::at<&Layout::ucs_origin, take_z3>(33, kLayoutMarker),
    LR::at<&Layout::extents_min, take_x3>(14, kLayoutMarker),
    LR::at<&Layout::extents_min, take_y3>(24, kLayoutMarker),
    LR::at<&Layout::extents_min, take_z3>(34, kLayoutMarker),
    LR::at<&Layout::extents_max, take_x3>(15, kLayoutMarker),
    LR::at<&Layout::extents_max, take_y3>(25, kLayoutMarker),
    LR::at<&Layout::extents_max, take_z3>(35, kLayoutMarker),
    LR::at<&Layout::ucs_x_axis, take_x3>(16, kLayoutMarker),
    LR::at<&Layout::ucs_x_axis, take_y3>(26, kLayoutMarker),
    LR::at<&Layout::ucs_x_axis, take_z3>(36, kLayoutMarker),
    LR::at<&Layout::ucs_y_axis, take_x3>(17, kLayoutMarker),
    LR::at<&Layout::ucs_y_axis, take_y3>(27, kLayoutMarker),
    LR::at<&Layout::ucs_y_axis, take_z3>(37, kLayoutMarker),
    LR::at<&Layout::elevation, take_real>(146, kLayoutMarker),
    LR::at<&Layout::layout_flags, take_i16<std::int16_t>>(70, kLayoutMarker),
    LR::at<&Layout::tab_order, take_i16<std::uint16_t>>(71, kLayoutMarker),
    LR::at<&Layout::ortho_view_type, take_i16<std::int16_t>>(76, kLayoutMarker),
    LR::at<&Layout::block_record, take_handle>(330, kLayoutMarker),
    LR::at<&Layout::last_active_viewport, take_handle>(331, kLayoutMarker),
};
constexpr std::array<CodeRow<Layout>, 2> kLayoutUcsRows{
    LR::at<&Layout::named_ucs, take_handle>(345, kLayoutMarker),
    LR::at<&Layout::base_ucs, take_handle>(346, kLayoutMarker),
};
// The result holds 33 + 29 + 2 = 64 rows, page-setup rows first; the size follows from the parts.
constexpr auto kLayoutRows =
    joined(joined(PlotRows<Layout>::rows(kPlotSettingsMarker), kLayoutOwnRows), kLayoutUcsRows);
constexpr auto kPlotSettingsRows = PlotRows<PlotSettings>::rows(kPlotSettingsMarker);

ObjectResult read_layout(DxfPairReader& reader, RecordState& state) {
    Layout layout;
    // Start values go in before the rows are applied, because a code missing from the record
    // leaves its field alone. A layout without 11 and 21 thus ends with a limits_max of zero, and
    // one without 15, 25 and 35 with extents_max of 12, 9, 0.
    layout.limits_max = {};
    layout.extents_max = {12.0, 9.0, 0.0};
    return read_by_rows(reader, state, kLayoutRows, std::move(layout));
}

ObjectResult read_plot_settings(DxfPairReader& reader, RecordState& state) {
    auto o = read_by_rows(reader, state, kPlotSettingsRows);
    // A failed read is passed on before the result is opened; the lines below need an object.
    if (!o) return o;
    // The row table fixes the object as PlotSettings, so the pointer is used without a test. p
    // refers into o, and the changes below therefore show in the returned result.
    PlotSettings& p = *o->get_if<PlotSettings>();
    // The copy must come before the next line, which overwrites settings with the normalized form.
    // Swapping the two would lose the values the record really held.
    p.as_read = p.settings;
    p.settings = normalized_plot_settings(p.settings);
    return o;
}

// read_with_pairs adapts functions that take the reader and the record state to the form this
// table stores. Each entry ties an object kind to its reader, so a new kind needs an entry here to
// be reached through layout_readers.
constexpr DxfKindReader kLayoutReaders[] = {
    {ObjectKind::Layout, read_with_pairs<read_layout>},
    {ObjectKind::PlotSettings, read_with_pairs<read_plot_settings>},
};

}  // namespace
}  // namespace dxf_layouts

// The span points at a constant with static storage, so it stays valid for the caller.
std::span<const DxfKindReader> layout_readers() { return dxf_layouts::kLayoutReaders; }

}  // namespace tessark
