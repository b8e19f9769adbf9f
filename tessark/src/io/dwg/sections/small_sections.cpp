// The small sections that the writer produces and no reader interprets.
#include "io/dwg/sections/small_sections.hpp"

#include <algorithm>

#include "io/dwg/sections/header_variable_order.hpp"
#include "platform/encoding.hpp"

namespace tessark {

namespace {

// The auxiliary header's version and maintenance numbers of each release.
struct AuxVersionNumbers {
    std::uint16_t version;
    std::uint16_t maintenance;
};

// The switch has no default label, so a compiler that checks enum switches can point out a release
// added without numbers. Unknown leaves the switch and gets {0, 0}.
AuxVersionNumbers aux_version_numbers(DwgVersion v) {
    switch (v) {
        case DwgVersion::AC1012: return {19, 0};
        case DwgVersion::AC1014: return {21, 0};
        case DwgVersion::AC1015: return {23, 0};
        case DwgVersion::AC1018: return {25, 0};
        case DwgVersion::AC1021: return {27, 25};
        case DwgVersion::AC1024: return {29, 30};
        case DwgVersion::AC1027: return {31, 29};
        case DwgVersion::AC1032: return {33, 4};
        case DwgVersion::Unknown: break;
    }
    return {0, 0};
}

}  // namespace

// The count includes the closing zero unit: "0.1.0" gives the count 6, five units and a zero, 14
// bytes in all.
void write_counted_utf16(std::vector<std::uint8_t>& out, std::string_view utf8) {
    const std::u16string units = platform::utf8_to_utf16(utf8);
    le::put_u16(out, static_cast<std::uint16_t>(units.size() + 1));
    for (char16_t u : units) le::put_u16(out, static_cast<std::uint16_t>(u));
    le::put_u16(out, 0);
}

namespace {

// read_summary_text takes this same form back, so a change to the count, the width or the closing
// zero needs its counterpart there.
void write_summary_text(std::vector<std::uint8_t>& out, std::string_view text, bool wide, Encoding encoding) {
    if (wide) {
        const std::u16string units = platform::utf8_to_utf16(text);
        // Cutting at 0xFFFE leaves room for the closing zero: the largest count is then 0xFFFF,
        // where one more unit would wrap the 16-bit field to 0.
        const std::size_t n = std::min<std::size_t>(units.size(), 0xFFFE);
        le::put_u16(out, static_cast<std::uint16_t>(n + 1));
        for (std::size_t i = 0; i < n; ++i) le::put_u16(out, static_cast<std::uint16_t>(units[i]));
        le::put_u16(out, 0);
        return;
    }
    // The length is taken from the encoded bytes, not from the UTF-8 text, because the two can
    // differ for the same characters and the count must match what follows it.
    const std::vector<std::uint8_t> bytes = platform::encode(encoding, text, platform::Unencodable::UnicodeEscape);
    const std::size_t n = std::min<std::size_t>(bytes.size(), 0xFFFE);
    le::put_u16(out, static_cast<std::uint16_t>(n + 1));
    append_bytes(out, std::span(bytes.data(), n));
    le::put_u8(out, 0);
}

// One text at `at`; false when its count runs past the bytes.
bool read_summary_text(std::span<const std::uint8_t> bytes, std::size_t& at, bool wide, Encoding encoding,
                       std::string& text) {
    if (!le::fits(bytes.size(), at, 2)) return false;
    const std::size_t count = le::u16(bytes, at);
    // In the wide form a count of 3 claims 6 bytes. The count is at most 65535, so doubling it
    // cannot overflow.
    const std::size_t length = wide ? 2 * count : count;
    if (!le::fits(bytes.size(), at + 2, length)) return false;
    const auto chars = bytes.subspan(at + 2, length);
    // The position moves only once the whole text is known to fit, so after a failure it still
    // points at that text's count.
    at += 2 + length;
    if (wide) {
        std::u16string units;
        units.reserve(count);
        for (std::size_t i = 0; i < count; ++i) units.push_back(static_cast<char16_t>(le::u16(chars, 2 * i)));
        while (!units.empty() && units.back() == 0) units.pop_back();
        text = platform::utf16_to_utf8(units);
    } else {
        // Texts closed by one zero, several or none read alike: the bytes 'A', 'B', 0, 0 give
        // "AB", and a count of 0 gives an empty text.
        std::size_t n = chars.size();
        while (n > 0 && chars[n - 1] == 0) --n;
        text = platform::decode(encoding, chars.first(n));
    }
    // Trimming the end leaves zeros in the middle of a text, so they are removed here, after
    // decoding.
    std::erase(text, '\0');
    return true;
}

}  // namespace

std::vector<std::uint8_t> build_summary_info_section(DwgVersion version, const std::optional<SummaryInfo>& info,
                                                     Encoding encoding) {
    // The comparison relies on the enumerators of DwgVersion rising with the release. The reader
    // uses the same limit and must change along with this one.
    const bool wide = version >= DwgVersion::AC1021;
    const SummaryInfo empty;
    const SummaryInfo& s = info ? *info : empty;
    std::vector<std::uint8_t> out;
    // Eight empty wide texts take 4 bytes each, so 32 + 24 + 2 + 8 = 66. This is only a starting
    // capacity; longer texts grow the buffer.
    out.reserve(66);
    for (const std::string& text : s.texts) write_summary_text(out, text, wide, encoding);
    append_bytes(out, s.times);
    // One clamped count serves both the field and the loop, so the pairs written match the number
    // announced; properties past 65535 are left out.
    const std::size_t count = std::min<std::size_t>(s.properties.size(), 0xFFFF);
    le::put_u16(out, static_cast<std::uint16_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        write_summary_text(out, s.properties[i].first, wide, encoding);
        write_summary_text(out, s.properties[i].second, wide, encoding);
    }
    le::put_u32(out, s.trailer[0]);
    le::put_u32(out, s.trailer[1]);
    return out;
}

std::optional<SummaryInfo> read_summary_info_section(std::span<const std::uint8_t> bytes, DwgVersion version,
                                                     Encoding encoding) {
    const bool wide = version >= DwgVersion::AC1021;
    SummaryInfo s;
    std::size_t at = 0;
    for (std::string& text : s.texts)
        if (!read_summary_text(bytes, at, wide, encoding, text)) return std::nullopt;
    // One check covers both reads that follow: 24 bytes of times and the 2 bytes of the property
    // count.
    if (!le::fits(bytes.size(), at, 26)) return std::nullopt;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 24, s.times.begin());
    at += 24;
    const std::size_t count = le::u16(bytes, at);
    at += 2;
    // The count is the file's claim, so nothing is reserved for it. Each text needs at least its 2
    // count bytes, and the first one that does not fit ends the read.
    for (std::size_t i = 0; i < count; ++i) {
        std::pair<std::string, std::string> property;
        if (!read_summary_text(bytes, at, wide, encoding, property.first) ||
            !read_summary_text(bytes, at, wide, encoding, property.second))
            return std::nullopt;
        s.properties.push_back(std::move(property));
    }
    // A section that ends before the two closing values is still accepted; they then keep the
    // defaults of SummaryInfo.
    if (le::fits(bytes.size(), at, 8)) {
        s.trailer[0] = le::u32(bytes, at);
        s.trailer[1] = le::u32(bytes, at + 4);
    }
    return s;
}

std::vector<std::uint8_t> build_app_info_section(DwgVersion version) {
    std::vector<std::uint8_t> out;
    le::put_u32(out, version >= DwgVersion::AC1027 ? 3 : 2);
    // The texts here are UTF-16 for every version, unlike those of the summary information, which
    // change form at AC1021.
    write_counted_utf16(out, "AppInfoDataList");
    le::put_u32(out, 3);
    append_fill(out, 16, 0);
    write_counted_utf16(out, "0.1.0");
    append_fill(out, 16, 0);
    write_counted_utf16(out, "Generated by vantrela");
    append_fill(out, 16, 0);
    write_counted_utf16(out,
                        "<ProductInformation name=\"vantrela\" build_version=\"0.1.0\" registry_version=\"0.1.0\" "
                        "install_id_string=\"vantrela\" registry_localeID=\"1033\"/>");
    return out;
}

std::vector<std::uint8_t> build_aux_header_section(DwgVersion version, const HeaderVariables& header) {
    const AuxVersionNumbers n = aux_version_numbers(version);
    std::vector<std::uint8_t> out;
    out.reserve(129);
    le::put_u8(out, 0xFF);
    le::put_u8(out, 0x77);
    le::put_u8(out, 0x01);
    le::put_u16(out, n.version);
    le::put_u16(out, n.maintenance);
    le::put_u32(out, 1);
    le::put_u32(out, 0xFFFFFFFFu);
    le::put_u16(out, 1);
    le::put_u16(out, 0);
    le::put_u32(out, 0);
    for (int k = 0; k < 2; ++k) {
        le::put_u16(out, n.version);
        le::put_u16(out, n.maintenance);
    }
    for (int k = 0; k < 2; ++k) {
        le::put_u16(out, 5);
        le::put_u16(out, 0x893);
    }
    le::put_u16(out, 0);
    le::put_u16(out, 1);
    for (int k = 0; k < 5; ++k) le::put_u32(out, 0);
    // The fields before this one are fixed in size and add up to 63 bytes, so the creation date
    // lies at offset 63 and the update date at 71. The order of the two in the list is the order
    // in the section.
    for (double date : {header.TDCREATE, header.TDUPDATE}) {
        const HeaderDate p = split_header_date(date);
        le::put_u32(out, static_cast<std::uint32_t>(p.days));
        le::put_u32(out, static_cast<std::uint32_t>(p.milliseconds));
    }
    // The field has 32 bits and takes seeds below 2^31 as they are: 0x7FFFFFFF is kept, while
    // 0x80000000 and above become 0xFFFFFFFF.
    le::put_u32(out, header.HANDSEED < (std::uint64_t{1} << 31) ? static_cast<std::uint32_t>(header.HANDSEED)
                                                                   : 0xFFFFFFFFu);
    le::put_u32(out, 0);
    le::put_u16(out, 0);
    le::put_u16(out, 1);
    for (int k = 0; k < 3; ++k) le::put_u32(out, 0);
    le::put_u32(out, 1);
    for (int k = 0; k < 4; ++k) le::put_u32(out, 0);
    if (version == DwgVersion::AC1032)
        for (int k = 0; k < 3; ++k) le::put_u16(out, 0);
    return out;
}

std::vector<std::uint8_t> build_rev_history_section() {
    std::vector<std::uint8_t> out;
    for (std::uint32_t v : {0u, 0u, 1u, 0u}) le::put_u32(out, v);
    return out;
}

std::vector<std::uint8_t> build_obj_free_space_section(std::uint64_t object_count) {
    std::vector<std::uint8_t> out;
    // The exact size: 4 + 4 + 8 + 4 + 1 bytes, then four 64-bit values, 53 in all.
    out.reserve(53);
    le::put_u32(out, 0);
    le::put_u32(out, static_cast<std::uint32_t>(object_count));
    append_fill(out, 8, 0);
    le::put_u32(out, 0);
    le::put_u8(out, 4);
    for (std::uint64_t v : {50ull, 100ull, 512ull, 0xFFFFFFFFull}) le::put_u64(out, v);
    return out;
}

std::vector<std::uint8_t> build_template_section(std::int16_t measurement, DwgVersion version) {
    std::vector<std::uint8_t> out;
    if (version >= DwgVersion::AC1021) {
        le::put_u16(out, 1);
        le::put_u16(out, 0);
    } else {
        le::put_u16(out, 0);
    }
    le::put_u16(out, static_cast<std::uint16_t>(measurement));
    return out;
}

std::optional<std::int16_t> read_template_measurement(std::span<const std::uint8_t> bytes, DwgVersion version) {
    if (bytes.size() < 4) return std::nullopt;
    const std::uint64_t length = le::u16(bytes, 0);
    // From AC1021 the bytes 01 00 00 00 01 00 give length 1 and 2 text bytes, so the value is read
    // at offset 4 and is 1. The 64-bit sum in the next check cannot overflow.
    const std::uint64_t text_bytes = version >= DwgVersion::AC1021 ? 2 * length : length;
    if (2 + text_bytes + 2 > bytes.size()) return std::nullopt;
    const auto value = static_cast<std::int16_t>(le::u16(bytes, static_cast<std::size_t>(2 + text_bytes)));
    if (value != 0 && value != 1) return std::nullopt;
    return value;
}

std::vector<std::uint8_t> build_file_dep_list_section() { return std::vector<std::uint8_t>(8, 0); }

}  // namespace tessark
