/*
 * Reads, writes and re-encodes the bodies of XRECORD objects, whose data is a run of items: a
 * 16-bit little-endian group code, then a value laid out as that code demands. Reading and writing
 * share the template xrecord_fields, so both follow one order: byte count, item bytes, cloning
 * flag, references. After a read the model holds the raw bytes as well as the parsed items, and
 * its changed flag steers which of the two a later write starts from. The descriptor functions at
 * the end copy an untouched record whole where they can, merge material values into it before a
 * write, and queue the records it refers to.
 */
#include "io/dwg/records/codec/handle_codec.hpp"
#include "io/dwg/records/objects/xrecord.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "document/table.hpp"
#include "io/dwg/dwg_stream_readers/bit_reader.hpp"
#include "platform/encoding.hpp"

namespace tessark {

namespace {

using ItemForm = XRecordItemForm;

bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }

ItemForm item_form(int code) { return xrecord_item_form(code); }

}  // namespace

// The form of an item's value, by its group code (the first rule that matches).
XRecordItemForm xrecord_item_form(int code) {
    // The handle rule has to come first, because its single codes lie inside or beside later
    // ranges: 5 would otherwise match 0 to 9 and be taken for text. Negative codes count as
    // handles too.
    if (code < 0 || code == 5 || code == 105 || in(code, 320, 369) || in(code, 390, 399) || code == 480 ||
        code == 481 || code == 1005)
        return ItemForm::Handle;
    if (in(code, 0, 9) || in(code, 100, 102) || in(code, 300, 309) || in(code, 410, 419) || in(code, 430, 439) ||
        in(code, 470, 479) || code == 999 || in(code, 1000, 1003))
        return ItemForm::Text;
    if (code == 1004) return ItemForm::Binary;
    if (code == 1071) return ItemForm::Int32;
    if (code == 1070) return ItemForm::Int16;
    // Three doubles are stored for these codes. The runs stop around the plain doubles: 37 is a
    // point but 38 is a double, and 1040 to 1042 are doubles between two point runs.
    if (in(code, 10, 37) || in(code, 110, 139) || in(code, 210, 269) || in(code, 1010, 1039) || in(code, 1043, 1069))
        return ItemForm::Point;
    if (in(code, 38, 59) || in(code, 140, 149) || in(code, 460, 469) || in(code, 1040, 1042)) return ItemForm::Double;
    if (in(code, 150, 169)) return ItemForm::Int64;
    if (in(code, 60, 79) || in(code, 170, 179) || in(code, 270, 279) || in(code, 370, 389) || in(code, 400, 409))
        return ItemForm::Int16;
    if (in(code, 80, 99) || in(code, 420, 429) || in(code, 440, 459)) return ItemForm::Int32;
    if (in(code, 280, 289)) return ItemForm::Byte;
    if (in(code, 290, 299)) return ItemForm::Bool;
    if (in(code, 310, 319)) return ItemForm::Binary;
    // An unknown code, such as 103, has no known size, so a walk over item bytes cannot step past
    // it and has to stop there.
    return ItemForm::Unknown;
}

namespace {

// Bytes of a fixed-size value; 0 for texts, binary chunks and unknown codes.
std::size_t fixed_size(ItemForm f) {
    // Text and Binary carry their length in the data, so callers deal with those forms before they
    // rely on this size.
    switch (f) {
        case ItemForm::Handle: case ItemForm::Double: case ItemForm::Int64: return 8;
        case ItemForm::Point: return 24;
        case ItemForm::Int32: return 4;
        case ItemForm::Int16: return 2;
        case ItemForm::Byte: case ItemForm::Bool: return 1;
        default: return 0;
    }
}

// Builds a number from n bytes, lowest byte first: 4A 01 gives 0x014A, which is 330. The caller
// must have checked that at + n lies within the bytes, and n may be 8 at most, or the shift would
// exceed the 64 bits of the result.
std::uint64_t le(std::span<const std::uint8_t> b, std::size_t at, std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(b[at + i]) << (8 * i);
    return v;
}

// The bits are gathered as an integer and then copied over, so the result does not hang on
// alignment or on the byte order of the machine.
double le_double(std::span<const std::uint8_t> b, std::size_t at) {
    const std::uint64_t bits = le(b, at, 8);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// The inverse of le: 330 in two bytes goes out as 4A 01. Bits above the n lowest bytes are
// dropped, which is how negative numbers cast to unsigned keep their two's complement form.
void put_le(std::vector<std::uint8_t>& out, std::uint64_t v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put_double(std::vector<std::uint8_t>& out, double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    put_le(out, bits, 8);
}

// A code-page text: the bytes after the length and code-page byte.
std::string decode_code_page_text(std::span<const std::uint8_t> bytes, std::uint8_t code_page) {
    return decode_text_bytes(encoding_for_code_page(code_page), bytes);
}

// Works on whole units, so an odd last byte would be ignored. The callers pass an even count,
// since text_extent measures this form as 2 plus twice the unit count.
std::string decode_utf16_units(std::span<const std::uint8_t> bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(le(bytes, 2 * i, 2));
    return platform::utf16_to_utf8(units);
}

void put_text(std::vector<std::uint8_t>& out, const std::string& text, bool unicode, Encoding encoding,
              std::uint8_t code_page) {
    // The two forms count differently: the UTF-16 length is in units, not bytes, while the
    // code-page length is in bytes and leaves out the code-page byte that follows it.
    if (unicode) {
        std::u16string units = platform::utf8_to_utf16(text);
        // The length field has 16 bits. Cutting the text to 65535 units keeps the count equal to
        // what follows, so a reader finds the next item where it expects it.
        if (units.size() > 65535) units.resize(65535);
        put_le(out, units.size(), 2);
        for (char16_t u : units) put_le(out, u, 2);
    } else {
        // Characters that the encoding lacks become escapes, which take more bytes than one
        // character, so the length is measured and cut only after encoding.
        std::vector<std::uint8_t> bytes = platform::encode(encoding, text, platform::Unencodable::UnicodeEscape);
        if (bytes.size() > 65535) bytes.resize(65535);
        put_le(out, bytes.size(), 2);
        out.push_back(code_page);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
}

// The length of the text value at `at` (its length field included), or 0
// when it does not fit.
std::size_t text_extent(std::span<const std::uint8_t> d, std::size_t at, bool unicode) {
    // A length of 3 gives 2 + 2 * 3 = 8 bytes in the UTF-16 form and 3 + 3 = 6 in the code-page
    // form. An empty text still takes 2 or 3 bytes, so 0 can only mean failure. The position must
    // not lie past the end, because the unsigned subtraction would wrap.
    if (unicode) {
        if (d.size() - at < 2) return 0;
        const std::size_t n = 2 + 2 * le(d, at, 2);
        return d.size() - at >= n ? n : 0;
    }
    if (d.size() - at < 3) return 0;
    const std::size_t n = 3 + le(d, at, 2);
    return d.size() - at >= n ? n : 0;
}

// The reference kind of a stored code; the offset codes (6 and up) name no kind.
std::uint8_t kind_of_reference_code(std::uint8_t code) { return code <= 5 ? reference_kind_of_code(code) : 0; }

// Maps the four decades of pointer groups to DWG reference codes: 330 to 339 give 4 (soft
// pointer), 340 to 349 give 5 (hard pointer), 350 to 359 give 2 (soft owner) and 360 to 369 give 3
// (hard owner). It is meant for codes that pass is_pointer_code; others would fall into the outer
// branches.
std::uint8_t code_of_pointer(int group_code) {
    if (group_code <= 339) return 4;
    if (group_code <= 349) return 5;
    if (group_code <= 359) return 2;
    return 3;
}

// Only these items pair up with the references stored after the body. Other handle codes, such as
// 320 or 1005, have their value in the item bytes alone and use up no reference.
bool is_pointer_code(int code) { return in(code, 330, 369); }

// Converts whichever numeric or handle alternative the value holds. Texts, points and binary
// chunks give zero, so an item whose value does not suit its code is still written with the width
// that its code demands.
template <class T>
T number_of(const GroupValue& v) {
    return std::visit(
        [](const auto& x) -> T {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, HandleValue>)
                return static_cast<T>(x.value);
            else if constexpr (std::is_arithmetic_v<X>)
                return static_cast<T>(x);
            else
                return T{};
        },
        v);
}

}  // namespace

std::uint8_t code_page_number_of(Encoding encoding) {
    return static_cast<std::uint8_t>(code_page_number_for_encoding(encoding));
}

// Stops at the first item that has an unknown code or does not fit, and returns the items before
// it. The flag is cleared up front so that these early returns leave it false.
std::vector<GroupPair> parse_xrecord_items(std::span<const std::uint8_t> d, bool unicode, bool& complete) {
    std::vector<GroupPair> items;
    std::size_t at = 0;
    complete = false;
    // Each value is checked against the bytes left before the position moves on, so the position
    // never passes the end and this subtraction cannot wrap.
    while (d.size() - at >= 2) {
        // The code is signed: stored bytes FF FF give -1, which takes the handle form, and not
        // 65535, which would be unknown.
        const int code = static_cast<std::int16_t>(le(d, at, 2));
        const ItemForm form = item_form(code);
        const std::size_t v = at + 2;
        const std::size_t left = d.size() - v;
        GroupPair item{code, {}};
        std::size_t used = 0;
        switch (form) {
            case ItemForm::Unknown: return items;
            case ItemForm::Text: {
                used = text_extent(d, v, unicode);
                if (used == 0) return items;
                item.value = unicode ? decode_utf16_units(d.subspan(v + 2, used - 2))
                                     : decode_code_page_text(d.subspan(v + 3, used - 3), d[v + 2]);
                break;
            }
            case ItemForm::Binary: {
                // One length byte precedes the chunk. It is checked to exist before it is read,
                // which also keeps left - 1 from wrapping.
                if (left < 1 || left - 1 < d[v]) return items;
                used = 1 + d[v];
                item.value = std::vector<std::uint8_t>(d.begin() + static_cast<std::ptrdiff_t>(v + 1),
                                                       d.begin() + static_cast<std::ptrdiff_t>(v + used));
                break;
            }
            default: {
                used = fixed_size(form);
                // A value cut off by the end of the data is dropped whole, never read in part.
                if (left < used) return items;
                switch (form) {
                    case ItemForm::Handle: item.value = HandleValue{le(d, v, 8)}; break;
                    case ItemForm::Double: item.value = le_double(d, v); break;
                    case ItemForm::Int64: item.value = static_cast<std::int64_t>(le(d, v, 8)); break;
                    case ItemForm::Point: item.value = Vector3{le_double(d, v), le_double(d, v + 8), le_double(d, v + 16)}; break;
                    case ItemForm::Int32: item.value = static_cast<std::int32_t>(le(d, v, 4)); break;
                    case ItemForm::Int16: item.value = static_cast<std::int16_t>(le(d, v, 2)); break;
                    // The byte is widened without a sign, so C8 gives 200 and not a negative
                    // number.
                    case ItemForm::Byte: item.value = static_cast<std::int16_t>(d[v]); break;
                    case ItemForm::Bool: item.value = d[v] != 0; break;
                    default: break;
                }
            }
        }
        items.push_back(std::move(item));
        at = v + used;
    }
    // A stray byte at the end is enough to make this false: a group 70 item takes 2 + 2 bytes, so
    // with 5 bytes of data the walk ends at 4. Empty data counts as complete.
    complete = at == d.size();
    return items;
}

// The inverse of parse_xrecord_items. A value of the wrong type is written as empty or zero in the
// layout of its code, so the items after it stay readable.
std::vector<std::uint8_t> encode_xrecord_items(const std::vector<GroupPair>& items, bool unicode, Encoding encoding) {
    std::vector<std::uint8_t> out;
    const std::uint8_t code_page = code_page_number_of(encoding);
    for (const GroupPair& item : items) {
        // The code is narrowed as a reader will see it after taking two bytes, so the form chosen
        // here is the one that the reader will derive.
        const ItemForm form = item_form(static_cast<std::int16_t>(item.code));
        if (form == ItemForm::Unknown) continue;  // a code the record cannot carry
        put_le(out, static_cast<std::uint16_t>(item.code), 2);
        switch (form) {
            case ItemForm::Text: {
                const std::string* s = std::get_if<std::string>(&item.value);
                put_text(out, s ? *s : std::string(), unicode, encoding, code_page);
                break;
            }
            case ItemForm::Binary: {
                const auto* b = std::get_if<std::vector<std::uint8_t>>(&item.value);
                // The length field is a single byte, so at most 255 bytes of a chunk are written:
                // a chunk of 300 goes out as length 255 and its first 255 bytes.
                const std::size_t n = b ? std::min<std::size_t>(b->size(), 255) : 0;
                out.push_back(static_cast<std::uint8_t>(n));
                if (n) out.insert(out.end(), b->begin(), b->begin() + static_cast<std::ptrdiff_t>(n));
                break;
            }
            case ItemForm::Point: {
                const auto* p = std::get_if<Vector3>(&item.value);
                const Vector3 v = p ? *p : Vector3{};
                put_double(out, v.x);
                put_double(out, v.y);
                put_double(out, v.z);
                break;
            }
            case ItemForm::Double: put_double(out, number_of<double>(item.value)); break;
            case ItemForm::Handle:
            case ItemForm::Int64: put_le(out, number_of<std::uint64_t>(item.value), 8); break;
            // Passing through a signed 64-bit value keeps negative numbers intact: -1 becomes FF
            // FF FF FF here and FF FF for a 16-bit item.
            case ItemForm::Int32: put_le(out, static_cast<std::uint32_t>(number_of<std::int64_t>(item.value)), 4); break;
            case ItemForm::Int16: put_le(out, static_cast<std::uint16_t>(number_of<std::int64_t>(item.value)), 2); break;
            case ItemForm::Byte: out.push_back(static_cast<std::uint8_t>(number_of<std::int64_t>(item.value))); break;
            case ItemForm::Bool: out.push_back(number_of<std::int64_t>(item.value) != 0 ? 1 : 0); break;
            case ItemForm::Unknown: break;
        }
    }
    return out;
}

std::vector<std::uint8_t> recode_xrecord_data(std::span<const std::uint8_t> d, bool source_unicode,
                                              bool target_unicode, Encoding target_encoding,
                                              std::uint8_t target_code_page) {
    // With the same text form on both sides nothing is re-encoded, not even for another target
    // code page: each code-page text names its own page in the byte after its length, so it stays
    // decodable.
    if (source_unicode == target_unicode) return {d.begin(), d.end()};
    std::vector<std::uint8_t> out;
    out.reserve(d.size() + d.size() / 2);
    std::size_t at = 0;
    // Appends everything from a position to the end as it stands. It is used where the walk cannot
    // go on, so that no bytes of the record are lost.
    auto rest = [&](std::size_t from) { out.insert(out.end(), d.begin() + static_cast<std::ptrdiff_t>(from), d.end()); };
    while (d.size() - at >= 2) {
        const int code = static_cast<std::int16_t>(le(d, at, 2));
        const ItemForm form = item_form(code);
        const std::size_t v = at + 2;
        const std::size_t left = d.size() - v;
        if (form == ItemForm::Unknown) {
            rest(at);
            return out;
        }
        if (form == ItemForm::Text) {
            const std::size_t used = text_extent(d, v, source_unicode);
            if (used == 0) {
                rest(at);
                return out;
            }
            // Only texts change their size. "AB" takes 2 + 1 + 2 = 5 bytes in the code-page form
            // and 2 + 4 = 6 in the UTF-16 form, so the output has to be built anew and cannot be
            // patched in place.
            const std::string text = source_unicode ? decode_utf16_units(d.subspan(v + 2, used - 2))
                                                    : decode_code_page_text(d.subspan(v + 3, used - 3), d[v + 2]);
            put_le(out, static_cast<std::uint16_t>(code), 2);
            put_text(out, text, target_unicode, target_encoding, target_code_page);
            at = v + used;
            continue;
        }
        // When no byte is left for the length of a binary chunk, the size is taken as 1, which
        // exceeds the 0 bytes left and leads into the branch for cut-off items.
        const std::size_t used = form == ItemForm::Binary ? (left >= 1 ? 1 + d[v] : 1) : fixed_size(form);
        if (left < used) {
            rest(at);
            return out;
        }
        // The copy starts at the group code, so code and value go over together, unconverted.
        out.insert(out.end(), d.begin() + static_cast<std::ptrdiff_t>(at),
                   d.begin() + static_cast<std::ptrdiff_t>(v + used));
        at = v + used;
    }
    // At most one byte is left here, too few for a group code; it is carried over as well.
    rest(at);
    return out;
}

namespace {

// The item bytes written for the target: the bytes as read when the items
// are unchanged (their texts re-encoded when exactly one of the source
// version and the target is AC1021 or later), else the items encoded anew.
// Bytes that differ from those read are made in `made`; those read are
// given as they are, uncopied.
const std::vector<std::uint8_t>& data_to_write(const RecordContext& ctx, const XRecord& x,
                                               std::vector<std::uint8_t>& made) {
    const bool target_unicode = ctx.r2007_plus();
    // The second half covers a record that is marked changed but has no items: its bytes are still
    // used as read. So items are encoded only when there are items and they were changed or no
    // bytes were read.
    if ((!x.changed && !x.data.empty()) || (x.items.empty() && !x.data.empty())) {
        // When the source version is unknown the text form of the bytes is unknown too, so they
        // are passed on without conversion.
        const bool source_known = ctx.source_version != DwgVersion::Unknown;
        const bool source_unicode = ctx.source_version >= DwgVersion::AC1021;
        if (source_known && source_unicode != target_unicode)
            return made = recode_xrecord_data(x.data, source_unicode, target_unicode, ctx.encoding,
                                              code_page_number_of(ctx.encoding));
        return x.data;
    }
    made.clear();
    if (!x.items.empty()) made = encode_xrecord_items(x.items, target_unicode, ctx.encoding);
    return made;
}

// The references written after the body: as read while the record is
// unchanged; else one per pointer item (its handle, the code it was read
// with or the code of its group), then the rest of those read.
std::vector<HandleReference> references_to_write(const XRecord& x) {
    // A reference with no stored kind counts as kind 3, so a handle added to the list without a
    // kind still gets a code.
    auto code_at = [&](std::size_t i) {
        return reference_code_of_kind(i < x.trailing_kinds.size() ? x.trailing_kinds[i] : std::uint8_t{3});
    };
    std::vector<HandleReference> refs;
    // Counts the pointer items that have been given a reference, and so doubles as the index of
    // the matching slot in the trailing list: take_read_items pairs the nth pointer item with the
    // nth reference.
    std::size_t n = 0;
    if (!x.references_kept || x.changed) {
        for (const GroupPair& item : x.items) {
            if (!is_pointer_code(item.code)) continue;
            Handle h = 0;
            // The item's own handle wins, since it may have been edited. The handle read for the
            // slot serves only when the item holds no handle value.
            if (const auto* hv = std::get_if<HandleValue>(&item.value))
                h = hv->value;
            else if (n < x.trailing_handles.size())
                h = x.trailing_handles[n];
            refs.push_back({n < x.trailing_handles.size() ? code_at(n) : code_of_pointer(item.code), h});
            ++n;
        }
    }
    // For an unchanged record n is still 0 and the whole list is written. With two pointer items
    // and three references read, a changed record takes the first two from the items and only the
    // third from here.
    for (std::size_t i = n; i < x.trailing_handles.size(); ++i) refs.push_back({code_at(i), x.trailing_handles[i]});
    return refs;
}

// Reading: at most the bytes left before the record's string data or handle
// stream, which may follow in the same bytes.
std::size_t within_data(RecordReadCodec& c, std::size_t n) {
    const ObjectReader& r = c.reader();
    // An end position of zero or less sets no bound, so the count is used as given.
    if (r.main_end_bit <= 0) return n;
    const auto pos = static_cast<std::int64_t>(r.main.position());
    // Only whole bytes count: with 100 bits left, a count of 20 is cut to 12. A position at or
    // past the end gives 0 instead of a negative number.
    return std::min<std::size_t>(n, r.main_end_bit > pos ? static_cast<std::size_t>((r.main_end_bit - pos) / 8) : 0);
}

// The references after the body: reading takes them up to the first null
// one or the end of the handle stream; writing gives each.
template <class C, class V>
void trailing_references(C& c, V& refs) {
    if constexpr (C::kReading) {
        refs.clear();
        BitReader& handles = c.reader().handle_reader();
        // A handle reference takes at least one byte, 4 bits of code and 4 bits of length, so
        // fewer than 8 bits can only be padding.
        while (handles.remaining_bits() >= 8) {
            HandleReference ref;
            c.h(ref);
            // The null reference ends the list and is not stored, so it does not come back when
            // the list is written.
            if (ref.handle == 0) break;
            refs.push_back(ref);
        }
    } else {
        for (const HandleReference& ref : refs) c.h(ref);
    }
}

// After reading: the typed items, the references kept with their kinds and
// the pointer items (codes 330 to 369) set from them in order.
void take_read_items(const RecordContext& ctx, XRecord& x, const std::vector<HandleReference>& refs) {
    // Needs the item bytes to be in the record already, and the references to be in stream order,
    // because both lists are matched by position alone.
    bool complete = false;
    x.items = parse_xrecord_items(x.data, ctx.r2007_plus(), complete);
    x.parse_complete = complete;
    x.trailing_handles.clear();
    x.trailing_kinds.clear();
    for (const HandleReference& ref : refs) {
        x.trailing_handles.push_back(ref.handle);
        x.trailing_kinds.push_back(kind_of_reference_code(ref.code));
    }
    std::size_t next = 0;
    for (GroupPair& item : x.items) {
        if (!is_pointer_code(item.code)) continue;
        // When the references run out, the remaining pointer items keep the handles that were
        // parsed from their bytes.
        if (next == x.trailing_handles.size()) break;
        item.value = HandleValue{x.trailing_handles[next++]};
    }
    // These two flags mark the bytes and references as fit to be written back as read. Code that
    // edits the items has to set the changed flag, or a write will put out the old bytes.
    x.references_kept = true;
    x.changed = false;
}

template <class C, class X>
void xrecord_fields(C& c, X& x) {
    // When writing, the data below may be a reference to this vector, so it has to live until the
    // bytes have been written.
    std::vector<std::uint8_t> made;
    auto& data = [&]() -> auto& {
        if constexpr (C::kReading) return x.data;
        else return data_to_write(c.ctx(), x, made);
    }();
    // Every item byte takes eight bits of the record.
    std::size_t n = c.count_bl(data.size(), 8);
    // The count comes from the file and may claim more than the record has, so it is cut before
    // the bytes are read.
    if constexpr (C::kReading) n = within_data(c, n);
    c.bytes(data, n);
    if (c.ctx().r2000_plus()) {
        // The flag is 16 bits wide in the stream but a byte in the model, hence the local. Values
        // outside 0 to 5 are read as 0.
        std::int16_t cloning = x.cloning_flag;
        c.bs(cloning);
        if constexpr (C::kReading) x.cloning_flag = cloning >= 0 && cloning < 6 ? static_cast<std::uint8_t>(cloning) : 0;
    } else if constexpr (C::kReading) {
        x.cloning_flag = 0;
    }
    // The references come last in both directions. When reading, the items are built only after
    // them, since pointer items take their handles from this list.
    std::vector<HandleReference> refs;
    if constexpr (!C::kReading) refs = references_to_write(x);
    trailing_references(c, refs);
    if constexpr (C::kReading) take_read_items(c.ctx(), x, refs);
}

}  // namespace

void read_body(RecordReadCodec& c, XRecord& x) { xrecord_fields(c, x); }
void write_body(RecordWriteCodec& c, const XRecord& x) { xrecord_fields(c, x); }
// The references the record stores after its data are worked out from its
// pointer items and its trailing list: those are what the model keeps.
void visit_body(RecordHandleCodec& c, XRecord& x) {
    // After a read the same handle can stand in a pointer item and in the trailing list; it is
    // then passed once for each place.
    for (GroupPair& item : x.items)
        if (auto* h = std::get_if<HandleValue>(&item.value)) c.h(h->value, 5);
    for (Handle& h : x.trailing_handles) c.h(h, 5);
}

bool has_advanced_material_values(const Material& m) {
    // A material that came with such a record keeps one, even when all its values equal the
    // defaults tested below.
    if (m.from_advmaterial) return true;
    // The defaults are 1.0 for the four factors and for 465, and zero or false for the other
    // numbers and flags; one departure is enough. The first factor is tested in the last line, so
    // this loop starts at 1.
    for (std::size_t i = 1; i < 4; ++i)
        if (!(m.advanced_460_to_463[i] == 1.0)) return true;
    if (m.advanced_290) return true;
    if (!(m.advanced_464 == 0.0)) return true;
    if (m.advanced_270 != 0 || m.advanced_271 != 0) return true;
    if (!(m.advanced_465 == 1.0)) return true;
    // A seventh map that equals the default map says nothing new and does not count.
    if (m.seventh_map && !(*m.seventh_map == default_material_map())) return true;
    return m.advanced_293 || m.advanced_272 != 0 || m.advanced_273 != 0 || !(m.advanced_460_to_463[0] == 1.0);
}

std::vector<GroupPair> merge_advanced_material_items(std::vector<GroupPair> items, const Material& m) {
    // The four factors are held as fractions and stored as percentages: 0.25 becomes 25.0 under
    // its group code.
    const GroupPair values[] = {
        {460, m.advanced_460_to_463[0] * 100.0}, {461, m.advanced_460_to_463[1] * 100.0},
        {462, m.advanced_460_to_463[2] * 100.0}, {463, m.advanced_460_to_463[3] * 100.0},
        {290, m.advanced_290},                   {270, m.advanced_270},
        {464, m.advanced_464},                   {293, m.advanced_293},
        {272, m.advanced_272},                   {273, m.advanced_273},
    };
    for (const GroupPair& v : values) {
        // Only the first item of a code is replaced, in its place, so the order of the existing
        // items holds. Codes not yet present are appended in the order of the table above.
        const auto it = std::find_if(items.begin(), items.end(), [&](const GroupPair& p) { return p.code == v.code; });
        if (it != items.end())
            it->value = v.value;
        else
            items.push_back(v);
    }
    return items;
}

namespace object_descriptors {

namespace {

// Null handles and handles without an object in the document both give false, so callers can test
// a reference before they queue it.
bool in_document(const ObjectWriter& w, Handle h) { return h != 0 && w.doc().objects.contains(h); }

// The material whose "ADVMATERIAL" record this is, when it has values the
// record must carry.
const Material* advanced_material_of(const ObjectWriter& w, const XRecord& x) {
    // The link runs over the dictionary: the record's owner must be a dictionary that lists this
    // very record under the name, and the material is one whose extension dictionary is that same
    // owner.
    const auto owner = w.doc().objects.find(x.owner_handle);
    if (owner == w.doc().objects.end()) return nullptr;
    const Dictionary* dict = owner->second.get_if<Dictionary>();
    if (!dict) return nullptr;
    const bool named = std::any_of(dict->entries.begin(), dict->entries.end(), [&](const DictionaryEntry& e) {
        return e.handle == x.handle && e.name.size() == 11 && equals_ignore_ascii_case(e.name, "ADVMATERIAL");
    });
    if (!named) return nullptr;
    const Material* found = nullptr;
    Handle least = 0;
    // If several materials share the dictionary, the one with the smallest handle is taken, so the
    // choice does not depend on the order in which the map is walked.
    for (const auto& [h, object] : w.doc().objects) {
        const Material* m = object.get_if<Material>();
        if (m && m->links.xdictionary == x.owner_handle && has_advanced_material_values(*m) && (!found || h < least)) {
            found = m;
            least = h;
        }
    }
    return found;
}

// The material whose advanced values the record takes when written: only a
// record written from its items (changed, or without bytes as read) takes
// them.
const Material* material_to_merge(const ObjectWriter& w, const XRecord& x) {
    return x.changed || x.data.empty() ? advanced_material_of(w, x) : nullptr;
}

}  // namespace

// Keeps the whole record with its version and the size of its handle stream, which is what copied
// needs to put it out again without encoding it.
void XRecordDescriptor::after_read(XRecord& x, ObjectReadArgs& a) {
    x.source.source_bytes = a.reader.copy_record_bytes();
    x.source.handle_stream_bits = a.reader.handle_stream_bits;
    x.source.source_version = static_cast<std::uint8_t>(a.out.source_version);
}

// Returns true only when the raw record has been put out. An edited record, one without kept
// bytes, one read from another version or one whose copy is refused gives false, with nothing
// queued.
bool XRecordDescriptor::copied(ObjectWriter& w, const XRecord& x) {
    if (x.changed || x.source.source_bytes.empty() ||
        (x.source.source_version != kNoDwgVersion && x.source.source_version != static_cast<std::uint8_t>(w.version)) ||
        copy_refused(w, x.handle))
        return false;
    // A raw copy bypasses after_write, so the objects it refers to, and its extension dictionary,
    // are queued here; otherwise the copied bytes could point at records that were never written.
    for (Handle h : x.trailing_handles)
        if (in_document(w, h)) queue_record(w, h);
    if (x.links.xdictionary && in_document(w, *x.links.xdictionary)) queue_record(w, *x.links.xdictionary);
    copy_raw_record(w, x.handle, x.source.source_bytes, x.source.handle_stream_bits);
    return true;
}

// Asks the same question as before_write without touching the record, so the two cannot disagree
// on whether a merge is due.
bool XRecordDescriptor::changes_before_write(const XRecord& x, const ObjectWriter& w) {
    return material_to_merge(w, x) != nullptr;
}

void XRecordDescriptor::before_write(XRecord& x, const ObjectWriter& w) {
    if (const Material* m = material_to_merge(w, x)) {
        x.items = merge_advanced_material_items(std::move(x.items), *m);
        // Marks the items as newer than any bytes read, so that references_to_write works from the
        // merged items too.
        x.changed = true;
    }
}

// Both lists are walked because an edited pointer item can hold a handle that the trailing list
// lacks. Handles under codes outside 330 to 369 are not followed.
void XRecordDescriptor::after_write(ObjectWriter& w, const XRecord& x) {
    for (Handle h : x.trailing_handles)
        if (in_document(w, h)) queue_record(w, h);
    for (const GroupPair& item : x.items)
        if (const auto* hv = std::get_if<HandleValue>(&item.value); hv && item.code >= 330 && item.code <= 369)
            if (in_document(w, hv->value)) queue_record(w, hv->value);
}

}  // namespace object_descriptors

}  // namespace tessark
