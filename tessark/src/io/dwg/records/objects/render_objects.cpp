/*
 * Describes the record bodies of visual styles and materials once for reading, writing and
 * visiting handles, with the codec type choosing the direction at compile time. A visual style is
 * stored as a fixed sequence of 24 values in older versions and as a property list with a flag per
 * entry from AC1024. Reading keeps the values in the layout found, and writing first rearranges
 * them into the target's layout. A material is a run of colours and maps, where a map may hold a
 * tree of procedural values whose depth is limited. The order of calls in the field functions is
 * the order of the data in the record, so moving one shifts everything after it.
 */
#include "io/dwg/records/codec/handle_codec.hpp"
#include "io/dwg/records/objects/render_objects.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

namespace {

// --- visual styles -------------------------------------------------------

enum class Code : std::uint8_t { BS, BL, BD, B, CMC, T, RC };

// The codes of the fixed record before AC1024, in record order after the
// three leading BL (the face and edge words D, E, F follow entry 2).
constexpr std::array<Code, 24> kOldCodes = {
    Code::BD, Code::BD, Code::CMC, Code::CMC, Code::CMC, Code::BL, Code::BD, Code::BL,
    Code::CMC, Code::BD, Code::BS, Code::BS, Code::BL, Code::CMC, Code::BS, Code::RC,
    Code::BS, Code::B, Code::BS, Code::BS, Code::BL, Code::BL, Code::BL, Code::BD};

// The code of each position of the property list from AC1024.
constexpr std::array<Code, 58> kListCodes = [] {
    // Each position starts as the first enumerator, BS, so one missed by the ranges below would
    // silently be coded as BS. The ranges cover 0 to 57 without a gap.
    std::array<Code, 58> a{};
    // Both ends are included: set(4, 5, BD) covers two positions.
    const auto set = [&a](std::size_t from, std::size_t to, Code code) {
        for (std::size_t i = from; i <= to; ++i) a[i] = code;
    };
    set(0, 3, Code::BL);
    set(4, 5, Code::BD);
    set(6, 6, Code::CMC);
    set(7, 8, Code::BL);
    set(9, 10, Code::CMC);
    set(11, 12, Code::BL);
    set(13, 13, Code::BD);
    set(14, 14, Code::BL);
    set(15, 15, Code::CMC);
    set(16, 16, Code::BD);
    set(17, 19, Code::BL);
    set(20, 20, Code::CMC);
    set(21, 23, Code::BL);
    set(24, 24, Code::B);
    set(25, 25, Code::BL);
    set(26, 26, Code::BD);
    set(27, 27, Code::BL);
    set(28, 36, Code::B);
    set(37, 37, Code::BL);
    set(38, 39, Code::BD);
    set(40, 40, Code::BL);
    set(41, 41, Code::CMC);
    set(42, 43, Code::BL);
    set(44, 44, Code::CMC);
    set(45, 45, Code::B);
    set(46, 48, Code::BL);
    set(49, 49, Code::B);
    set(50, 50, Code::BL);
    set(51, 51, Code::CMC);
    set(52, 52, Code::BD);
    set(53, 53, Code::BL);
    set(54, 54, Code::T);
    set(55, 55, Code::B);
    set(56, 57, Code::BD);
    return a;
}();

// Where each entry of the fixed record stands in the property list; -1 none.
constexpr std::array<int, 24> kOldToList = {4,  5,  6,  9,  10, 11, 13, 14, 15, 16, 17, 18,
                                            19, 20, 21, 22, 23, 24, -1, 12, 25, 26, 27, -1};

using Value = VisualStyleProperty::Value;

// Numbers of any width are widened, while a colour or a text counts as 0.0.
double as_double(const Value& v) {
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
    if (const auto* s = std::get_if<std::int16_t>(&v)) return *s;
    if (const auto* b = std::get_if<std::uint8_t>(&v)) return *b;
    return 0.0;
}

// Converts toward zero and within range: 2.9 gives 2, 3e9 gives 2147483647 and NaN gives 0. The
// limits are tested before the cast, because casting a double outside the integer's range is
// undefined.
std::int32_t as_int(const Value& v) {
    if (const auto* d = std::get_if<double>(&v)) {
        if (std::isnan(*d)) return 0;
        const double t = std::trunc(*d);
        if (t <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
        if (t >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
        return static_cast<std::int32_t>(t);
    }
    if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
    if (const auto* s = std::get_if<std::int16_t>(&v)) return *s;
    // A flag byte is reduced to 0 or 1 here, whereas as_double returns the byte's own value: a
    // stored 5 gives 1 here and 5.0 there.
    if (const auto* b = std::get_if<std::uint8_t>(&v)) return *b != 0 ? 1 : 0;
    return 0;
}

// One value by its code. Reading gives the variant of the code (a BS a
// 16-bit value, a BL or RC a 32-bit value, a B a flag byte); writing turns the
// held value into the code's form.
template <class C, class V>
void style_value(C& c, Code code, V& v) {
    // The alternative stored here matters later: visual_style_fields picks up the face and edge
    // words only from 32-bit values, the type a BL gives.
    if constexpr (C::kReading) {
        switch (code) {
            case Code::BS: { std::int16_t x = 0; c.bs(x); v = x; break; }
            case Code::BL: { std::int32_t x = 0; c.bl(x); v = x; break; }
            case Code::RC: { std::uint8_t x = 0; c.rc(x); v = std::int32_t{x}; break; }
            case Code::BD: { double x = 0; c.bd(x); v = x; break; }
            case Code::B: { bool x = false; c.b(x); v = std::uint8_t{x ? std::uint8_t{1} : std::uint8_t{0}}; break; }
            case Code::CMC: { Color x; c.cmc(x); v = x; break; }
            case Code::T: { std::string x; c.t(x); v = std::move(x); break; }
        }
    } else {
        // The held type need not match the code, as values may come from the other layout.
        // Narrowing keeps the low bits, so a held 70000 goes out as 4464 under BS.
        switch (code) {
            case Code::BS: c.bs(static_cast<std::int16_t>(as_int(v))); break;
            case Code::BL: c.bl(as_int(v)); break;
            case Code::RC: c.rc(static_cast<std::uint8_t>(as_int(v))); break;
            case Code::BD: c.bd(as_double(v)); break;
            case Code::B: {
                // A colour or a text has no truth value and is written as false; any number other
                // than zero is true.
                const bool is_number = !std::holds_alternative<Color>(v) && !std::holds_alternative<std::string>(v);
                c.b(is_number && as_double(v) != 0.0);
                break;
            }
            case Code::CMC: {
                const auto* col = std::get_if<Color>(&v);
                // A value that is not a colour is replaced by the by-layer colour, so the field is
                // still present and the fields after it keep their place.
                c.cmc(col ? *col : Color::by_layer());
                break;
            }
            case Code::T: {
                const auto* s = std::get_if<std::string>(&v);
                c.t(s ? *s : std::string());
                break;
            }
        }
    }
}

// The fixed record's 24 values of a style that holds another list.
std::vector<VisualStyleProperty> old_layout_of(const VisualStyle& s) {
    // A style that already holds 24 values came in this layout and goes out untouched, signs
    // included.
    if (s.properties.size() == kOldCodes.size()) return s.properties;
    const std::vector<VisualStyleProperty> list = stub_default_values(s);
    std::vector<VisualStyleProperty> out(kOldCodes.size());
    // Each entry is fetched from its place in the list: entry 3 comes from position 9. The highest
    // position used is 27, so the list must have at least 28 values. Entries 18 and 23 have no
    // source and are set explicitly below.
    for (std::size_t i = 0; i < out.size(); ++i)
        if (kOldToList[i] >= 0) out[i] = list[static_cast<std::size_t>(kOldToList[i])];
    out[18] = {std::int16_t{0}, 1};
    out[23] = {0.0, 1};
    // The fixed record tells by the sign of the face opacity and the
    // specular level whether they apply (real AC1015 to AC1021 files store
    // -0.6 and -30 where the face modifier's bit 1 or bit 2 is clear, as
    // the list form of the same style keeps them positive).
    const auto signed_by = [&](std::size_t i, std::int32_t bit) {
        // The magnitude is taken first, so the result does not depend on a sign already present:
        // 0.6 or -0.6 with the bit clear both give -0.6.
        if (auto* d = std::get_if<double>(&out[i].value)) *d = (s.face_modifier & bit) ? std::fabs(*d) : -std::fabs(*d);
    };
    signed_by(0, 1);
    signed_by(1, 2);
    return out;
}

// Builds the list form for a target from AC1024 on. The base values come first, then, if `extras`
// is set, the further entries that complete the 58 positions. A style holding a full list supplies
// its own further entries, any other gets the defaults.
std::vector<VisualStyleProperty> list_layout_of(const VisualStyle& s, bool extras) {
    std::vector<VisualStyleProperty> out = stub_default_values(s);
    // From the fixed record: the opacity and specular level without the
    // sign that tells there whether they apply (the face modifier says it).
    if (s.properties.size() == kOldCodes.size())
        for (std::size_t i : {std::size_t{4}, std::size_t{5}})
            if (auto* d = std::get_if<double>(&out[i].value)) *d = std::fabs(*d);
    if (!extras) return out;
    if (s.properties.size() >= kListCodes.size())
        out.insert(out.end(), s.properties.begin() + kVisualStylePropertyCount,
                   s.properties.begin() + static_cast<std::ptrdiff_t>(kListCodes.size()));
    else {
        const auto more = visual_style_extra_defaults();
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

template <class C, class S>
void face_word(C& c, S& field) {
    // The record has a 32-bit word where the field may be narrower, so the value passes through a
    // local and is cast back on reading only.
    std::int32_t v = field;
    c.bl(v);
    if constexpr (C::kReading) field = static_cast<std::remove_reference_t<S>>(v);
}

// The property list as the record holds it: reading, the style's own list
// (`n` entries, filled by the caller); writing, the style's values in the
// target's layout.
template <class C, class S>
auto& stored_properties(C& c, S& s, std::vector<VisualStyleProperty>& written, std::size_t n, bool list_form) {
    // The reference returned points into the style when reading and into the caller's `written`
    // otherwise, so `written` must live as long as the list is used. Old properties are cleared
    // first, which leaves nothing behind from an earlier read.
    if constexpr (C::kReading) {
        s.properties.clear();
        s.properties.resize(n);
        return s.properties;
    } else {
        written = list_form ? list_layout_of(s, c.ctx().r2013_plus()) : old_layout_of(s);
        return written;
    }
}

template <class C, class S>
void visual_style_fields(C& c, S& s) {
    c.t(s.description);
    // The type takes 32 bits in the record and 16 in the style, so only reading stores it back.
    std::int32_t type = s.style_type;
    c.bl(type);
    if constexpr (C::kReading) s.style_type = static_cast<std::int16_t>(type);
    std::vector<VisualStyleProperty> written;
    if (c.ctx().r2010_plus()) {
        c.bs(s.internal_short);
        c.b(s.internal_flag);
        // Targets before AC1027 have just the base entries, later ones all 58. The same version
        // test decides in stored_properties whether the extras are added, so count and list agree.
        const std::size_t n = c.ctx().r2013_plus() ? kListCodes.size() : kVisualStylePropertyCount;
        auto& list = stored_properties(c, s, written, n, true);
        for (std::size_t i = 0; i < list.size(); ++i) {
            style_value(c, kListCodes[i], list[i].value);
            c.bs(list[i].property_flag);
        }
        // The list form has no separate face and edge words, so they are copied from their
        // positions, all coded BL. A field whose entry holds another type keeps its value.
        if constexpr (C::kReading) {
            auto from = [&](std::size_t i, auto& field) {
                if (const auto* v = std::get_if<std::int32_t>(&s.properties[i].value))
                    field = static_cast<std::remove_reference_t<decltype(field)>>(*v);
            };
            from(0, s.face_lighting_model);
            from(1, s.face_lighting_quality);
            from(2, s.face_color_mode);
            from(3, s.face_modifier);
            from(7, s.edge_model);
            from(8, s.edge_style);
        }
        return;
    }
    face_word(c, s.face_lighting_model);
    face_word(c, s.face_lighting_quality);
    face_word(c, s.face_color_mode);
    auto& old = stored_properties(c, s, written, kOldCodes.size(), false);
    for (std::size_t i = 0; i < kOldCodes.size(); ++i) {
        // The modifier and edge words sit between entries 2 and 3 of the fixed record. Read
        // elsewhere, they would shift every later value.
        if (i == 3) {
            face_word(c, s.face_modifier);
            face_word(c, s.edge_model);
            face_word(c, s.edge_style);
        }
        style_value(c, kOldCodes[i], old[i].value);
        // The fixed record stores no flag per value; 1 is filled in, so the list form has one to
        // write.
        if constexpr (C::kReading) old[i].property_flag = 1;
    }
    c.b(s.internal_flag);
    // This field is absent from the fixed record and gets the value 2 on reading.
    if constexpr (C::kReading) s.internal_short = 2;
}

// --- materials -----------------------------------------------------------

template <class C, class V>
void material_color(C& c, V& m) {
    c.rc(m.method);
    c.bd(m.factor);
    // The colour value is in the record only under method 1, so the method must be read first. A
    // missing value is written as 0, and the casts between signed and unsigned keep all 32 bits,
    // also for values above 0x7FFFFFFF.
    if (m.method == 1) {
        std::int32_t value = static_cast<std::int32_t>(m.color_value.value_or(0));
        c.bl(value);
        if constexpr (C::kReading) m.color_value = static_cast<std::uint32_t>(value);
    } else if constexpr (C::kReading) {
        // Clears a value left over from before, so that having one goes together with method 1
        // after a read.
        m.color_value.reset();
    }
}

// Limits the recursion of the map functions. The root is at depth 0, so nodes at depths 0 to 7 may
// have children and one at depth 8 may not.
constexpr int kMaxMapDepth = 8;

// The node kind and, for the colour-pair kinds, the two colours; true when
// a typed value follows (node kind 2).
template <class C, class M>
bool map_node_head(C& c, M& m) {
    c.bs(m.node_kind);
    if (m.node_kind == 0 || m.node_kind == 1) {
        material_color(c, m.color_1);
        material_color(c, m.color_2);
    }
    return m.node_kind == 2;
}

void read_map_value(RecordReadCodec& c, MapValue& m, int depth) {
    if (!map_node_head(c, m)) return;
    // The stored type code is one above value_type: 3 means a double and gives value_type 2. Codes
    // outside 1 to 6 give 255, which is written back as code 0.
    std::int16_t t = 0;
    c.bs(t);
    switch (t) {
        case 1: { bool b = false; c.b(b); m.value = b; m.value_type = 0; break; }
        case 2: { std::int16_t s = 0; c.bs(s); m.value = s; m.value_type = 1; break; }
        case 3: { double d = 0; c.bd(d); m.value = d; m.value_type = 2; break; }
        case 4: { Color col; c.cmc(col); m.value = col; m.value_type = 3; break; }
        case 5: { std::string s; c.t(s); m.value = std::move(s); m.value_type = 4; break; }
        case 6:
            if (depth < kMaxMapDepth) {
                const std::size_t n = c.count_bs(0, 2 + 2);
                m.children.resize(n);
                for (auto& child : m.children) {
                    c.t(child.name);
                    // Every child gets a node before the recursion fills it, so a tree that was
                    // read holds no null child.
                    child.value = std::make_shared<MapValue>();
                    read_map_value(c, *child.value, depth + 1);
                }
                c.b(m.list_flag);
                m.value_type = 5;
                break;
            }
            [[fallthrough]];
        default: m.value_type = 255; break;
    }
}

void write_map_value(RecordWriteCodec& c, const MapValue& m, int depth) {
    // A node of kind 0 or 1 is complete after its two colours, and one of a kind above 2 after the
    // kind itself, so neither gets a type code.
    if (!map_node_head(c, m)) return;
    const auto& v = m.value;
    // The type code follows value_type, not the alternative held. If the two disagree, a neutral
    // value such as 0.0 or an empty text is written, so the data still fits its code.
    switch (m.value_type) {
        case 0: c.bs(std::int16_t{1}); c.b(std::holds_alternative<bool>(v) && std::get<bool>(v)); break;
        case 1: c.bs(std::int16_t{2}); c.bs(std::holds_alternative<std::int16_t>(v) ? std::get<std::int16_t>(v) : std::int16_t{0}); break;
        case 2: c.bs(std::int16_t{3}); c.bd(std::holds_alternative<double>(v) ? std::get<double>(v) : 0.0); break;
        case 3: c.bs(std::int16_t{4}); c.cmc(std::holds_alternative<Color>(v) ? std::get<Color>(v) : Color::by_layer()); break;
        case 4: c.bs(std::int16_t{5}); c.t(std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string()); break;
        case 5: {
            // A list nested too deeply is replaced by code 0, which carries no data, so the node
            // stays well formed.
            if (depth >= kMaxMapDepth) {
                c.bs(std::int16_t{0});
                break;
            }
            c.bs(std::int16_t{6});
            // The count is a 16-bit signed number, hence the limit of 32767. The loop uses the
            // same bound, so the count matches the children written and any beyond it are left
            // out.
            const std::size_t n = std::min<std::size_t>(m.children.size(), 32767);
            c.count_bs(n, 0);
            for (std::size_t i = 0; i < n; ++i) {
                c.t(m.children[i].name);
                // A child without a node is written as a default one, since its name must be
                // followed by a value.
                write_map_value(c, m.children[i].value ? *m.children[i].value : MapValue{}, depth + 1);
            }
            c.b(m.list_flag);
            break;
        }
        default: c.bs(std::int16_t{0}); break;
    }
}

template <class C, class M>
void material_map(C& c, M& m) {
    c.bd(m.blend_factor);
    c.rc(m.projection);
    c.rc(m.tiling);
    c.rc(m.auto_transform);
    for (auto& d : m.map_transform) c.bd(d);
    c.rc(m.source);
    // The source decides what follows: 2 a procedural value, 1 a file name, anything else nothing.
    // It must therefore be known before this test.
    if (m.source == 2) {
        if constexpr (C::kReading) {
            // Starts from a fresh node, so nothing of an earlier procedural value survives.
            m.procedural.emplace();
            read_map_value(c, *m.procedural, 0);
        } else if constexpr (!C::kVisiting) {  // a map value holds no reference
            MapValue fallback;  // a colour pair of method 0 and factor 1.0
            write_map_value(c, m.procedural ? *m.procedural : fallback, 0);
        }
    } else if (m.source == 1) {
        c.t(m.file_name);
    }
}

// Every map is stored in full, even an unused one, because nothing in the record marks a map as
// absent.
template <class C, class M>
void material_fields(C& c, M& m) {
    c.t(m.name);
    c.t(m.description);
    material_color(c, m.ambient_color);
    material_color(c, m.diffuse_color);
    material_map(c, m.diffuse_map);
    material_color(c, m.specular_color);
    material_map(c, m.specular_map);
    c.bd(m.specular_gloss);
    material_map(c, m.reflection_map);
    c.bd(m.opacity);
    material_map(c, m.opacity_map);
    material_map(c, m.bump_map);
    c.bd(m.refraction_index);
    material_map(c, m.refraction_map);
    // Older records end before these fields, so reading one leaves them at the values the material
    // was created with.
    if (c.ctx().r2007_plus()) {
        c.bd(m.scale_1);
        c.bd(m.scale_2);
        c.bd(m.scale_3);
        c.bl(m.mode_1);
        c.bl(m.mode_2);
        c.bl(m.mode_3);
    }
}

}  // namespace

// Gives the 30 entries that follow the 28 base entries and fill positions 28 to 57. Their order
// and types must agree with kListCodes: the first i32(50) is the tenth entry, which puts it at
// position 37, coded BL.
std::vector<VisualStyleProperty> visual_style_extra_defaults() {
    auto flag = [](bool b) { return VisualStyleProperty{std::uint8_t{b ? std::uint8_t{1} : std::uint8_t{0}}, 1}; };
    auto i32 = [](std::int32_t v) { return VisualStyleProperty{v, 1}; };
    auto real = [](double v, std::uint16_t op = 1) { return VisualStyleProperty{v, op}; };
    auto color = [](Color col, std::uint16_t op = 1) { return VisualStyleProperty{col, op}; };
    return {flag(false), flag(true),  flag(true),  flag(false), flag(false), flag(false),
            flag(false), flag(false), flag(false), i32(50),     real(0.0),   real(1.0),
            i32(0),      color(Color::rgb(0, 0, 0)), i32(50), i32(3), color(Color::index(5)), flag(false),
            i32(50),     i32(50),     i32(50),     flag(false), i32(50),     color(Color::by_layer(), 0),
            real(1.0, 0), i32(2),     {std::string("strokes_ogs.tif"), 1}, flag(false), real(1.0), real(1.0)};
}

// These entry points share one template per kind, so a change to a field's place or version test
// reaches reading, writing and visiting together.
void read_body(RecordReadCodec& c, VisualStyle& s) { visual_style_fields(c, s); }
void write_body(RecordWriteCodec& c, const VisualStyle& s) { visual_style_fields(c, s); }
void visit_body(RecordHandleCodec& c, VisualStyle& s) { visual_style_fields(c, s); }
void read_body(RecordReadCodec& c, Material& m) { material_fields(c, m); }
void write_body(RecordWriteCodec& c, const Material& m) { material_fields(c, m); }
void visit_body(RecordHandleCodec& c, Material& m) { material_fields(c, m); }

}  // namespace tessark
