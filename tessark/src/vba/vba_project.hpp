#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "compound_file/stream_chunk.hpp"
#include "document/cad_error.hpp"

namespace tessark {

// Typed values of the records of a VBA project's "dir" stream.
struct VbaNoData {
    bool operator==(const VbaNoData&) const = default;
};
struct VbaValue16 {
    std::uint16_t value = 0;
    bool operator==(const VbaValue16&) const = default;
};
struct VbaValue32 {
    std::uint32_t value = 0;
    bool operator==(const VbaValue32&) const = default;
};
struct VbaProjectVersion {
    std::uint32_t major = 0;
    std::uint16_t minor = 0;
    bool operator==(const VbaProjectVersion&) const = default;
};
// Text in the project's code page; the bytes as stored are kept for write-back.
struct VbaMbcsText {
    std::string text;
    std::string text_as_read;
    ChunkList bytes_as_read;
    std::uint16_t code_page = 1252;
    bool operator==(const VbaMbcsText&) const = default;
};
struct VbaUnicodeText {
    std::string text;
    std::string text_as_read;
    ChunkList bytes_as_read;
    bool operator==(const VbaUnicodeText&) const = default;
};
struct VbaRawRecord {
    ChunkList bytes;
    bool operator==(const VbaRawRecord&) const = default;
};

using VbaRecordValue =
    std::variant<VbaNoData, VbaValue16, VbaValue32, VbaProjectVersion, VbaMbcsText, VbaUnicodeText, VbaRawRecord>;

struct VbaDirRecord {
    VbaRecordValue value;
    std::uint16_t id = 0;
    bool operator==(const VbaDirRecord&) const = default;
};

// A decoded "dir" stream with what was read kept beside it: unchanged, it is
// written back as the stored (compressed) bytes.
struct VbaDirStream {
    std::vector<VbaDirRecord> records;
    std::vector<VbaDirRecord> records_as_read;
    ChunkList stream_bytes_as_read;
    std::uint16_t code_page = 1252;
    std::uint16_t code_page_as_read = 1252;
    bool operator==(const VbaDirStream&) const = default;
};

struct VbaModuleEntry {
    std::string name;
    std::string stream_name;
    std::uint32_t text_offset = 0;
    std::uint16_t code_page = 1252;
    bool operator==(const VbaModuleEntry&) const = default;
};

// A module stream: the performance cache, then the compressed source.
struct VbaModuleStream {
    ChunkList performance_cache;
    std::string source_text;
    std::string source_text_as_read;
    ChunkList compressed_source;
    std::uint32_t text_offset = 0;
    std::uint32_t text_offset_as_read = 0;
    std::uint16_t code_page = 1252;
    std::uint16_t code_page_as_read = 1252;
    bool operator==(const VbaModuleStream&) const = default;
};

// Upper bound of one decompression's output, and of all of one compound-file
// read. A chunk of six bytes can stand for 4096, so the output is bounded
// independently of the input. A stream past the bound is kept as raw bytes,
// which lose nothing when written back.
inline constexpr std::size_t kVbaDecompressLimit = 16u * 1024u * 1024u;
// A "dir" stream with more records than this is kept as raw bytes.
inline constexpr std::size_t kMaxVbaDirRecords = 200'000;

// The project's compressed-container format. Fails on any malformed chunk and
// when the output would exceed `limit` bytes.
Result<std::vector<std::uint8_t>> decompress_vba_container(std::span<const std::uint8_t> bytes,
                                                           std::size_t limit = kVbaDecompressLimit);
// A container made only of uncompressed chunks.
std::vector<std::uint8_t> wrap_uncompressed_container(std::span<const std::uint8_t> bytes);

// `decompressed_size`, when given, receives the size of the decompressed data.
Result<VbaDirStream> parse_vba_dir_stream(std::span<const std::uint8_t> bytes,
                                          std::size_t limit = kVbaDecompressLimit,
                                          std::size_t* decompressed_size = nullptr);
std::vector<VbaModuleEntry> collect_vba_modules(const VbaDirStream& dir);

// Decodes a module stream at the module's text offset; none when the offset
// lies beyond the stream or the source does not decompress.
std::optional<VbaModuleStream> decode_vba_module_stream(std::span<const std::uint8_t> bytes,
                                                        const VbaModuleEntry& module,
                                                        std::size_t limit = kVbaDecompressLimit,
                                                        std::size_t* decompressed_size = nullptr);

// The bytes to store for a decoded stream: as read when nothing changed.
std::vector<std::uint8_t> write_vba_dir_stream(const VbaDirStream& dir);
std::vector<std::uint8_t> write_vba_module_stream(const VbaModuleStream& module);

// Windows code-page numbers of VBA projects and property sets to text and back.
// A byte-order mark at the start overrides the number when decoding.
std::string codepage_converter(std::span<const std::uint8_t> bytes, std::uint16_t code_page);
std::vector<std::uint8_t> encode_with_code_page(std::string_view text, std::uint16_t code_page);

// UTF-16LE units up to the first zero unit (an odd last byte is ignored).
std::string decode_utf16le_until_zero(std::span<const std::uint8_t> bytes);

}  // namespace tessark
