/*
 * Converts between a packed byte string and its parsed form, with the parser and the packer
 * handling the fields in the same order. Parsing runs through one Cursor whose failure is sticky,
 * so several fields can be read before `ok` is tested. A change to the layout has to be made in
 * both directions.
 */
#include "record_path_input.hpp"

#include <cstring>
#include <string>
#include <string_view>

namespace tessark_fuzz {

namespace {

// Reads integers and short texts from the front of a span; every read is
// checked against what remains and a failed one leaves `ok` false.
struct Cursor {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    bool ok = true;

    // Cannot wrap below zero, because `at` only advances after a check against what remains.
    std::size_t left() const { return bytes.size() - at; }
    std::uint64_t uint(std::size_t width) {
        // Once a read has failed, every later one returns 0 and leaves `at` where it is.
        if (!ok || left() < width) {
            ok = false;
            return 0;
        }
        std::uint64_t v = 0;
        // The lowest byte comes first: bytes 34 12 (hex) with width 2 give 0x1234.
        for (std::size_t i = 0; i < width; ++i) v |= std::uint64_t{bytes[at + i]} << (8 * i);
        at += width;
        return v;
    }
    std::string text() {
        const auto n = static_cast<std::size_t>(uint(1));
        if (!ok || left() < n) {
            ok = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(bytes.data() + at), n);
        at += n;
        return s;
    }
};

void put(std::vector<std::uint8_t>& out, std::uint64_t v, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put_text(std::vector<std::uint8_t>& out, std::string_view s) {
    // The length prefix is one byte, so a longer text is cut to its first 255 bytes and the prefix
    // still matches what follows.
    const std::size_t n = s.size() < 255 ? s.size() : 255;
    put(out, n, 1);
    out.insert(out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
}

constexpr std::uint8_t kEncodingCount = 32;  // values past the encodings fall back to the default

}  // namespace

std::optional<RecordPathInput> parse_record_path_input(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "TKRP", 4) != 0) return std::nullopt;
    Cursor c{bytes, 4};
    RecordPathInput in;
    const auto version = static_cast<std::uint8_t>(c.uint(1));
    // A missing version byte reads as 0 and is refused here as well.
    if (version < 1 || version > 8) return std::nullopt;
    in.version = static_cast<tessark::DwgVersion>(version);
    const auto encoding = static_cast<std::uint8_t>(c.uint(1));
    if (encoding < kEncodingCount) in.encoding = static_cast<tessark::Encoding>(encoding);
    const auto class_count = static_cast<std::size_t>(c.uint(2));
    // A class takes at least nine bytes.
    if (!c.ok || class_count > c.left() / 9) return std::nullopt;
    for (std::size_t i = 0; i < class_count; ++i) {
        tessark::ClassRecord r;
        r.class_number = static_cast<std::int16_t>(c.uint(2));
        r.item_class_id = static_cast<std::uint16_t>(c.uint(2));
        r.proxy_flags = static_cast<std::uint16_t>(c.uint(2));
        const auto flags = c.uint(1);
        r.is_entity = (flags & 1) != 0;
        r.was_a_zombie = (flags & 2) != 0;
        r.dxf_name = c.text();
        r.class_name = c.text();
        if (!c.ok) return std::nullopt;
        in.classes.push_back(std::move(r));
    }
    const auto entry_count = static_cast<std::size_t>(c.uint(4));
    // Tested before the reserve, so a huge count cannot ask for memory the input does not back:
    // with 80 bytes left, at most 10 entries pass.
    if (!c.ok || entry_count > c.left() / 8) return std::nullopt;
    in.entries.reserve(entry_count);
    for (std::size_t i = 0; i < entry_count; ++i) {
        const auto handle = c.uint(4);
        const auto offset = static_cast<std::uint32_t>(c.uint(4));
        in.entries.emplace_back(handle, offset);
    }
    if (!c.ok) return std::nullopt;
    // Whatever follows the entries becomes the section, which may be empty. Offsets are not
    // compared with its size here.
    in.section.assign(bytes.begin() + static_cast<std::ptrdiff_t>(c.at), bytes.end());
    return in;
}

std::vector<std::uint8_t> pack_record_path_input(const RecordPathInput& input) {
    std::vector<std::uint8_t> out{'T', 'K', 'R', 'P'};
    put(out, static_cast<std::uint8_t>(input.version), 1);
    put(out, static_cast<std::uint8_t>(input.encoding), 1);
    // The capped count is both stored and used as the loop bound, so the header agrees with the
    // classes that follow.
    const std::size_t classes = input.classes.size() < 0xFFFF ? input.classes.size() : 0xFFFF;
    put(out, classes, 2);
    for (std::size_t i = 0; i < classes; ++i) {
        const tessark::ClassRecord& r = input.classes[i];
        // Going through uint16_t keeps the bit pattern: -1 is stored as FF FF, and the parser's
        // cast to int16_t gives -1 again.
        put(out, static_cast<std::uint16_t>(r.class_number), 2);
        put(out, r.item_class_id, 2);
        put(out, r.proxy_flags, 2);
        put(out, (r.is_entity ? 1u : 0u) | (r.was_a_zombie ? 2u : 0u), 1);
        put_text(out, r.dxf_name);
        put_text(out, r.class_name);
    }
    put(out, input.entries.size(), 4);
    for (const auto& [handle, offset] : input.entries) {
        put(out, handle, 4);
        put(out, offset, 4);
    }
    out.insert(out.end(), input.section.begin(), input.section.end());
    return out;
}

}  // namespace tessark_fuzz
