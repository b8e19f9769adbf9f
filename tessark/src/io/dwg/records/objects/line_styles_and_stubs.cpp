/*
 * Reads, writes and visits line-style objects and stub records through shared templates, in which
 * the order of calls is the order of fields in the record. A line style is handled as a
 * definition, a component or a proxy, tested in that order: a definition is recognised by its
 * class name, a component by the type number in its head, and a proxy carries its data bits and
 * references uninterpreted. A stub's layout follows from its kind, which must be set before its
 * body is read. List counts are passed along with the fewest bits an element can take, which ties
 * them to the size of the record.
 */
#include "io/dwg/records/codec/handle_codec.hpp"
#include "io/dwg/records/objects/line_styles_and_stubs.hpp"

#include <array>
#include <limits>

#include "document/table.hpp"
#include "document/unicode_upper.hpp"
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/codec/kept_steps.hpp"
#include "io/dwg/records/objects/table_styles.hpp"

namespace tessark {

namespace {

constexpr std::size_t kMaxEntries = 100000;
// Lists bounded only by the bits their record holds.
constexpr std::size_t kNoCeiling = std::numeric_limits<std::size_t>::max();

// One bit per flag, with no count stored: the array's length is part of the record layout and
// enters the minimum sizes below as 5 for a stroke and 6 for a point entry.
template <class C, class A>
void bits(C& c, A& flags) {
    for (auto& f : flags) c.b(f);
}

template <class C, class P>
void stroke_pattern_fields(C& c, P& p) {
    c.b(p.flag_1);
    c.b(p.flag_2);
    c.bl(p.value);
    c.bd(p.double_1);
    c.bd(p.double_2);
    c.bb(p.mode);
    // A stroke takes at least 15 bits: 5 flags, three BD and two BL of two bits or more each. A
    // field added to the loop must be added to this sum as well.
    const std::size_t n = capped<C>(c.count_bl(p.strokes.size(), 5 + 3 * 2 + 2 * 2), kMaxEntries);
    c.items(p.strokes, n, [&](auto& s) {
        bits(c, s.flags);
        c.bd(s.double_1);
        c.bd(s.double_2);
        c.bd(s.double_3);
        c.bl(s.value_1);
        c.bl(s.value_2);
    });
}

template <class C, class B>
void component_body(C& c, B& b) {
    using T = std::remove_const_t<B>;
    // T has const stripped because the writer passes const bodies; with const left on, none of
    // these comparisons would match.
    if constexpr (std::is_same_v<T, LineStyleSymbol>) {
        c.bd(b.double_1);
        c.bd(b.double_2);
        c.b(b.flag_1);
        c.b(b.flag_2);
        c.h(b.handle, 5);
    } else if constexpr (std::is_same_v<T, LineStyleCompound>) {
        const std::size_t n = capped<C>(c.count_bl(b.parts.size(), 2), kMaxEntries);
        // The doubles of all parts go first and the handles follow in a second pass, matched by
        // index. The second loop relies on items having made n parts when reading.
        c.items(b.parts, n, [&](auto& p) { c.bd(p.second); });
        for (std::size_t i = 0; i < n; ++i) c.h(b.parts[i].first, 5);
    } else if constexpr (std::is_same_v<T, LineStyleStrokePattern>) {
        stroke_pattern_fields(c, b);
    } else if constexpr (std::is_same_v<T, LineStylePoint>) {
        // At least 20 bits an entry: 6 flags and seven values of two bits or more. The entry
        // handles are not in the sum; they follow in their own loop, after the body's single
        // handle.
        const std::size_t n = capped<C>(c.count_bl(b.entries.size(), 6 + 4 * 2 + 3 * 2), kMaxEntries);
        c.items(b.entries, n, [&](auto& e) {
            bits(c, e.flags);
            for (auto& v : e.values) c.bl(v);
            for (auto& d : e.doubles) c.bd(d);
            c.bl(e.value_2);
        });
        c.h(b.handle, 5);
        for (std::size_t i = 0; i < n; ++i) c.h(b.entries[i].entry_handle, 5);
    } else {
        stroke_pattern_fields(c, b.pattern);
        c.bl(b.value_1);
        c.bl(b.value_2);
        c.b(b.flag);
        c.bl(b.value_3);
    }
}

// Definitions and components begin with this head; a proxy does not, so its data starts at the
// first bit of the body.
template <class C, class O>
void line_style_head(C& c, O& o) {
    c.t(o.name);
    c.bl(o.head_value);
    c.bl(o.component_type);
    for (auto& b : o.id) c.rc(b);
}

template <class C, class D>
void definition_fields(C& c, D& d) {
    c.b(d.flag_1);
    c.bd(d.double_1);
    c.bd(d.double_2);
    c.bl(d.value);
    bits(c, d.flags);
    c.h(d.handle, 5);
}

// The position in this table is the component kind, and also the index of the body's alternative:
// type 4 is kind 3, and type 6 is kind 4. The table, the switch in decode_line_style_object and
// the order of the alternatives must change together.
constexpr std::array<std::int32_t, 5> kComponentTypes = {1, 2, 3, 4, 6};

std::string_view line_style_form_class(std::size_t form) {
    const ObjectRow* row = object_form_row(ObjectKind::LineStyleObject, form);
    return row ? row->dxf_name : std::string_view();
}

// Turns a stored type into its position in the table; a type not listed, such as 5, gives no kind,
// and decoding then fails.
std::optional<std::uint8_t> component_kind_of_type(std::int32_t type) {
    for (std::size_t i = 0; i < kComponentTypes.size(); ++i)
        if (kComponentTypes[i] == type) return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

// The layout is chosen by the alternative `body` holds at the time of the call, so a reader must
// put an empty body of the right type there first.
template <class C, class K>
void component_fields(C& c, K& k) {
    c.bd(k.component_value);
    c.rc(k.byte);
    std::visit([&](auto& body) { component_body(c, body); }, k.body);
}

// Another line-style class: its data bits, then its references.
template <class C, class P>
void proxy_fields(C& c, P& p) {
    c.rest_bits(p.data);
    c.references(p.object_references);
}

// --- stubs ---------------------------------------------------------------


template <class C, class O>
void stub_fields(C& c, O& o) {
    // The kind is not stored among these fields; it has to be set on the object beforehand, or the
    // bits are taken for another layout.
    switch (o.kind) {
        case StubKind::BreakData: {
            c.bs(o.value);
            // The sum is 23 bits, one term for each field in the order of the loop, with 6 * 2 for
            // the six doubles.
            const std::size_t n = capped<C>(c.count_bl(o.break_entries.size(), 2 + 1 + 2 + 2 + 2 + 6 * 2 + 2), kMaxEntries);
            c.items(o.break_entries, n, [&](auto& e) {
                c.bs(e.value_1);
                c.b(e.flag);
                c.bl(e.value_2);
                c.bs(e.value_3);
                c.bl(e.value_4);
                for (auto& d : e.doubles) c.bd(d);
                c.bs(e.value_5);
            });
            c.h(o.handle_1, 4);
            c.h(o.handle_2, 4);
            break;
        }
        case StubKind::CellStyleMap: {
            // A style without data: a BS and three BL, and before AC1021
            // its name's length.
            const std::size_t n = c.count_bl(o.cell_styles.size(), 2 + 3 * 2 + (c.ctx().r2007_plus() ? 0 : 2));
            c.items(o.cell_styles, n, [&](auto& s) {
                // Its styles name text styles and line types, kept records.
                if constexpr (C::kReading) read_body(c, s);
                else if constexpr (!C::kVisiting) write_body(c, s);
            });
            break;
        }
        case StubKind::IdBuffer: {
            c.rc(o.byte_value);
            auto&& handles = c.live(o.handles);
            const std::size_t n = c.count_bl_handles(handles.size(), kNoCeiling);
            c.items(handles, n, [&](auto& h) { c.h(h, 4); });
            break;
        }
        case StubKind::Index:
            c.bl(o.value_1);
            c.bl(o.value_2);
            break;
        case StubKind::LayerIndex: {
            c.bl(o.value_1);
            c.bl(o.value_2);
            // An entry's reference lies in the handle stream; its number,
            // and before AC1021 its name, in the data.
            std::size_t n = c.count_bl_handles(o.layer_entries.size(), kNoCeiling);
            // The count is bounded twice, first as a number of handles, then by the data bits an
            // entry takes: 4 before AC1021 (the number and the name's length), 2 from AC1021,
            // where the name's text and length lie elsewhere.
            n = c.bounded(static_cast<std::int64_t>(n), c.ctx().r2007_plus() ? 2 : 2 + 2);
            c.items(o.layer_entries, n, [&](auto& e) {
                c.bl(e.value);
                c.t(e.name);
                c.h(e.handle, 5);
            });
            break;
        }
        case StubKind::TableGeometry: {
            c.bl(o.value_1);
            c.bl(o.value_2);
            // A cell: a BL, two BD and its content count in the data, one
            // reference in the handle stream.
            std::size_t n = c.count_bl_handles(o.cells.size(), kNoCeiling);
            // Eight data bits at least for a cell, even one with no contents, since its content
            // count is still stored.
            n = c.bounded(static_cast<std::int64_t>(n), 2 + 2 + 2 + 2);
            c.items(o.cells, n, [&](auto& cell) {
                c.bl(cell.flags);
                c.bd(cell.double_1);
                c.bd(cell.double_2);
                c.h(cell.handle, 4);
                // A content: ten BD and a BL.
                const std::size_t m = signed_count_bl(c, cell.contents.size(), 10 * 2 + 2, cell.stored_content_count);
                c.items(cell.contents, m, [&](auto& content) {
                    for (auto& d : content.doubles) c.bd(d);
                    c.bl(content.value);
                });
            });
            break;
        }
        default: break;  // the other kinds carry nothing of their own
    }
}

}  // namespace

// Tells a definition by class name alone, whatever component_type says; for other classes that
// type picks the body. When the type is unknown the result is empty, but the head has already been
// consumed from the codec.
std::optional<LineStyleObject> decode_line_style_object(RecordReadCodec& c, std::string_view dxf_name) {
    LineStyleObject o;
    line_style_head(c, o);
    const std::string_view definition = line_style_form_class(object_descriptors::LineStyleDescriptor::kDefinitionForm);
    if (dxf_name.size() == definition.size() && equals_ignore_ascii_case(dxf_name, definition)) {
        o.definition.emplace();
        definition_fields(c, *o.definition);
        return o;
    }
    const auto kind = component_kind_of_type(o.component_type);
    if (!kind) return std::nullopt;
    LineStyleComponentData k;
    k.component_kind = *kind;
    // Puts an empty body of the matching alternative in place so that component_fields reads the
    // right layout; type 6, for example, arrives as kind 4 and gets a LineStyleInternal.
    switch (*kind) {
        case 0: k.body = LineStyleSymbol{}; break;
        case 1: k.body = LineStyleCompound{}; break;
        case 2: k.body = LineStyleStrokePattern{}; break;
        case 3: k.body = LineStylePoint{}; break;
        default: k.body = LineStyleInternal{}; break;
    }
    component_fields(c, k);
    o.component = std::move(k);
    return o;
}

void visit_body(RecordHandleCodec& c, LineStyleObject& o) {
    if (o.definition) {
        line_style_head(c, o);
        definition_fields(c, *o.definition);
    } else if (o.component) {
        line_style_head(c, o);
        component_fields(c, *o.component);
    } else if (o.proxy) {
        proxy_fields(c, *o.proxy);
    }
}

// For a component, the type in the head is derived from the body actually held, on a copy since
// `o` is const, so the two agree even if component_type was left stale: a LineStylePoint at index
// 3 is written as type 4. An object with none of the three parts writes nothing.
void write_body(RecordWriteCodec& c, const LineStyleObject& o) {
    if (o.definition) {
        line_style_head(c, o);
        definition_fields(c, *o.definition);
    } else if (o.component) {
        LineStyleObject head = o;
        head.component_type = kComponentTypes[std::min<std::size_t>(o.component->body.index(), 4)];
        line_style_head(c, head);
        component_fields(c, *o.component);
    } else if (o.proxy) {
        proxy_fields(c, *o.proxy);
    }
}

// Keeps the class name from the caller, because the body of a proxy is not interpreted and
// line_style_class_name needs the name later.
LineStyleObject read_line_style_proxy(RecordReadCodec& c, std::string_view class_name) {
    LineStyleObject o;
    o.proxy.emplace();
    o.proxy->class_name = std::string(class_name);
    proxy_fields(c, *o.proxy);
    return o;
}

// A proxy answers with the class name it carries; a definition or component takes its name from
// the object table through its form. With none of these the result is empty.
std::string_view line_style_class_name(const LineStyleObject& o) {
    using D = object_descriptors::LineStyleDescriptor;
    if (const std::string_view own = D::class_of(o); !own.empty()) return own;
    const std::optional<std::size_t> form = D::form_of(o);
    return form ? line_style_form_class(*form) : std::string_view();
}

// Upper-cases the name before the lookup, so case does not matter. The row's form number is used
// directly as the StubKind value.
std::optional<StubKind> stub_kind_of_name(std::string_view dxf_name) {
    const ObjectRow* row = object_row_for_name(to_upper_full(dxf_name));
    if (!row || row->kind != ObjectKind::StubObject) return std::nullopt;
    const auto kind = static_cast<StubKind>(row->form);
    // Type 75 has no class; the object pointer is made from its fixed type only.
    if (kind == StubKind::Type75 || kind == StubKind::ObjectPointer) return std::nullopt;
    return kind;
}

std::string_view stub_class_name(StubKind kind) {
    const ObjectRow* row = object_form_row(ObjectKind::StubObject, static_cast<std::size_t>(kind));
    return row ? row->dxf_name : std::string_view();
}

void read_body(RecordReadCodec& c, StubObject& o) { stub_fields(c, o); }
void write_body(RecordWriteCodec& c, const StubObject& o) { stub_fields(c, o); }
void visit_body(RecordHandleCodec& c, StubObject& o) { stub_fields(c, o); }

namespace object_descriptors {

// The table row's name is preferred over the name passed in. On failure `o` is left untouched, as
// decoding works on a separate object.
bool LineStyleDescriptor::read_fields(ObjectReadArgs& a, LineStyleObject& o) {
    std::optional<LineStyleObject> read = decode_line_style_object(a.c, a.row ? a.row->dxf_name : a.dxf_name);
    if (!read) return false;
    o = std::move(*read);
    return true;
}

void LineStyleDescriptor::after_read(LineStyleObject& o, ObjectReadArgs& a) {
    if (!o.definition) a.out.line_style_components.emplace_back(o.handle, o);
}

// Component forms lie in a row from kFirstComponentForm in the order of the body's alternatives,
// so index 2 gives kFirstComponentForm + 2. A proxy has no form, and class_of supplies its name
// instead.
std::optional<std::size_t> LineStyleDescriptor::form_of(const LineStyleObject& o) {
    if (o.definition) return kDefinitionForm;
    if (o.component) return kFirstComponentForm + std::min<std::size_t>(o.component->body.index(), 4);
    return std::nullopt;
}

std::string_view LineStyleDescriptor::class_of(const LineStyleObject& o) {
    return !o.definition && !o.component && o.proxy ? std::string_view(o.proxy->class_name) : std::string_view();
}

// Forms and kinds are converted into each other by plain casts, so they must match in order too,
// which this count does not check. It takes TableGeometry as the last kind.
static_assert(std::size(StubDescriptor::forms) == static_cast<std::size_t>(StubKind::TableGeometry) + 1,
              "one stub form per stub kind");

void StubDescriptor::set_form(StubObject& s, std::size_t form) { s.kind = static_cast<StubKind>(form); }

std::optional<std::size_t> StubDescriptor::form_of(const StubObject& s) { return static_cast<std::size_t>(s.kind); }
// True for break data whose owner has a lower, nonzero handle: owner 0x40 with own handle 0x52
// qualifies, owner 0x60 does not.
bool StubDescriptor::relative_owner(const ObjectWriter&, const StubObject& s) {
    return s.kind == StubKind::BreakData && s.owner_handle != 0 && s.owner_handle < s.handle;
}

}  // namespace object_descriptors

}  // namespace tessark
