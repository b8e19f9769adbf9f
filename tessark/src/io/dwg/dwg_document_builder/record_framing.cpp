/*
 * Cuts one record out of the objects section and reads the data that precedes its body.
 * frame_object_record copies the record's bytes and sets up readers that share the copy but keep
 * their own positions. read_common_object_data then continues on the same ObjectReader, so it must
 * run once, straight after framing. Where the handle stream starts depends on the format family,
 * and for AC12 it is known only in the second step.
 */
#include "io/dwg/dwg_document_builder/record_framing.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace tessark {

Result<ObjectReader> frame_object_record(const ObjectSectionContext& section, std::uint64_t offset) {
    const std::vector<std::uint8_t>& bytes = *section.data;
    const std::uint64_t len = bytes.size();
    if (offset >= len)
        return fail(CadError::parse(fmt::format("Object offset {} out of range (data len {})", offset, len)));
    std::uint64_t pos = offset;
    std::uint64_t size = 0;
    // Each two-byte word gives 15 bits, low word first, and the top bit of its second byte
    // announces another. Bytes 34 92 01 00 give 0x1234 | (1 << 15) = 0x9234.
    for (unsigned shift = 0; pos + 1 < len && shift < 60; shift += 15) {
        const std::uint8_t lo = bytes[pos], hi = bytes[pos + 1];
        pos += 2;
        size |= (static_cast<std::uint64_t>(lo) | (static_cast<std::uint64_t>(hi & 0x7F) << 8)) << shift;
        if ((hi & 0x80) == 0) break;
    }
    std::uint64_t handle_bits = 0;
    if (section.family == FormatFamily::AC24) {
        // Seven bits a byte, low first: 85 01 gives 5 + 128 = 133 bits.
        for (unsigned shift = 0; pos < len && shift < 63; shift += 7) {
            const std::uint8_t b = bytes[pos++];
            handle_bits |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) break;
        }
    }
    // Both loops stop at the end of the data, so pos never exceeds len and the subtraction cannot
    // wrap.
    if (size > len - pos)
        return fail(CadError::parse(fmt::format("Object record extends past data: offset={}, size={}, data_len={}",
                                                offset, size, len)));
    std::vector<std::uint8_t> copy(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                                   bytes.begin() + static_cast<std::ptrdiff_t>(pos + size));
    const SharedBytes data = share_bytes(std::move(copy));
    const std::size_t n = static_cast<std::size_t>(size);
    const std::int64_t total_bits = static_cast<std::int64_t>(size * 8);
    ObjectReader r;
    r.version = section.version;
    r.main = new_bit_reader(data, n, section.version, section.encoding);
    r.separate_strings = section.family >= FormatFamily::AC21;
    r.main.read_object_type();
    std::int64_t handles_start = 0;
    if (section.family == FormatFamily::AC15 || section.family == FormatFamily::AC18) {
        // A scratch reader takes the value, because read_common_object_data reads past it on the
        // main reader. AC21 takes it from the main reader here, and it is not skipped again.
        BitReader scratch = new_bit_reader(data, n, section.version, section.encoding);
        scratch.read_object_type();
        handles_start = static_cast<std::int64_t>(scratch.read_raw_long());
    } else if (section.family == FormatFamily::AC21) {
        handles_start = static_cast<std::int64_t>(r.main.read_raw_long());
    } else if (section.family == FormatFamily::AC24) {
        // The handle stream ends the record: 100 bytes with 133 handle bits start it at bit 800 -
        // 133 = 667.
        handles_start = total_bits - static_cast<std::int64_t>(std::min<std::uint64_t>(handle_bits, size * 8));
        r.handle_stream_bits = handle_bits;
    }
    handles_start = std::clamp<std::int64_t>(handles_start, 0, total_bits);
    r.handles_start_bit = handles_start;
    r.main_end_bit = handles_start;
    r.handles = new_bit_reader(data, n, section.version, section.encoding);
    r.handles->set_position(static_cast<std::uint64_t>(handles_start));
    if (r.separate_strings) {
        BitReader strings = new_bit_reader(data, n, section.version, section.encoding);
        // The search starts from the last bit before the handle stream, and its result replaces
        // the main data's end set above.
        r.main_end_bit = strings.locate_string_stream(handles_start - 1);
        r.strings = std::move(strings);
    }
    return r;
}

ObjectCommon read_common_object_data(ObjectReader& r) {
    ObjectCommon c;
    const FormatFamily family = stream_format_family(r.version);
    if (family == FormatFamily::AC15 || family == FormatFamily::AC18) r.main.read_raw_long();
    c.handle = r.main.read_handle_reference(0);
    // Must be set before the first read_handle, as relative references count from it.
    r.own_handle = c.handle;
    for (;;) {
        const std::int16_t size = r.main.read_bit_short();
        if (size <= 0 || r.main.remaining_bits() == 0) break;
        RawXData item;
        item.application = r.main.read_handle_reference(0);
        // A size beyond the record is cut to the whole bytes left: 500 with 80 bits left reads 10.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), r.main.remaining_bits() / 8);
        item.bytes = r.main.read_raw_bytes(n);
        c.xdata.push_back(std::move(item));
    }
    // AC12 stores the handle stream's start after the extended data, so the handle reader is
    // placed here, before the owner is read.
    if (family == FormatFamily::AC12) {
        const std::int64_t bits = static_cast<std::int64_t>(r.main.read_raw_long());
        const std::int64_t total = static_cast<std::int64_t>(r.main.end()) * 8;
        r.handles_start_bit = std::clamp<std::int64_t>(bits, 0, total);
        r.main_end_bit = r.handles_start_bit;
        r.handles->set_position(static_cast<std::uint64_t>(r.handles_start_bit));
    }
    c.owner = r.read_handle();
    const std::int32_t reactors = r.main.read_bit_long();
    // A handle takes at least one byte, so this bounds a damaged count before memory is reserved:
    // 1000000 with 400 bits left becomes 50.
    const std::uint64_t most = r.handle_reader().remaining_bits() / 8;
    const std::uint64_t count = reactors <= 0 ? 0 : std::min<std::uint64_t>(static_cast<std::uint64_t>(reactors), most);
    c.reactors.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) c.reactors.push_back(r.read_handle());
    if (family >= FormatFamily::AC18) {
        // A set bit means no dictionary and no handle to read; older families store a handle
        // regardless, with 0 for none.
        if (!r.main.read_bit()) c.xdictionary = r.read_handle();
    } else {
        const Handle x = r.read_handle();
        if (x != 0) c.xdictionary = x;
    }
    // Read only to pass it, so that the body starts at the right bit.
    if (r.version >= DwgVersion::AC1027) r.main.read_bit();
    return c;
}

}  // namespace tessark
