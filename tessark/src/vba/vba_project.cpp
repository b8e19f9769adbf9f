/*
 * Turns compressed VBA project streams into typed records and module source text, and turns them
 * back into bytes. Reading starts with the dir stream: it is decompressed, cut into records, and
 * typed once the code page is known. The module entries collected from those records then give the
 * text offset and code page needed to decode each module stream. Decoded values keep their stored
 * bytes and a copy of the text as read. The writers compare the two, reuse stored bytes where
 * nothing changed, and otherwise build a container of uncompressed chunks.
 */
#include "vba/vba_project.hpp"

#include <algorithm>

#include "io/byte_io.hpp"
#include "platform/encoding.hpp"
#include "vba/code_pages.hpp"
#include "vba/property_set.hpp"

namespace tessark {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Both the most bytes one chunk may expand to and the slice size used when writing. It cannot
// grow: a chunk header stores the length minus one in 12 bits, and 4095 fills them.
constexpr std::size_t kChunkOutput = 4096;

// Expands one compressed chunk, given without its header, onto the end of `out`. Each flag byte
// describes up to eight tokens, lowest bit first: 0 is a literal byte, 1 a two-byte copy token.
// Input that runs out between tokens ends the chunk normally; input that runs out inside a copy
// token is an error.
Result<void> decompress_chunk(std::span<const std::uint8_t> data, Bytes& out, std::size_t limit) {
    const std::size_t start = out.size();
    std::size_t p = 0;
    // Counts this chunk's output only. Both the split of a copy token and its furthest reach
    // depend on this count, not on the total size of `out`.
    auto produced = [&] { return out.size() - start; };
    while (produced() < kChunkOutput) {
        // A flag byte is only read when a token follows it in the chunk.
        if (p + 1 >= data.size()) break;
        const std::uint8_t flags = data[p++];
        for (int bit = 0; bit < 8; ++bit) {
            // Leaves only the bit loop; the outer conditions then end the chunk. Flag bits left
            // over after the last token are ignored.
            if (p >= data.size() || produced() >= kChunkOutput) break;
            if (((flags >> bit) & 1) == 0) {
                if (out.size() >= limit) return fail(CadError::decompression("VBA container exceeds the size limit"));
                out.push_back(data[p++]);
                continue;
            }
            if (data.size() - p < 2) return fail(CadError::decompression("VBA copy token cut off"));
            const std::uint16_t token = le::u16(data, p);
            p += 2;
            const std::size_t n = produced();
            // The split between offset and length bits moves as the chunk fills: the offset gets
            // the fewest bits, from 4 to 12, that can reach back over all `n` bytes. With n = 20
            // it gets 5, so token 0x1805 means offset 3 + 1 = 4 and length 5 + 3 = 8.
            unsigned bit_count = 4;
            while (bit_count < 12 && (std::size_t{1} << bit_count) < n) ++bit_count;
            const std::size_t offset = static_cast<std::size_t>(token >> (16 - bit_count)) + 1;
            const std::size_t length = static_cast<std::size_t>(token & (0xFFFFu >> bit_count)) + 3;
            // Also refuses a copy token at the start of a chunk, where n is 0 and the smallest
            // offset is 1. Without this check the subtraction below could reach into an earlier
            // chunk or wrap around.
            if (offset > n) return fail(CadError::decompression("VBA copy token reaches before its chunk"));
            std::size_t src = out.size() - offset;
            // Copies byte by byte because source and target may overlap: offset 1 with length 5
            // repeats the last byte five times. Indexing afresh each time also stays valid when
            // push_back reallocates. A length that would pass the chunk's 4096 bytes is cut short
            // without an error.
            for (std::size_t i = 0; i < length && produced() < kChunkOutput; ++i) {
                if (out.size() >= limit) return fail(CadError::decompression("VBA container exceeds the size limit"));
                out.push_back(out[src++]);
            }
        }
    }
    return {};
}

// Decodes `bytes` in the encoding that `code_page` selects; a byte-order mark
// overrides it. `knows_utf16` adds code page 1200 (UTF-16LE).
std::string decode_in_code_page(std::span<const std::uint8_t> bytes, std::uint16_t code_page, bool knows_utf16) {
    if (auto bom = platform::detect_bom(bytes)) return platform::decode(bom->encoding, bytes.subspan(bom->length));
    if (knows_utf16 && code_page == 1200) return platform::decode(platform::Encoding::Utf16LE, bytes);
    return platform::decode(encoding_for_windows_code_page(code_page), bytes);
}

// Whether UTF-16LE text data ends with a zero unit.
bool ends_with_zero_unit(std::span<const std::uint8_t> data) {
    // Rounds down to whole units, so an odd last byte is not taken for half of a terminator.
    const std::size_t n = data.size() & ~std::size_t{1};
    return n >= 2 && data[n - 1] == 0 && data[n - 2] == 0;
}

// Drops at most one trailing zero byte before decoding; zeros further in stay part of the text.
std::string mbcs_decode(std::span<const std::uint8_t> data, std::uint16_t code_page) {
    if (!data.empty() && data.back() == 0) data = data.first(data.size() - 1);
    return codepage_converter(data, code_page);
}

// The typed value of one record by its id and data length.
VbaRecordValue type_record(std::uint16_t id, std::span<const std::uint8_t> data, std::uint16_t code_page) {
    const std::size_t n = data.size();
    // Fallback for unknown ids and for fixed-size records of an unexpected length, so a strange
    // record does not make the whole stream fail.
    auto raw = [&] { return VbaRecordValue{VbaRawRecord{chunk_stream_data(data)}}; };
    auto mbcs = [&] {
        std::string text = mbcs_decode(data, code_page);
        // The text is stored twice: the first copy may be edited, the second shows the writer
        // whether it was. The code page is kept too, since the stored bytes are only reusable
        // under the same one.
        return VbaRecordValue{VbaMbcsText{text, text, chunk_stream_data(data), code_page}};
    };
    auto unicode = [&] {
        std::string text = decode_utf16le_until_zero(data);
        return VbaRecordValue{VbaUnicodeText{text, text, chunk_stream_data(data)}};
    };
    switch (id) {
        case 1: case 2: case 7: case 8: case 20: case 30: case 49:
            return n == 4 ? VbaRecordValue{VbaValue32{le::u32(data, 0)}} : raw();
        case 3: case 15: case 19: case 44:
            return n == 2 ? VbaRecordValue{VbaValue16{le::u16(data, 0)}} : raw();
        case 4: case 5: case 6: case 12: case 22: case 25: case 26: case 28: case 61:
            return mbcs();
        case 9:
            return n >= 6 ? VbaRecordValue{VbaProjectVersion{le::u32(data, 0), le::u16(data, 4)}} : raw();
        case 16: case 33: case 34: case 37: case 40: case 43:
            return n == 0 ? VbaRecordValue{VbaNoData{}} : raw();
        case 50: case 60: case 62: case 64: case 71: case 72:
            return unicode();
        default:
            return raw();
    }
}

// Takes the size field apart from the data because the two disagree for a project version record,
// which declares 4 but carries 6 bytes.
void append_record(Bytes& out, std::uint16_t id, std::uint32_t size_field, std::span<const std::uint8_t> data) {
    le::put_u16(out, id);
    le::put_u32(out, size_field);
    out.insert(out.end(), data.begin(), data.end());
}

}  // namespace

std::string decode_utf16le_until_zero(std::span<const std::uint8_t> bytes) {
    // Units are gathered first and converted together, so that both halves of a surrogate pair
    // reach the converter in one string.
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t u = static_cast<char16_t>(le::u16(bytes, i));
        if (u == 0) break;
        units.push_back(u);
    }
    return platform::utf16_to_utf8(units);
}

std::string codepage_converter(std::span<const std::uint8_t> bytes, std::uint16_t code_page) {
    return decode_in_code_page(bytes, code_page, false);
}

std::string property_codepage_converter(std::span<const std::uint8_t> bytes, std::uint16_t code_page) {
    return decode_in_code_page(bytes, code_page, true);
}

std::vector<std::uint8_t> encode_with_code_page(std::string_view text, std::uint16_t code_page) {
    return platform::encode(encoding_for_windows_code_page(code_page), text);
}

Result<std::vector<std::uint8_t>> decompress_vba_container(std::span<const std::uint8_t> bytes, std::size_t limit) {
    if (bytes.empty() || bytes[0] != 0x01) return fail(CadError::decompression("VBA container signature missing"));
    Bytes out;
    std::size_t pos = 1;
    // A lone signature byte is a valid empty container, which is also what
    // wrap_uncompressed_container produces for empty input.
    if (pos == bytes.size()) return out;
    while (bytes.size() - pos >= 2) {
        const std::uint16_t header = le::u16(bytes, pos);
        if ((header & 0x7000) != 0x3000) return fail(CadError::decompression("VBA chunk signature invalid"));
        // The low 12 bits hold the chunk's full size, header included, minus 3. Header 0xB003 has
        // the compressed bit set and the signature in place, and spans 6 bytes: 2 of header and 4
        // of data.
        const std::size_t end = pos + (header & 0x0FFFu) + 3;
        if (end > bytes.size()) return fail(CadError::decompression("VBA chunk runs past the container"));
        const auto data = bytes.subspan(pos + 2, end - pos - 2);
        if ((header & 0x8000) == 0) {
            // Compares against the room left instead of adding sizes; the min keeps the
            // subtraction from wrapping below zero.
            if (data.size() > limit - std::min(limit, out.size()))
                return fail(CadError::decompression("VBA container exceeds the size limit"));
            out.insert(out.end(), data.begin(), data.end());
        } else if (auto st = decompress_chunk(data, out, limit); !st) {
            return fail(st.error());
        }
        // Success is only possible when a chunk ends exactly at the end of the input. A single
        // byte left over drops out of the loop and fails below.
        if (end == bytes.size()) return out;
        pos = end;
    }
    return fail(CadError::decompression("VBA container ends inside a chunk header"));
}

std::vector<std::uint8_t> wrap_uncompressed_container(std::span<const std::uint8_t> bytes) {
    Bytes out;
    // One signature byte, the data and two header bytes per chunk. For 5000 bytes that is 5005:
    // chunks of 4096 and 904 bytes with headers 0x3FFF and 0x3387.
    out.reserve(1 + bytes.size() + 2 * (bytes.size() / kChunkOutput + 1));
    out.push_back(0x01);
    for (std::size_t pos = 0; pos < bytes.size(); pos += kChunkOutput) {
        const std::size_t len = std::min(kChunkOutput, bytes.size() - pos);
        le::put_u16(out, static_cast<std::uint16_t>((len - 1) | 0x3000));
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                   bytes.begin() + static_cast<std::ptrdiff_t>(pos + len));
    }
    return out;
}

Result<VbaDirStream> parse_vba_dir_stream(std::span<const std::uint8_t> bytes, std::size_t limit,
                                          std::size_t* decompressed_size) {
    auto decompressed = decompress_vba_container(bytes, limit);
    if (!decompressed) return fail(decompressed.error());
    // Set before the records are parsed, so the caller learns the size even when a record error
    // follows.
    if (decompressed_size) *decompressed_size = decompressed->size();
    const std::span<const std::uint8_t> d = *decompressed;

    // A record's id and a view into the decompressed buffer, valid only within this function.
    // Records are cut first and typed later, because typing needs a code page that may come after
    // other records.
    struct Cut {
        std::uint16_t id;
        std::span<const std::uint8_t> data;
    };
    std::vector<Cut> cuts;
    // Zero bytes after the last record are padding.
    std::size_t used = d.size();
    while (used > 0 && d[used - 1] == 0) --used;
    std::size_t pos = 0;
    while (pos < used) {
        // Bounds are checked against the full size, not `used`, since the last record may itself
        // end in zeros. An id 16 record without data is 10 00 00 00 00 00: trimming leaves one
        // byte, enough to enter the loop, and the header is still read whole.
        if (d.size() - pos < 6) return fail(CadError::parse("VBA dir stream ends inside a record header"));
        // Needed besides the byte limit: records without data take six bytes each, so 16 MiB could
        // hold about 2.8 million of them.
        if (cuts.size() >= kMaxVbaDirRecords) return fail(CadError::parse("VBA dir stream holds too many records"));
        const std::uint16_t id = le::u16(d, pos);
        // Held in 64 bits so that adding 2 below cannot wrap a size field near 0xFFFFFFFF.
        std::uint64_t size = le::u32(d, pos + 2);
        // PROJECTVERSION's size field says 4 for its 6 bytes of data.
        if (id == 9) size += 2;
        if (!le::fits(d.size(), pos + 6, size)) return fail(CadError::parse("VBA dir record runs past the stream"));
        cuts.push_back({id, d.subspan(pos + 6, static_cast<std::size_t>(size))});
        pos += 6 + static_cast<std::size_t>(size);
    }

    // Used when no id 3 record with at least two bytes of data exists; otherwise the first such
    // record decides for all text records.
    std::uint16_t code_page = 1252;
    for (const auto& c : cuts) {
        if (c.id == 3 && c.data.size() >= 2) {
            code_page = le::u16(c.data, 0);
            break;
        }
    }
    VbaDirStream dir;
    dir.records.reserve(cuts.size());
    for (const auto& c : cuts) dir.records.push_back(VbaDirRecord{type_record(c.id, c.data, code_page), c.id});
    dir.records_as_read = dir.records;
    dir.stream_bytes_as_read = chunk_stream_data(bytes);
    dir.code_page = code_page;
    dir.code_page_as_read = code_page;
    return dir;
}

// Walks the records in order, gathering name, stream name and offset until an id 43 record closes
// the module. Where a value occurs in both code-page and Unicode form, the later record wins. It
// reads the current text, so edits to the records show up here.
std::vector<VbaModuleEntry> collect_vba_modules(const VbaDirStream& dir) {
    std::vector<VbaModuleEntry> modules;
    std::string name, stream_name;
    std::uint32_t offset = 0;
    auto text_of = [](const VbaRecordValue& v) -> const std::string* {
        if (const auto* m = std::get_if<VbaMbcsText>(&v)) return &m->text;
        if (const auto* u = std::get_if<VbaUnicodeText>(&v)) return &u->text;
        return nullptr;
    };
    for (const auto& r : dir.records) {
        if (r.id == 25 || r.id == 71) {
            if (const auto* t = text_of(r.value)) name = *t;
        } else if (r.id == 26 || r.id == 50) {
            if (const auto* t = text_of(r.value)) stream_name = *t;
        } else if (r.id == 49) {
            if (const auto* v = std::get_if<VbaValue32>(&r.value)) offset = v->value;
        } else if (r.id == 43) {
            // A module without a stream name is left out, as there would be no stream to look up.
            // The state is reset either way, so nothing carries over into the next module.
            if (!stream_name.empty()) modules.push_back(VbaModuleEntry{name, stream_name, offset, dir.code_page});
            name.clear();
            stream_name.clear();
            offset = 0;
        }
    }
    return modules;
}

std::optional<VbaModuleStream> decode_vba_module_stream(std::span<const std::uint8_t> bytes,
                                                        const VbaModuleEntry& module, std::size_t limit,
                                                        std::size_t* decompressed_size) {
    // An offset equal to the stream size passes this check, but the empty source then fails to
    // decompress and also gives no result.
    if (module.text_offset > bytes.size()) return std::nullopt;
    const auto source = bytes.subspan(module.text_offset);
    auto decompressed = decompress_vba_container(source, limit);
    if (!decompressed) return std::nullopt;
    if (decompressed_size) *decompressed_size = decompressed->size();
    VbaModuleStream m;
    m.performance_cache = chunk_stream_data(bytes.first(module.text_offset));
    m.source_text = codepage_converter(*decompressed, module.code_page);
    m.source_text_as_read = m.source_text;
    m.compressed_source = chunk_stream_data(source);
    m.text_offset = m.text_offset_as_read = module.text_offset;
    m.code_page = m.code_page_as_read = module.code_page;
    return m;
}

std::vector<std::uint8_t> write_vba_dir_stream(const VbaDirStream& dir) {
    // Any single change makes the whole stream be rebuilt; records that did not change still
    // contribute their stored bytes where they kept them.
    if (dir.code_page == dir.code_page_as_read && dir.records == dir.records_as_read)
        return join_stream_chunks(dir.stream_bytes_as_read);
    Bytes plain;
    for (const auto& r : dir.records) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                Bytes data;
                std::uint32_t size_field = 0;
                if constexpr (std::is_same_v<T, VbaProjectVersion>) {
                    le::put_u32(data, v.major);
                    le::put_u16(data, v.minor);
                    // Written as 4 although 6 bytes follow, matching the 2 that
                    // parse_vba_dir_stream adds for id 9. The early return bypasses the common
                    // append below, which would write 6.
                    size_field = 4;
                    append_record(plain, r.id, size_field, data);
                    return;
                } else if constexpr (std::is_same_v<T, VbaValue16>) {
                    le::put_u16(data, v.value);
                } else if constexpr (std::is_same_v<T, VbaValue32>) {
                    le::put_u32(data, v.value);
                } else if constexpr (std::is_same_v<T, VbaMbcsText>) {
                    // Unchanged text is still encoded anew when the project's code page differs
                    // from the one it was read with.
                    if (v.text == v.text_as_read && v.code_page == dir.code_page) {
                        data = join_stream_chunks(v.bytes_as_read);
                    } else {
                        // The records hold their text without a terminator;
                        // only a record that was read with one keeps it.
                        const Bytes as_read = join_stream_chunks(v.bytes_as_read);
                        data = encode_with_code_page(v.text, dir.code_page);
                        if (!as_read.empty() && as_read.back() == 0) data.push_back(0);
                    }
                } else if constexpr (std::is_same_v<T, VbaUnicodeText>) {
                    if (v.text == v.text_as_read) {
                        data = join_stream_chunks(v.bytes_as_read);
                    } else {
                        const Bytes as_read = join_stream_chunks(v.bytes_as_read);
                        for (char16_t u : platform::utf8_to_utf16(v.text)) le::put_u16(data, static_cast<std::uint16_t>(u));
                        // As with code-page text, a terminator is written only if the stored bytes
                        // ended with one.
                        if (ends_with_zero_unit(as_read)) le::put_u16(data, 0);
                    }
                } else if constexpr (std::is_same_v<T, VbaRawRecord>) {
                    data = join_stream_chunks(v.bytes);
                }
                append_record(plain, r.id, static_cast<std::uint32_t>(data.size()), data);
            },
            r.value);
    }
    return wrap_uncompressed_container(plain);
}

std::vector<std::uint8_t> write_vba_module_stream(const VbaModuleStream& module) {
    Bytes out = join_stream_chunks(module.performance_cache);
    // The source must start exactly at text_offset, so the cache is padded with zeros or cut to
    // that length.
    out.resize(module.text_offset, 0);
    // The stored compressed source is reused only if text, code page and offset are all as read;
    // otherwise the text is encoded and wrapped in uncompressed chunks.
    if (module.source_text == module.source_text_as_read && module.code_page == module.code_page_as_read &&
        module.text_offset == module.text_offset_as_read) {
        const Bytes source = join_stream_chunks(module.compressed_source);
        out.insert(out.end(), source.begin(), source.end());
    } else {
        const Bytes source = wrap_uncompressed_container(encode_with_code_page(module.source_text, module.code_page));
        out.insert(out.end(), source.begin(), source.end());
    }
    return out;
}

}  // namespace tessark
