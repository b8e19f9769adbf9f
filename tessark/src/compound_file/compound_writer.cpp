/*
 * Serialises a storage tree into the bytes of an OLE compound file. The tree is first flattened
 * into directory entries, whose indexes serve as links between them; stream contents are then
 * placed in sectors, and the entries receive their start sectors and sizes. The directory is
 * written after the contents because it records those positions, and the FAT and DIFAT come last
 * because they map every sector before them and themselves. A file without a parsed tree is passed
 * through as its leading and trailing bytes.
 */
#include <algorithm>

#include "io/byte_io.hpp"
#include "compound_file/compound_file.hpp"
#include "document/unicode_upper.hpp"
#include "platform/encoding.hpp"

namespace tessark {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kEntrySize = 128;
constexpr std::size_t kMiniSectorSize = 64;
constexpr std::size_t kMiniStreamCutoff = 4096;
// The name field of an entry has room for 32 UTF-16 units; 31 leave the last one as the
// terminating zero.
constexpr std::size_t kMaxNameUnits = 31;
constexpr std::uint8_t kRed = 0;
constexpr std::uint8_t kBlack = 1;

// One directory entry under construction. left, right and child are indexes into the same entries
// vector, so entries must not be reordered or removed once links are set. start and size are
// filled in only when the contents are placed.
struct WriterEntry {
    std::string name;
    Bytes stream_bytes;
    Clsid16 clsid{};
    std::uint64_t creation_time = 0;
    std::uint64_t modified_time = 0;
    std::uint64_t size = 0;
    std::uint32_t state_bits = 0;
    std::uint32_t left = kNoStream;
    std::uint32_t right = kNoStream;
    std::uint32_t child = kNoStream;
    std::uint32_t start = kEndOfChain;
    std::uint8_t type = 2;
    std::uint8_t colour = kBlack;
    // The name's sort key: its UTF-16 length, then its upper-cased UTF-8 form.
    std::size_t units = 0;
    std::string upper;
};

// Length decides before spelling, so "Z" sorts ahead of "AA". Readers search the sibling tree by
// this order, so a different one would make entries unfindable.
bool compare_directory_names(const WriterEntry& a, const WriterEntry& b) {
    if (a.units != b.units) return a.units < b.units;
    return a.upper < b.upper;
}

struct TreeResult {
    std::uint32_t root;
    int deepest;
};

// Takes the middle entry as the root and recurses into both halves, returning the subtree's root
// and its deepest level. Four sorted entries give index 2 as the root, 1 and 3 below it, and 0 at
// level 2, so deepest is 2.
TreeResult build_sibling_tree(std::vector<WriterEntry>& entries, std::span<const std::uint32_t> sorted, int depth) {
    // An empty range reports the level of its parent, so a missing child doesn't count as a level
    // of its own.
    if (sorted.empty()) return {kNoStream, depth > 0 ? depth - 1 : 0};
    const std::size_t mid = sorted.size() / 2;
    const std::uint32_t root = sorted[mid];
    const TreeResult left = build_sibling_tree(entries, sorted.first(mid), depth + 1);
    const TreeResult right = build_sibling_tree(entries, sorted.subspan(mid + 1), depth + 1);
    entries[root].left = left.root;
    entries[root].right = right.root;
    return {root, std::max({depth, left.deepest, right.deepest})};
}

// Halving leaves every level above the deepest one full. Colouring just the deepest level red
// therefore gives all paths the same number of black entries and no red entry a red child. A lone
// root has deepest 0 and stays black. The left side recurses, while the right side is followed by
// the loop.
void colour_sibling_tree(std::vector<WriterEntry>& entries, std::uint32_t id, int depth, int deepest) {
    while (id != kNoStream) {
        entries[id].colour = depth == deepest && deepest > 0 ? kRed : kBlack;
        colour_sibling_tree(entries, entries[id].left, depth + 1, deepest);
        id = entries[id].right;
        ++depth;
    }
}

// Computes the sort key once, before the entry is moved into the vector, and returns the index by
// which other entries link to it.
std::uint32_t append_entry(std::vector<WriterEntry>& entries, WriterEntry e) {
    const std::u16string units = platform::utf8_to_utf16(e.name);
    e.units = units.size();
    e.upper = to_upper_full(e.name);
    entries.push_back(std::move(e));
    return static_cast<std::uint32_t>(entries.size() - 1);
}

std::uint32_t storage_entry(std::vector<WriterEntry>& entries, const StorageNode& s, bool is_root) {
    WriterEntry e;
    e.name = s.name;
    e.clsid = s.clsid;
    e.creation_time = s.creation_time;
    e.modified_time = s.modified_time;
    e.state_bits = s.state_bits;
    // Type 5 marks the root storage, 1 an ordinary storage; streams carry 2.
    e.type = is_root ? 5 : 1;
    return append_entry(entries, std::move(e));
}

// Sorts the noted children by name and links them as the storage's balanced
// red-black sibling tree.
void link_children(std::vector<WriterEntry>& entries, std::uint32_t parent, std::vector<std::uint32_t>& children) {
    // The indexes are sorted, not the entries, so links already made stay valid. Entries with
    // equal keys keep the order in which the node held them.
    std::stable_sort(children.begin(), children.end(), [&](std::uint32_t a, std::uint32_t b) {
        return compare_directory_names(entries[a], entries[b]);
    });
    // The colours depend on the deepest level of the finished tree, so building must come before
    // colouring. Without children the root is kNoStream, which becomes the parent's child link,
    // and colouring does nothing.
    const TreeResult tree = build_sibling_tree(entries, children, 0);
    entries[parent].child = tree.root;
    colour_sibling_tree(entries, tree.root, 0, tree.deepest);
}

}  // namespace

// Structured contents are serialised by their own writers; the remaining alternative holds raw
// chunks that only need joining.
std::vector<std::uint8_t> stream_content_bytes(const StreamContent& content) {
    return std::visit(
        [](const auto& c) -> Bytes {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, PropertySetStream>) return write_property_set_stream(c);
            else if constexpr (std::is_same_v<T, VbaDirStream>) return write_vba_dir_stream(c);
            else if constexpr (std::is_same_v<T, VbaModuleStream>) return write_vba_module_stream(c);
            else return join_stream_chunks(c.bytes);
        },
        content);
}

namespace {

// Entries in pre-order of the tree as the nodes hold their children; only the
// sibling links follow the name order. Walks with its own stack.
std::vector<WriterEntry> write_storage_tree(const StorageNode& root) {
    std::vector<WriterEntry> entries;
    // A storage being walked: next is the position of the child to visit, and children gathers the
    // entry indexes of those already visited.
    struct Frame {
        const StorageNode* node;
        std::uint32_t entry;
        std::size_t next;
        std::vector<std::uint32_t> children;
    };
    std::vector<Frame> stack;
    stack.push_back({&root, storage_entry(entries, root, true), 0, {}});
    while (!stack.empty()) {
        Frame& f = stack.back();
        // Siblings can be sorted and linked only when all of them have entries, so this waits
        // until the last child, with its whole subtree, is done.
        if (f.next == f.node->children.size()) {
            link_children(entries, f.entry, f.children);
            stack.pop_back();
            continue;
        }
        const DirectoryNode& child = f.node->children[f.next++];
        if (const auto* s = std::get_if<StorageNode>(&child.node)) {
            const std::uint32_t id = storage_entry(entries, *s, false);
            // The index must be noted before the push below, which can reallocate the stack and
            // leave f dangling.
            f.children.push_back(id);
            stack.push_back({s, id, 0, {}});
        } else {
            const auto& st = std::get<StreamNode>(child.node);
            WriterEntry e;
            e.name = st.name;
            e.stream_bytes = stream_content_bytes(st.content);
            e.clsid = st.clsid;
            e.creation_time = st.creation_time;
            e.modified_time = st.modified_time;
            e.state_bits = st.state_bits;
            e.type = 2;
            f.children.push_back(append_entry(entries, std::move(e)));
        }
    }
    return entries;
}

// Holds the sectors written so far and their FAT. Both grow together, one FAT item per sector_size
// bytes of body, so fat.size() is the number of the next sector. Appending to one alone would
// shift all later sector numbers.
struct SectorWriter {
    std::size_t sector_size;
    Bytes body;
    std::vector<std::uint32_t> fat;

    // Appends bytes as new sectors, chained in the FAT; the first sector's
    // number, or end-of-chain for no bytes.
    std::uint32_t write_large_stream(std::span<const std::uint8_t> bytes) {
        if (bytes.empty()) return kEndOfChain;
        const auto first = static_cast<std::uint32_t>(fat.size());
        // Rounds up to whole sectors: 5000 bytes in 512-byte sectors take 10, and the last is
        // padded with 120 zeros.
        const std::size_t count = (bytes.size() + sector_size - 1) / sector_size;
        body.insert(body.end(), bytes.begin(), bytes.end());
        body.resize(body.size() + count * sector_size - bytes.size(), 0);
        for (std::size_t i = 0; i < count; ++i)
            fat.push_back(i + 1 < count ? first + static_cast<std::uint32_t>(i) + 1 : kEndOfChain);
        return first;
    }
};

std::size_t div_up(std::size_t a, std::size_t b) { return (a + b - 1) / b; }

// Fills a 128-byte slot that must already be zeroed, since the unused part of the name field and
// its terminator are not written here.
void write_entry(std::span<std::uint8_t> out, const WriterEntry& e) {
    std::u16string units = platform::utf8_to_utf16(e.name);
    std::size_t n = std::min(units.size(), kMaxNameUnits);
    // A cut name never ends in the first half of a surrogate pair.
    if (n < units.size() && n > 0 && units[n - 1] >= 0xD800 && units[n - 1] <= 0xDBFF) --n;
    for (std::size_t i = 0; i < n; ++i) le::set_u16(out, 2 * i, static_cast<std::uint16_t>(units[i]));
    // The stored length is in bytes and counts the terminating zero: "Root Entry" has 10 units and
    // gives 22.
    le::set_u16(out, 64, static_cast<std::uint16_t>((n + 1) * 2));
    out[66] = e.type;
    out[67] = e.colour;
    le::set_u32(out, 68, e.left);
    le::set_u32(out, 72, e.right);
    le::set_u32(out, 76, e.child);
    std::copy(e.clsid.begin(), e.clsid.end(), out.begin() + 80);
    le::set_u32(out, 96, e.state_bits);
    le::set_u64(out, 100, e.creation_time);
    le::set_u64(out, 108, e.modified_time);
    le::set_u32(out, 116, e.start);
    le::set_u64(out, 120, e.size);
}

}  // namespace

std::vector<std::uint8_t> write_compound_file(const CompoundFile& file, const CompoundWriteOptions& options) {
    Bytes out = join_stream_chunks(file.leading_bytes);
    const Bytes trailing = join_stream_chunks(file.trailing_bytes);
    // With no parsed tree there is nothing to lay out, so the bytes around the file are the whole
    // output.
    if (!file.parsed) {
        out.insert(out.end(), trailing.begin(), trailing.end());
        return out;
    }
    // Only a shift of 12 selects version 4 with 4096-byte sectors; any other value gives version 3
    // with 512-byte sectors.
    const bool v4 = options.sector_shift == 12;
    const std::uint16_t shift = v4 ? 12 : 9;
    const std::size_t sector_size = std::size_t{1} << shift;
    // Number of 32-bit items in a sector: 128 or 1024.
    const std::size_t per = sector_size / 4;

    std::vector<WriterEntry> entries = write_storage_tree(file.parsed->root);
    SectorWriter w{sector_size, {}, {}};

    Bytes mini_stream;
    std::vector<std::uint32_t> mini_fat;
    for (auto& e : entries) {
        e.size = e.stream_bytes.size();
        if (e.type != 2 || e.stream_bytes.empty()) {
            e.start = kEndOfChain;
            continue;
        }
        // Contents of 4096 bytes or more get sectors of their own; shorter ones share the mini
        // stream. The header states the same cutoff, since a reader uses it to decide which table
        // start refers to.
        if (e.stream_bytes.size() >= kMiniStreamCutoff) {
            e.start = w.write_large_stream(e.stream_bytes);
            continue;
        }
        e.start = static_cast<std::uint32_t>(mini_fat.size());
        // A stream of 100 bytes takes two 64-byte pieces, with 28 bytes of padding. Its start
        // counts mini sectors, not file sectors, and e.size keeps the unpadded length.
        const std::size_t pieces = div_up(e.stream_bytes.size(), kMiniSectorSize);
        mini_stream.insert(mini_stream.end(), e.stream_bytes.begin(), e.stream_bytes.end());
        mini_stream.resize(mini_stream.size() + pieces * kMiniSectorSize - e.stream_bytes.size(), 0);
        for (std::size_t i = 0; i < pieces; ++i)
            mini_fat.push_back(i + 1 < pieces ? e.start + static_cast<std::uint32_t>(i) + 1 : kEndOfChain);
    }
    // Entry 0 is the root, whose start and size describe the mini stream. This must follow the
    // loop, which completes the mini stream and also resets the root's own start and size.
    entries[0].start = w.write_large_stream(mini_stream);
    entries[0].size = mini_stream.size();

    std::uint32_t mini_fat_start = kEndOfChain;
    std::uint32_t mini_fat_sectors = 0;
    if (!mini_fat.empty()) {
        // Fills the table up to a whole sector with free marks, so that the zero padding of
        // write_large_stream is not taken for links to mini sector 0.
        mini_fat.resize(div_up(mini_fat.size(), per) * per, kFreeSector);
        Bytes raw;
        for (std::uint32_t v : mini_fat) le::put_u32(raw, v);
        mini_fat_start = w.write_large_stream(raw);
        mini_fat_sectors = static_cast<std::uint32_t>(div_up(raw.size(), sector_size));
    }

    const std::size_t per_dir_sector = sector_size / kEntrySize;
    // With 512-byte sectors, four entries fit in one; five entries need two sectors and leave
    // three unused slots.
    const std::size_t dir_sectors = div_up(entries.size(), per_dir_sector);
    Bytes dir(dir_sectors * sector_size, 0);
    for (std::size_t i = 0; i < dir_sectors * per_dir_sector; ++i) {
        const std::span<std::uint8_t> slot(dir.data() + i * kEntrySize, kEntrySize);
        if (i < entries.size()) {
            write_entry(slot, entries[i]);
        } else {
            // Unused entries are zero but for their "no stream" links.
            le::set_u32(slot, 68, kNoStream);
            le::set_u32(slot, 72, kNoStream);
            le::set_u32(slot, 76, kNoStream);
        }
    }
    const std::uint32_t dir_start = w.write_large_stream(dir);

    // FAT and DIFAT sizes: each FAT sector maps `per` sectors, themselves included.
    const std::size_t d = w.fat.size();
    // The header lists the first 109 FAT sectors. Each DIFAT sector lists per - 1 more and uses
    // its last item as a link, so with 128 items, 236 FAT sectors need one DIFAT sector and 237
    // need two.
    auto difat_for = [&](std::size_t f) { return div_up(f > 109 ? f - 109 : 0, per - 1); };
    std::size_t f = std::max<std::size_t>(1, div_up(d, per));
    std::size_t x = difat_for(f);
    // Adding FAT or DIFAT sectors can itself require more FAT, so the counts are recomputed until
    // they settle. With d = 128 and per = 128, f starts at 1, but 129 sectors need 2; 130 still
    // fit in 2, and the loop ends.
    for (;;) {
        const std::size_t f2 = std::max<std::size_t>(1, div_up(d + x + f, per));
        const std::size_t x2 = difat_for(f2);
        if (f2 == f && x2 == x) break;
        f = f2;
        x = x2;
    }
    // Sector numbers follow this order: contents up to d, then x DIFAT sectors, then f FAT
    // sectors. The body must be appended in the same order below.
    for (std::size_t i = 0; i < x; ++i) w.fat.push_back(kDifatSector);
    for (std::size_t i = 0; i < f; ++i) w.fat.push_back(kFatSector);
    w.fat.resize(f * per, kFreeSector);
    const auto fat_sector = [&](std::size_t i) { return static_cast<std::uint32_t>(d + x + i); };

    for (std::size_t j = 0; j < x; ++j) {
        Bytes sec;
        for (std::size_t k = 0; k + 1 < per; ++k) {
            // DIFAT sector j continues after the 109 header items and the per - 1 items of each
            // DIFAT sector before it.
            const std::size_t i = 109 + (per - 1) * j + k;
            le::put_u32(sec, i < f ? fat_sector(i) : kFreeSector);
        }
        le::put_u32(sec, j + 1 < x ? static_cast<std::uint32_t>(d + j + 1) : kEndOfChain);
        w.body.insert(w.body.end(), sec.begin(), sec.end());
    }
    for (std::uint32_t v : w.fat) le::put_u32(w.body, v);

    // The header fills a whole sector, so sector 0 starts at sector_size; in version 4 the part
    // after the first 512 bytes stays zero.
    Bytes header(sector_size, 0);
    static constexpr std::uint8_t kSig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(std::begin(kSig), std::end(kSig), header.begin());
    le::set_u16(header, 24, file.parsed->minor_version);
    le::set_u16(header, 26, v4 ? 4 : 3);
    le::set_u16(header, 28, 0xFFFE);
    le::set_u16(header, 30, shift);
    le::set_u16(header, 32, 6);
    // The number of directory sectors is stated only in version 4; version 3 holds zero here.
    le::set_u32(header, 40, v4 ? static_cast<std::uint32_t>(dir_sectors) : 0);
    le::set_u32(header, 44, static_cast<std::uint32_t>(f));
    le::set_u32(header, 48, dir_start);
    le::set_u32(header, 52, file.parsed->transaction_signature);
    le::set_u32(header, 56, static_cast<std::uint32_t>(kMiniStreamCutoff));
    le::set_u32(header, 60, mini_fat_start);
    le::set_u32(header, 64, mini_fat_sectors);
    le::set_u32(header, 68, x > 0 ? static_cast<std::uint32_t>(d) : kEndOfChain);
    le::set_u32(header, 72, static_cast<std::uint32_t>(x));
    // These 109 items end exactly at byte 512. Unused ones must be marked free, as a zero would
    // name sector 0.
    for (std::size_t i = 0; i < 109; ++i) le::set_u32(header, 76 + 4 * i, i < f ? fat_sector(i) : kFreeSector);

    out.reserve(out.size() + header.size() + w.body.size() + trailing.size());
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), w.body.begin(), w.body.end());
    out.insert(out.end(), trailing.begin(), trailing.end());
    return out;
}

}  // namespace tessark
