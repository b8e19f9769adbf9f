// Writing of the header-variables section.
#include "io/dwg/sections/header_writer.hpp"

#include "io/dwg/dwg_stream_writers/bit_writer.hpp"
#include "io/dwg/sections/classes_writer.hpp"
#include "io/dwg/sections/header_variable_order.hpp"

namespace tessark {

// Expects `data` as whole bytes already in their final form; the frame is put around them without
// any bit-level change.
std::vector<std::uint8_t> wrap_header_section(DwgVersion version, std::uint8_t maintenance_version,
                                              std::span<const std::uint8_t> data) {
    return wrap_sized_section(kHeaderStartSentinel, kHeaderEndSentinel, version, maintenance_version, data);
}

std::vector<std::uint8_t> build_header_section(DwgVersion version, const HeaderVariables& header,
                                               std::uint8_t maintenance_version, Encoding encoding) {
    // A version with no format family of its own is laid out as AC15, so it takes the
    // single-stream branch.
    const FormatFamily family = format_family_of(version).value_or(FormatFamily::AC15);
    std::vector<std::uint8_t> data;
    if (family >= FormatFamily::AC21) {
        // The 32-bit value at bit 0 of the data is the size placeholder that
        // merging fills with the end of the string part.
        MergedStreamWriter merged = new_merged_stream_writer(family, version, encoding);
        // Must come before the first variable, because the slot has to lie at bit 0 where
        // merge_streams fills it in.
        merged.reserve_size_field();
        HeaderStreamWriter w(std::move(merged));
        write_header_variables(w, version, header);
        data = w.merged()->merge_streams();
    } else {
        BitWriter plain(family, version, encoding);
        HeaderStreamWriter w(std::move(plain));
        write_header_variables(w, version, header);
        // The variables can end inside a byte; padding comes before the buffer is taken, so the
        // frame gets whole bytes.
        w.plain()->align_to_byte();
        data = w.plain()->take_buffer();
    }
    return wrap_header_section(version, maintenance_version, data);
}

}  // namespace tessark
