// Visual styles and materials: VISUALSTYLE and MATERIAL records.
#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "io/dxf/reader/objects/object_readers.hpp"

namespace tessark {

namespace dxf_render_objects {
namespace {

using ObjectResult = Result<NonGraphicalObject>;

// Reads a visual style from either of two layouts into v.properties. Without a 177, values are
// gathered in `fixed` by their group codes; from the 177 on, a value waits in `pending` until a
// 176 supplies its operation and closes the entry. Codes 71 to 74, 90 and 91 also set the named
// fields as they pass, and in the second layout the finished list can overwrite those fields at
// the end.
ObjectResult read_visual_style(DxfPairReader& reader, RecordState& state) {
    VisualStyle v;
    // The parse state, which only moves forward: the first 70 sets type_seen, a 177 sets
    // operation_mode, and a 70 that finds both set turns list_mode on. The same code means
    // different things in each state, so the order of the pairs matters.
    bool type_seen = false, operation_mode = false, list_mode = false;
    std::size_t expected = 0;
    std::optional<VisualStyleProperty::Value> pending;
    std::vector<VisualStyleProperty> fixed;
    const auto i32_or_0 = [](const DxfPair& p) { return p.value.as_i32().value_or(0); };
    const auto i16_or_0 = [](const DxfPair& p) { return p.value.as_i16().value_or(0); };
    // A colour pair without a readable index becomes ByLayer, so the entry still exists and later
    // entries keep their positions.
    const auto index_color = [](const DxfPair& p) {
        const auto i = p.value.as_i16();
        return i ? color_from_index(*i) : Color::by_layer();
    };
    // Closes the entry that is waiting, with this pair's number as its operation. A 176 with no
    // value before it adds nothing. Past 4096 entries the value is dropped but still cleared, so
    // it can't be paired with a later 176.
    const auto append_pending = [&](const DxfPair& p) {
        if (!pending) return;
        if (v.properties.size() < 4096)
            v.properties.push_back({std::move(*pending), static_cast<std::uint16_t>(i16_or_0(p))});
        pending.reset();
    };
    auto st = read_object_record(reader, state, [&](const DxfPair& p) -> Result<bool> {
        const int c = p.code;
        // Inside the list, a value code returns here before the shared switch below. That keeps a
        // 90 that is merely a list value from overwriting face_modifier.
        if (list_mode) {
            switch (c) {
                case 1: pending = p.text; return true;
                case 40: pending = p.value.as_double().value_or(0.0); return true;
                case 62: pending = index_color(p); return true;
                case 90: pending = i32_or_0(p); return true;
                // Stored as a byte, not an int32, so the variant keeps flags apart from integers
                // and int_at below doesn't take one for a field value.
                case 290: pending = std::uint8_t{p.value.as_bool().value_or(false)}; return true;
                case 420: pending = true_color(i32_or_0(p)); return true;
                case 176: append_pending(p); return true;
                default: break;
            }
        } else if (operation_mode) {
            // Only remembers the value; the pair still goes on to the shared switch. Codes 71 to
            // 74, 90 and 91 aren't tested here because that switch sets both their field and
            // `pending`.
            if (c >= 40 && c <= 44) pending = p.value.as_double().value_or(0.0);
            else if (c >= 63 && c <= 67) pending = index_color(p);
            else if ((c >= 75 && c <= 79) || c == 92 || c == 93 || c == 170 || c == 171 || c == 173 || c == 175)
                pending = i32_or_0(p);
            else if (c == 290) pending = std::uint8_t{p.value.as_bool().value_or(false)};
            else if (c == 420) pending = true_color(i32_or_0(p));
        } else if (type_seen) {
            // Turns a real into an int32 without an out-of-range cast, which is undefined in C++:
            // NaN gives 0, 1e12 gives 2147483647, and 2.7 is cut to 2.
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
                // A true colour refines the index colour just before it instead of adding an
                // entry: 63 followed by 420 leaves one entry, holding the true colour. If the last
                // entry isn't a colour, the pair is consumed without effect.
                if (!fixed.empty() && std::holds_alternative<Color>(fixed.back().value))
                    fixed.back().value = true_color(i32_or_0(p));
                return true;
            }
            // This layout carries no operation codes, so each entry gets operation 1.
            if (value && fixed.size() < 4096) fixed.push_back({std::move(*value), 1});
        }
        switch (c) {
            case 2: v.description = p.text; return true;
            case 70:
                // The first 70 is the style type. A later one counts the list entries, but only
                // after a 177; before that it is consumed and changes nothing.
                if (!type_seen) {
                    v.style_type = i16_or_0(p);
                    type_seen = true;
                } else if (operation_mode) {
                    const auto n = i16_or_0(p);
                    // A negative count becomes 0; cast directly to size_t it would turn into a
                    // huge number and the trim at the end would never apply.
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
                // After a 177 the same number is also a list value, waiting for its 176.
                if (operation_mode) pending = value;
                return true;
            }
            case 177: v.internal_short = i16_or_0(p); operation_mode = true; return true;
            // Reached when the list count hasn't been read yet; entries closed here go into the
            // same v.properties.
            case 176: if (operation_mode) append_pending(p); return true;
            case 291: v.internal_flag = p.value.as_bool().value_or(false); return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    // Drops entries beyond the announced count: 5 entries with a count of 3 leave 3. A list
    // shorter than its count stays as it is, with no padding.
    if (list_mode && v.properties.size() > expected) v.properties.resize(expected);
    if (operation_mode) {
        // Gives null both past the end of the list and for an entry of another type, so a colour
        // or real is never read as an integer.
        const auto int_at = [&](std::size_t i) -> const std::int32_t* {
            return i < v.properties.size() ? std::get_if<std::int32_t>(&v.properties[i].value) : nullptr;
        };
        // Entries 1 to 3, 4, 8 and 9 of the list give the named fields.
        const std::array<std::size_t, 6> at{1, 2, 3, 4, 8, 9};
        for (std::size_t k = 0; k < at.size(); ++k) {
            const std::int32_t* x = int_at(at[k]);
            // Stops at the first entry that is absent or not an integer; the remaining fields keep
            // what their own codes gave. A list of 5 integers, indexes 0 to 4, sets the four face
            // fields and leaves edge_model and edge_style alone.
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
        // Only a record without a 177 uses `fixed`; otherwise the values gathered before the 177
        // are discarded in favour of the list.
        v.properties = std::move(fixed);
    }
    return NonGraphicalObject(std::move(v));
}

// --- materials ------------------------------------------------------------------

ObjectResult read_material(DxfPairReader& reader, RecordState& state) {
    // Reads a material pair by pair. Most codes belong to one field, but some depend on what came
    // before: `advanced` redirects the codes of the first map, and 90 depends on the ambient
    // method.
    Material m;
    bool advanced = false, ambient_value_taken = false;
    // How many matrix values each map has received: 0 diffuse, 1 specular, 2 reflection, 3
    // opacity, 4 bump, 5 refraction, 6 normal_map.
    std::array<std::size_t, 7> transform_count{};
    MaterialMap normal_map;
    bool has_normal_map = false;
    // Keeps the low byte only: 257 becomes 1 and -1 becomes 255.
    const auto u8 = [](const DxfPair& p) { return static_cast<std::uint8_t>(p.value.as_i16().value_or(0) & 0xFF); };
    const auto real = [](const DxfPair& p) { return p.value.as_double().value_or(0.0); };
    // A matrix arrives as one repeated code, so its position comes from the count. Values after
    // the sixteenth are consumed but not stored, which keeps the index within 0 to 15.
    const auto transform = [&](MaterialMap& map, std::size_t which, const DxfPair& p) {
        std::size_t& n = transform_count[which];
        if (n < 16) map.map_transform[n++] = real(p);
    };
    auto st = read_object_record(reader, state, [&](const DxfPair& p) -> Result<bool> {
        const int c = p.code;
        // Once one of these codes appears, the flag stays set for the rest of the record. From
        // then on 3, 42, 43 and 72 to 75 go to normal_map, so they can't overwrite the diffuse map
        // already read.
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
                // Code 90 has two meanings. The first 90 after an ambient method of 1 is the
                // ambient colour, so the 70 must come earlier; any other 90 goes to scale_2. With
                // 70 = 1, then 90 = 255 and 90 = 5, the colour is 255 and scale_2 is 5.0.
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
                // The cast keeps the 32 bits, so -1 is stored as 0xFFFFFFFF. An unreadable value
                // clears the colour instead of making it 0.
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
            // After `advanced` is set, 270 to 272 are still consumed, but the bump map keeps its
            // earlier values. The 273 of the refraction map follows the same rule.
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
            // Shares scale_2 with code 90, so the later pair in the record wins.
            case 149: m.scale_2 = real(p); return true;
            case 468: m.scale_3 = real(p); return true;
            case 93: m.mode_1 = p.value.as_i32().value_or(0); return true;
            case 94: m.mode_2 = p.value.as_i32().value_or(0); return true;
            case 282: m.mode_3 = p.value.as_i16().value_or(0); return true;
            // Leaves the pair to the record loop. The codes that set `advanced` end here too,
            // since this reader takes nothing else from them.
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    (void)has_normal_map;
    (void)normal_map;
    return NonGraphicalObject(std::move(m));
}

// read_with_pairs adapts both functions to the common reader signature; the kind in each row is
// the slot the reader takes in the table of object_rows.cpp.
constexpr DxfKindReader kRenderObjectReaders[] = {
    {ObjectKind::VisualStyle, read_with_pairs<read_visual_style>},
    {ObjectKind::Material, read_with_pairs<read_material>},
};

}  // namespace
}  // namespace dxf_render_objects

// The span points at a constexpr array with static storage, so it stays valid for the whole run
// and doesn't depend on initialization order.
std::span<const DxfKindReader> render_object_readers() { return dxf_render_objects::kRenderObjectReaders; }

}  // namespace tessark
