/*
 * Decodes a property-set stream into sections of typed values and writes such a set back to bytes.
 * Reading goes from the stream header to the section table, from there to each section's list of
 * ids and offsets, and then by type code to the single values. Strings are decoded twice, because
 * the property that names their code page can stand anywhere in the list. Writing returns the
 * stored bytes while the set still equals the copy taken at decoding; otherwise the layout is
 * rebuilt and lengths and offsets are filled in once known. Section offsets count from the
 * stream's start, value offsets from their section's start.
 */
#include "vba/property_set.hpp"

#include <algorithm>

#include "io/byte_io.hpp"
#include "platform/encoding.hpp"
#include "vba/code_pages.hpp"
#include "vba/vba_project.hpp"

namespace tessark {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Span = std::span<const std::uint8_t>;

// Counts come from the file, so they are bounded before memory or loops depend on them: a section
// with more properties is refused, while vector and dictionary counts are cut down to this limit.
constexpr std::uint32_t kMaxCount = 1'000'000;
constexpr std::uint32_t kMaxSections = 64;
constexpr std::uint16_t kUtf16CodePage = 1200;

// Rounds up to a multiple of 4: 9 gives 12, 12 stays 12. The 64-bit type keeps a 32-bit length
// near its maximum from wrapping to a small number when 3 is added.
std::uint64_t round4(std::uint64_t v) { return (v + 3) & ~std::uint64_t{3}; }

// Keeps the type word beside the bytes, so that serialize_property_value can write back a value
// nothing here interprets.
PropertyValue raw_value(Span bytes, std::uint32_t type) {
    return PropertyValue{prop::RawValue{chunk_stream_data(bytes), type}};
}

// Under 1200 the text stops at the first zero unit; under other code pages only trailing zeros go,
// so a zero in the middle survives. Bytes in which a byte order mark is detected take the second
// path even under 1200.
std::string lpstr_decode(Span stored, std::uint16_t code_page) {
    // Code page 1200 strings are UTF-16LE and end in a zero unit.
    if (code_page == kUtf16CodePage && !platform::detect_bom(stored)) return decode_utf16le_until_zero(stored);
    // Writers pad strings with zeros to a multiple of 4 ("My Title\0\0\0"):
    // every trailing zero character is padding.
    std::string text = property_codepage_converter(stored, code_page);
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

// The terminator is part of the result and so of the length the caller writes: "A" becomes 41 00
// 00 00 under 1200 and 41 00 under 1252.
Bytes lpstr_encode(std::string_view text, std::uint16_t code_page) {
    Bytes out;
    if (code_page == kUtf16CodePage) {
        for (char16_t u : platform::utf8_to_utf16(text)) le::put_u16(out, static_cast<std::uint16_t>(u));
        le::put_u16(out, 0);
        return out;
    }
    out = encode_with_code_page(text, code_page);
    out.push_back(0);
    return out;
}

// Decodes again from the stored bytes, not from the text, so a wrong first decoding loses nothing.
// The text and code page are set together with their as-read copies, which keeps the string
// counted as unchanged. It must therefore run before any edit, since it would overwrite one.
void redecode_strings(PropertyValue& v, std::uint16_t code_page) {
    if (auto* s = std::get_if<prop::LpStr>(&v.value)) {
        s->text = lpstr_decode(join_stream_chunks(s->bytes_as_read), code_page);
        s->text_as_read = s->text;
        s->code_page = s->code_page_as_read = code_page;
    } else if (auto* vec = std::get_if<prop::Vector>(&v.value)) {
        for (auto& e : vec->elements) redecode_strings(e, code_page);
    }
}

// The first property with id 1 decides, even when its type is not an integer; then, as when there
// is none, the result is 1252. Only the 16-bit signed form is reinterpreted: -535 stored as I4 is
// out of range and gives 1252.
std::uint16_t section_code_page(const PropertySection& section) {
    for (const auto& p : section.properties) {
        if (p.id != 1) continue;
        const auto& v = p.value.value;
        // A code page stored as a signed 16-bit integer is the same 16 bits:
        // 65001 (UTF-8) reads as -535 there.
        if (const auto* a = std::get_if<prop::I2>(&v)) return static_cast<std::uint16_t>(a->value);
        if (const auto* b = std::get_if<prop::UI2>(&v)) return b->value;
        if (const auto* c = std::get_if<prop::I4>(&v))
            return c->value >= 0 && c->value < 65536 ? static_cast<std::uint16_t>(c->value) : 1252;
        if (const auto* d = std::get_if<prop::UI4>(&v)) return d->value < 65536 ? static_cast<std::uint16_t>(d->value) : 1252;
        return 1252;
    }
    return 1252;
}

// A value's length is not stored in the list, so each value is taken to run up to the next higher
// offset, and the last one to the section's end. Any offset beyond the section fails the whole
// section.
std::optional<PropertySection> decode_section(Span stream, std::uint64_t offset, const std::array<std::uint8_t, 16>& fmtid) {
    if (!le::fits(stream.size(), offset, 4)) return std::nullopt;
    const auto off = static_cast<std::size_t>(offset);
    // A stored length that runs past the stream is cut to the bytes that are left. The 8 bytes
    // required next are the length field itself and the property count.
    const std::uint64_t length = std::min<std::uint64_t>(le::u32(stream, off), stream.size() - off);
    if (length < 8) return std::nullopt;
    const Span section = stream.subspan(off, static_cast<std::size_t>(length));
    const std::uint32_t count = le::u32(section, 4);
    if (count > kMaxCount) return std::nullopt;
    if (!le::fits(section.size(), 8, std::uint64_t{count} * 8)) return std::nullopt;

    struct Pair {
        std::uint32_t id;
        std::uint32_t offset;
        std::size_t listed;
    };
    std::vector<Pair> pairs;
    pairs.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        pairs.push_back({le::u32(section, 8 + 8 * std::size_t{i}), le::u32(section, 12 + 8 * std::size_t{i}), i});
    // Sorts indices instead of the pairs, because extents follow offset order while the result
    // must keep list order. With offsets 40 and 24 in a 64-byte section, the second property gets
    // bytes 24 to 40 and the first gets 40 to 64.
    std::vector<std::size_t> by_offset(pairs.size());
    for (std::size_t i = 0; i < by_offset.size(); ++i) by_offset[i] = i;
    // With equal offsets the stable sort keeps list order: the earlier property gets an empty span
    // and the last of them gets the bytes.
    std::stable_sort(by_offset.begin(), by_offset.end(),
                     [&](std::size_t a, std::size_t b) { return pairs[a].offset < pairs[b].offset; });

    PropertySection result;
    result.fmtid = fmtid;
    result.properties.resize(pairs.size());
    for (std::size_t k = 0; k < by_offset.size(); ++k) {
        const Pair& p = pairs[by_offset[k]];
        // An offset equal to the section's size passes and yields an empty value; a larger one
        // would be outside what subspan allows.
        if (p.offset > section.size()) return std::nullopt;
        const std::size_t end = k + 1 < by_offset.size() ? pairs[by_offset[k + 1]].offset : section.size();
        // Sorted offsets keep the end at or above the start, so the subtraction cannot wrap. The
        // next offset has not been checked yet, hence the cap at the section's size.
        const Span value = section.subspan(p.offset, std::min(end, section.size()) - p.offset);
        auto& slot = result.properties[p.listed];
        slot.id = p.id;
        // The value of id 0 is a dictionary that begins directly with its entry count, with no
        // type word before it.
        slot.value = p.id == 0 ? PropertyValue{read_property_dictionary(value)} : read_typed_property(value);
    }
    // Needs every slot filled: the code-page property may be listed after the strings it governs.
    const std::uint16_t code_page = section_code_page(result);
    for (auto& p : result.properties) redecode_strings(p.value, code_page);
    return result;
}

}  // namespace

// Here b starts after the type word, or at an element inside a vector. The size returned is what
// the value claims to take, which can exceed b: a string of length 100 with 10 bytes left reports
// 104, and that ends the caller's vector loop. A fixed-size value that is cut short is kept raw
// and takes all of b.
PropertyRead read_property_value(std::uint32_t type, Span b) {
    const std::size_t n = b.size();
    auto need = [&](std::size_t k) { return n >= k; };
    auto raw = [&] { return PropertyRead{raw_value(b, type), n}; };
    switch (type) {
        case 0: return {PropertyValue{prop::Empty{}}, 0};
        case 1: return {PropertyValue{prop::Null{}}, 0};
        case 2: return need(2) ? PropertyRead{PropertyValue{prop::I2{static_cast<std::int16_t>(le::u16(b, 0))}}, 2} : raw();
        case 3:
        // Both codes share one layout, so the code is stored with the value to tell them apart
        // when writing.
        case 10:
            return need(4) ? PropertyRead{PropertyValue{prop::I4{static_cast<std::int32_t>(le::u32(b, 0)), type}}, 4} : raw();
        case 4: {
            if (!need(4)) return raw();
            const std::uint32_t bits = le::u32(b, 0);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return {PropertyValue{prop::R4{f}}, 4};
        }
        case 5:
        case 7: return need(8) ? PropertyRead{PropertyValue{prop::R8{le::f64(b, 0), type}}, 8} : raw();
        case 11: return need(2) ? PropertyRead{PropertyValue{prop::Bool{le::u16(b, 0) != 0}}, 2} : raw();
        case 18: return need(2) ? PropertyRead{PropertyValue{prop::UI2{le::u16(b, 0)}}, 2} : raw();
        case 19: return need(4) ? PropertyRead{PropertyValue{prop::UI4{le::u32(b, 0)}}, 4} : raw();
        case 20: return need(8) ? PropertyRead{PropertyValue{prop::I8{static_cast<std::int64_t>(le::u64(b, 0))}}, 8} : raw();
        case 21: return need(8) ? PropertyRead{PropertyValue{prop::UI8{le::u64(b, 0)}}, 8} : raw();
        case 30: {
            if (!need(4)) return raw();
            const std::uint32_t len = le::u32(b, 0);
            const Span stored = b.subspan(4, std::min<std::size_t>(len, n - 4));
            prop::LpStr s;
            // 1252 is provisional. decode_section replaces it through redecode_strings, but a
            // value read by calling this function directly keeps it.
            s.text = s.text_as_read = lpstr_decode(stored, 1252);
            s.bytes_as_read = chunk_stream_data(stored);
            return {PropertyValue{std::move(s)}, std::uint64_t{len} + 4};
        }
        case 31: {
            if (!need(4)) return raw();
            // The length counts 16-bit units, not bytes, so it is doubled in 64 bits before it is
            // compared with the bytes at hand.
            const std::uint32_t chars = le::u32(b, 0);
            const Span stored = b.subspan(4, static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t{chars} * 2, n - 4)));
            return {PropertyValue{prop::LpWStr{decode_utf16le_until_zero(stored)}}, std::uint64_t{chars} * 2 + 4};
        }
        case 64: return need(8) ? PropertyRead{PropertyValue{prop::FileTime{le::u64(b, 0)}}, 8} : raw();
        case 65: {
            // Missing length bytes count as size 0, so a blob cut off here becomes an empty blob
            // and not a raw value.
            const std::uint32_t size = n >= 4 ? le::u32(b, 0) : 0;
            const std::size_t take = n >= 4 ? std::min<std::size_t>(size, n - 4) : 0;
            return {PropertyValue{prop::Blob{chunk_stream_data(b.subspan(std::min<std::size_t>(4, n), take))}},
                    std::uint64_t{size} + 4};
        }
        case 71: {
            const std::uint32_t size = n >= 4 ? le::u32(b, 0) : 0;
            const std::uint32_t format = n >= 8 ? le::u32(b, 4) : 0;
            const std::size_t avail = n >= 4 ? std::min<std::size_t>(size, n - 4) : 0;
            prop::ClipboardData c{format, {}};
            // The stored size includes the 4-byte format: size 10 means 6 data bytes, starting at
            // offset 8. Having avail at 4 or more also proves that b holds at least 8 bytes, so
            // the subspan starts inside it.
            if (avail >= 4) c.bytes = chunk_stream_data(b.subspan(8, avail - 4));
            return {PropertyValue{std::move(c)}, std::uint64_t{size} + 4};
        }
        case 72: {
            if (!need(16)) return raw();
            prop::Clsid c;
            std::copy_n(b.begin(), 16, c.value.begin());
            return {PropertyValue{c}, 16};
        }
        // An unknown type has no known length and takes everything left, so a vector of such
        // elements ends up with one raw element.
        default: return raw();
    }
}

PropertyValue read_typed_property(Span b) {
    if (b.size() < 4) return PropertyValue{prop::RawValue{{}, 0}};
    const std::uint32_t type = le::u32(b, 0);
    // Bit 0x1000 marks a vector and the low 12 bits give its element type: 0x101E is a vector of
    // type 30. Elements carry no type word of their own.
    if ((type & 0x1000) == 0) return read_property_value(type, b.subspan(4)).value;
    prop::Vector vec;
    vec.element_type = static_cast<std::uint16_t>(type & 0x0FFF);
    if (b.size() < 8) return PropertyValue{std::move(vec)};
    // Only the elements that the bytes hold are read: every element begins
    // inside the value and takes a multiple of 4 bytes (the last one perhaps
    // fewer), so there are never more elements than 4-byte units.
    const std::uint64_t count = std::min<std::uint64_t>({le::u32(b, 4), kMaxCount, (b.size() - 8 + 3) / 4});
    std::uint64_t pos = 8;
    // Elements of type 0 or 1 take no bytes, so pos stands still for them and only count ends the
    // loop.
    for (std::uint64_t i = 0; i < count && pos < b.size(); ++i) {
        PropertyRead r = read_property_value(vec.element_type, b.subspan(static_cast<std::size_t>(pos)));
        vec.elements.push_back(std::move(r.value));
        // Elements start on 4-byte boundaries: a string with 5 stored bytes takes 4 + 5 = 9 and
        // moves pos by 12.
        pos += round4(r.size);
    }
    return PropertyValue{std::move(vec)};
}

// A truncated entry ends the reading, and the entries before it are kept. Names are decoded as
// UTF-8 whatever the section's code page is.
PropertyDictionary read_property_dictionary(Span b) {
    PropertyDictionary dict;
    const std::size_t n = b.size();
    if (n < 4) return dict;
    const std::uint32_t count = std::min(le::u32(b, 0), kMaxCount);
    std::uint64_t pos = 4;
    while (pos + 3 < n && dict.entries.size() < count) {
        if (!le::fits(n, pos, 8)) break;
        const auto p = static_cast<std::size_t>(pos);
        const std::uint32_t id = le::u32(b, p);
        const std::uint32_t len = le::u32(b, p + 4);
        if (!le::fits(n, pos + 8, len)) break;
        std::string name = platform::decode(platform::Encoding::Utf8, b.subspan(p + 8, len));
        while (!name.empty() && name.back() == '\0') name.pop_back();
        dict.entries.push_back({std::move(name), id});
        // Padding is counted from the dictionary's start, as write_property_dictionary does: a
        // 3-byte name in the first entry ends at 4 + 8 + 3 = 15, so the next entry begins at 16.
        pos = round4(pos + 8 + len);
    }
    return dict;
}

// The header takes 28 bytes and each section-table entry 20, a 16-byte id and a 4-byte offset. One
// section that fails makes the whole set fail, so no caller sees a partial set.
std::optional<PropertySetStream> decode_property_set(Span b) {
    if (b.size() < 28 || b[0] != 0xFE || b[1] != 0xFF) return std::nullopt;
    PropertySetStream set;
    set.version = le::u16(b, 2);
    set.system_identifier = le::u32(b, 4);
    std::copy_n(b.begin() + 8, 16, set.clsid.begin());
    const std::uint32_t count = le::u32(b, 24);
    if (count > kMaxSections) return std::nullopt;
    if (!le::fits(b.size(), 28, std::uint64_t{count} * 20)) return std::nullopt;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = 28 + 20 * std::size_t{i};
        std::array<std::uint8_t, 16> fmtid{};
        std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(at), 16, fmtid.begin());
        auto section = decode_section(b, le::u32(b, at + 16), fmtid);
        if (!section) return std::nullopt;
        set.sections.push_back(std::move(*section));
    }
    // These copies are what unchanged() compares with, so they must be taken after the last
    // decoding step; a later change to the sections would count as an edit.
    set.sections_as_read = set.sections;
    set.clsid_as_read = set.clsid;
    set.system_identifier_as_read = set.system_identifier;
    set.version_as_read = set.version;
    set.stream_bytes_as_read = chunk_stream_data(b);
    return set;
}

// Appends only the value's bytes and returns the type code, which belongs in front of them;
// write_typed_property puts it there. The last branch takes whatever the earlier ones do not, at
// present RawValue.
std::uint32_t serialize_property_value(Bytes& out, const PropertyValue& value) {
    return std::visit(
        [&](const auto& v) -> std::uint32_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, prop::Empty>) {
                return 0;
            } else if constexpr (std::is_same_v<T, prop::Null>) {
                return 1;
            } else if constexpr (std::is_same_v<T, prop::I2>) {
                le::put_u16(out, static_cast<std::uint16_t>(v.value));
                return 2;
            } else if constexpr (std::is_same_v<T, prop::I4>) {
                le::put_u32(out, static_cast<std::uint32_t>(v.value));
                return v.type_code == 10 ? 10 : 3;
            } else if constexpr (std::is_same_v<T, prop::I8>) {
                le::put_u64(out, static_cast<std::uint64_t>(v.value));
                return 20;
            } else if constexpr (std::is_same_v<T, prop::UI2>) {
                le::put_u16(out, v.value);
                return 18;
            } else if constexpr (std::is_same_v<T, prop::UI4>) {
                le::put_u32(out, v.value);
                return 19;
            } else if constexpr (std::is_same_v<T, prop::UI8>) {
                le::put_u64(out, v.value);
                return 21;
            } else if constexpr (std::is_same_v<T, prop::R4>) {
                std::uint32_t bits;
                std::memcpy(&bits, &v.value, sizeof bits);
                le::put_u32(out, bits);
                return 4;
            } else if constexpr (std::is_same_v<T, prop::R8>) {
                le::put_f64(out, v.value);
                return v.type_code == 7 ? 7 : 5;
            } else if constexpr (std::is_same_v<T, prop::Bool>) {
                // Reading accepts any nonzero word as true, but writing has one form: a true read
                // from 1 goes out as 0xFFFF when the set is rebuilt.
                le::put_u16(out, v.value ? 0xFFFF : 0);
                return 11;
            } else if constexpr (std::is_same_v<T, prop::LpStr>) {
                // An unchanged string keeps its stored bytes exactly.
                const Bytes data = v.text == v.text_as_read && v.code_page == v.code_page_as_read
                                       ? join_stream_chunks(v.bytes_as_read)
                                       : lpstr_encode(v.text, v.code_page);
                le::put_u32(out, static_cast<std::uint32_t>(data.size()));
                out.insert(out.end(), data.begin(), data.end());
                return 30;
            } else if constexpr (std::is_same_v<T, prop::LpWStr>) {
                const std::u16string units = platform::utf8_to_utf16(v.text);
                // Counts units with the terminator, as the reader expects: "Hi" is written as 3,
                // followed by 6 bytes.
                le::put_u32(out, static_cast<std::uint32_t>(units.size() + 1));
                for (char16_t u : units) le::put_u16(out, static_cast<std::uint16_t>(u));
                le::put_u16(out, 0);
                return 31;
            } else if constexpr (std::is_same_v<T, prop::FileTime>) {
                le::put_u64(out, v.value);
                return 64;
            } else if constexpr (std::is_same_v<T, prop::Clsid>) {
                out.insert(out.end(), v.value.begin(), v.value.end());
                return 72;
            } else if constexpr (std::is_same_v<T, prop::Blob>) {
                const Bytes data = join_stream_chunks(v.bytes);
                le::put_u32(out, static_cast<std::uint32_t>(data.size()));
                out.insert(out.end(), data.begin(), data.end());
                return 65;
            } else if constexpr (std::is_same_v<T, prop::ClipboardData>) {
                const Bytes data = join_stream_chunks(v.bytes);
                le::put_u32(out, static_cast<std::uint32_t>(data.size() + 4));
                le::put_u32(out, v.format);
                out.insert(out.end(), data.begin(), data.end());
                return 71;
            } else if constexpr (std::is_same_v<T, PropertyDictionary>) {
                write_property_dictionary(out, v);
                return 0;
            } else if constexpr (std::is_same_v<T, prop::Vector>) {
                const std::size_t base = out.size();
                le::put_u32(out, static_cast<std::uint32_t>(v.elements.size()));
                for (const auto& e : v.elements) {
                    // The element's returned type code is dropped, since only the vector's
                    // element_type is written. Every element must therefore be of that type, or it
                    // would be read back wrongly.
                    serialize_property_value(out, e);
                    le::pad_to(out, base, 4);
                }
                return std::uint32_t{v.element_type} | 0x1000;
            } else {
                const Bytes data = join_stream_chunks(v.bytes);
                out.insert(out.end(), data.begin(), data.end());
                return v.type_word;
            }
        },
        value.value);
}

void write_typed_property(Bytes& out, const PropertyValue& value) {
    // The type is known only after the value is written, so a zero word holds its place. Its
    // position is kept as an index because out may reallocate as it grows.
    const std::size_t at = out.size();
    le::put_u32(out, 0);
    const std::uint32_t type = serialize_property_value(out, value);
    le::set_u32(out, at, type);
}

void write_property_dictionary(Bytes& out, const PropertyDictionary& dictionary) {
    const std::size_t base = out.size();
    le::put_u32(out, static_cast<std::uint32_t>(dictionary.entries.size()));
    for (const auto& e : dictionary.entries) {
        le::put_u32(out, e.id);
        // The length includes the zero byte but not the padding: "Ab" is stored with length 3,
        // then padded by one byte.
        le::put_u32(out, static_cast<std::uint32_t>(e.name.size() + 1));
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.push_back(0);
        le::pad_to(out, base, 4);
    }
}

std::vector<std::uint8_t> write_property_set_stream(const PropertySetStream& set) {
    if (set.unchanged()) return join_stream_chunks(set.stream_bytes_as_read);
    Bytes out;
    // In little-endian order this gives the bytes FE FF that decode_property_set checks for.
    le::put_u16(out, 0xFFFE);
    le::put_u16(out, set.version);
    le::put_u32(out, set.system_identifier);
    out.insert(out.end(), set.clsid.begin(), set.clsid.end());
    le::put_u32(out, static_cast<std::uint32_t>(set.sections.size()));
    for (const auto& s : set.sections) {
        out.insert(out.end(), s.fmtid.begin(), s.fmtid.end());
        le::put_u32(out, 0);
    }
    for (std::size_t i = 0; i < set.sections.size(); ++i) {
        const auto& s = set.sections[i];
        // Fills in the zero left in the table. Entry 1, for example, has its offset field at 28 +
        // 20 + 16 = 64.
        le::set_u32(out, 28 + 20 * i + 16, static_cast<std::uint32_t>(out.size()));
        // A buffer of its own makes sec.size() the offset from the section's start, which is what
        // the property list stores.
        Bytes sec;
        le::put_u32(sec, 0);
        le::put_u32(sec, static_cast<std::uint32_t>(s.properties.size()));
        const std::size_t table = sec.size();
        // Reserves the whole list before any value is appended: with 3 properties it covers bytes
        // 8 to 32, and the first value starts at 32.
        sec.resize(table + 8 * s.properties.size(), 0);
        for (std::size_t k = 0; k < s.properties.size(); ++k) {
            const auto& p = s.properties[k];
            le::pad_to(sec, 0, 4);
            le::set_u32(sec, table + 8 * k, p.id);
            le::set_u32(sec, table + 8 * k + 4, static_cast<std::uint32_t>(sec.size()));
            // Must match decode_section, which reads id 0 without a type word.
            if (const auto* d = std::get_if<PropertyDictionary>(&p.value.value); d && p.id == 0)
                write_property_dictionary(sec, *d);
            else
                write_typed_property(sec, p.value);
        }
        le::pad_to(sec, 0, 4);
        // Set after the final padding, so the length covers the padding and its own 4 bytes. The
        // padding also leaves the next section starting on a multiple of 4.
        le::set_u32(sec, 0, static_cast<std::uint32_t>(sec.size()));
        out.insert(out.end(), sec.begin(), sec.end());
    }
    return out;
}

}  // namespace tessark
