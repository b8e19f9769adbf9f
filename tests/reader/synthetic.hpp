/*
 * Builds section bytes and whole files in memory, so that tests can feed a reader known input and
 * damage it at known offsets. The header and classes builders encode their values with the bit
 * stream writers and pass the result to framed(), which adds sentinels, size and CRC. The handle
 * map has its own block layout, and flat_file() joins finished sections behind a table of their
 * positions. The functions are inline and keep no state, so several test files can include them.
 */
#pragma once
// Small DWG pieces built in the tests, the way the format lays them out.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "classes/class_collection.hpp"
#include "document/header_variables.hpp"
#include "io/dwg/container/crc.hpp"
#include "io/dwg/container/file_header_ac18.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"
#include "io/dwg/sections/classes_reader.hpp"
#include "io/dwg/sections/classes_writer.hpp"
#include "io/dwg/sections/header_reader.hpp"
#include "io/dwg/sections/header_variable_order.hpp"
#include "io/dwg/sections/header_writer.hpp"

namespace synthetic {

using Bytes = std::vector<std::uint8_t>;
using namespace tessark;

// Lowest byte first, whatever the host's byte order: 1000 (0x3E8) becomes E8 03 00 00.
inline void append_u32(Bytes& b, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// Start sentinel, size word(s), data, the CRC-16 of the size words and the
// data, and the end sentinel.
inline Bytes framed(const std::uint8_t (&sentinel)[16], const std::uint8_t (&end_sentinel)[16], const Bytes& data,
                    bool high_word, bool trailer) {
    // Without data, high word or trailer the result is 16 + 4 + 2 + 16 = 38 bytes. Both options
    // together add 12 more.
    Bytes s;
    s.reserve(data.size() + 64);
    for (std::uint8_t b : sentinel) s.push_back(b);
    append_u32(s, static_cast<std::uint32_t>(data.size()));
    // The upper half of a 64-bit size; zero because the lower word already holds the whole size.
    if (high_word) append_u32(s, 0);
    s.insert(s.end(), data.begin(), data.end());
    // Has to run before the CRC bytes are appended, as it covers all that is in the buffer after
    // the start sentinel.
    const std::uint16_t crc = crc16(kCrc16Seed, std::span<const std::uint8_t>(s).subspan(16));
    // Low byte first here, unlike in the handle map, where the CRC is stored high byte first.
    s.push_back(static_cast<std::uint8_t>(crc));
    s.push_back(static_cast<std::uint8_t>(crc >> 8));
    for (std::uint8_t b : end_sentinel) s.push_back(b);
    if (trailer) s.insert(s.end(), 8, 0);
    return s;
}

inline Bytes header_section(DwgVersion version, const HeaderVariables& h, std::uint8_t maintenance = 0) {
    HeaderStreamWriter w = new_header_stream_writer(*format_family_of(version), version, Encoding::Windows1252);
    // The size field sits ahead of the variables, so it has to be reserved before the first one is
    // written.
    if (w.is_merged()) w.merged()->reserve_size_field();
    write_header_variables(w, version, h);
    Bytes data;
    if (w.is_merged()) {
        data = w.merged()->merge_streams();
    } else {
        // The last variable may end inside a byte, so the stream is padded to a whole byte before
        // the buffer is taken.
        w.plain()->align_to_byte();
        data = w.plain()->take_buffer();
    }
    return framed(kHeaderStartSentinel, kHeaderEndSentinel, data, has_high_size_word(version, maintenance), version >= DwgVersion::AC1018);
}

inline Bytes classes_section(DwgVersion version, const std::vector<ClassRecord>& classes, std::uint8_t maintenance = 0) {
    MergedStreamWriter w(*format_family_of(version), version, Encoding::Windows1252);
    if (version >= DwgVersion::AC1021) w.reserve_size_field();
    if (version >= DwgVersion::AC1018) {
        // The largest number precedes the records, so the list is scanned once before it is
        // written. An empty list gives 0, and the order of the records does not matter.
        std::int16_t largest = 0;
        for (const ClassRecord& c : classes) largest = std::max(largest, c.class_number);
        w.data.write_bit_short(largest);
        w.data.write_raw_char(0);
        w.data.write_raw_char(0);
        w.data.write_bit(true);
    }
    // The sequence of writes is the record layout and has to match the reader's. Texts go through
    // text_writer() because a version may keep them in a stream apart from the data, which
    // merge_streams() joins at the end.
    for (const ClassRecord& c : classes) {
        w.data.write_bit_short(c.class_number);
        w.data.write_bit_short(static_cast<std::int16_t>(c.proxy_flags));
        w.text_writer().write_text(c.app_name);
        w.text_writer().write_text(c.class_name);
        w.text_writer().write_text(c.dxf_name);
        w.data.write_bit(c.was_a_zombie);
        // The entity flag has no field of its own in the record; a reader derives it from this id.
        w.data.write_bit_short(static_cast<std::int16_t>(c.item_class_id));
        if (version >= DwgVersion::AC1018) {
            for (std::uint32_t v : {c.instance_count, c.dwg_version, c.maintenance_version, c.unknown1, c.unknown2})
                w.data.write_bit_long(static_cast<std::int32_t>(v));
        }
    }
    return framed(kClassesStartSentinel, kClassesEndSentinel, w.merge_streams(), has_high_size_word(version, maintenance),
                  version >= DwgVersion::AC1018);
}

// One block of (handle, offset) entries with deltas, then the empty end block.
inline Bytes handle_section(const std::vector<std::pair<std::uint64_t, std::int64_t>>& pairs) {
    Bytes entries;
    std::uint64_t handle = 0;
    std::int64_t offset = 0;
    for (const auto& [h, o] : pairs) {
        // The difference is unsigned, so handles have to be given in ascending order; a smaller
        // one would wrap to a huge delta. A repeated handle is fine and gives 0.
        write_modular_char(entries, h - handle);
        // Offsets may go down as well as up, hence the signed form: 100 followed by 99 is stored
        // as -1.
        write_signed_modular_char(entries, o - offset);
        handle = h;
        offset = o;
    }
    Bytes s;
    s.reserve(entries.size() + 16);
    // The size counts its own two bytes but not the CRC. All pairs go into one block, so the
    // entries must not exceed 2046 bytes if the reader's limit of 2048 is to hold.
    const std::size_t size = entries.size() + 2;
    s.push_back(static_cast<std::uint8_t>(size >> 8));
    s.push_back(static_cast<std::uint8_t>(size));
    s.insert(s.end(), entries.begin(), entries.end());
    const std::uint16_t crc = crc16(kCrc16Seed, s);
    s.push_back(static_cast<std::uint8_t>(crc >> 8));
    s.push_back(static_cast<std::uint8_t>(crc));
    // A size of 2 means a block without entries, which ends the map. Tests that join two maps cut
    // off exactly these four bytes.
    s.insert(s.end(), {0x00, 0x02, 0, 0});
    return s;
}

struct FlatSection {
    int locator;  // -1: none
    Bytes bytes;
};

// A flat file: the header of 0x2B + 9n bytes, then the sections in the given
// order without gaps. `preview_at` receives the offset of the section whose
// locator is -2.
inline std::string flat_file(const std::string& code, const std::vector<FlatSection>& sections,
                             std::uint32_t* positions = nullptr) {
    // Sections with a negative locator are placed in the file but get no record in the table.
    std::size_t n = 0;
    for (const FlatSection& s : sections) n += s.locator >= 0 ? 1 : 0;
    // The fixed part is 25 bytes ahead of the records and 18 after them, 43 in all, which holds
    // only for a six-character version code. Three records give 43 + 27 = 70, the offset of the
    // first section.
    const std::size_t head = 0x2B + 9 * n;
    std::vector<std::uint32_t> at;
    std::uint32_t pos = static_cast<std::uint32_t>(head), preview = 0;
    // Positions are worked out before anything is written, because the preview offset and the
    // records in the header need them.
    for (const FlatSection& s : sections) {
        at.push_back(pos);
        if (s.locator == -2) preview = pos;
        pos += static_cast<std::uint32_t>(s.bytes.size());
    }
    Bytes file(code.begin(), code.end());
    file.insert(file.end(), 5, 0);
    file.push_back(0);
    file.push_back(1);
    append_u32(file, preview);
    file.push_back(0x21);
    file.push_back(0x1D);
    file.push_back(30);  // code page 30: ANSI_1252
    file.push_back(0);
    append_u32(file, static_cast<std::uint32_t>(n));
    // Records appear by ascending locator number, while the sections keep the order in which they
    // were given; at[i] ties a record to its section. Numbers 0 to 7 are the ones written.
    for (int number = 0; number < 8; ++number) {
        for (std::size_t i = 0; i < sections.size(); ++i) {
            if (sections[i].locator != number) continue;
            file.push_back(static_cast<std::uint8_t>(number));
            append_u32(file, at[i]);
            append_u32(file, static_cast<std::uint32_t>(sections[i].bytes.size()));
        }
    }
    // Fills the header up to the length that the positions were computed from; any other count
    // would shift each section away from its recorded offset.
    file.insert(file.end(), 18, 0);
    for (const FlatSection& s : sections) file.insert(file.end(), s.bytes.begin(), s.bytes.end());
    // The caller's array needs room for one offset per section, including those without a locator.
    if (positions)
        for (std::size_t i = 0; i < at.size(); ++i) positions[i] = at[i];
    return std::string(file.begin(), file.end());
}

}  // namespace synthetic
