/*
 * Reads the plain head fields shared by AC18 and AC21 files and handles the masked AC18 records.
 * read_file_header_fields_ac18 consumes the stream strictly in order, while the masking and
 * parsing functions work on bytes already in memory. The inner header must go through
 * mask_ac18_header_record before parse_ac18_inner_header, which compares plain text.
 */
#include "io/dwg/container/file_header_ac18.hpp"

#include <algorithm>
#include <cstring>

namespace tessark {

namespace {

Status read_exact(std::istream& file, std::uint8_t* into, std::size_t count) {
    file.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
    if (!file || static_cast<std::size_t>(file.gcount()) != count) {
        // A short read sets the stream's fail state, which would make later seeks and reads fail
        // too; clearing it leaves the stream usable by the caller.
        file.clear();
        return fail(CadError::io("failed to fill whole buffer"));
    }
    return {};
}

template <std::size_t N>
Result<std::array<std::uint8_t, N>> read_bytes(std::istream& file) {
    std::array<std::uint8_t, N> bytes{};
    if (auto s = read_exact(file, bytes.data(), N); !s) return fail(s.error());
    return bytes;
}

}  // namespace

Status read_file_header_fields_ac18(std::istream& file, DwgFileHeader& header) {
    // Offsets 0x06..0x0A: zero bytes.
    if (auto r = read_bytes<5>(file); !r) return fail(r.error());
    auto maintenance = read_bytes<1>(file);  // 0x0B
    if (!maintenance) return fail(maintenance.error());
    if (auto r = read_bytes<1>(file); !r) return fail(r.error());  // 0x0C
    auto preview = read_bytes<4>(file);                             // 0x0D
    if (!preview) return fail(preview.error());
    if (auto r = read_bytes<1>(file); !r) return fail(r.error());  // 0x11 DWG version byte
    if (auto r = read_bytes<1>(file); !r) return fail(r.error());  // 0x12 application maintenance version
    auto code_page = read_bytes<2>(file);                           // 0x13
    if (!code_page) return fail(code_page.error());
    if (auto r = read_bytes<3>(file); !r) return fail(r.error());  // 0x15
    // 0x18..0x2F: security flags, unknown, summary info, VBA project, 0x80,
    // application info; nothing in the reader uses them.
    for (int k = 0; k < 6; ++k) {
        if (auto r = read_bytes<4>(file); !r) return fail(r.error());
    }
    if (auto r = read_bytes<80>(file); !r) return fail(r.error());  // 0x30..0x7F

    // The header is filled after the last read has succeeded, so a short file leaves it unchanged.
    // The reads add up to 122 bytes (0x7A), which takes the stream from 6 to 0x80.
    header.maintenance_version = (*maintenance)[0];
    header.preview_address = load_u32_le(preview->data());
    header.code_page = static_cast<std::uint16_t>((*code_page)[0] | ((*code_page)[1] << 8));
    return {};
}

std::array<std::uint8_t, 256> dwg_pad_sequence() {
    std::array<std::uint8_t, 256> pad{};
    std::uint32_t x = 1;
    for (auto& byte : pad) {
        // The 32-bit arithmetic wraps on purpose, and bits 16 to 23 of the state are the output.
        // From x = 1 the first state is 2745024, giving the byte 0x29.
        x = x * 214013u + 2531011u;
        byte = static_cast<std::uint8_t>(x >> 16);
    }
    return pad;
}

void mask_ac18_header_record(std::span<std::uint8_t> record) {
    const auto pad = dwg_pad_sequence();
    const std::size_t n = std::min(record.size(), kAc18InnerHeaderSize);
    for (std::size_t k = 0; k < n; ++k) record[k] ^= pad[k];
}

void mask_page_header_ac18(std::span<std::uint8_t> header, std::uint64_t file_offset) {
    const std::uint32_t mask = 0x4164536Bu ^ static_cast<std::uint32_t>(file_offset);
    // Bytes after the last whole word stay unmasked. At file offset 0x100 the mask is 0x4164526B,
    // so a header moved elsewhere must be masked again with its new offset.
    for (std::size_t k = 0; k + 4 <= header.size(); k += 4) {
        store_u32_le(header.data() + k, load_u32_le(header.data() + k) ^ mask);
    }
}

Result<Ac18InnerHeader> parse_ac18_inner_header(std::span<const std::uint8_t> record) {
    // The length test comes first because the identifier test and the loads below read up to 0x60
    // bytes into the record.
    if (record.size() < kAc18InnerHeaderSize || std::memcmp(record.data(), "AcFssFcA", 8) != 0 ||
        load_u32_le(record.data() + 8) != kAc18InnerHeaderTag) {
        return fail(CadError::invalid_file_format("Invalid AC18 inner file header identifier"));
    }
    Ac18InnerHeader inner;
    // The stored address counts from the end of the 0x100-byte file head: a stored 0x20 means file
    // offset 0x120.
    inner.page_map_address = load_u64_le(record.data() + 0x54) + 0x100;
    inner.section_map_id = load_u32_le(record.data() + 0x5C);
    return inner;
}

}  // namespace tessark
