/*
 * Builds small compound files in memory and looks things up in them, for the tests that share
 * these helpers. raw_stream and storage make tree nodes, compound puts them below a root, and
 * find_stream walks such a tree by name. Layout512 works on the written bytes instead.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "io/byte_io.hpp"
#include "compound_file/compound_file.hpp"

namespace tessark::test {

using Bytes = std::vector<std::uint8_t>;

// The i / 251 term breaks the 256-byte period of i * 31: with seed 1, b[0] is 7 and b[256] is 8.
inline Bytes pattern(std::size_t n, std::uint8_t seed = 1) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 31 + seed * 7 + i / 251) & 0xFF);
    return b;
}

inline DirectoryNode raw_stream(std::string name, const Bytes& bytes) {
    StreamNode s;
    s.name = std::move(name);
    s.content = RawStream{chunk_stream_data(bytes)};
    s.creation_time = 0x01D0'0000'0000'0001ull;
    s.state_bits = 7;
    return DirectoryNode{std::move(s)};
}

inline DirectoryNode storage(std::string name, std::vector<DirectoryNode> children) {
    StorageNode s;
    s.name = std::move(name);
    s.children = std::move(children);
    s.clsid[0] = 0xAB;
    s.modified_time = 0x0102030405060708ull;
    return DirectoryNode{std::move(s)};
}

inline CompoundFile compound(std::vector<DirectoryNode> children, Bytes leading = {}, Bytes trailing = {}) {
    CompoundFile f;
    f.leading_bytes = chunk_stream_data(leading);
    f.trailing_bytes = chunk_stream_data(trailing);
    StorageNode root;
    root.name = "Root Entry";
    root.children = std::move(children);
    f.parsed = CompoundParsed{std::move(root), 0, 0x3E, 3};
    return f;
}

// The bytes of a stream found by its path of names below the root.
inline const StreamNode* find_stream(const StorageNode& root, std::initializer_list<std::string> path) {
    const StorageNode* at = &root;
    std::size_t left = path.size();
    for (const auto& name : path) {
        --left;
        const DirectoryNode* hit = nullptr;
        // The search does not stop at a hit, so of several children with one name the last wins.
        for (const auto& c : at->children)
            if (c.name() == name) hit = &c;
        if (!hit) return nullptr;
        if (left == 0) return std::get_if<StreamNode>(&hit->node);
        at = std::get_if<StorageNode>(&hit->node);
        if (!at) return nullptr;
    }
    // Reached only for an empty path.
    return nullptr;
}

// Offsets inside a file written with 512-byte sectors, whose directory and
// FAT sectors are contiguous as the writer lays them out.
struct Layout512 {
    // A reference: the bytes must outlive this object.
    const Bytes& f;
    std::size_t sector(std::uint32_t s) const { return 512 * (std::size_t{s} + 1); }
    // With the directory starting at sector 2, entry 5 lies at sector(3) + 128 = 2176.
    std::size_t entry(std::uint32_t i) const { return sector(le::u32(f, 48) + i / 4) + 128 * (i % 4); }
    std::size_t fat_entry(std::uint32_t s) const { return sector(le::u32(f, 76) + s / 128) + 4 * (s % 128); }
};

}  // namespace tessark::test
