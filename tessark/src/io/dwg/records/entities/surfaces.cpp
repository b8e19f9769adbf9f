/*
 * Turns curves embedded in surface records from bits into curve values and back, and writes whole
 * surface records. Decoding and encoding run the same per-kind field functions, so one field order
 * serves both directions. A decoded curve keeps its original bits beside its value, and writing
 * reuses those bits while they still decode to the same value. `write_surface` works on a copy:
 * its curves and modeler data are prepared for the target first, then the common data, the fields
 * and the close are written in that order.
 */
#include "io/dwg/records/entities/surfaces.hpp"

#include <cmath>
#include <span>
#include <string>
#include <utility>

#include "document/document.hpp"
#include "io/dwg/sections/object_writer.hpp"

#include "io/dwg/records/entities/embedded_entity_fields.hpp"
#include "io/dwg/records/entities/modeler_data_fields.hpp"
#include "io/dwg/records/entities/polyline_bodies.hpp"
#include "io/dwg/records/entities/simple_entity_fields.hpp"
#include "io/dwg/records/entities/spline_bodies.hpp"

namespace tessark {

namespace {

// The context a curve kind's fields run with: a line is stored in its
// two-point form whatever the version, which its fields take for a file
// before AC1015 (the bit codes keep the stream's own version).
RecordContext curve_context(const RecordContext& ctx, std::uint16_t type) {
    RecordContext out = ctx;
    if (type == 19) out.family = FormatFamily::AC12;
    return out;
}

// Runs the fields of the curve kind `type` over a codec; false for a type
// that no curve kind describes.
template <class C, class V>
bool curve_kind_fields(C& c, V& value) {
    return std::visit(
        [&](auto& k) {
            using K = std::remove_cvref_t<decltype(k)>;
            // The choice is made at compile time because each field function takes its own kind. A
            // `RawEmbeddedCurve` ends in the last branch and touches nothing in the stream.
            if constexpr (std::is_same_v<K, Point>) point_fields(c, k);
            else if constexpr (std::is_same_v<K, Line>) line_fields(c, k);
            else if constexpr (std::is_same_v<K, Arc>) arc_fields(c, k);
            else if constexpr (std::is_same_v<K, Circle>) circle_fields(c, k);
            else if constexpr (std::is_same_v<K, Ellipse>) ellipse_fields(c, k);
            else if constexpr (std::is_same_v<K, Spline>) spline_fields(c, k);
            else if constexpr (std::is_same_v<K, LwPolyline>) lw_polyline_fields(c, k, true);
            else if constexpr (std::is_same_v<K, Ray> || std::is_same_v<K, XLine>) ray_fields(c, k);
            else return false;
            return true;
        },
        value);
}

// The empty curve of a stored type (its low 16 bits), or none.
std::optional<EmbeddedCurve::Value> curve_of_type(std::uint16_t type) {
    switch (type) {
        case 17: return Arc{};
        case 18: return Circle{};
        case 19: return Line{};
        case 27: return Point{};
        case 35: return Ellipse{};
        case 36: return Spline{};
        case 40: return Ray{};
        case 41: return XLine{};
        case 77: return LwPolyline{};
        default: return std::nullopt;
    }
}

std::int32_t type_of_curve(const EmbeddedCurve::Value& v) {
    // Indexed by the variant's alternative, so the order here has to follow that of
    // `EmbeddedCurve::Value`: index 1 is the line and gives 19. An index past the table, as for a
    // raw curve, gives 0.
    constexpr std::int32_t kCodes[] = {27, 19, 17, 18, 35, 36, 77, 40, 41};
    return v.index() < std::size(kCodes) ? kCodes[v.index()] : 0;
}

}  // namespace

std::optional<EmbeddedCurve> decode_embedded_curve(std::int32_t type_code, std::uint64_t bit_count,
                                                   std::vector<std::uint8_t> bytes, const RecordContext& ctx) {
    if (type_code == 0 || bit_count == 0) return std::nullopt;
    // Rounds up to whole bytes: 13 bits use (13 + 7) / 8 = 2. Bytes beyond that are cut off, while
    // a shorter buffer stays as it is.
    const std::size_t used = static_cast<std::size_t>((bit_count + 7) / 8);
    if (bytes.size() > used) bytes.resize(used);
    // Only the low half picks the kind, so 0x10013 is read as 19, a line. The full code is what
    // gets kept, in the raw form and in the stored bits alike.
    const std::uint16_t type = static_cast<std::uint16_t>(static_cast<std::uint32_t>(type_code) & 0xFFFFu);
    std::optional<EmbeddedCurve::Value> value = curve_of_type(type);
    EmbeddedCurve out;
    if (!value) {
        out.curve = RawEmbeddedCurve{std::move(bytes), type_code, bit_count};
        return out;
    }
    {
        // The reader looks into `bytes` without owning them, so this block ends its life before
        // they are moved into `out.stored`.
        UntracedSteps untraced;
        const RecordContext inner = curve_context(ctx, type);
        ObjectReader r;
        r.version = ctx.version;
        r.main = BitReader(std::span<const std::uint8_t>(bytes), ctx.version, ctx.encoding);
        // The limit is the end of the last whole byte, which can lie up to seven bits past
        // `bit_count`.
        r.handles_start_bit = static_cast<std::int64_t>(bytes.size() * 8);
        r.main_end_bit = r.handles_start_bit;
        RecordReadCodec c(r, inner);
        curve_kind_fields(c, *value);
    }
    // Scales a direction to length one: (0, 3, 4) has square 25 and becomes (0, 0.6, 0.8). A zero
    // direction is left alone, since dividing by its length would give no number.
    auto unit = [](RayData& d) {
        const double sq = d.direction.x * d.direction.x + d.direction.y * d.direction.y +
                          d.direction.z * d.direction.z;
        if (sq > 0.0) {
            const double len = std::sqrt(sq);
            d.direction = {d.direction.x / len, d.direction.y / len, d.direction.z / len};
        }
    };
    if (auto* ray = std::get_if<Ray>(&*value)) unit(*ray);
    if (auto* xline = std::get_if<XLine>(&*value)) unit(*xline);
    out.curve = std::move(*value);
    out.stored = EmbeddedCurveBits{std::move(bytes), bit_count, type_code};
    return out;
}

EncodedCurve encode_embedded_curve(const EmbeddedCurve& curve, const RecordContext& ctx) {
    if (const auto* raw = std::get_if<RawEmbeddedCurve>(&curve.curve))
        return {raw->dwg_type, raw->bytes, raw->bit_size};
    const std::int32_t type = type_of_curve(curve.curve);
    UntracedSteps untraced;
    const RecordContext inner = curve_context(ctx, static_cast<std::uint16_t>(type));
    MergedStreamWriter w(ctx.family, ctx.version, ctx.encoding);
    RecordWriteCodec c(w, inner);
    curve_kind_fields(c, curve.curve);
    EncodedCurve out;
    out.type_code = type;
    // Taken before the alignment, which would otherwise count the padding bits as part of the
    // curve.
    out.bit_count = w.data.position();
    w.data.align_to_byte();
    out.bytes = w.data.take_buffer();
    return out;
}

EncodedCurve embedded_curve_for_writing(const EmbeddedCurve& curve, const RecordContext& ctx) {
    if (std::holds_alternative<RawEmbeddedCurve>(curve.curve)) return encode_embedded_curve(curve, ctx);
    const EmbeddedCurveBits& kept = curve.stored;
    if (kept.bit_count != 0) {
        // The kept bits are decoded in the target's context, so an edited curve, or bits that read
        // differently there, fail the comparison and the curve is encoded anew. Comparing decoded
        // values also lets a ray whose direction was rescaled on reading go out with its original
        // bits.
        const std::optional<EmbeddedCurve> again = decode_embedded_curve(kept.type_code, kept.bit_count, kept.bytes, ctx);
        if (again && again->curve == curve.curve) return {kept.type_code, kept.bytes, kept.bit_count};
    }
    EncodedCurve e = encode_embedded_curve(curve, ctx);
    // The count stored is that of the whole bytes; the bits after the
    // fields are zero.
    e.bit_count = e.bytes.size() * 8;
    return e;
}

std::optional<EmbeddedCurve> embedded_curve_of(const EntityType& e) {
    std::optional<EmbeddedCurve> out;
    auto take = [&]<class K>(const K* k) {
        if (!k || out) return;
        K copy = *k;
        // The embedded copy must not carry the source entity's handle or other common data.
        copy.common = EntityCommon{};
        out = EmbeddedCurve{std::move(copy), {}};
    };
    take(e.get_if<Point>());
    take(e.get_if<Line>());
    take(e.get_if<Arc>());
    take(e.get_if<Circle>());
    take(e.get_if<Ellipse>());
    take(e.get_if<Spline>());
    take(e.get_if<LwPolyline>());
    take(e.get_if<Ray>());
    take(e.get_if<XLine>());
    return out;
}

void prepare_surface_curves(ObjectWriter& w, Surface& s) {
    const bool named = w.ctx.r2007_plus();
    auto note = [&](std::string_view what) {
        w.notes.push_back("Surface " + hex_form(s.common.handle) + ": " + std::string(what));
    };
    if (auto* d = std::get_if<LoftedSurfaceData>(&s.surface_data)) {
        const bool has_handles = !d->cross_section_handles.empty() || !d->guide_handles.empty() || d->path_handle;
        const bool has_curves = !d->cross_sections.empty() || !d->guides.empty() || d->path_entity;
        // Handles are resolved only when nothing at all is embedded; a single embedded guide or
        // path is enough to leave the embedded set as it stands.
        if (!named && !has_curves && has_handles && w.document) {
            std::size_t missing = 0;
            auto embed = [&](Handle h) -> std::optional<EmbeddedCurve> {
                const EntityType* e = get_entity(w.doc(), h);
                std::optional<EmbeddedCurve> c = e ? embedded_curve_of(*e) : std::nullopt;
                // Counts both a handle that finds no entity and one whose entity is not a curve.
                // With five sections, one of them naming a text, four are embedded and the note
                // ends in (1).
                if (!c) ++missing;
                return c;
            };
            for (const Handle h : d->cross_section_handles)
                if (auto c = embed(h)) d->cross_sections.push_back(std::move(*c));
            for (const Handle h : d->guide_handles)
                if (auto c = embed(h)) d->guides.push_back(std::move(*c));
            if (d->path_handle) d->path_entity = embed(*d->path_handle);
            if (missing != 0)
                note("lofted surface curves that name no curve entity are left out of its embedded curves (" +
                     std::to_string(missing) + ")");
        } else if (named && has_curves && !has_handles) {
            note("lofted surface curves held embedded are not written: the target names them by handle");
        }
    }
    if (const auto* d = std::get_if<RevolvedSurfaceData>(&s.surface_data); d && named && d->profile_entity)
        note("revolved surface profile not written: the target's record holds none");
}

void write_surface(ObjectWriter& w, std::uint16_t code, const Surface& s) {
    Surface copy = s;
    // The alternative held decides the kind, so a differing `surface_kind` in the caller's surface
    // does not reach the record.
    copy.surface_kind = static_cast<std::uint8_t>(copy.surface_data.index());
    prepare_surface_curves(w, copy);
    prepare_modeler_write(w, copy, copy.common);
    write_common_entity_data(w, code, copy.common);
    RecordWriteCodec c = record_codec(w);
    // The const reference makes the shared field templates deduce `const Surface`, the form they
    // expect when writing.
    const Surface& out = copy;
    surface_fields(c, out);
    finish_object_record(w, copy.common.handle);
}

}  // namespace tessark
