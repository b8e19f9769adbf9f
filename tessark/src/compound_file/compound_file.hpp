#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "compound_file/stream_chunk.hpp"
#include "vba/property_set.hpp"
#include "vba/vba_project.hpp"

namespace tessark {

// Special sector and directory values of the compound-file format.
inline constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
inline constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
inline constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

using Clsid16 = std::array<std::uint8_t, 16>;

struct RawStream {
    ChunkList bytes;
    bool operator==(const RawStream&) const = default;
};

// A stream's bytes in their decoded form where one applies.
using StreamContent = std::variant<PropertySetStream, VbaDirStream, VbaModuleStream, RawStream>;

struct StreamNode {
    std::string name;
    StreamContent content;
    Clsid16 clsid{};
    std::uint64_t creation_time = 0;
    std::uint64_t modified_time = 0;
    std::uint32_t state_bits = 0;
    bool operator==(const StreamNode&) const = default;
};

struct DirectoryNode;

struct StorageNode {
    std::string name;
    std::vector<DirectoryNode> children;
    Clsid16 clsid{};
    std::uint64_t creation_time = 0;
    std::uint64_t modified_time = 0;
    std::uint32_t state_bits = 0;
    bool operator==(const StorageNode&) const;
};

// A storage or a stream.
struct DirectoryNode {
    std::variant<StorageNode, StreamNode> node;
    bool operator==(const DirectoryNode&) const = default;

    bool is_storage() const { return std::holds_alternative<StorageNode>(node); }
    const std::string& name() const;
};

inline bool StorageNode::operator==(const StorageNode& o) const {
    return name == o.name && children == o.children && clsid == o.clsid && creation_time == o.creation_time &&
           modified_time == o.modified_time && state_bits == o.state_bits;
}

struct CompoundParsed {
    StorageNode root;
    std::uint32_t transaction_signature = 0;
    std::uint16_t minor_version = 0;
    std::uint16_t major_version = 0;
    bool operator==(const CompoundParsed&) const = default;
};

// An embedded compound file as read: the bytes around it and, when the input
// was readable, its storage tree. Input that was not read as a compound file
// is held whole in the leading bytes.
struct CompoundFile {
    ChunkList leading_bytes;
    ChunkList trailing_bytes;
    std::optional<CompoundParsed> parsed;
    bool operator==(const CompoundFile&) const = default;
};

// Storages nested deeper than this are left out when reading: the tree is a
// value whose copy and destruction recurse once per level.
inline constexpr std::size_t kMaxStorageDepth = 256;

// Never fails: unreadable input ends up in the leading bytes, damaged chains
// give shorter streams.
CompoundFile read_compound_file(std::span<const std::uint8_t> bytes);

struct CompoundWriteOptions {
    // 9 (512-byte sectors, version 3) or 12 (4096-byte sectors, version 4).
    std::uint16_t sector_shift = 9;
};

// Writes the file in one fixed layout: large streams, mini stream, mini FAT,
// directory, DIFAT and FAT sectors; the leading and trailing bytes around it.
std::vector<std::uint8_t> write_compound_file(const CompoundFile& file, const CompoundWriteOptions& options = {});

// The decoded form of a stream that is not a module of a VBA project:
// "dir" streams of VBA projects, then property sets, else the raw bytes.
// `decompress_budget`, when given, bounds the decompressed size and is reduced
// by what the decompression used.
StreamContent parse_property_set_stream(std::string_view name, std::span<const std::uint8_t> bytes,
                                        std::size_t* decompress_budget = nullptr);

// The bytes that a stream's content stands for.
std::vector<std::uint8_t> stream_content_bytes(const StreamContent& content);

// ASCII case-insensitive comparison of names.
bool equals_ascii_nocase(std::string_view a, std::string_view b);

}  // namespace tessark
