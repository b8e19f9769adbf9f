/*
 * Decodes the classes section in stages: it checks the frame, copies the class data into a bit
 * reader, finds where the string data begins, and then reads the head and the records through the
 * field functions shared with the writer. Bit positions count from the start of the copied data,
 * not of the section. The string position has to be set before the first record, whose texts are
 * read from there.
 */
#include "io/dwg/sections/classes_reader.hpp"

#include <cstring>
#include <vector>

#include "document/table.hpp"
#include "io/dwg/container/file_header_ac18.hpp"
#include "io/dwg/dwg_stream_readers/bit_reader.hpp"
#include "io/dwg/dwg_stream_readers/object_reader.hpp"
#include "io/dwg/sections/class_record_fields.hpp"
#include "io/dwg/sections/header_reader.hpp"

namespace tessark {

Result<ClassCollection> read_classes_section(std::span<const std::uint8_t> bytes, DwgVersion version,
                                             std::uint8_t maintenance_version, Encoding encoding) {
    if (version == DwgVersion::Unknown) return fail(CadError::unsupported_version("Unknown"));
    const std::size_t n = bytes.size();
    // Covers the sentinel comparison and the size load below, which touch the first 20 bytes.
    if (n <= 33) return fail(CadError::parse("Classes section too short"));
    if (std::memcmp(bytes.data(), kClassesStartSentinel, 16) != 0)
        return fail(CadError::invalid_sentinel("Classes section start sentinel mismatch"));
    const std::uint64_t size = load_u32_le(bytes.data() + 16);
    // The high size word is skipped, not read.
    const std::size_t start = has_high_size_word(version, maintenance_version) ? 24 : 20;
    // The 18 bytes are the CRC (2) and the end sentinel (16). With a size of 100 and start 20 the
    // section needs at least 138 bytes.
    if (static_cast<std::uint64_t>(n) < start + size + 18) return fail(CadError::parse("Classes section data truncated"));

    const std::size_t length = static_cast<std::size_t>(size);
    SharedBytes data = share_bytes(std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                                             bytes.begin() + static_cast<std::ptrdiff_t>(start + length)));
    BitReader r = new_bit_reader(data, length, version, encoding);
    std::uint64_t end_bit = static_cast<std::uint64_t>(length) * 8;
    std::int32_t max_class = 32767;
    const bool extended = version >= DwgVersion::AC1018;
    if (version >= DwgVersion::AC1021) {
        const std::uint32_t size_bits = r.read_raw_long();
        // The string data ends the class data. A size that does not lie within
        // the data, after the size field, leaves the section without strings:
        // texts read as empty and the records end with the data.
        if (size_bits > 32 && size_bits <= end_bit) {
            BitReader strings = new_bit_reader(data, length, version, encoding);
            strings.locate_string_stream(static_cast<std::int64_t>(size_bits) - 1);
            if (strings.string_bit_pos() >= 0) {
                end_bit = static_cast<std::uint64_t>(strings.string_bit_pos());
                r.set_string_bit_pos(strings.string_bit_pos());
            } else {
                r.set_string_bit_pos(static_cast<std::int64_t>(end_bit));
            }
        } else {
            r.set_string_bit_pos(static_cast<std::int64_t>(end_bit));
        }
        // The records start right behind the 32-bit size field, whichever way the strings were
        // settled.
        r.set_position(32);
    }
    RecordContext ctx = make_record_context(version, encoding);
    ObjectReader reader;
    reader.version = version;
    reader.main = std::move(r);
    RecordReadCodec c(reader, ctx);
    ClassesHead head;
    classes_head_fields(c, head);
    // Before AC1018 there is no head, and the limit stays 32767.
    if (extended) max_class = head.largest_class_number;

    ClassCollection classes;
    while (reader.main.position() < end_bit) {
        ClassRecord k;
        class_record_fields(c, k);
        // The first number out of range ends the list: with a largest number of 505, a record
        // numbered 506 is dropped and nothing after it is read.
        if (k.class_number < 500 || k.class_number > max_class) break;
        k.is_entity = k.item_class_id == 498;
        classes.insert(std::move(k));
    }
    return classes;
}

}  // namespace tessark
