#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "compound_file/compound_file.hpp"
#include "document/geometry.hpp"

namespace tessark {

// What stood in front of the compound file in an OLE2FRAME's data.
struct Ole2FrameHeader {
    enum class Kind : std::uint8_t {
        // Fewer than 98 bytes: they stay in the compound file's leading bytes.
        NoHeader = 0,
        Absent = NoHeader,
        // A frame rectangle: its corners are held by the entity, the rest here.
        Parsed = 1,
        // At least 98 bytes that are no frame rectangle, kept whole.
        Unparsed = 2,
    };
    Kind kind = Kind::NoHeader;
    std::uint16_t header_word = 0;  // Parsed
    ChunkList rest;                 // Parsed: the bytes after the first 98
    ChunkList leading_bytes;        // Unparsed
    // Parsed: the 98 bytes as read and the corners they gave. Written with the
    // same corners, the header keeps its bytes (also the corners it does not
    // hold, and z values that differ between them).
    ChunkList rectangle_as_read;
    Vector3 first_corner_as_read;
    Vector3 opposite_corner_as_read;
    bool operator==(const Ole2FrameHeader&) const = default;
};

struct Ole2FrameData {
    CompoundFile compound_file;
    Ole2FrameHeader header;
    Vector3 first_corner{1, 1, 0};
    Vector3 opposite_corner{0, 0, 0};
    bool operator==(const Ole2FrameData&) const = default;
};

inline constexpr std::size_t kOle2FrameHeaderSize = 98;

// Splits an OLE2FRAME's data into its frame header and compound file. Never fails.
Ole2FrameData parse_ole2frame_data(std::span<const std::uint8_t> bytes);

// The data block again: the header (a parsed one rebuilt from the two
// corners), then the compound file.
std::vector<std::uint8_t> write_ole2frame_data(const CompoundFile& file, const Ole2FrameHeader& header,
                                               const Vector3& first_corner, const Vector3& opposite_corner);
std::vector<std::uint8_t> write_ole2frame_data(const Ole2FrameData& data);

}  // namespace tessark
