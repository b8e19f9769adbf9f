// The entity readers of the ENTITIES and BLOCKS sections: per kind a list
// of group code -> field and rule, run by the one entity record loop. This
// file holds the simple kinds (points, lines, circles, the solids, texts,
// inserts, polylines, construction lines, shapes, tolerances, the viewport
// and the OLE frame) and the table of the readers by kind.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "compound_file/ole2frame_data.hpp"
#include "document/geometry_helpers.hpp"
#include "document/table.hpp"
#include "document/unicode_upper.hpp"
#include "entities/kinds/ole2frame.hpp"
#include "entities/kinds/viewport.hpp"
#include "entities/text_alignment.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dxf/reader/entities/entity_readers.hpp"
#include "io/dxf/reader/loop/kind_records.hpp"
#include "io/dwg/records/entities/simple_entities.hpp"

namespace tessark {

namespace {

// --- Points, lines, circles, arcs, ellipses ---------------------------------

constexpr CodeRow<Point> kPointCodes[] = {
    Rows<Point>::at<&Point::thickness, take_real>(39),
    Rows<Point>::at<&Point::x_axis_angle, take_real>(50),
};

EntityResult read_point(DxfPairReader& r) {
    Point e;
    auto pts = points(10, 210);
    auto st = read_table_kind<Point>(r, e, pts, kPointCodes);
    pts.assign(e, {&Point::position, &Point::normal});
    return done(st, std::move(e));
}

constexpr CodeRow<Line> kLineCodes[] = {
    Rows<Line>::at<&Line::thickness, take_real>(39),
};

EntityResult read_line(DxfPairReader& r) {
    Line e;
    auto pts = points(10, 11, 210);
    auto st = read_table_kind<Line>(r, e, pts, kLineCodes);
    pts.assign(e, {&Line::start_point, &Line::end_point, &Line::normal});
    return done(st, std::move(e));
}

constexpr CodeRow<Circle> kCircleCodes[] = {
    Rows<Circle>::at<&Circle::thickness, take_real>(39),
    Rows<Circle>::at<&Circle::radius, take_real>(40),
};
constexpr CodeRow<Arc> kArcCodes[] = {
    Rows<Arc>::at<&Arc::thickness, take_real>(39),
    Rows<Arc>::at<&Arc::radius, take_real>(40),
    Rows<Arc>::at<&Arc::start_angle, take_degrees>(50),
    Rows<Arc>::at<&Arc::end_angle, take_degrees>(51),
};

template <typename K>
EntityResult read_circular(DxfPairReader& r) {
    K e;
    auto pts = points(10, 210);
    Status st;
    if constexpr (std::is_same_v<K, Arc>) st = read_table_kind<Arc>(r, e, pts, kArcCodes);
    else st = read_table_kind<Circle>(r, e, pts, kCircleCodes);
    pts.assign(e, {&K::center, &K::normal});
    return done(st, std::move(e));
}

constexpr CodeRow<Ellipse> kEllipseCodes[] = {
    Rows<Ellipse>::at<&Ellipse::minor_axis_ratio, take_real>(40),
    Rows<Ellipse>::at<&Ellipse::start_parameter, take_real>(41),
    Rows<Ellipse>::at<&Ellipse::end_parameter, take_real>(42),
};

EntityResult read_ellipse(DxfPairReader& r) {
    Ellipse e;
    auto pts = points(10, 11, 210);
    auto st = read_table_kind<Ellipse>(r, e, pts, kEllipseCodes);
    pts.assign(e, {&Ellipse::center, &Ellipse::major_axis, &Ellipse::normal});
    return done(st, std::move(e));
}

// --- Solids, traces, 3-D faces ----------------------------------------------

constexpr CodeRow<Solid> kSolidCodes[] = {
    Rows<Solid>::at<&Solid::thickness, take_real>(39),
};
constexpr CodeRow<Face3D> kFace3DCodes[] = {
    Rows<Face3D>::with(70,
                       [](const DxfPair& p, Face3D& e) {
                           const auto v = p.value.as_i16();
                           if (v) e.invisible_edges = static_cast<std::uint8_t>(*v & 0x0F);
                           return v.has_value();
                       }),
};

template <typename K>
EntityResult read_four_corners(DxfPairReader& r) {
    K e{};
    // A 3-D face has no normal: its 210 pair is a common code.
    auto pts = [] {
        if constexpr (std::is_same_v<K, Solid>) return points(10, 11, 12, 13, 210);
        else return points(10, 11, 12, 13);
    }();
    Status st;
    if constexpr (std::is_same_v<K, Solid>) st = read_table_kind<Solid>(r, e, pts, kSolidCodes);
    else st = read_table_kind<Face3D>(r, e, pts, kFace3DCodes);
    e.first_corner = pts.get(0, {});
    e.second_corner = pts.get(1, {});
    e.third_corner = pts.get(2, {});
    e.fourth_corner = pts.get(3, e.third_corner);
    if constexpr (std::is_same_v<K, Solid>) e.normal = pts.get(4, e.normal);
    return done(st, std::move(e));
}

// --- Construction lines, shapes, tolerances ---------------------------------

constexpr RecordLoopOptions kNoLineWeight{.line_weight = false};

EntityResult read_xline(DxfPairReader& r, bool ray) {
    EntityCommon common;
    auto pts = points(10, 11);
    struct Nothing {} nothing;
    auto st = read_kind_record<Nothing>(r, common, pts, kNoLineWeight, {}, nothing);
    if (!st) return fail(st.error());
    Vector3 d = pts.get(1, {1, 0, 0});
    const double len2 = d.x * d.x + d.y * d.y + d.z * d.z;
    if (len2 > 0) {
        const double len = std::sqrt(len2);
        d = {d.x / len, d.y / len, d.z / len};
    }
    RayData data = new_ray(pts.get(0, {}), d);
    data.direction = d;
    data.common = std::move(common);
    if (ray) return std::optional<EntityType>(EntityType(Ray(std::move(data))));
    return std::optional<EntityType>(EntityType(XLine(std::move(data))));
}

constexpr CodeRow<Shape> kShapeCodes[] = {
    Rows<Shape>::at<&Shape::shape_name, take_text>(2),
    Rows<Shape>::at<&Shape::thickness, take_real>(39),
    Rows<Shape>::at<&Shape::size, take_real>(40),
    Rows<Shape>::at<&Shape::width_factor, take_real>(41),
    Rows<Shape>::at<&Shape::rotation, take_degrees>(50),
    Rows<Shape>::at<&Shape::oblique_angle, take_degrees>(51),
};

EntityResult read_shape(DxfPairReader& r) {
    Shape e = new_shape();
    auto pts = points(10, 210);
    auto st = read_table_kind<Shape>(r, e, pts, kShapeCodes, kNoLineWeight);
    pts.assign(e, {&Shape::insertion_point, &Shape::normal});
    return done(st, std::move(e));
}

constexpr CodeRow<Tolerance> kToleranceCodes[] = {
    Rows<Tolerance>::at<&Tolerance::text, take_text>(1),
    Rows<Tolerance>::at<&Tolerance::dimension_style_name, take_text>(3),
};

EntityResult read_tolerance(DxfPairReader& r) {
    Tolerance e = new_tolerance();
    auto pts = points(10, 11, 210);
    auto st = read_table_kind<Tolerance>(r, e, pts, kToleranceCodes, kNoLineWeight);
    pts.assign(e, {&Tolerance::insertion_point, &Tolerance::x_axis_direction, &Tolerance::normal});
    return done(st, std::move(e));
}

// --- Wrapped records ----------------------------------------------------------

// A wrapped record takes the shared codes only up to its first subclass
// marker past AcDbEntity; the pairs of its own subclasses are kept as they
// are, and a colour number that is no integer is ByLayer.
constexpr RecordLoopOptions kWrappedRecord{.bad_color_number = BadColorNumber::ByLayer,
                                           .common_codes_marker = "AcDbEntity"};

EntityResult read_wrapped_entity(DxfPairReader& r, const std::string& name) {
    ExtendedEntity e;
    WrappedRecord w;
    auto st = read_entity_record(
        r, e.common, kWrappedRecord,
        [&](const DxfPair& p) -> Result<bool> {
            switch (p.code) {
                case 8: e.common.layer = p.text; return true;
                case 370: take_line_weight(p, e.common.line_weight); return true;
                case 100: return true;
                default: return false;
            }
        },
        [&](const DxfPair& p) -> Result<bool> {
            w.kept_pairs.push_back(pair_to_typed_value(p));
            return true;
        });
    if (!st) return fail(st.error());
    w.dxf_name = name;
    w.class_name = std::string(wrapper_class_name(name));
    e.data.value = std::move(w);
    return std::optional<EntityType>(EntityType(std::move(e)));
}

bool is_wrapper_name(const std::string& name) {
    const std::string upper = to_upper_full(name);
    for (const std::string_view w :
         {"WALL", "MCSDBOBJECT", "NOTEPOSITION", "SPDSLEVELMARK", "SPDSRELATIONMARK", "ACAD_PROXY_ENTITY_WRAPPER"})
        if (upper == w) return true;
    return false;
}

EntityResult read_xline_record(DxfPairReader& r) { return read_xline(r, false); }
EntityResult read_ray_record(DxfPairReader& r) { return read_xline(r, true); }
// A SEQEND that follows no insert or polyline: its pairs are skipped and no
// entity is added.
EntityResult read_lone_seqend(DxfPairReader& r) {
    if (auto st = read_seqend_entity(r); !st) return fail(st.error());
    return std::optional<EntityType>();
}

// The reader of a kind is given the row that the record's name found, so
// that a kind with several stored forms knows which one it reads.
using Reader = EntityResult (*)(DxfPairReader&, const EntityRow&);

template <EntityResult (*F)(DxfPairReader&)>
EntityResult whatever_row(DxfPairReader& r, const EntityRow&) {
    return F(r);
}

// SOLID and TRACE are two stored forms of one kind; a trace keeps its form.
EntityResult read_solid_or_trace(DxfPairReader& r, const EntityRow& row) {
    auto e = read_four_corners<Solid>(r);
    if (e && *e && row.form == TraceDescriptor::form) (*e)->get_if<Solid>()->is_trace = true;
    return e;
}

using EK = EntityKind;

// The DXF reader of each kind, by kind. Which record names reach it comes
// from the entity rows (see dxf_entity_row). The POLYLINE reader is the
// reader of the generic polyline kind: it gives the 2-D, 3-D, mesh or
// polyface form that the record's flags say.
constexpr std::pair<EntityKind, Reader> kKindReaders[] = {
    {EK::Point, whatever_row<read_point>},
    {EK::Line, whatever_row<read_line>},
    {EK::Circle, whatever_row<read_circular<Circle>>},
    {EK::Arc, whatever_row<read_circular<Arc>>},
    {EK::Ellipse, whatever_row<read_ellipse>},
    {EK::Polyline, whatever_row<read_polyline_record>},
    {EK::LwPolyline, whatever_row<read_lwpolyline_record>},
    {EK::Text, whatever_row<read_text_record>},
    {EK::MText, whatever_row<read_mtext_record>},
    {EK::Solid, read_solid_or_trace},
    {EK::Face3D, whatever_row<read_four_corners<Face3D>>},
    {EK::Insert, whatever_row<read_insert_record>},
    {EK::XLine, whatever_row<read_xline_record>},
    {EK::Ray, whatever_row<read_ray_record>},
    {EK::AttributeDefinition, whatever_row<read_attdef_record>},
    {EK::Attribute, whatever_row<read_attrib_record>},
    {EK::Tolerance, whatever_row<read_tolerance>},
    {EK::Shape, whatever_row<read_shape>},
    {EK::Seqend, whatever_row<read_lone_seqend>},
    {EK::Spline, whatever_row<read_spline_record>},
    {EK::Helix, whatever_row<read_helix_record>},
    {EK::Dimension, read_dimension_record},
    {EK::Hatch, read_hatch_record},
    {EK::Viewport, whatever_row<read_viewport_record>},
    {EK::MultiLeader, whatever_row<read_multileader_record>},
    {EK::Wipeout, whatever_row<read_wipeout_record>},
    {EK::RasterImage, whatever_row<read_raster_image_record>},
    {EK::Underlay, read_underlay_record},
    {EK::MLine, whatever_row<read_mline_record>},
    {EK::Leader, whatever_row<read_leader_record>},
    {EK::Mesh, whatever_row<read_mesh_record>},
    {EK::Solid3D, whatever_row<read_solid3d_record>},
    {EK::Region, whatever_row<read_region_record>},
    {EK::Body, whatever_row<read_body_record>},
    {EK::Surface, read_surface_record},
    {EK::Light, whatever_row<read_light_record>},
    {EK::Ole2Frame, whatever_row<read_ole2frame_record>},
    {EK::TableEntity, whatever_row<read_table_record>},
    {EK::SectionLine, whatever_row<read_section_line_record>},
    {EK::DrawingView, whatever_row<read_drawing_view_record>},
};

constexpr std::array<Reader, kEntityKindCount> kReaderOfKind = [] {
    std::array<Reader, kEntityKindCount> out{};
    for (const auto& [kind, fn] : kKindReaders) out[static_cast<std::size_t>(kind)] = fn;
    return out;
}();

Reader reader_of_kind(EntityKind kind) {
    const auto i = static_cast<std::size_t>(kind);
    return i < kReaderOfKind.size() ? kReaderOfKind[i] : nullptr;
}

// DXF record names that no row carries but that name a row's kind.
constexpr DxfEntityAlias kAliases[] = {
    {"3DLINE", "LINE"},                     // an old spelling of LINE, read alike
    {"ACDBVIEWREPBLOCKREFERENCE", "INSERT"},  // the class of view-representation block references
    {"MLEADER", "MULTILEADER"},             // the short name of multi-leaders
    {"TABLE", "ACAD_TABLE"},                // the short name of table entities
};

// Row names that a DXF file does not give as records of their own: a DXF
// multiple insert is an INSERT with column and row counts, so a MINSERT
// record is kept as an unknown entity.
constexpr std::string_view kRowNamesNotRead[] = {"MINSERT"};

// The row a DXF record name stands for, without the reader test: the row
// whose record name is the DXF name; else the rows of that DXF name when
// they are all of one kind (DIMENSION). A name whose rows belong to several
// kinds and none of which is a record of its own (VERTEX, a part of the
// polylines) stands for none.
const EntityRow* row_of_dxf_name(std::string_view name) {
    for (const DxfEntityAlias& a : kAliases)
        if (name == a.dxf_name) name = a.row_dxf_name;
    for (const std::string_view n : kRowNamesNotRead)
        if (name == n) return nullptr;
    const EntityRow* first = nullptr;
    bool one_kind = true;
    for (const EntityRow& row : entity_rows()) {
        if (row.dxf_name != name) continue;
        if (row.name == name) return &row;
        if (!first) first = &row;
        else if (row.kind != first->kind) one_kind = false;
    }
    return one_kind ? first : nullptr;
}

// The name lookup, built once from the rows: names compared exactly.
struct DxfNameIndex {
    std::vector<std::pair<std::string_view, const EntityRow*>> by_name;  // sorted by name

    DxfNameIndex() {
        std::vector<std::string_view> names;
        for (const EntityRow& row : entity_rows())
            if (!row.dxf_name.empty()) names.push_back(row.dxf_name);
        for (const DxfEntityAlias& a : kAliases) names.push_back(a.dxf_name);
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        for (const std::string_view n : names) {
            const EntityRow* row = row_of_dxf_name(n);
            if (row && reader_of_kind(row->kind)) by_name.emplace_back(n, row);
        }
    }
    const EntityRow* find(std::string_view name) const {
        const auto it = std::lower_bound(by_name.begin(), by_name.end(), name,
                                         [](const auto& e, std::string_view n) { return e.first < n; });
        return it != by_name.end() && it->first == name ? it->second : nullptr;
    }
};

const DxfNameIndex& dxf_name_index() {
    static const DxfNameIndex index;
    return index;
}

}  // namespace

Status read_seqend_entity(DxfPairReader& reader) {
    for (;;) {
        auto p = next_record_pair(reader);
        if (!p) return fail(p.error());
        if (!*p) return {};
    }
}

Result<UnknownEntity> read_unknown_entity(DxfPairReader& reader, std::string name, std::uint64_t* pairs_dropped) {
    UnknownEntity e = new_unknown_entity(std::move(name));
    std::vector<std::pair<std::int32_t, std::string>> kept;
    std::size_t kept_bytes = 0;
    std::uint64_t dropped = 0;
    // A record without a reader keeps its layer, colour number and line
    // weight among its own pairs: only the codes every record shares go to
    // the common data.
    RecordState state;
    auto st = read_record(
        reader, RecordLoopOptions{.color = ColorRule::None}, state,
        [](const DxfPair&) -> Result<bool> { return false; },
        [&](const DxfPair& p) { return read_common_codes(reader, p, e.common); },
        [&](const DxfPair& p) -> Result<bool> {
            // A record without a reader is kept only as far as the bounds
            // reach: one record of a damaged file must not take memory
            // without limit.
            if (kept.size() < kUnknownRecordPairLimit && kept_bytes + p.text.size() <= kUnknownRecordByteLimit) {
                kept_bytes += p.text.size();
                kept.emplace_back(p.code, p.text);
            } else if (dropped != std::numeric_limits<std::uint64_t>::max()) {
                ++dropped;
            }
            return true;
        });
    apply_record_state(std::move(state), e.common);
    if (!st) return fail(st.error());
    if (!kept.empty()) e.raw_pairs = std::move(kept);
    if (pairs_dropped) *pairs_dropped = dropped;
    return e;
}

void apply_record_state(RecordState&& state, EntityCommon& common) {
    if (state.handle) common.handle = *state.handle;
    if (state.owner) common.owner_handle = *state.owner;
    if (state.reactors) common.reactors = std::move(*state.reactors);
    if (state.xdictionary) common.xdictionary = *state.xdictionary;
    if (const auto c = state.color()) common.color = *c;
    if (state.xdata) {
        common.set_xdata(std::move(*state.xdata));
        common.set_raw_xdata({});
    }
}

Result<bool> take_entity_common_code(DxfPairReader& reader, const DxfPair& pair, EntityCommon& common,
                                     const RecordLoopOptions& options) {
    if (pair.code == 8) return common.layer = pair.text, true;
    if (pair.code == 370 && options.line_weight) return take_line_weight(pair, common.line_weight), true;
    return read_common_codes(reader, pair, common);
}

std::span<const DxfEntityAlias> dxf_entity_aliases() { return kAliases; }

const EntityRow* dxf_entity_row(std::string_view name) { return dxf_name_index().find(name); }

bool has_dxf_entity_reader(EntityKind kind) { return reader_of_kind(kind) != nullptr; }

Result<std::optional<EntityType>> read_named_entity(DxfPairReader& reader, const std::string& name, bool in_block,
                                                    bool& unknown, std::uint64_t* pairs_dropped) {
    unknown = false;
    if (pairs_dropped) *pairs_dropped = 0;
    if (const EntityRow* row = dxf_entity_row(name)) return reader_of_kind(row->kind)(reader, *row);
    if (is_generic_named_entity(name)) return read_generic_named_entity(reader, name);
    if (!in_block && is_wrapper_name(name)) return read_wrapped_entity(reader, name);
    unknown = true;
    auto u = read_unknown_entity(reader, name, pairs_dropped);
    if (!u) return fail(u.error());
    return std::optional<EntityType>(EntityType(std::move(*u)));
}

// The reader of VIEWPORT records: the rectangle on the sheet, the view it
// shows, its snap, grid and coordinate system, its display settings and its
// frozen layers.

namespace {

// A per-axis value (snap base, snap and grid spacing): a value that is no
// real clears what an earlier pair set, so that the default comes back.
struct AxisValue {
    std::optional<double> v;
};
bool take_axis_value(const DxfPair& p, AxisValue& f) {
    f.v = p.value.as_double();
    return f.v.has_value();
}

struct ViewportRead {
    Viewport e = new_viewport();
    std::array<AxisValue, 6> axes{};  // 13, 23, 14, 24, 15, 25
};

template <std::size_t I>
bool take_axis(const DxfPair& p, ViewportRead& s) {
    return take_axis_value(p, s.axes[I]);
}

using VR = Rows<ViewportRead>;
template <auto M, auto T>
constexpr CodeRow<ViewportRead> vp(std::int32_t code) {
    return VR::with(code, [](const DxfPair& p, ViewportRead& s) { return T(p, s.e.*M); });
}

bool take_status(const DxfPair& p, ViewportStatus& f) {
    const auto v = p.value.as_i32();
    if (v) f = ViewportStatus::from_word(static_cast<std::uint32_t>(*v));
    return v.has_value();
}
bool take_render_mode(const DxfPair& p, std::uint8_t& f) {
    const auto v = p.value.as_i16();
    if (v) f = (*v >= 0 && *v <= 6) ? static_cast<std::uint8_t>(*v) : 0;
    return v.has_value();
}
bool take_lighting_flag(const DxfPair& p, bool& f) {
    if (const auto b = p.value.as_bool()) return f = *b, true;
    return false;
}
bool append_frozen_layer(const DxfPair& p, std::vector<Handle>& f) {
    if (const auto h = try_parse_hex_handle(p.text)) return f.push_back(*h), true;
    return false;
}
bool take_ambient_number(const DxfPair& p, Color& f) {
    const auto v = parse_integer_text(trim_unicode_space(p.text));
    if (!v || *v < -32768 || *v > 32767) return false;
    f = color_from_index(static_cast<std::int16_t>(*v));
    return true;
}
bool take_ambient_rgb(const DxfPair& p, Color& f) {
    const auto v = parse_integer_text(trim_unicode_space(p.text));
    if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max())
        return false;
    f = true_color(*v);
    return true;
}

constexpr CodeRow<ViewportRead> kViewportCodes[] = {
    vp<&Viewport::style_sheet, take_text>(1),
    VR::with(13, take_axis<0>),
    VR::with(23, take_axis<1>),
    VR::with(14, take_axis<2>),
    VR::with(24, take_axis<3>),
    VR::with(15, take_axis<4>),
    VR::with(25, take_axis<5>),
    vp<&Viewport::width, take_real>(40),
    vp<&Viewport::height, take_real>(41),
    vp<&Viewport::lens_length, take_real>(42),
    vp<&Viewport::front_clip_z, take_real>(43),
    vp<&Viewport::back_clip_z, take_real>(44),
    vp<&Viewport::view_height, take_real>(45),
    vp<&Viewport::snap_angle, take_degrees>(50),
    vp<&Viewport::twist_angle, take_degrees>(51),
    vp<&Viewport::major_grid_frequency, take_i16<std::int16_t>>(61),
    vp<&Viewport::ambient_color, take_ambient_number>(63),
    vp<&Viewport::viewport_id, take_i16<std::int16_t>>(69),
    vp<&Viewport::ucs_per_viewport, take_flag16>(71),
    vp<&Viewport::circle_zoom, take_i16<std::int16_t>>(72),
    vp<&Viewport::ucs_ortho_type, take_i16<std::int16_t>>(79),
    vp<&Viewport::status, take_status>(90),
    vp<&Viewport::brightness, take_real>(141),
    vp<&Viewport::contrast, take_real>(142),
    vp<&Viewport::elevation, take_real>(146),
    vp<&Viewport::shade_plot_mode, take_i16<std::int16_t>>(170),
    vp<&Viewport::render_mode, take_render_mode>(281),
    vp<&Viewport::default_lighting_type, take_i16<std::int16_t>>(282),
    vp<&Viewport::default_lighting, take_lighting_flag>(292),
    vp<&Viewport::frozen_layers, append_frozen_layer>(331),
    vp<&Viewport::background_handle, take_handle>(332),
    vp<&Viewport::shade_plot_handle, take_handle>(333),
    vp<&Viewport::clip_boundary_handle, take_handle>(340),
    vp<&Viewport::named_ucs_handle, take_handle>(345),
    vp<&Viewport::base_ucs_handle, take_handle>(346),
    vp<&Viewport::visual_style_handle, take_handle>(348),
    vp<&Viewport::sun_handle, take_handle>(361),
    vp<&Viewport::ambient_color, take_ambient_rgb>(421),
};

}  // namespace

EntityResult read_viewport_record(DxfPairReader& r) {
    ViewportRead s;
    Viewport& e = s.e;
    auto pts = points(10, 12, 16, 17, 110, 111, 112);
    auto st = read_kind_record<ViewportRead>(r, e.common, pts, {}, kViewportCodes, s);
    if (!st) return fail(st.error());
    e.center = pts.get(0, e.center);
    if (pts.acc[1].complete()) e.view_center = {*pts.acc[1].x, *pts.acc[1].y, 0.0};
    e.view_direction = pts.get(2, e.view_direction);
    e.view_target = pts.get(3, e.view_target);
    e.ucs_origin = pts.get(4, e.ucs_origin);
    e.ucs_x_axis = pts.get(5, e.ucs_x_axis);
    e.ucs_y_axis = pts.get(6, e.ucs_y_axis);
    const auto axis = [&](std::size_t i, double& f) {
        if (s.axes[i].v) f = *s.axes[i].v;
    };
    axis(0, e.snap_base.x);
    axis(1, e.snap_base.y);
    axis(2, e.snap_spacing.x);
    axis(3, e.snap_spacing.y);
    axis(4, e.grid_spacing.x);
    axis(5, e.grid_spacing.y);
    return std::optional<EntityType>(EntityType(std::move(e)));
}

// The reader of OLE2FRAME records: the frame's corners and settings, and
// its OLE data as 310 lines of hexadecimal text, which the compound-file
// reader takes apart once the record is read.

namespace {

int ole_hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One piece of a 310 line (two characters, or the odd last one): an
// optional "+", then hexadecimal digits. None when it holds anything else.
std::optional<std::uint8_t> ole_piece(std::string_view piece) {
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    if (piece.empty()) return std::nullopt;
    unsigned v = 0;
    for (const char c : piece) {
        const int d = ole_hex_digit(c);
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<unsigned>(d);
    }
    return static_cast<std::uint8_t>(v);
}

}  // namespace

// The bytes of one 310 line, or none when any piece of it is bad (the whole
// line is then dropped).
std::optional<std::vector<std::uint8_t>> ole_line_bytes(std::string_view text) {
    const std::string_view t = trim_unicode_space(text);
    std::vector<std::uint8_t> out;
    out.reserve((t.size() + 1) / 2);
    for (std::size_t i = 0; i < t.size(); i += 2) {
        const auto b = ole_piece(t.substr(i, 2));
        if (!b) return std::nullopt;
        out.push_back(*b);
    }
    return out;
}

EntityResult read_ole2frame_record(DxfPairReader& r) {
    Ole2Frame e = new_ole2frame();
    std::vector<std::uint8_t> data;
    constexpr CodeRow<Ole2Frame> kNoCodes[] = {
        Rows<Ole2Frame>::with(-1, [](const DxfPair&, Ole2Frame&) { return false; })};
    PointSet<0> none{};
    auto st = read_kind_record<Ole2Frame>(r, e.common, none, {}, kNoCodes, e, [&](const DxfPair& p) -> Result<bool> {
        switch (p.code) {
            case 3: e.description = p.text; return true;
            // Each coordinate on its own: a corner given in part keeps the
            // rest of its default.
            case 10: take_real(p, e.upper_left_corner.x); return true;
            case 20: take_real(p, e.upper_left_corner.y); return true;
            case 30: take_real(p, e.upper_left_corner.z); return true;
            case 11: take_real(p, e.lower_right_corner.x); return true;
            case 21: take_real(p, e.lower_right_corner.y); return true;
            case 31: take_real(p, e.lower_right_corner.z); return true;
            case 70: take_i16(p, e.ole_version); return true;
            case 71:
                if (const auto v = p.value.as_i16()) e.object_type = (*v == 1 || *v == 3) ? *v : 2;
                return true;
            case 72:
                if (const auto v = p.value.as_i16()) {
                    e.tile_mode = *v != 0 ? 1 : 0;
                    e.in_paper_space = *v != 0;
                }
                return true;
            case 73:
                if (const auto v = p.value.as_i16()) e.trailing_byte = static_cast<std::uint8_t>(std::clamp<int>(*v, 0, 255));
                return true;
            case 310:
                if (auto bytes = ole_line_bytes(p.text)) data.insert(data.end(), bytes->begin(), bytes->end());
                return true;
            case 1:
            case 90: return true;  // the data's length is neither kept nor checked
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    Ole2FrameData parsed = parse_ole2frame_data(data);
    e.compound_file = std::move(parsed.compound_file);
    e.frame_header = std::move(parsed.header);
    return std::optional<EntityType>(EntityType(std::move(e)));
}

}  // namespace tessark
