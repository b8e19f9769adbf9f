// Writing of the classes section.
#include "io/dwg/sections/classes_writer.hpp"

#include <algorithm>

#include "io/dwg/container/crc.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"
#include "io/dwg/records/record_type_codes.hpp"
#include "io/dwg/sections/class_record_fields.hpp"
#include "io/dwg/sections/header_reader.hpp"
#include "io/dwg/sections/small_sections.hpp"

namespace tessark {

std::vector<std::uint8_t> wrap_sized_section(const std::uint8_t (&start_sentinel)[16],
                                             const std::uint8_t (&end_sentinel)[16], DwgVersion version,
                                             std::uint8_t maintenance_version, std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> out;
    // 50 is the largest frame: sentinels 16 + 16, size words 4 + 4, CRC 2 and fill 8.
    out.reserve(data.size() + 50);
    append_bytes(out, start_sentinel);
    // The CRC covers everything from here, so the start sentinel stays outside it.
    const std::size_t sized_from = out.size();
    // The size counts the data alone, without the high word, which matches the sum that
    // read_classes_section checks.
    le::put_u32(out, static_cast<std::uint32_t>(data.size()));
    if (has_high_size_word(version, maintenance_version)) le::put_u32(out, 0);
    append_bytes(out, data);
    // Taken before anything more is appended, so that neither the CRC itself nor the end sentinel
    // is part of it.
    const std::uint16_t crc =
        crc16(kCrc16Seed, std::span<const std::uint8_t>(out.data() + sized_from, out.size() - sized_from));
    le::put_u16(out, crc);
    append_bytes(out, end_sentinel);
    if (version >= DwgVersion::AC1018) append_fill(out, 8, 0);
    return out;
}

std::vector<std::uint8_t> wrap_classes_section(DwgVersion version, std::uint8_t maintenance_version,
                                               std::span<const std::uint8_t> class_data) {
    return wrap_sized_section(kClassesStartSentinel, kClassesEndSentinel, version, maintenance_version, class_data);
}

// Goes over the classes twice: the head with the largest class number precedes the records, and a
// reader stops at a record numbered above it.
std::vector<std::uint8_t> build_classes_section(DwgVersion version, const ClassCollection& classes,
                                                std::uint8_t maintenance_version, Encoding encoding) {
    const FormatFamily family = format_family_of(version).value_or(FormatFamily::AC15);
    MergedStreamWriter w = new_merged_stream_writer(family, version, encoding);
    // Has to come before any field, because the reader takes the first 32 bits of the data as the
    // size.
    if (version >= DwgVersion::AC1021) w.reserve_size_field();
    const RecordContext ctx = make_record_context(version, encoding);
    RecordWriteCodec c(w, ctx);
    ClassesHead head;
    bool any = false;
    for (const auto& [name, k] : classes) {
        // The first class sets the value outright, so the initial 0 does not take part in the
        // maximum; it remains only for an empty collection.
        head.largest_class_number = any ? std::max(head.largest_class_number, k.class_number) : k.class_number;
        any = true;
    }
    classes_head_fields(c, head);
    for (const auto& [name, k] : classes) {
        // A class of a kind the catalogue knows takes that kind's flag: its
        // records are written as that kind, and the other sort's flag (a
        // damaged source's) would tell the output's readers they are not.
        const auto known = k.class_number > 499 ? class_type_code_entry_any_case(k.dxf_name) : std::nullopt;
        // For an unknown class the id is not used: its record is written as it stands.
        const std::uint16_t id = known && known->entity ? 498 : 499;
        if (!known || k.item_class_id == id) {
            class_record_fields(c, k);
            continue;
        }
        // The collection is const, so a copy is corrected. A class catalogued as an entity but
        // stored with 499 goes out with 498.
        ClassRecord settled = k;
        settled.item_class_id = id;
        settled.is_entity = id == 498;
        class_record_fields(c, settled);
    }
    const std::vector<std::uint8_t> data = w.merge_streams();
    return wrap_classes_section(version, maintenance_version, data);
}

}  // namespace tessark
