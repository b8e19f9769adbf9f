// The object side of the DXF record loop.
#include "io/dxf/reader/loop/object_records.hpp"

#include <limits>
#include <type_traits>

#include "document/renumber_handles.hpp"
#include "document/root_dictionary.hpp"
#include "document/table.hpp"
#include "entities/entity.hpp"
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/objects/xrecord.hpp"

namespace tessark {

// Turns the object records of a DXF section into stored document objects, and gives the readers of
// class-named objects their pairs back in file order. An object with a free handle is stored at
// once with its reactors, extension dictionary and extended data; one without waits in the section
// state until settle_object_handles numbers it past the handles in use. The layout functions work
// on the stored objects, blocks and entities, so they need those in place first. For class-named
// objects, collect_object_pairs files the pairs under markers, and cursors or lookups by marker,
// code and place then read them with 0 or empty text as the fallback.
std::uint8_t reference_kind_of_group_code(std::int32_t code) {
    // The DWG reference codes: 2 soft owner, 3 hard owner, 4 soft pointer,
    // 5 hard pointer.
    std::uint8_t dwg_code = 0;
    if (code >= 330 && code <= 339) dwg_code = 4;
    else if (code >= 340 && code <= 349) dwg_code = 5;
    else if (code >= 350 && code <= 359) dwg_code = 2;
    else if (code >= 360 && code <= 369) dwg_code = 3;
    return reference_kind_of_code(dwg_code);
}

namespace {

std::optional<std::int64_t> integer_of(const DxfPair& p) { return parse_integer_text(trim_unicode_space(p.text)); }
std::optional<double> real_of(std::string_view text) { return parse_real_text(trim_unicode_space(text)); }

template <typename I>
std::optional<I> narrow(std::optional<std::int64_t> v) {
    if (!v || *v < std::numeric_limits<I>::min() || *v > std::numeric_limits<I>::max()) return std::nullopt;
    return static_cast<I>(*v);
}

}  // namespace

Result<GroupPair> read_typed_item(DxfPairReader& reader, const DxfPair& pair) {
    // The item starts out holding the text as read. A branch below that cannot parse its kind just
    // leaves without assigning, and the text stays as the value.
    GroupPair item{pair.code, pair.text};
    switch (xrecord_item_form(pair.code)) {
        case XRecordItemForm::Handle:
            if (const auto h = try_parse_hex_handle(pair.text)) item.value = HandleValue{*h};
            break;
        case XRecordItemForm::Text:
        case XRecordItemForm::Unknown: break;
        case XRecordItemForm::Binary: {
            std::vector<std::uint8_t> bytes;
            append_hex_bytes(bytes, pair.text);
            item.value = std::move(bytes);
            break;
        }
        case XRecordItemForm::Int16:
            if (const auto v = narrow<std::int16_t>(integer_of(pair))) item.value = *v;
            break;
        case XRecordItemForm::Int32:
            if (const auto v = narrow<std::int32_t>(integer_of(pair))) item.value = *v;
            break;
        case XRecordItemForm::Int64:
            if (const auto v = integer_of(pair)) item.value = *v;
            break;
        case XRecordItemForm::Byte: {
            // Unsigned: no minus sign. The DWG reader holds the byte as a
            // 16-bit number.
            const std::string_view t = trim_unicode_space(pair.text);
            // A negative number would fail the range 0 to 255 anyway; this test also keeps "-0" as
            // text, which would otherwise pass as 0.
            if (!t.starts_with('-'))
                if (const auto v = narrow<std::uint8_t>(parse_integer_text(t))) item.value = std::int16_t{*v};
            break;
        }
        case XRecordItemForm::Bool:
            // Any non-zero number is true, so 2 reads as true. Text that is no 32-bit integer
            // stays text.
            if (const auto v = narrow<std::int32_t>(integer_of(pair))) item.value = *v != 0;
            break;
        case XRecordItemForm::Double:
            if (const auto v = real_of(pair.text)) item.value = *v;
            break;
        case XRecordItemForm::Point: {
            // Unlike the single numbers, a coordinate that does not parse becomes 0.0, so the item
            // is a point in every case.
            Vector3 point{real_of(pair.text).value_or(0.0), 0.0, 0.0};
            // Looks for y at the code plus 10 and z at the code plus 20: after a 10 pair it
            // expects 20, then 30. The end of the input leaves the coordinates not yet read at 0.
            for (int axis = 1; axis <= 2; ++axis) {
                auto next = reader.read_pair();
                if (!next) return fail(next.error());
                if (!*next) break;
                // A pair of another code belongs to the next item, so it goes back to the reader.
                // With 10 followed directly by 30, y and z both stay 0 and the 30 is read again as
                // an item of its own.
                if ((*next)->code != pair.code + 10 * axis) {
                    reader.push_back(std::move(**next));
                    break;
                }
                (axis == 1 ? point.y : point.z) = real_of((*next)->text).value_or(0.0);
            }
            item.value = point;
            break;
        }
    }
    return item;
}

namespace {

// Tells at compile time whether an object kind has a links member, so that the visitors below
// compile for kinds without one.
template <typename K>
concept HasLinks = requires(K k) { k.links; };

// The record's reactors and extension dictionary: in the document's maps,
// where the writer finds them for every object, and in the object's own
// links where its kind has them.
void keep_links(Document& doc, NonGraphicalObject& object, Handle handle, const RecordState& state) {
    std::visit(
        [&](auto& o) {
            if constexpr (HasLinks<std::remove_cvref_t<decltype(o)>>) {
                if (state.reactors) o.links.reactors = *state.reactors;
                // Both levels of the optional must be set before the handle is read. A handle of 0
                // is copied into the links here, but gets no entry in the document's map below.
                if (state.xdictionary && *state.xdictionary) o.links.xdictionary = **state.xdictionary;
            }
        },
        object.value);
    // Absent or empty data erases the entry instead of storing an empty one, so nothing filed
    // earlier under this handle can pass to the new object.
    if (state.reactors && !state.reactors->empty()) doc.object_reactors.insert_or_assign(handle, *state.reactors);
    else doc.object_reactors.erase(handle);
    if (state.xdictionary && *state.xdictionary && **state.xdictionary != 0)
        doc.object_xdictionaries.insert_or_assign(handle, **state.xdictionary);
    else doc.object_xdictionaries.erase(handle);
    if (state.xdata && !state.xdata->empty()) doc.object_xdata.insert_or_assign(handle, *state.xdata);
    else doc.object_xdata.erase(handle);
}

// Looks at objects and entities only; handles of table records are not checked here.
bool handle_held(const Document& doc, Handle h) { return doc.objects.contains(h) || doc.entity_index.contains(h); }

void count_stored(SectionReadContext& ctx) {
    // The count stops at its maximum instead of wrapping round to 0.
    if (ctx.records_read != std::numeric_limits<std::uint64_t>::max()) ++ctx.records_read;
}

}  // namespace

void store_object(Document& doc, SectionReadContext& ctx, ObjectSectionState& section, NonGraphicalObject object,
                  const RecordState& state) {
    // The owner has to be set before the root test further down, which reads it back from the
    // object. A record without an owner leaves the one the object already carries.
    if (state.owner) object.set_owner_handle(*state.owner);
    const Handle handle = state.handle.value_or(0);
    if (handle == 0 || handle_held(doc, handle)) {
        // Never in place of another record: a fresh handle after the section.
        ++(handle == 0 ? section.missing_handles : section.repeated_handles);
        // Clears the handle the object may have brought along, as that number is either 0 or
        // belongs to another record.
        object.set_handle(0);
        // The links follow the object once it has its handle.
        std::visit(
            [&](auto& o) {
                if constexpr (HasLinks<std::remove_cvref_t<decltype(o)>>) {
                    if (state.reactors) o.links.reactors = *state.reactors;
                    if (state.xdictionary && *state.xdictionary) o.links.xdictionary = **state.xdictionary;
                }
            },
            object.value);
        // The two lists grow together, with an empty entry where there is no extended data,
        // because they are matched by index when the handles are given out.
        section.without_handle.push_back(std::move(object));
        section.without_handle_xdata.push_back(state.xdata.value_or(std::vector<XDataRecord>{}));
        count_stored(ctx);
        return;
    }
    object.set_handle(handle);
    // The first match wins and later owner-less dictionaries do not replace it. A dictionary with
    // a missing or repeated handle has left the function above and cannot become the root.
    if (section.root_dictionary == 0 && object.is<Dictionary>() && object.owner_handle() == 0)
        section.root_dictionary = handle;
    // Has to come before the insert, which moves the object away.
    keep_links(doc, object, handle, state);
    doc.objects.insert_or_assign(handle, std::move(object));
    count_stored(ctx);
}

// Runs once the whole section is stored, because only then is it known which handles the file
// uses. Handing them out earlier could take a number that a later record brings with it.
void settle_object_handles(Document& doc, SectionReadContext& ctx, ObjectSectionState& section) {
    (void)ctx;
    // Without waiting objects the handle counter stays untouched and no notice is given.
    if (section.without_handle.empty()) return;
    // Past every handle of the document, so that a fresh one takes nobody's.
    Handle top = std::max<Handle>(doc.next_handle, doc.header.HANDSEED);
    const auto raise = [&](Handle h) {
        // A damaged handle is passed over so that it cannot push the counter up. Otherwise top
        // stays one past the highest handle seen: with top at 0x50, handle 0x7F raises it to 0x80,
        // while 0x4F changes nothing.
        if (!is_damaged_handle(h) && h >= top) top = h + 1;
    };
    for (Handle h : document_handles_in_use(doc)) raise(h);
    // The records that entities hold inside them keep their handles too.
    for (const SharedEntity& e : doc.entities) for_each_held_record_handle(*e, [&](Handle& h) { raise(h); });
    // The counter only ever goes up here, and it must be raised before the first handle is given
    // out below.
    doc.next_handle = std::max<Handle>(doc.next_handle, top);
    for (std::size_t i = 0; i < section.without_handle.size(); ++i) {
        NonGraphicalObject& object = section.without_handle[i];
        Handle h = give_out_handle(doc);
        while (handle_held(doc, h)) h = give_out_handle(doc);
        // The handle is set in the object first; the maps and the object table below are then
        // filed under the same number.
        object.set_handle(h);
        std::visit(
            [&](auto& o) {
                if constexpr (HasLinks<std::remove_cvref_t<decltype(o)>>) {
                    // The links were parked in the object while it had no handle to file them
                    // under; now they also go into the document's maps.
                    if (!o.links.reactors.empty()) doc.object_reactors.insert_or_assign(h, o.links.reactors);
                    if (o.links.xdictionary && *o.links.xdictionary != 0)
                        doc.object_xdictionaries.insert_or_assign(h, *o.links.xdictionary);
                }
            },
            object.value);
        // The bounds test covers an extended data list shorter than the object list.
        if (i < section.without_handle_xdata.size() && !section.without_handle_xdata[i].empty())
            doc.object_xdata.insert_or_assign(h, std::move(section.without_handle_xdata[i]));
        doc.objects.insert_or_assign(h, std::move(object));
    }
    // Joins the parts that apply, for example "2 object(s) without a handle and 1 object(s) with a
    // handle already in use were given new handles".
    std::string note;
    if (section.missing_handles != 0)
        note = std::to_string(section.missing_handles) + " object(s) without a handle";
    if (section.repeated_handles != 0) {
        if (!note.empty()) note += " and ";
        note += std::to_string(section.repeated_handles) + " object(s) with a handle already in use";
    }
    push_notification(doc.notifications, NotificationKind::Error, note + " were given new handles");
    // The objects have been moved out, so the lists are emptied; a second call then returns at its
    // first test.
    section.without_handle.clear();
    section.without_handle_xdata.clear();
}

// Works in two passes: first the viewport handles of every block record are gathered, then each
// layout picks its list by its block_record handle. Layouts added later are not reached, so it has
// to run after the layouts are in.
void attach_layout_viewports(Document& doc) {
    HandleMap<std::vector<Handle>> by_record;
    for (const auto& [key, record] : doc.block_records.entries) {
        std::vector<Handle> kept;
        for (Handle h : record.entities) {
            // entity_index gives the entity's position in doc.entities. A handle that is not
            // indexed, or whose position is out of range, is skipped rather than kept as a
            // dangling viewport.
            const auto it = doc.entity_index.find(h);
            if (it == doc.entity_index.end()) continue;
            const std::size_t at = it->second;
            if (at < doc.entities.size() && doc.entities[at]->is<Viewport>()) kept.push_back(h);
        }
        // An empty list is stored as well, so a layout whose block holds no viewports has its list
        // cleared.
        by_record.insert_or_assign(record.handle, std::move(kept));
    }
    if (by_record.empty()) return;
    for (auto& [h, object] : doc.objects) {
        Layout* layout = object.get_if<Layout>();
        if (!layout) continue;
        // A layout whose block record is not found keeps the viewports it has.
        if (const auto it = by_record.find(layout->block_record); it != by_record.end()) layout->viewports = it->second;
    }
}

}  // namespace tessark

namespace tessark {

// One existing layout is enough to leave the document as it is. Otherwise the header's
// named-objects handle must lead to a stored dictionary, because the new entries need a root to
// hang from.
void add_missing_layouts(Document& doc) {
    for (const auto& [h, o] : doc.objects)
        if (o.is<Layout>()) return;
    const auto root_it = doc.objects.find(doc.header.named_objects_dictionary_handle);
    if (root_it == doc.objects.end() || !root_it->second.is<Dictionary>()) return;
    const Handle root = root_it->first;
    platform::HashSet<Handle> used = document_handles_in_use(doc);
    // Each handle given out joins the used set at once, so the dictionary and the layouts made
    // here cannot collide with each other or with the document.
    const auto fresh = [&] {
        Handle h = give_out_handle(doc);
        while (used.contains(h)) h = give_out_handle(doc);
        used.insert(h);
        return h;
    };
    // The layout dictionary the root names, else a new one.
    Handle layouts = 0;
    // The name is matched without regard to case, and the entry counts only if its handle leads to
    // a stored dictionary. The search does not stop at the first hit, so of several valid entries
    // the last is used.
    for (const DictionaryEntry& e : root_it->second.get_if<Dictionary>()->entries)
        if (equals_ignore_ascii_case(e.name, "ACAD_LAYOUT")) {
            const auto it = doc.objects.find(e.handle);
            if (it != doc.objects.end() && it->second.is<Dictionary>()) layouts = e.handle;
        }
    if (layouts == 0) {
        layouts = fresh();
        Dictionary d;
        d.cloning_flag = 1;
        d.handle = layouts;
        d.owner_handle = root;
        doc.objects.insert_or_assign(layouts, NonGraphicalObject(std::move(d)));
        // The root is looked up again by its handle, so the code does not rely on the earlier
        // iterator surviving the insert. The owner handle and this entry tie the two dictionaries
        // together in both directions.
        doc.objects.find(root)->second.get_if<Dictionary>()->entries.push_back({"ACAD_LAYOUT", layouts});
    }
    struct Space {
        const char* name;
        const char* block;
        std::uint16_t tab_order;
        std::int16_t flags;
    };
    // Model goes with *Model_Space at tab 0 and Layout1 with *Paper_Space at tab 1. A space whose
    // block record is missing gets no layout.
    for (const Space& space : {Space{"Model", "*Model_Space", 0, 1}, Space{"Layout1", "*Paper_Space", 1, 0}}) {
        const BlockRecord* record = doc.block_records.get(space.block);
        if (!record) continue;
        Layout l = new_layout(space.name);
        l.handle = fresh();
        l.owner_handle = layouts;
        l.tab_order = space.tab_order;
        l.layout_flags = space.flags;
        l.block_record = record->handle;
        l.limits_max = {0, 0};
        l.extents_max = {12.0, 9.0, 0.0};
        // The dictionary entry is written while l still holds its handle; the next statement moves
        // the layout into the document.
        doc.objects.find(layouts)->second.get_if<Dictionary>()->entries.push_back({space.name, l.handle});
        doc.objects.insert_or_assign(l.handle, NonGraphicalObject(std::move(l)));
    }
}

}  // namespace tessark

// --- the pairs of one object, kept by subclass marker ----------------------------

namespace tessark {

// Walks the list in order of first appearance. The pointer leads into this object, so it is good
// only while the object lives and its markers do not change.
const std::vector<CachedPair>* CollectedObject::pairs_of(std::string_view marker) const {
    for (const auto& [m, pairs] : markers)
        if (m == marker) return &pairs;
    return nullptr;
}

// Of several code-5 pairs before the first marker of an object kept by
// marker, the last gives its handle; after a marker code 5 is data.
constexpr RecordLoopOptions kCollectedObjectOptions = [] {
    RecordLoopOptions o = kObjectRecordOptions;
    o.handle = HandleRule::Last;
    return o;
}();

Result<CollectedObject> collect_object_pairs(DxfObjectCall& call) {
    CollectedObject o;
    // Points at the list being filled, inside o.markers. Adding a marker can move the lists in
    // memory, so the pointer is taken anew from list_of at every marker.
    std::vector<CachedPair>* current = nullptr;
    const auto list_of = [&](std::string_view marker) -> std::vector<CachedPair>* {
        for (auto& [m, pairs] : o.markers)
            if (m == marker) return &pairs;
        o.markers.emplace_back(std::string(marker), std::vector<CachedPair>{});
        return &o.markers.back().second;
    };
    RecordState& state = call.state;
    // Answering true keeps a pair here, false leaves it to the record loop, which fills the
    // handle, owner and extended data in the state.
    auto st = read_object_record(call.reader, state, [&](const DxfPair& p) -> Result<bool> {
        if (p.code == 100) {
            // Takes the name from the state and not from the pair, so it depends on the loop
            // having set the new marker before it passes the 100 pair on. The 100 pair itself is
            // not kept.
            current = list_of(state.marker);
            return true;
        }
        // Before the first marker the record loop takes the handle and the
        // owner; after it these codes are data.
        if (state.marker.empty() && ((p.code == 5) || (p.code == 330 && !state.owner))) return false;
        // Extended data starts at 1001 under any marker, so it goes to the loop and does not mix
        // with the object's own pairs.
        if (p.code == 1001) return false;
        if (!current) current = list_of(state.marker);
        current->push_back(CachedPair{p.code, p.text});
        return true;
    }, kCollectedObjectOptions);
    if (!st) return fail(st.error());
    return o;
}

// A number out of range gives 0 and is not clamped: "2147483647" is kept, "2147483648" reads as 0.
// Callers cannot tell this from a real 0.
std::int32_t i32_of_text(std::string_view text) {
    const auto v = parse_integer_text(trim_unicode_space(text));
    if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max()) return 0;
    return static_cast<std::int32_t>(*v);
}

std::int64_t i64_of_text(std::string_view text) { return parse_integer_text(trim_unicode_space(text)).value_or(0); }

double f64_of_text(std::string_view text) { return parse_real_text(trim_unicode_space(text)).value_or(0.0); }

// Values must be asked for in file order. A search for a code that is not ahead runs the cursor to
// the end, and every later read then gives its default; the other readers by code behave the same.
std::int32_t PairCursor::next_int_with_code(std::int32_t code) {
    const CachedPair* p = next_with_code(code);
    return p ? i32_of_text(p->text) : 0;
}

std::int64_t PairCursor::next_int64_with_code(std::int32_t code) {
    const CachedPair* p = next_with_code(code);
    return p ? i64_of_text(p->text) : 0;
}

double PairCursor::next_double_with_code(std::int32_t code) {
    const CachedPair* p = next_with_code(code);
    return p ? f64_of_text(p->text) : 0.0;
}

Handle PairCursor::next_handle_with_code(std::int32_t code) {
    const CachedPair* p = next_with_code(code);
    return p ? parse_hex_handle(p->text) : 0;
}

std::string PairCursor::next_text_with_code(std::int32_t code) {
    const CachedPair* p = next_with_code(code);
    return p ? p->text : std::string();
}

// At the end of the pairs it returns a default value. Otherwise it uses up one pair, or two when a
// type marker comes first.
AssocTypedValue PairCursor::next_typed_value() {
    AssocTypedValue v;
    const CachedPair* at = peek();
    if (!at) return v;
    std::int32_t code = at->code;
    // A 70 pair can be a marker or a plain value, and the next pair decides. 70 "40" before a code
    // 40 pair is a marker, so the 40 pair holds the value; 70 "5" before a code 40 pair is itself
    // the value 5.
    if (at->code == 70)
        if (const CachedPair* after = peek_second()) {
            const auto named = parse_integer_text(trim_unicode_space(at->text));
            if (named && *named >= std::numeric_limits<std::int16_t>::min() &&
                *named <= std::numeric_limits<std::int16_t>::max() &&
                static_cast<std::int16_t>(*named) == static_cast<std::int16_t>(after->code)) {
                ++pos_;
                code = after->code;
            }
        }
    // The code is that of the pair at the position, so this takes exactly that pair and skips
    // nothing.
    const CachedPair* p = next_with_code(code);
    v.code = static_cast<std::int16_t>(code);
    if (!p) return v;
    // Read back as unsigned so that the range tests below see a code above 32767 as a positive
    // number.
    const int c = static_cast<std::uint16_t>(v.code);
    switch (v.kind()) {
        case AssocValueKind::Handle: v.handle = parse_hex_handle(p->text); break;
        case AssocValueKind::Text: v.text = p->text; break;
        case AssocValueKind::Double: v.real = f64_of_text(p->text); break;
        // The cast keeps the low 16 bits, so 40000 becomes -25536; the byte case below likewise
        // turns 300 into 44. This differs from read_typed_item, which keeps such a number as text.
        case AssocValueKind::Int16: v.integer = static_cast<std::int16_t>(i32_of_text(p->text)); break;
        case AssocValueKind::Int32: v.integer = i32_of_text(p->text); break;
        case AssocValueKind::Byte: v.integer = static_cast<std::uint8_t>(i32_of_text(p->text)); break;
        case AssocValueKind::None:
            // The value has no place in the typed value's encoding; it is
            // still used up and kept by its kind: a pointer, a flag, a
            // coordinate.
            if (c >= 330 && c <= 369) v.handle = parse_hex_handle(p->text);
            else if (c >= 290 && c <= 299) v.integer = i32_of_text(p->text);
            else v.real = f64_of_text(p->text);
            break;
    }
    return v;
}

// Stops at the first pair of another code, which stays unread. If the pair at the position has
// another code, the result is empty and the cursor does not move.
std::vector<std::string> PairCursor::text_run(std::int32_t code) {
    std::vector<std::string> out;
    while (!at_end() && pairs_[pos_].code == code && out.size() < kCountedListLimit) out.push_back(pairs_[pos_++].text);
    return out;
}

std::vector<Handle> PairCursor::handle_run(std::int32_t code) {
    std::vector<Handle> out;
    // The limit ends the run as well; pairs beyond it stay at the position for the next read.
    while (!at_end() && pairs_[pos_].code == code && out.size() < kCountedListLimit)
        out.push_back(parse_hex_handle(pairs_[pos_++].text));
    return out;
}

// The views point into the texts held by o, so o must outlive the result and stay unchanged. An
// unknown marker gives an empty list.
std::vector<std::string_view> texts_with_code(const CollectedObject& o, std::string_view marker, std::int32_t code) {
    std::vector<std::string_view> out;
    if (const auto* pairs = o.pairs_of(marker))
        for (const CachedPair& p : *pairs)
            if (p.code == code) out.push_back(p.text);
    return out;
}

namespace {

// The text at a place of a marker's code, or none.
const std::string* object_text_at(const CollectedObject& o, std::string_view marker, std::int32_t code,
                                  std::size_t index) {
    // The place counts from 0 and only over pairs of this code. For codes 10, 40, 10 and place 1,
    // the first 10 lowers the index to 0, the 40 leaves it alone, and the second 10 is returned.
    if (const auto* pairs = o.pairs_of(marker))
        for (const CachedPair& p : *pairs)
            if (p.code == code && index-- == 0) return &p.text;
    return nullptr;
}

// Runs through the whole list, so a later pair of the same code overrides an earlier one. Null
// means the marker or the code is absent, which has_code relies on.
const std::string* object_last_text(const CollectedObject& o, std::string_view marker, std::int32_t code) {
    const std::string* last = nullptr;
    if (const auto* pairs = o.pairs_of(marker))
        for (const CachedPair& p : *pairs)
            if (p.code == code) last = &p.text;
    return last;
}

}  // namespace

// A missing pair and an unreadable number both give 0; where the difference matters, has_code
// tells whether the code is there at all.
std::int32_t int_at(const CollectedObject& o, std::string_view marker, std::int32_t code, std::size_t index) {
    const std::string* t = object_text_at(o, marker, code, index);
    return t ? i32_of_text(*t) : 0;
}

Handle handle_at(const CollectedObject& o, std::string_view marker, std::int32_t code, std::size_t index) {
    const std::string* t = object_text_at(o, marker, code, index);
    return t ? parse_hex_handle(*t) : 0;
}

double double_at(const CollectedObject& o, std::string_view marker, std::int32_t code, std::size_t index) {
    const std::string* t = object_text_at(o, marker, code, index);
    return t ? f64_of_text(*t) : 0.0;
}

std::string first_text(const CollectedObject& o, std::string_view marker) {
    const std::string* t = object_text_at(o, marker, 1, 0);
    return t ? *t : std::string();
}

// Each coordinate is looked up by itself, as the first pair of its own code; the three need not
// stand together. A missing one is 0.
Vector3 first_point(const CollectedObject& o, std::string_view marker, std::int32_t code) {
    return {double_at(o, marker, code, 0), double_at(o, marker, code + 10, 0), double_at(o, marker, code + 20, 0)};
}

std::int32_t last_i32_of(const CollectedObject& o, std::string_view marker, std::int32_t code) {
    const std::string* t = object_last_text(o, marker, code);
    return t ? i32_of_text(*t) : 0;
}

double last_f64_of(const CollectedObject& o, std::string_view marker, std::int32_t code) {
    const std::string* t = object_last_text(o, marker, code);
    return t ? f64_of_text(*t) : 0.0;
}

std::string last_text_of(const CollectedObject& o, std::string_view marker, std::int32_t code) {
    const std::string* t = object_last_text(o, marker, code);
    return t ? *t : std::string();
}

Handle last_handle_of(const CollectedObject& o, std::string_view marker, std::int32_t code) {
    const std::string* t = object_last_text(o, marker, code);
    return t ? parse_hex_handle(*t) : 0;
}

// The last pair of each code is taken separately, so the parts may come from different points:
// after 10=1, 20=2, 30=3, 10=4, 20=5 the result is (4, 5, 3).
Vector3 last_point3_of(const CollectedObject& o, std::string_view marker, std::int32_t code) {
    return {last_f64_of(o, marker, code), last_f64_of(o, marker, code + 10), last_f64_of(o, marker, code + 20)};
}

bool has_code(const CollectedObject& o, std::string_view marker, std::int32_t code) {
    return object_last_text(o, marker, code) != nullptr;
}

// The result has one number for each text, in the same order, so indexes into both lists match.
std::vector<std::int32_t> texts_to_ints(std::span<const std::string_view> texts) {
    std::vector<std::int32_t> out;
    out.reserve(texts.size());
    for (std::string_view t : texts) out.push_back(i32_of_text(t));
    return out;
}

}  // namespace tessark
