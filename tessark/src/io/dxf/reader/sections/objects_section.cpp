// The OBJECTS section: each record is read by the reader its name selects
// and stored under its handle; records without a reader are kept with their
// pairs.
#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "document/root_dictionary.hpp"
#include "document/table.hpp"
#include "document/unicode_upper.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "io/dxf/reader/entities/entity_readers.hpp"
#include "io/dxf/reader/loop/object_records.hpp"

namespace tessark {

namespace {

using ObjectResult = Result<NonGraphicalObject>;

// --- takers of the code tables -----------------------------------------------

// The most handles one list of an object keeps.
constexpr std::size_t kObjectHandleListLimit = 100000;

bool take_x(const DxfPair& p, Vector2& v) { return take_real(p, v.x); }
bool take_y(const DxfPair& p, Vector2& v) { return take_real(p, v.y); }
bool take_x3(const DxfPair& p, Vector3& v) { return take_real(p, v.x); }
bool take_y3(const DxfPair& p, Vector3& v) { return take_real(p, v.y); }
bool take_z3(const DxfPair& p, Vector3& v) { return take_real(p, v.z); }

template <auto Member, auto Sub, auto Taker, typename S>
bool nested(const DxfPair& p, S& s) {
    return Taker(p, (s.*Member).*Sub);
}

// --- dictionaries -------------------------------------------------------------

// The entry name a 3 pair leaves for the 350 or 360 pair that follows.
struct PendingEntry {
    std::optional<std::string> name;
};

ObjectResult read_dictionary(DxfPairReader& reader, RecordState& state) {
    Dictionary d;
    d.cloning_flag = 1;
    PendingEntry pending;
    auto st = read_object_record(reader, state, [&](const DxfPair& p) -> Result<bool> {
        switch (p.code) {
            case 3: pending.name = p.text; return true;
            case 280: take_flag16(p, d.hard_owner); return true;
            case 281: take_i16(p, d.cloning_flag); return true;
            case 350:
            case 360:
                // An extension dictionary (360 before any name) is the
                // loop's 102 group; a bare one here is dropped.
                if (!pending.name) return true;
                if (const auto h = try_parse_hex_handle(p.text)) d.entries.push_back({*pending.name, *h});
                pending.name.reset();
                return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    return NonGraphicalObject(std::move(d));
}

ObjectResult read_dictionary_with_default(DxfPairReader& reader, RecordState& state) {
    DictionaryWithDefault d;
    d.cloning_flag = 1;
    PendingEntry pending;
    auto st = read_object_record(reader, state, [&](const DxfPair& p) -> Result<bool> {
        switch (p.code) {
            case 3: pending.name = p.text; return true;
            case 280: take_flag16(p, d.hard_owner); return true;
            case 281: take_i16(p, d.cloning_flag); return true;
            case 340:
                if (!pending.name && d.default_entry == 0)
                    if (const auto h = try_parse_hex_handle(p.text)) d.default_entry = *h;
                return true;
            case 350:
            case 360:
                if (!pending.name) return true;
                if (const auto h = try_parse_hex_handle(p.text)) d.entries.push_back({*pending.name, *h});
                pending.name.reset();
                return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    return NonGraphicalObject(std::move(d));
}

constexpr std::array kDictionaryVariableRows{
    Rows<DictionaryVariable>::at<&DictionaryVariable::value, take_text>(1),
    Rows<DictionaryVariable>::at<&DictionaryVariable::schema, take_i16<std::uint16_t>>(280),
};

template <typename S, std::size_t N>
ObjectResult read_by_rows(DxfPairReader& reader, RecordState& state, const std::array<CodeRow<S>, N>& rows,
                          S s = {}) {
    auto st = read_object_record(reader, state, [&](const DxfPair& p) -> Result<bool> {
        return take_by_rows(std::span<const CodeRow<S>>(rows), p, s, state);
    });
    if (!st) return fail(st.error());
    return NonGraphicalObject(std::move(s));
}

ObjectResult read_dictionary_variable(DxfPairReader& reader, RecordState& state) {
    return read_by_rows(reader, state, kDictionaryVariableRows);
}

// --- extended records ---------------------------------------------------------

ObjectResult read_xrecord(DxfPairReader& reader, RecordState& state) {
    XRecord x;
    bool after_marker = false;
    auto st = read_object_record(reader, state, [&](const DxfPair& p) -> Result<bool> {
        const bool right_after_marker = after_marker;
        after_marker = false;
        // The handle, the owner and the extended data are the loop's.
        if (p.code == 5 || p.code == 1001) return false;
        if (p.code == 330 && !state.owner) return false;
        if (p.code == 100 && p.text == "AcDbXrecord") {
            after_marker = true;
            return true;
        }
        // The cloning flag is the 280 right after the marker; any later 280
        // is data.
        if (p.code == 280 && right_after_marker) {
            if (const auto v = p.value.as_i16()) x.cloning_flag = *v >= 0 && *v <= 5 ? static_cast<std::uint8_t>(*v) : 0;
            return true;
        }
        auto item = read_typed_item(reader, p);
        if (!item) return fail(item.error());
        if (const auto* h = std::get_if<HandleValue>(&item->value); h && p.code >= 330 && p.code <= 369) {
            x.trailing_handles.push_back(h->value);
            x.trailing_kinds.push_back(reference_kind_of_group_code(p.code));
        }
        x.items.push_back(std::move(*item));
        return true;
    });
    if (!st) return fail(st.error());
    x.changed = true;
    return NonGraphicalObject(std::move(x));
}

// --- layouts and plot settings ------------------------------------------------

constexpr std::string_view kPlotSettingsMarker = "AcDbPlotSettings";
constexpr std::string_view kLayoutMarker = "AcDbLayout";

bool take_plot_flags(const DxfPair& p, PlotLayoutFlags& flags) {
    if (const auto v = p.value.as_i32()) return flags = split_plot_layout_flags(static_cast<std::int16_t>(*v)), true;
    return false;
}

template <typename S>
struct PlotRows {
    using R = Rows<S>;
    static constexpr auto S_ = &S::settings;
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

template <typename A, std::size_t N, typename B, std::size_t M>
constexpr std::array<A, N + M> joined(const std::array<A, N>& a, const std::array<B, M>& b) {
    std::array<A, N + M> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = a[i];
    for (std::size_t i = 0; i < M; ++i) out[N + i] = b[i];
    return out;
}

using LR = Rows<Layout>;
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
constexpr auto kLayoutRows =
    joined(joined(PlotRows<Layout>::rows(kPlotSettingsMarker), kLayoutOwnRows), kLayoutUcsRows);
constexpr auto kPlotSettingsRows = PlotRows<PlotSettings>::rows(kPlotSettingsMarker);

ObjectResult read_layout(DxfPairReader& reader, RecordState& state) {
    Layout layout;
    layout.limits_max = {};
    layout.extents_max = {12.0, 9.0, 0.0};
    return read_by_rows(reader, state, kLayoutRows, std::move(layout));
}

ObjectResult read_plot_settings(DxfPairReader& reader, RecordState& state) {
    auto o = read_by_rows(reader, state, kPlotSettingsRows);
    if (!o) return o;
    PlotSettings& p = *o->get_if<PlotSettings>();
    p.as_read = p.settings;
    p.settings = normalized_plot_settings(p.settings);
    return o;
}

// --- groups, scales, colours, placeholders --------------------------------------

bool take_handle_to_list(const DxfPair& p, std::vector<Handle>& list) {
    if (list.size() >= kObjectHandleListLimit) return false;
    if (const auto h = try_parse_hex_handle(p.text)) return list.push_back(*h), true;
    return false;
}

constexpr std::array kGroupRows{
    Rows<Group>::at<&Group::description, take_text>(300),
    Rows<Group>::at<&Group::entities, take_handle_to_list>(340),
    Rows<Group>::at<&Group::unnamed, take_flag16>(70),
    Rows<Group>::at<&Group::selectable, take_flag16>(71),
};

ObjectResult read_group_object(DxfPairReader& reader, RecordState& state) {
    Group g;
    g.selectable = true;
    return read_by_rows(reader, state, kGroupRows, std::move(g));
}

constexpr std::array kScaleRows{
    Rows<Scale>::at<&Scale::name, take_text>(300),
    Rows<Scale>::at<&Scale::flags, take_i16<std::int16_t>>(70),
    Rows<Scale>::at<&Scale::paper_units, take_real>(140),
    Rows<Scale>::at<&Scale::drawing_units, take_real>(141),
    Rows<Scale>::at<&Scale::is_unit_scale, take_bool>(290),
};

ObjectResult read_scale(DxfPairReader& reader, RecordState& state) {
    Scale s;
    s.name = "1:1";
    s.is_unit_scale = true;
    return read_by_rows(reader, state, kScaleRows, std::move(s));
}

ObjectResult read_db_color(DxfPairReader& reader, RecordState& state) {
    DbColor c;
    std::optional<Color> number, rgb;
    auto st = read_object_record(reader, state, [&](const DxfPair& p) -> Result<bool> {
        switch (p.code) {
            case 1: c.color_name = p.text; return true;
            case 2: c.book_name = p.text; return true;
            case 62:
                if (const auto i = p.value.as_i16()) number = color_from_index(*i);
                return true;
            case 420:
                if (const auto v = p.value.as_i32()) rgb = true_color(*v);
                return true;
            case 430: return true;  // "book$name": the two texts above hold it
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    if (rgb) c.color = *rgb;
    else if (number) c.color = *number;
    return NonGraphicalObject(std::move(c));
}

ObjectResult read_placeholder(DxfPairReader& reader, RecordState& state) {
    auto st = read_object_record(reader, state, [](const DxfPair&) -> Result<bool> { return false; });
    if (!st) return fail(st.error());
    return NonGraphicalObject(PlaceHolder{});
}

// --- visual styles --------------------------------------------------------------

ObjectResult read_visual_style(DxfPairReader& reader, RecordState& state) {
    VisualStyle v;
    bool type_seen = false, operation_mode = false, list_mode = false;
    std::size_t expected = 0;
    std::optional<VisualStyleProperty::Value> pending;
    std::vector<VisualStyleProperty> fixed;
    const auto i32_or_0 = [](const DxfPair& p) { return p.value.as_i32().value_or(0); };
    const auto i16_or_0 = [](const DxfPair& p) { return p.value.as_i16().value_or(0); };
    const auto index_color = [](const DxfPair& p) {
        const auto i = p.value.as_i16();
        return i ? color_from_index(*i) : Color::by_layer();
    };
    const auto append_pending = [&](const DxfPair& p) {
        if (!pending) return;
        if (v.properties.size() < 4096)
            v.properties.push_back({std::move(*pending), static_cast<std::uint16_t>(i16_or_0(p))});
        pending.reset();
    };
    auto st = read_object_record(reader, state, [&](const DxfPair& p) -> Result<bool> {
        const int c = p.code;
        if (list_mode) {
            switch (c) {
                case 1: pending = p.text; return true;
                case 40: pending = p.value.as_double().value_or(0.0); return true;
                case 62: pending = index_color(p); return true;
                case 90: pending = i32_or_0(p); return true;
                case 290: pending = std::uint8_t{p.value.as_bool().value_or(false)}; return true;
                case 420: pending = true_color(i32_or_0(p)); return true;
                case 176: append_pending(p); return true;
                default: break;
            }
        } else if (operation_mode) {
            if (c >= 40 && c <= 44) pending = p.value.as_double().value_or(0.0);
            else if (c >= 63 && c <= 67) pending = index_color(p);
            else if ((c >= 75 && c <= 79) || c == 92 || c == 93 || c == 170 || c == 171 || c == 173 || c == 175)
                pending = i32_or_0(p);
            else if (c == 290) pending = std::uint8_t{p.value.as_bool().value_or(false)};
            else if (c == 420) pending = true_color(i32_or_0(p));
        } else if (type_seen) {
            const auto from_real = [](const DxfPair& q) -> std::int32_t {
                const double d = q.value.as_double().value_or(0.0);
                if (!(d == d)) return 0;
                return static_cast<std::int32_t>(std::clamp(d, -2147483648.0, 2147483647.0));
            };
            std::optional<VisualStyleProperty::Value> value;
            if (c == 40 || c == 41 || c == 42 || c == 43 || c == 45) value = p.value.as_double().value_or(0.0);
            else if (c == 44) value = from_real(p);
            else if (c == 75 || c == 78 || c == 92 || c == 93 || c == 170 || c == 173)
                value = p.value.as_i32() ? *p.value.as_i32() : from_real(p);
            else if (c == 76 || c == 77 || c == 79 || c == 171 || c == 174 || c == 175)
                value = std::int16_t(i16_or_0(p));
            else if (c >= 63 && c <= 67) value = index_color(p);
            else if (c == 290) value = std::uint8_t{p.value.as_bool().value_or(false)};
            else if (c == 420) {
                if (!fixed.empty() && std::holds_alternative<Color>(fixed.back().value))
                    fixed.back().value = true_color(i32_or_0(p));
                return true;
            }
            if (value && fixed.size() < 4096) fixed.push_back({std::move(*value), 1});
        }
        switch (c) {
            case 2: v.description = p.text; return true;
            case 70:
                if (!type_seen) {
                    v.style_type = i16_or_0(p);
                    type_seen = true;
                } else if (operation_mode) {
                    const auto n = i16_or_0(p);
                    expected = n > 0 ? static_cast<std::size_t>(n) : 0;
                    list_mode = true;
                }
                return true;
            case 71: case 72: case 73: case 74: case 90: case 91: {
                std::int32_t value = 0;
                if (c == 71) value = v.face_lighting_model = i16_or_0(p);
                else if (c == 72) value = v.face_lighting_quality = i16_or_0(p);
                else if (c == 73) value = v.face_color_mode = i16_or_0(p);
                else if (c == 74) value = v.edge_model = i32_or_0(p);
                else if (c == 90) value = v.face_modifier = i32_or_0(p);
                else value = v.edge_style = i32_or_0(p);
                if (operation_mode) pending = value;
                return true;
            }
            case 177: v.internal_short = i16_or_0(p); operation_mode = true; return true;
            case 176: if (operation_mode) append_pending(p); return true;
            case 291: v.internal_flag = p.value.as_bool().value_or(false); return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    if (list_mode && v.properties.size() > expected) v.properties.resize(expected);
    if (operation_mode) {
        const auto int_at = [&](std::size_t i) -> const std::int32_t* {
            return i < v.properties.size() ? std::get_if<std::int32_t>(&v.properties[i].value) : nullptr;
        };
        // Entries 1 to 3, 4, 8 and 9 of the list give the named fields.
        const std::array<std::size_t, 6> at{1, 2, 3, 4, 8, 9};
        for (std::size_t k = 0; k < at.size(); ++k) {
            const std::int32_t* x = int_at(at[k]);
            if (!x) break;
            switch (k) {
                case 0: v.face_lighting_model = static_cast<std::int16_t>(*x); break;
                case 1: v.face_lighting_quality = static_cast<std::int16_t>(*x); break;
                case 2: v.face_color_mode = static_cast<std::int16_t>(*x); break;
                case 3: v.face_modifier = *x; break;
                case 4: v.edge_model = *x; break;
                default: v.edge_style = *x; break;
            }
        }
    } else {
        v.properties = std::move(fixed);
    }
    return NonGraphicalObject(std::move(v));
}

// --- materials ------------------------------------------------------------------

ObjectResult read_material(DxfPairReader& reader, RecordState& state) {
    Material m;
    bool advanced = false, ambient_value_taken = false;
    std::array<std::size_t, 7> transform_count{};
    MaterialMap normal_map;
    bool has_normal_map = false;
    const auto u8 = [](const DxfPair& p) { return static_cast<std::uint8_t>(p.value.as_i16().value_or(0) & 0xFF); };
    const auto real = [](const DxfPair& p) { return p.value.as_double().value_or(0.0); };
    const auto transform = [&](MaterialMap& map, std::size_t which, const DxfPair& p) {
        std::size_t& n = transform_count[which];
        if (n < 16) map.map_transform[n++] = real(p);
    };
    auto st = read_object_record(reader, state, [&](const DxfPair& p) -> Result<bool> {
        const int c = p.code;
        if (c == 290 || c == 293 || (c >= 460 && c <= 464)) advanced = true;
        MaterialMap& first = advanced ? normal_map : m.diffuse_map;
        const std::size_t first_at = advanced ? 6 : 0;
        if (advanced && (c == 3 || c == 42 || c == 43 || c == 72 || c == 73 || c == 74 || c == 75))
            has_normal_map = true;
        switch (c) {
            case 1: m.name = p.text; return true;
            case 2: m.description = p.text; return true;
            case 70: m.ambient_color.method = u8(p); return true;
            case 40: m.ambient_color.factor = real(p); return true;
            case 71: m.diffuse_color.method = u8(p); return true;
            case 41: m.diffuse_color.factor = real(p); return true;
            case 76: m.specular_color.method = u8(p); return true;
            case 45: m.specular_color.factor = real(p); return true;
            case 90:
                if (!ambient_value_taken && m.ambient_color.method == 1) {
                    ambient_value_taken = true;
                    if (const auto v = p.value.as_i32()) m.ambient_color.color_value = static_cast<std::uint32_t>(*v);
                    else m.ambient_color.color_value.reset();
                } else {
                    m.scale_2 = static_cast<double>(p.value.as_i32().value_or(0));
                }
                return true;
            case 91:
            case 92: {
                auto& color = c == 91 ? m.diffuse_color : m.specular_color;
                if (const auto v = p.value.as_i32()) color.color_value = static_cast<std::uint32_t>(*v);
                else color.color_value.reset();
                return true;
            }
            case 3: first.file_name = p.text; return true;
            case 42: first.blend_factor = real(p); return true;
            case 43: transform(first, first_at, p); return true;
            case 72: first.source = u8(p); return true;
            case 73: first.projection = u8(p); return true;
            case 74: first.tiling = u8(p); return true;
            case 75: first.auto_transform = u8(p); return true;
            case 4: m.specular_map.file_name = p.text; return true;
            case 46: m.specular_map.blend_factor = real(p); return true;
            case 47: transform(m.specular_map, 1, p); return true;
            case 77: m.specular_map.source = u8(p); return true;
            case 78: m.specular_map.projection = u8(p); return true;
            case 79: m.specular_map.tiling = u8(p); return true;
            case 170: m.specular_map.auto_transform = u8(p); return true;
            case 6: m.reflection_map.file_name = p.text; return true;
            case 48: m.reflection_map.blend_factor = real(p); return true;
            case 49: transform(m.reflection_map, 2, p); return true;
            case 171: m.reflection_map.source = u8(p); return true;
            case 172: m.reflection_map.projection = u8(p); return true;
            case 173: m.reflection_map.tiling = u8(p); return true;
            case 174: m.reflection_map.auto_transform = u8(p); return true;
            case 7: m.opacity_map.file_name = p.text; return true;
            case 141: m.opacity_map.blend_factor = real(p); return true;
            case 142: transform(m.opacity_map, 3, p); return true;
            case 175: m.opacity_map.source = u8(p); return true;
            case 176: m.opacity_map.projection = u8(p); return true;
            case 177: m.opacity_map.tiling = u8(p); return true;
            case 178: m.opacity_map.auto_transform = u8(p); return true;
            case 8: m.bump_map.file_name = p.text; return true;
            case 143: m.bump_map.blend_factor = real(p); return true;
            case 144: transform(m.bump_map, 4, p); return true;
            case 179: m.bump_map.source = u8(p); return true;
            case 270: if (!advanced) m.bump_map.projection = u8(p); return true;
            case 271: if (!advanced) m.bump_map.tiling = u8(p); return true;
            case 272: if (!advanced) m.bump_map.auto_transform = u8(p); return true;
            case 9: m.refraction_map.file_name = p.text; return true;
            case 146: m.refraction_map.blend_factor = real(p); return true;
            case 147: transform(m.refraction_map, 5, p); return true;
            case 273: if (!advanced) m.refraction_map.source = u8(p); return true;
            case 274: m.refraction_map.projection = u8(p); return true;
            case 275: m.refraction_map.tiling = u8(p); return true;
            case 276: m.refraction_map.auto_transform = u8(p); return true;
            case 44: m.specular_gloss = real(p); return true;
            case 140: m.opacity = real(p); return true;
            case 145: m.refraction_index = real(p); return true;
            case 148: m.scale_1 = real(p); return true;
            case 149: m.scale_2 = real(p); return true;
            case 468: m.scale_3 = real(p); return true;
            case 93: m.mode_1 = p.value.as_i32().value_or(0); return true;
            case 94: m.mode_2 = p.value.as_i32().value_or(0); return true;
            case 282: m.mode_3 = p.value.as_i16().value_or(0); return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    (void)has_normal_map;
    (void)normal_map;
    return NonGraphicalObject(std::move(m));
}

// --- multiline styles -------------------------------------------------------------

void split_mline_flags(MLineStyle& s, std::int16_t word) {
    const auto w = static_cast<std::uint16_t>(word);
    s.fill_on = w & 1;
    s.display_miters = w & 2;
    s.start_square_cap = w & 16;
    s.start_inner_arcs_cap = w & 32;
    s.start_round_cap = w & 64;
    s.end_square_cap = w & 256;
    s.end_inner_arcs_cap = w & 512;
    s.end_round_cap = w & 1024;
    s.other_flag_bits = w & static_cast<std::uint16_t>(~(1u | 2u | 16u | 32u | 64u | 256u | 512u | 1024u));
}

ObjectResult read_mline_style(DxfPairReader& reader, RecordState& state) {
    MLineStyle s;
    auto st = read_object_record(reader, state, [&](const DxfPair& p) -> Result<bool> {
        switch (p.code) {
            case 2: s.name = p.text; return true;
            case 3: s.description = p.text; return true;
            case 70:
                if (const auto v = p.value.as_i16()) split_mline_flags(s, *v);
                return true;
            case 51: take_degrees(p, s.start_angle); return true;
            case 52: take_degrees(p, s.end_angle); return true;
            case 62:
                // Before the first element the fill colour, then the
                // colour of the element last begun.
                take_color_number(p, s.elements.empty() ? s.fill_color : s.elements.back().color);
                return true;
            case 49:
                if (s.elements.size() < 16) {
                    MLineStyleElement e;
                    take_real(p, e.offset);
                    s.elements.push_back(std::move(e));
                }
                return true;
            case 6:
                if (!s.elements.empty()) s.elements.back().line_type = p.text;
                return true;
            case 71: case 420: return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    return NonGraphicalObject(std::move(s));
}

// --- sort tables, raster settings, image definitions -------------------------------

constexpr std::string_view kSortTableMarker = "AcDbSortentsTable";

// The owner is the 330 before the marker, the block the 330 after it; after
// the marker each 331 names an entity and the code 5 that follows it its
// sort handle.
ObjectResult read_sort_entities_table(DxfPairReader& reader, RecordState& state) {
    SortEntitiesTable t;
    std::optional<Handle> entity;
    auto st = read_object_record(reader, state, [&](const DxfPair& p) -> Result<bool> {
        if (state.marker != kSortTableMarker) return false;
        switch (p.code) {
            case 330: take_handle(p, t.block); return true;
            case 331:
                entity = try_parse_hex_handle(p.text);
                return true;
            case 5:
                if (!state.handle) return false;
                if (entity)
                    if (const auto sort = try_parse_hex_handle(p.text)) set_sort_handle(t, *entity, *sort);
                entity.reset();
                return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    return NonGraphicalObject(std::move(t));
}

constexpr std::array kRasterVariablesRows{
    Rows<RasterVariables>::at<&RasterVariables::class_version, take_i32<std::int32_t>>(90),
    Rows<RasterVariables>::at<&RasterVariables::image_frame, take_i16<std::int16_t>>(70),
    Rows<RasterVariables>::at<&RasterVariables::image_quality, take_i16<std::int16_t>>(71),
    Rows<RasterVariables>::at<&RasterVariables::units, take_i16<std::int16_t>>(72),
};

ObjectResult read_raster_variables(DxfPairReader& reader, RecordState& state) {
    return read_by_rows(reader, state, kRasterVariablesRows);
}

constexpr std::array kWipeoutVariablesRows{
    Rows<WipeoutVariables>::at<&WipeoutVariables::display_frame, take_i16<std::int16_t>>(70),
};

ObjectResult read_wipeout_variables(DxfPairReader& reader, RecordState& state) {
    return read_by_rows(reader, state, kWipeoutVariablesRows);
}

bool take_pixels(const DxfPair& p, std::uint32_t& field) {
    const auto d = p.value.as_double();
    if (!d || !(*d >= 0.0 && *d <= 4294967295.0)) return false;
    return field = static_cast<std::uint32_t>(*d), true;
}

bool take_loaded(const DxfPair& p, bool& field) { return take_flag16(p, field); }

bool take_resolution_units(const DxfPair& p, std::uint8_t& field) {
    const auto v = p.value.as_i16();
    if (!v || (*v != 0 && *v != 2 && *v != 5)) return false;
    return field = static_cast<std::uint8_t>(*v), true;
}

using IR = Rows<ImageDefinition>;
constexpr std::array kImageDefinitionRows{
    IR::at<&ImageDefinition::class_version, take_i32<std::uint32_t>>(90),
    IR::at<&ImageDefinition::file_path, take_text>(1),
    IR::at<&ImageDefinition::pixel_width, take_pixels>(10),
    IR::at<&ImageDefinition::pixel_height, take_pixels>(20),
    IR::with(11, nested<&ImageDefinition::pixel_size, &Vector2::x, take_real, ImageDefinition>),
    IR::with(21, nested<&ImageDefinition::pixel_size, &Vector2::y, take_real, ImageDefinition>),
    IR::at<&ImageDefinition::is_loaded, take_loaded>(280),
    IR::at<&ImageDefinition::resolution_units, take_resolution_units>(281),
};

ObjectResult read_image_definition(DxfPairReader& reader, RecordState& state) {
    return read_by_rows(reader, state, kImageDefinitionRows);
}

// --- objects without a reader ---------------------------------------------------

ObjectResult read_unknown_object(DxfPairReader& reader, RecordState& state, std::string name,
                                 SectionReadContext& ctx) {
    UnknownObject u;
    u.name = std::move(name);
    std::vector<std::pair<std::int32_t, std::string>> pairs;
    std::size_t bytes = 0;
    std::uint64_t dropped = 0;
    auto st = read_object_record(reader, state, [&](const DxfPair& p) -> Result<bool> {
        if (p.code == 5) return false;
        if (p.code == 330 && !state.owner) return false;
        if (pairs.size() >= kUnknownRecordPairLimit || bytes + p.text.size() > kUnknownRecordByteLimit) {
            ++dropped;
            return true;
        }
        bytes += p.text.size();
        pairs.emplace_back(p.code, p.text);
        return true;
    });
    if (!st) return fail(st.error());
    if (dropped != 0) {
        if (ctx.unknown_records_cut != std::numeric_limits<std::uint64_t>::max()) ++ctx.unknown_records_cut;
        ctx.unknown_pairs_dropped = std::min(ctx.unknown_pairs_dropped, std::numeric_limits<std::uint64_t>::max() - dropped) + dropped;
    }
    if (!pairs.empty()) u.dxf_pairs = std::move(pairs);
    return NonGraphicalObject(std::move(u));
}

// --- dispatch -------------------------------------------------------------------

using KindReaderFn = ObjectResult (*)(DxfPairReader&, RecordState&);

struct ObjectReaderEntry {
    std::string_view name;
    KindReaderFn read;
};

// The record names with a reader, compared exactly in their case.
constexpr ObjectReaderEntry kObjectReaders[] = {
    {"LAYOUT", read_layout},
    {"DICTIONARY", read_dictionary},
    {"ACDBDICTIONARYWDFLT", read_dictionary_with_default},
    {"DICTIONARYVAR", read_dictionary_variable},
    {"XRECORD", read_xrecord},
    {"PLOTSETTINGS", read_plot_settings},
    {"GROUP", read_group_object},
    {"SCALE", read_scale},
    {"DBCOLOR", read_db_color},
    {"ACDBPLACEHOLDER", read_placeholder},
    {"VISUALSTYLE", read_visual_style},
    {"MATERIAL", read_material},
    {"MLINESTYLE", read_mline_style},
    {"SORTENTSTABLE", read_sort_entities_table},
    {"RASTERVARIABLES", read_raster_variables},
    {"WIPEOUTVARIABLES", read_wipeout_variables},
    {"IMAGEDEF", read_image_definition},
};

KindReaderFn object_reader_of(std::string_view name) {
    for (const ObjectReaderEntry& e : kObjectReaders)
        if (e.name == name) return e.read;
    return nullptr;
}

}  // namespace

Status read_objects_section(SectionReadContext& ctx, Document& doc) {
    DxfPairReader& reader = ctx.reader;
    ObjectSectionState section;
    // The file's objects take the place of the new document's; a section
    // without a record leaves those, so the document keeps its root
    // dictionary and layouts.
    bool cleared = false;
    const auto finish = [&]() -> Status {
        settle_object_handles(doc, ctx, section);
        if (cleared) {
            if (section.root_dictionary != 0) doc.header.named_objects_dictionary_handle = section.root_dictionary;
            std::optional<platform::HashSet<Handle>> used;
            repair_root_dictionary(doc, [&]() -> platform::HashSet<Handle>& {
                if (!used) used = document_handles_in_use(doc);
                return *used;
            });
            add_missing_layouts(doc);
        }
        attach_layout_viewports(doc);
        return {};
    };
    for (;;) {
        auto p = next_section_record(reader);
        if (!p) return fail(p.error());
        if (!*p) return finish();
        if ((*p)->text == "SECTION" || (*p)->text == "EOF") {
            // The section was not closed: what follows belongs to the
            // section loop.
            const bool next_section = (*p)->text == "SECTION";
            reader.push_back(std::move(**p));
            if (next_section) ctx.ended_by_next_section = true;
            return finish();
        }
        if (!cleared) {
            // The links of the objects dropped go with them; those of the
            // table records stay.
            for (const auto& [h, o] : doc.objects) {
                doc.object_reactors.erase(h);
                doc.object_xdictionaries.erase(h);
                doc.object_xdata.erase(h);
            }
            doc.objects.clear();
            cleared = true;
        }
        std::string name = std::move((*p)->text);
        RecordState state;
        ObjectResult object = [&]() -> ObjectResult {
            if (const KindReaderFn read = object_reader_of(name)) return read(reader, state);
            for (const auto family : {table_content_reader_of, evaluation_graph_reader_of, assoc_object_reader_of,
                                      misc_object_reader_of, core_object_reader_of}) {
                if (const DxfObjectReaderFn read = family(name)) {
                    DxfObjectCall call{reader, state, ctx, doc, name};
                    return read(call);
                }
            }
            push_notification(doc.notifications, NotificationKind::NotSupported,
                              "Object not supported, read as Unknown: " + name);
            return read_unknown_object(reader, state, name, ctx);
        }();
        if (!object) return fail(object.error());
        store_object(doc, ctx, section, std::move(*object), state);
    }
}

}  // namespace tessark
