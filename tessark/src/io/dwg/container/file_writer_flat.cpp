// The flat file layout of AC1012 to AC1015: file header with locator
// records, then the sections one after another.
#include "io/dwg/container/file_writer_flat.hpp"

#include <algorithm>

#include "io/dwg/container/crc.hpp"
#include "io/dwg/sections/small_sections.hpp"

namespace tessark {

// A negative locator number means the section has no record in the file header. Its locator_number
// is then 0, which is also the number of AcDb:Header, so has_locator must be tested before the
// number is used.
std::vector<FlatSection> flat_section_table(DwgVersion version) {
    auto with = [](const char* name, int locator) {
        FlatSection s;
        s.name = name;
        s.has_locator = locator >= 0;
        s.locator_number = static_cast<std::uint8_t>(locator < 0 ? 0 : locator);
        return s;
    };
    // The order here is that of the file, not of the locator numbers: AC1015 has the handles (2)
    // after the auxiliary header (5).
    if (version == DwgVersion::AC1015)
        return {with("AcDb:Header", 0),       with("AcDb:Classes", 1),      with("AcDb:ObjFreeSpace", 3),
                with("AcDb:Template", 4),     with("AcDb:AuxHeader", 5),    with("AcDb:AcDbObjects", -1),
                with("AcDb:Handles", 2),      with("AcDb:Preview", -1)};
    return {with("AcDb:Header", 0),       with("AcDb:Classes", 1),  with("AcDb:AcDbObjects", -1),
            with("AcDb:Handles", 2),      with("AcDb:ObjFreeSpace", 3), with("AcDb:Template", 4),
            with("AcDb:Preview", -1)};
}

// The header takes 43 fixed bytes and 9 for each locator record: 43 + 6 * 9 = 97 and 43 + 5 * 9 =
// 88. A field or locator added to build_flat_file_header changes these lengths too.
std::uint64_t flat_header_size(DwgVersion version) { return version == DwgVersion::AC1015 ? 97 : 88; }

std::vector<std::uint8_t> build_flat_file_header(DwgVersion version, std::uint8_t maintenance_version,
                                                 std::uint16_t code_page, std::span<const FlatSection> sections) {
    std::vector<std::uint8_t> out;
    out.reserve(97);
    const std::string_view code = display_dwg_version(version);
    out.insert(out.end(), code.begin(), code.end());
    append_fill(out, 5, 0);
    le::put_u8(out, maintenance_version);
    le::put_u8(out, 1);
    std::uint64_t preview = 0;
    for (const auto& s : sections)
        if (s.name == "AcDb:Preview") preview = s.seeker;
    le::put_u32(out, static_cast<std::uint32_t>(preview));
    if (version == DwgVersion::AC1012) {
        le::put_u16(out, 0);
    } else {
        le::put_u8(out, 0x21);
        le::put_u8(out, 0x1D);
    }
    le::put_u16(out, code_page);
    std::vector<const FlatSection*> located;
    for (const auto& s : sections)
        if (s.has_locator) located.push_back(&s);
    // Only the pointers are sorted: the records go out by number while the caller's sections keep
    // their file order.
    std::stable_sort(located.begin(), located.end(),
                     [](const FlatSection* a, const FlatSection* b) { return a->locator_number < b->locator_number; });
    le::put_u32(out, static_cast<std::uint32_t>(located.size()));
    for (const FlatSection* s : located) {
        le::put_u8(out, s->locator_number);
        le::put_u32(out, static_cast<std::uint32_t>(s->seeker));
        le::put_u32(out, static_cast<std::uint32_t>(s->size));
    }
    // The checksum covers the bytes written so far, locators included, but not the sentinel, so it
    // has to come between the two.
    le::put_u16(out, crc16(kCrc16Seed, out));
    append_bytes(out, kFlatFileHeaderEndSentinel);
    return out;
}

}  // namespace tessark
