// Line-style definitions and their components (symbol, compound, stroke
// pattern, point, internal), read into the line-style object the DWG reader
// fills.
//
// The record loop puts the pairs into a GroupBag by subclass marker (it keeps
// the handle, owner, reactors, extension dictionary and extended data); the
// kind then takes its values out of the bag under its own marker. Repeated
// codes make lists whose n-th values belong to the n-th entry; a counted
// list ends where its values run out. The values no field takes stay with
// the object as typed pairs, in file order.
#include <algorithm>
#include <array>
#include <map>

#include "document/unicode_upper.hpp"
#include "io/dxf/reader/objects/object_readers.hpp"

namespace tessark {

namespace dxf_line_style_objects {
namespace {

// The subclass marker the values of each form stand under, in the order of
// the line-style rows: the definition, then the components of kinds 0 to 4.
constexpr std::array<std::string_view, 6> kLineStyleMarkers{
    "AcDbLSDefinition",       "AcDbLSSymbolComponent", "AcDbLSCompoundComponent", "AcDbLSStrokePatternComponent",
    "AcDbLSPointComponent", "AcDbLSInternalComponent",
};

// The takes of one object, all under its marker.
struct MarkedBag {
    // A reference, not a copy: a take removes the value from the caller's bag, and
    // read_line_style_object later works out from what remains which pairs to keep.
    GroupBag& bag;
    std::string_view marker;

    // Looks without removing, which makes it fit as the test before a take.
    bool has(std::int32_t code) const { return bag.has_group_value(marker, code); }
    std::string text(std::int32_t code) { return bag.take_text(marker, code); }
    std::int32_t i32(std::int32_t code) { return bag.take_i32(marker, code); }
    bool flag(std::int32_t code) { return bag.take_i32(marker, code) != 0; }
    Handle handle(std::int32_t code) { return bag.take_handle(marker, code); }
    // The fallback is used only when no value stands under the code; a stored 0 is returned as 0,
    // even where the caller's fallback is 1.0.
    double real(std::int32_t code, double absent) { return has(code) ? bag.take_f64(marker, code) : absent; }
    // Every value of the code, in file order.
    template <typename T, typename Take>
    std::vector<T> all(std::int32_t code, Take take) {
        // The loop ends only because take removes one value per call, so the callable must take
        // from this same marker and code. One that merely looked at the value would loop forever.
        std::vector<T> out;
        out.reserve(bag.group_value_count(marker, code));
        while (has(code)) out.push_back(take(code));
        return out;
    }
    std::vector<std::int32_t> i32s(std::int32_t code) {
        return all<std::int32_t>(code, [&](std::int32_t c) { return i32(c); });
    }
    std::vector<bool> flags(std::int32_t code) {
        return all<bool>(code, [&](std::int32_t c) { return flag(c); });
    }
    std::vector<double> reals(std::int32_t code) {
        return all<double>(code, [&](std::int32_t c) { return bag.take_f64(marker, c); });
    }
    std::vector<Handle> handles(std::int32_t code) {
        return all<Handle>(code, [&](std::int32_t c) { return handle(c); });
    }
    // The 16-byte id: the first 16 bytes of the binary value, zero-padded.
    std::array<std::uint8_t, 16> id(std::int32_t code) {
        std::vector<std::uint8_t> bytes;
        // Takes a single value of the code; a second one stays in the bag and so ends among the
        // kept pairs.
        append_hex_bytes(bytes, text(code));
        std::array<std::uint8_t, 16> out{};
        std::copy_n(bytes.begin(), std::min(bytes.size(), out.size()), out.begin());
        return out;
    }
};

// Reads parallel lists of unequal length: past the end of a short list the entry gets absent, by
// default zero, false or a default handle. It returns by value, which also turns the proxy element
// of a vector<bool> into a plain bool.
template <typename T>
T nth_or(const std::vector<T>& list, std::size_t i, T absent = T{}) {
    return i < list.size() ? list[i] : absent;
}

// The entries a counted list builds: as many as its count asks for, no more
// than its longest list of values holds.
std::size_t entries_given(std::int32_t count, std::initializer_list<std::size_t> list_sizes) {
    // std::max on an empty initializer list is undefined, hence the test for no lists.
    const std::size_t longest = list_sizes.size() == 0 ? 0 : std::max(list_sizes);
    // A count of 5 over lists of at most 3 values builds 3 entries; a count of 2 builds 2. A large
    // count in a damaged record therefore can't by itself cause a large allocation.
    return std::min(counted_entries(count), longest);
}

// Serves both the stroke-pattern component and the pattern inside the internal component. It must
// not take codes 96, 97, 98 or 297: take_component reads those for the internal component after
// this call, from the same bag.
LineStyleStrokePattern take_stroke_pattern(MarkedBag& b) {
    LineStyleStrokePattern p;
    p.flag_1 = b.flag(290);
    p.flag_2 = b.flag(291);
    p.value = b.i32(92);
    p.double_1 = b.real(41, 0.0);
    p.double_2 = b.real(42, 0.0);
    // The mask keeps the low two bits, so mode is 0 to 3 whatever was read: 6 gives 2 and -1 gives
    // 3.
    p.mode = static_cast<std::uint8_t>(b.i32(281) & 3);
    const std::int32_t count = b.i32(93);
    std::array<std::vector<bool>, 5> flags;
    // One code per flag list: k from 0 to 4 gives codes 292 to 296. The n-th value of such a list
    // belongs to the n-th stroke.
    for (std::size_t k = 0; k < flags.size(); ++k) flags[k] = b.flags(292 + static_cast<std::int32_t>(k));
    const std::vector<double> d43 = b.reals(43), d44 = b.reals(44), d45 = b.reals(45);
    const std::vector<std::int32_t> v94 = b.i32s(94), v95 = b.i32s(95);
    const std::size_t n = entries_given(count, {flags[0].size(), flags[1].size(), flags[2].size(), flags[3].size(),
                                                flags[4].size(), d43.size(), d44.size(), d45.size(), v94.size(),
                                                v95.size()});
    p.strokes.reserve(n);
    // With a count of 2, code 43 holding 1.5 and 2.5, and code 44 holding only 9.0, the first
    // stroke gets 1.5 and 9.0, the second 2.5 and 0.0.
    for (std::size_t i = 0; i < n; ++i) {
        LineStyleStroke s;
        for (std::size_t k = 0; k < flags.size(); ++k) s.flags[k] = nth_or(flags[k], i);
        s.double_1 = nth_or(d43, i);
        s.double_2 = nth_or(d44, i);
        s.double_3 = nth_or(d45, i);
        s.value_1 = nth_or(v94, i);
        s.value_2 = nth_or(v95, i);
        p.strokes.push_back(s);
    }
    return p;
}

// This form has no count of its own: the longer of the two lists sets the number of parts, capped
// by kCountedListLimit. Handles A and B with the single offset 0.5 give the parts (A, 0.5) and (B,
// 0.0).
LineStyleCompound take_compound(MarkedBag& b) {
    LineStyleCompound c;
    const std::vector<double> offsets = b.reals(41);
    const std::vector<Handle> parts = b.handles(340);
    const std::size_t n = std::min(std::max(offsets.size(), parts.size()), kCountedListLimit);
    c.parts.reserve(n);
    for (std::size_t i = 0; i < n; ++i) c.parts.emplace_back(nth_or(parts, i), nth_or(offsets, i));
    return c;
}

LineStylePoint take_point(MarkedBag& b) {
    LineStylePoint p;
    const std::int32_t count = b.i32(93);
    // The component's own handle is a single value under 340; the entries' handles are the list
    // under 341.
    p.handle = b.handle(340);
    const std::vector<Handle> h341 = b.handles(341);
    std::array<std::vector<bool>, 6> flags;
    // Here the flag lists begin at 290 and run to 295, two codes lower than in the stroke pattern.
    // The code ranges overlap between component kinds, so only the take function that fits the
    // marker may run.
    for (std::size_t k = 0; k < flags.size(); ++k) flags[k] = b.flags(290 + static_cast<std::int32_t>(k));
    const std::array<std::vector<std::int32_t>, 3> values{b.i32s(92), b.i32s(94), b.i32s(95)};
    const std::array<std::vector<double>, 3> doubles{b.reals(41), b.reals(42), b.reals(43)};
    const std::vector<std::int32_t> v96 = b.i32s(96);
    // Finds the longest of the lists gathered above. A new list has to join this maximum, or its
    // values would be cut off when it is longer than the others.
    std::size_t longest = std::max({h341.size(), v96.size()});
    for (const auto& f : flags) longest = std::max(longest, f.size());
    for (const auto& v : values) longest = std::max(longest, v.size());
    for (const auto& d : doubles) longest = std::max(longest, d.size());
    // The maximum is already known, so entries_given gets it as a one-element list and only
    // applies the count.
    const std::size_t n = entries_given(count, {longest});
    p.entries.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        LineStylePointEntry e;
        e.entry_handle = nth_or(h341, i);
        for (std::size_t k = 0; k < flags.size(); ++k) e.flags[k] = nth_or(flags[k], i);
        for (std::size_t k = 0; k < values.size(); ++k) e.values[k] = nth_or(values[k], i);
        for (std::size_t k = 0; k < doubles.size(); ++k) e.doubles[k] = nth_or(doubles[k], i);
        e.value_2 = nth_or(v96, i);
        p.entries.push_back(e);
    }
    return p;
}

// Takes the two values common to the component kinds first, then exactly one body. No body uses
// code 40 or 280, so these early takes can't rob it of a value.
LineStyleComponentData take_component(MarkedBag& b, int kind) {
    LineStyleComponentData k;
    k.component_kind = static_cast<std::uint8_t>(kind);
    k.component_value = b.real(40, 1.0);
    // The cast keeps the low 8 bits: 256 becomes 0.
    k.byte = static_cast<std::uint8_t>(b.i32(280));
    switch (kind) {
        case 0: {
            LineStyleSymbol s;
            // Absent doubles count as 1.0 here, whereas the stroke pattern uses 0.0 for the same
            // codes 41 and 42.
            s.double_1 = b.real(41, 1.0);
            s.double_2 = b.real(42, 1.0);
            s.flag_1 = b.flag(290);
            s.flag_2 = b.flag(291);
            s.handle = b.handle(340);
            k.body = s;
            break;
        }
        case 1: k.body = take_compound(b); break;
        case 2: k.body = take_stroke_pattern(b); break;
        case 3: k.body = take_point(b); break;
        // Kind 4 lands here, the highest the caller passes. The pattern is taken first; the
        // remaining codes are ones it does not touch.
        default: {
            LineStyleInternal in;
            in.pattern = take_stroke_pattern(b);
            in.value_1 = b.i32(96);
            in.value_2 = b.i32(97);
            in.flag = b.flag(297);
            in.value_3 = b.i32(98);
            k.body = std::move(in);
            break;
        }
    }
    return k;
}

LineStyleDefinitionData take_definition(MarkedBag& b) {
    LineStyleDefinitionData d;
    d.flag_1 = b.flag(290);
    d.double_1 = b.real(40, 0.0);
    d.double_2 = b.real(41, 0.0);
    d.value = b.i32(92);
    // The codes run upward from 291, one for each element of d.flags, so enlarging that array also
    // makes the reader take further codes.
    for (std::size_t k = 0; k < d.flags.size(); ++k) d.flags[k] = b.flag(291 + static_cast<std::int32_t>(k));
    d.handle = b.handle(340);
    return d;
}

// One pair as read, under the marker that was current.
struct MarkedPair {
    // An own copy of the marker, because state.marker changes as the record goes on. The maps in
    // read_line_style_object hold views of these strings.
    std::string marker;
    DxfPair pair;
};

// Works in three steps: collect puts the pairs into the bag and, in file order, into in_order; the
// takes empty the bag of what the fields use; the last loop compares counts to find the pairs
// nobody took. The counting in held must come before the first take.
Result<NonGraphicalObject> read_line_style_object(DxfObjectCall& call) {
    // Without a row the form becomes 6, one past the last marker. Neither the definition nor a
    // component is then read.
    const std::size_t form = call.row ? call.row->form : kLineStyleMarkers.size();
    GroupBag bag;
    std::vector<MarkedPair> in_order;
    RecordState& state = call.state;
    auto collect = [&](const DxfPair& p) -> Result<bool> {
        if (p.code == 100) return true;  // the loop keeps it as the current marker
        // Handle, owner and the other common pairs go back to the loop before being stored, so
        // they can't turn up again in kept_pairs.
        if (left_to_record_loop(p, state)) return false;
        const GroupValueType t = group_code_value_type(p.code);
        // Text keeps its spaces, since they may belong to the value; other types are trimmed
        // before they go into the bag. in_order keeps the pair as it was read in either case.
        const bool as_read = t == GroupValueType::String || t == GroupValueType::Unknown;
        bag.insert_group_value(state.marker, p.code, as_read ? p.text : std::string(trim_unicode_space(p.text)));
        if (in_order.size() < kUnknownRecordPairLimit) in_order.push_back({state.marker, p});
        return true;
    };
    if (auto st = read_object_record(call.reader, state, collect); !st) return fail(st.error());

    // What each marker and code held before the takes.
    std::map<std::pair<std::string_view, std::int32_t>, std::size_t> held;
    // The keys view the marker strings inside in_order, so that vector must not grow or change
    // while held and seen are in use.
    for (const MarkedPair& m : in_order) ++held[{m.marker, m.pair.code}];

    LineStyleObject o;
    MarkedBag b{bag, form < kLineStyleMarkers.size() ? kLineStyleMarkers[form] : std::string_view()};
    // The head values are taken first. Their codes 1, 90, 91 and 310 are used by no definition or
    // component, so the order against the body is free.
    o.name = b.text(1);
    o.head_value = b.i32(90);
    o.component_type = b.i32(91);
    o.id = b.id(310);
    // Form 0 is the definition; forms 1 to 5 are component kinds 0 to 4, hence the minus one. Form
    // 3, for instance, is kind 2, the stroke pattern.
    if (form == 0) o.definition = take_definition(b);
    else if (form < kLineStyleMarkers.size()) o.component = take_component(b, static_cast<int>(form) - 1);

    // Takes go in file order within each marker and code, so the values
    // taken of a code are its first ones: the rest stay as pairs.
    std::map<std::pair<std::string_view, std::int32_t>, std::size_t> seen;
    for (const MarkedPair& m : in_order) {
        const auto key = std::pair<std::string_view, std::int32_t>{m.marker, m.pair.code};
        // What was there less what is left is what the takes used. If code 1 stood twice under the
        // marker and one is left, taken is 1: the first pair is skipped and the second kept.
        const std::size_t taken = held[key] - bag.group_value_count(m.marker, m.pair.code);
        // The counter goes up after the comparison, so the first pair of a key is compared as
        // number 0.
        if (seen[key]++ < taken) continue;
        o.kept_pairs.push_back(pair_to_typed_value(m.pair));
    }
    return NonGraphicalObject(std::move(o));
}

}  // namespace
}  // namespace dxf_line_style_objects

std::span<const DxfKindReader> line_style_readers() {
    static constexpr DxfKindReader kReaders[] = {{ObjectKind::LineStyleObject, dxf_line_style_objects::read_line_style_object}};
    return kReaders;
}

namespace dxf_stub_objects {
namespace {

using CoreResult = Result<NonGraphicalObject>;

// The most entries one list of a stub keeps.
constexpr std::size_t kStubListLimit = 100000;

double real_or_0(const DxfPair& p) { return p.value.as_double().value_or(0.0); }
std::int32_t int_or_0(const DxfPair& p) { return p.value.as_i32().value_or(0); }

// A Julian date as its day and the milliseconds into that day.
void split_julian_date(double v, std::int32_t& day, std::int32_t& ms) {
    const auto clamp32 = [](double d) -> std::int32_t {
        // std::clamp does not replace a NaN, and casting one to an integer is undefined, so it is
        // caught first. Both clamp bounds are exact doubles within the int32 range, which keeps
        // the cast defined.
        if (std::isnan(d)) return 0;
        return static_cast<std::int32_t>(std::clamp(d, -2147483648.0, 2147483647.0));
    };
    if (std::isnan(v)) {
        day = ms = 0;
        return;
    }
    // Rounding down, not toward zero, keeps the day's fraction from being negative. 2.5 gives day
    // 2 and 43200000 ms; -0.25 gives day -1 and 64800000 ms.
    const double whole = std::floor(v);
    day = clamp32(whole);
    ms = clamp32(std::nearbyint((v - whole) * 86400000.0));
}

// A cell style of a cell style map, from the anonymous form its table
// format block gives.
void fill_named_cell_style(NamedCellStyle& to, const CellStyle& from) {
    to.style_type = from.style_type;
    // A fixed value, not copied: the other fields come from the anonymous style.
    to.data_flags = 1;
    to.property_override_flags = from.property_override_flags;
    to.merge_flags = from.merge_flags;
    to.background_color = from.background_color;
    to.content_layout = from.content_layout;
    to.content_format = from.content_format;
    to.margin_override_flags = from.margin_override_flags;
    to.margin_vertical = from.margin_vertical;
    to.margin_horizontal = from.margin_horizontal;
    to.margin_bottom = from.margin_bottom;
    to.margin_right = from.margin_right;
    to.spacing_horizontal = from.spacing_horizontal;
    to.spacing_vertical = from.spacing_vertical;
    // A second table format block for the same style replaces the borders of the first instead of
    // adding to them. The identity fields style_id, style_class and name are left alone, as they
    // come from another block.
    to.borders.clear();
    const auto add = [&](std::uint32_t edge, const CellBorder& b) {
        // At most six borders are kept. The sides go in first and number at most four, so the
        // extra ones have at least two places.
        if (to.borders.size() >= 6) return;
        NamedBorder n;
        n.edge_flags = edge;
        n.property_overrides = b.property_overrides;
        n.border_type = b.border_type;
        n.color = b.color;
        n.line_weight = b.line_weight;
        n.line_type = b.line_type;
        n.visible = b.visible;
        n.double_line_spacing = b.double_line_spacing;
        to.borders.push_back(n);
    };
    // Each side has its own bit in the edge mask: a mask of 5 adds top (1) and bottom (4). The
    // pointers avoid copying the borders and are valid as long as from is.
    const std::array<std::pair<std::uint32_t, const CellBorder*>, 4> sides{
        {{1, &from.border_top}, {2, &from.border_right}, {4, &from.border_bottom}, {8, &from.border_left}}};
    for (const auto& [edge, b] : sides)
        if (from.edge_mask & edge) add(edge, *b);
    // Extra borders bring their own edge value and are added without looking at edge_mask.
    for (const auto& [edge, b] : from.extra_borders) add(edge, b);
}

// Reads one of several small record kinds with a single callback. As pairs arrive one at a time,
// the nesting is held in the locals below and in the last element of the list being filled: a
// starting code appends an element, and later codes write to it.
CoreResult read_stub(DxfObjectCall& call, StubKind kind) {
    StubObject o;
    o.kind = kind;
    std::string marker_1;  // the current block marker (code 1)
    // A layer entry is spread over several pairs. The name, and a count if it comes early, wait
    // here until the 360 that completes the entry.
    std::optional<std::string> pending_layer;
    std::int32_t pending_count = 0;
    bool first_90_seen = false;
    DxfPairReader& reader = call.reader;
    RecordState& state = call.state;
    auto st = read_object_record(reader, state, [&](const DxfPair& p) -> Result<bool> {
        const int c = p.code;
        const std::string_view marker = state.marker;
        // The order matters: once the owner is known, a further 330 is data for break data, the id
        // buffer and the table geometry.
        if (c == 330 && !state.owner) return false;  // the owner: the loop's
        // The cell style map is left out because it must react to the text of code 1 to follow its
        // blocks; for the other kinds the pair ends here.
        if (c == 1 && kind != StubKind::CellStyleMap) {
            marker_1 = p.text;
            return true;
        }
        switch (kind) {
            case StubKind::BreakData:
                // The marker pair itself opens a new entry, and the values after it go to that
                // entry. The pair is not answered here but runs on to the final return false.
                if (c == 100 && marker == "AcDbBreakPointRef" && o.break_entries.size() < kStubListLimit)
                    o.break_entries.emplace_back();
                // Both codes write the same handle, so a later one can replace an earlier one. The
                // take's own result is ignored: the pair counts as taken either way.
                if (c == 330 || c == 331) return take_handle(p, o.handle_1), true;
                if (c == 70 && marker == "AcDbBreakData") return take_i16(p, o.value), true;
                if (marker == "AcDbBreakPointRef" && !o.break_entries.empty()) {
                    BreakDataEntry& e = o.break_entries.back();
                    // Lets through 10, 11, 20, 21, 30 and 31 only. The tens digit gives the axis,
                    // the units digit the point: code 21 is axis 1 of point 1, so it goes to
                    // doubles[1 * 3 + 1], which is index 4.
                    if (c >= 10 && c <= 31 && c % 10 <= 1) {
                        const int axis = c / 10 - 1, point = c % 10;
                        e.doubles[static_cast<std::size_t>(point * 3 + axis)] = real_or_0(p);
                        return true;
                    }
                    if (c == 71) return e.value_2 = int_or_0(p), true;
                    if (c == 91) return e.value_4 = int_or_0(p), true;
                    if (c == 72) return e.value_3 = p.value.as_i16().value_or(0), true;
                }
                return false;
            case StubKind::IdBuffer:
                if (c == 330) {
                    if (o.handles.size() < kStubListLimit) o.handles.push_back(parse_hex_handle(p.text));
                    return true;
                }
                return false;
            case StubKind::Index:
            case StubKind::LayerIndex:
                if (c == 40) {
                    // A value that is no number leaves both parts as they were, but the pair is
                    // still taken.
                    if (const auto v = p.value.as_double()) split_julian_date(*v, o.value_1, o.value_2);
                    return true;
                }
                // The plain index has only the date; its other pairs go back to the loop.
                if (kind != StubKind::LayerIndex) return false;
                if (c == 8) return pending_layer = p.text, true;
                // The 360 closes the entry, with an empty name if no 8 came before it. The waiting
                // values are then reset so they can't leak into the next entry.
                if (c == 360 && marker == "AcDbLayerIndex") {
                    if (o.layer_entries.size() < kStubListLimit)
                        o.layer_entries.push_back({pending_count, pending_layer.value_or(""), parse_hex_handle(p.text)});
                    pending_layer.reset();
                    pending_count = 0;
                    return true;
                }
                if (c == 90) {
                    // The first 90 of the record belongs to no entry and is not stored. A later
                    // one may stand on either side of the 360: after 8 A, 90 5, the 5 waits for
                    // the 360; after 8 A, 360 1F, 90 5, it goes to the entry just added.
                    if (!first_90_seen) first_90_seen = true;
                    else if (pending_layer) pending_count = int_or_0(p);
                    else if (!o.layer_entries.empty()) o.layer_entries.back().value = int_or_0(p);
                    return true;
                }
                return false;
            case StubKind::TableGeometry: {
                if (c == 90) return o.value_1 = int_or_0(p), true;
                if (c == 91) return o.value_2 = int_or_0(p), true;
                // A 93 both starts a cell and gives its flags, so it must come before the cell's
                // other values.
                if (c == 93) {
                    if (o.cells.size() < kStubListLimit) {
                        o.cells.emplace_back();
                        o.cells.back().flags = int_or_0(p);
                    }
                    return true;
                }
                if (o.cells.empty()) return false;
                // Fetched anew for each pair, since appending a cell may move the vector's
                // elements and leave an older reference dangling.
                TableGeometryCell& cell = o.cells.back();
                if (c == 40) return cell.double_1 = real_or_0(p), true;
                if (c == 41) return cell.double_2 = real_or_0(p), true;
                // The cell's codes are tested before those of its contents, so 40, 41 and 330
                // still belong to the cell after a content has begun.
                if (c == 330) return cell.handle = parse_hex_handle(p.text), true;
                // Code 10 starts a content and is its first coordinate; the codes in the switch
                // below need one to write to.
                if (c == 10) {
                    if (cell.contents.size() < kStubListLimit) {
                        cell.contents.emplace_back();
                        cell.contents.back().doubles[0] = real_or_0(p);
                    }
                    return true;
                }
                if (cell.contents.empty()) return false;
                TableGeometryContent& g = cell.contents.back();
                // The ten doubles are laid out as 10, 20, 30 in places 0 to 2, then 11, 21, 31 in
                // 3 to 5, then 43 to 46 in 6 to 9.
                switch (c) {
                    case 20: g.doubles[1] = real_or_0(p); return true;
                    case 30: g.doubles[2] = real_or_0(p); return true;
                    case 11: g.doubles[3] = real_or_0(p); return true;
                    case 21: g.doubles[4] = real_or_0(p); return true;
                    case 31: g.doubles[5] = real_or_0(p); return true;
                    case 43: g.doubles[6] = real_or_0(p); return true;
                    case 44: g.doubles[7] = real_or_0(p); return true;
                    case 45: g.doubles[8] = real_or_0(p); return true;
                    case 46: g.doubles[9] = real_or_0(p); return true;
                    case 95: g.value = int_or_0(p); return true;
                    default: return false;
                }
            }
            case StubKind::CellStyleMap: {
                // Each style: 300 "CELLSTYLE", its table format block and
                // its identity block.
                if (c == 300 && p.text == "CELLSTYLE" && marker_1.empty()) {
                    if (o.cell_styles.size() < kStubListLimit) o.cell_styles.emplace_back();
                    return true;
                }
                if (c == 1) {
                    marker_1 = p.text;
                    if (marker_1 == "TABLEFORMAT_BEGIN") {
                        // Reads on from the same reader inside the callback, so the block's pairs
                        // do not pass through this switch. An error ends the whole record; an
                        // empty result leaves the style's fields unfilled.
                        auto style = read_cell_style(reader);
                        if (!style) return fail(style.error());
                        if (*style && !o.cell_styles.empty()) fill_named_cell_style(o.cell_styles.back(), **style);
                        // Back to the state between blocks, which the next 300 "CELLSTYLE" needs
                        // in order to be recognized.
                        marker_1.clear();
                    }
                    return true;
                }
                if (c == 309) return marker_1.clear(), true;
                // The codes below count only inside the identity block and with a style to write
                // to; elsewhere the pair goes back to the loop.
                if (marker_1 != "CELLSTYLE_BEGIN" || o.cell_styles.empty()) return false;
                NamedCellStyle& s = o.cell_styles.back();
                if (c == 90) return take_i32(p, s.style_id), true;
                if (c == 91) return take_i32(p, s.style_class), true;
                if (c == 300) return s.name = p.text, true;
                return false;
            }
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    return NonGraphicalObject(std::move(o));
}

// The stub kind is the form of the row the name found.
CoreResult read_stub_of_row(DxfObjectCall& call) {
    // The cast relies on the row's form holding StubKind values; with no row, value 0 is used.
    return read_stub(call, static_cast<StubKind>(call.row ? call.row->form : 0));
}

constexpr DxfKindReader kStubReaders[] = {
    {ObjectKind::StubObject, read_stub_of_row},
};

}  // namespace
}  // namespace dxf_stub_objects

// As with the other reader tables, the array has static storage, so the span outlives the call.
std::span<const DxfKindReader> stub_readers() { return dxf_stub_objects::kStubReaders; }

}  // namespace tessark
