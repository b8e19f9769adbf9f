#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "io/byte_io.hpp"
#include "compound_file/compound_file.hpp"
#include "platform/encoding.hpp"

namespace tessark {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Span = std::span<const std::uint8_t>;
using IdSet = std::unordered_set<std::uint32_t>;

constexpr std::array<std::uint8_t, 8> kSignature{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t kEntrySize = 128;

struct DirectoryEntry {
    std::string name;
    Clsid16 clsid{};
    std::uint64_t creation_time = 0;
    std::uint64_t modified_time = 0;
    std::uint64_t stream_size = 0;
    std::uint32_t left = kNoStream;
    std::uint32_t right = kNoStream;
    std::uint32_t child = kNoStream;
    std::uint32_t state_bits = 0;
    std::uint32_t start = kEndOfChain;
    std::uint8_t type = 0;
};

struct CompoundReader {
    Span data;  // from the signature to the end of the input
    std::uint64_t sector_size = 512;
    std::uint64_t mini_sector_size = 64;
    std::vector<std::uint32_t> fat;
    std::vector<std::uint32_t> mini_fat;
    Bytes mini_stream;
    std::vector<DirectoryEntry> entries;
    std::uint16_t major_version = 3;
    std::uint32_t cutoff = 4096;
    // Streams of a sound file occupy distinct sectors, so all their bytes
    // together never exceed the file. Cross-linked chains of a damaged file
    // may read sectors again, up to twice the file in all; later streams are
    // then cut.
    std::uint64_t regular_budget = 0;
    std::uint64_t mini_budget = 0;
    // Output of VBA decompression left for this read.
    std::size_t decompress_budget = kVbaDecompressLimit;

    bool usable(std::uint32_t s) const { return (std::uint64_t{s} + 2) * sector_size <= data.size(); }
    Span sector(std::uint32_t s) const {
        return data.subspan(static_cast<std::size_t>((std::uint64_t{s} + 1) * sector_size),
                            static_cast<std::size_t>(sector_size));
    }

    // Follows a chain of regular sectors; a repeat, an unusable sector, a
    // special value or `limit` sectors end it. At most `max_bytes` are kept.
    Bytes read_sector_chain(std::uint32_t start, std::uint64_t limit, std::uint64_t max_bytes) const {
        Bytes out;
        if (start >= kDifatSector) return out;
        IdSet visited;
        std::uint32_t s = start;
        std::uint64_t count = 0;
        while (out.size() < max_bytes) {
            if (!visited.insert(s).second || !usable(s)) break;
            const Span sec = sector(s);
            const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(sec.size(), max_bytes - out.size()));
            out.insert(out.end(), sec.begin(), sec.begin() + static_cast<std::ptrdiff_t>(take));
            ++count;
            const std::uint32_t next = s < fat.size() ? fat[s] : kEndOfChain;
            if (next >= kDifatSector || count >= limit) break;
            s = next;
        }
        return out;
    }

    Bytes read_mini_chain(std::uint32_t start, std::uint64_t max_bytes) const {
        Bytes out;
        if (start >= kDifatSector) return out;
        IdSet visited;
        const std::uint64_t limit = mini_fat.size() + 1;
        std::uint32_t m = start;
        std::uint64_t count = 0;
        while (out.size() < max_bytes) {
            if (!visited.insert(m).second) break;
            const std::uint64_t at = std::uint64_t{m} * mini_sector_size;
            if (!le::fits(mini_stream.size(), at, mini_sector_size)) break;
            const std::size_t take = static_cast<std::size_t>(std::min(mini_sector_size, max_bytes - out.size()));
            out.insert(out.end(), mini_stream.begin() + static_cast<std::ptrdiff_t>(at),
                       mini_stream.begin() + static_cast<std::ptrdiff_t>(at + take));
            ++count;
            const std::uint32_t next = m < mini_fat.size() ? mini_fat[m] : kEndOfChain;
            if (next >= kDifatSector || count >= limit) break;
            m = next;
        }
        return out;
    }

    Bytes read_stream_data(std::uint64_t size, std::uint32_t start) {
        if (size == 0) return {};
        if (size < cutoff) {
            Bytes out = read_mini_chain(start, std::min(size, mini_budget));
            mini_budget -= out.size();
            return out;
        }
        Bytes out = read_sector_chain(start, fat.size() + 1, std::min(size, regular_budget));
        regular_budget -= out.size();
        return out;
    }

    // The children of a storage in the order of an in-order walk of its
    // sibling tree. Loops and ids outside the directory end a level.
    // `visited` is shared by every storage of the directory: an entry has
    // one parent, so an entry reached again (sibling trees of several
    // storages running into one chain) is left out, and the tree never
    // holds more nodes than the directory has entries.
    std::vector<std::uint32_t> collect_sibling_entries(std::uint32_t child, IdSet& visited) const {
        std::vector<std::uint32_t> result;
        std::vector<std::uint32_t> pending;
        const std::size_t n = entries.size();
        std::uint32_t id = child;
        for (;;) {
            while (id != kNoStream) {
                if (!visited.insert(id).second || id >= n) break;
                pending.push_back(id);
                id = entries[id].left;
            }
            if (pending.empty()) break;
            const std::uint32_t done = pending.back();
            pending.pop_back();
            result.push_back(done);
            id = entries[done].right;
        }
        return result;
    }
};

std::string entry_name(Span e) {
    const std::uint16_t len = le::u16(e, 64);
    if (len < 2 || len > 64) return {};
    std::u16string units;
    for (std::size_t i = 0; i + 1 < len / 2u; ++i) units.push_back(static_cast<char16_t>(le::u16(e, 2 * i)));
    return platform::utf16_to_utf8(units);
}

DirectoryEntry parse_entry(Span e, std::uint16_t major_version) {
    DirectoryEntry d;
    d.name = entry_name(e);
    d.type = e[66];
    d.left = le::u32(e, 68);
    d.right = le::u32(e, 72);
    d.child = le::u32(e, 76);
    std::copy_n(e.begin() + 80, 16, d.clsid.begin());
    d.state_bits = le::u32(e, 96);
    d.creation_time = le::u64(e, 100);
    d.modified_time = le::u64(e, 108);
    d.start = le::u32(e, 116);
    d.stream_size = major_version < 4 ? le::u32(e, 120) : le::u64(e, 120);
    return d;
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

struct VbaPreparation {
    VbaDirStream dir;
    std::vector<VbaModuleEntry> modules;
    // The first module of each stream name, by the name in ASCII lower case.
    std::unordered_map<std::string, std::size_t> by_stream_name;
};

struct Frame {
    StorageNode node;
    std::vector<std::uint32_t> children;
    std::size_t next = 0;
    std::optional<VbaPreparation> vba;
    // The "dir" stream's bytes, read once for the preparation.
    std::optional<std::pair<std::uint32_t, Bytes>> dir_bytes;
};

class Walker {
public:
    explicit Walker(CompoundReader& r) : r_(r) {}

    StorageNode walk_compound_storage(std::uint32_t root_index) {
        std::vector<Frame> stack;
        auto root = begin_storage(root_index, true);
        if (!root) return StorageNode{"Root Entry", {}, {}, 0, 0, 0};
        stack.push_back(std::move(*root));
        StorageNode result;
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.next == f.children.size()) {
                StorageNode done = std::move(f.node);
                stack.pop_back();
                if (stack.empty())
                    result = std::move(done);
                else
                    stack.back().node.children.push_back(DirectoryNode{std::move(done)});
                continue;
            }
            const std::uint32_t id = f.children[f.next++];
            const DirectoryEntry& e = r_.entries[id];
            if (e.type == 1) {
                if (stack.size() >= kMaxStorageDepth) continue;
                if (auto child = begin_storage(id, false)) stack.push_back(std::move(*child));
            } else if (e.type == 2) {
                Bytes bytes = f.dir_bytes && f.dir_bytes->first == id ? std::move(f.dir_bytes->second)
                                                                      : r_.read_stream_data(e.stream_size, e.start);
                StreamNode s{e.name, classify(f, e.name, bytes), e.clsid, e.creation_time, e.modified_time,
                             e.state_bits};
                f.node.children.push_back(DirectoryNode{std::move(s)});
            }
        }
        return result;
    }

private:
    std::optional<Frame> begin_storage(std::uint32_t index, bool is_root) {
        if (index >= r_.entries.size()) return std::nullopt;
        // The root is listed by no storage; any other storage was marked
        // when its parent listed it.
        if (is_root && !listed_.insert(index).second) return std::nullopt;
        const DirectoryEntry& e = r_.entries[index];
        Frame f;
        f.node.name = is_root && e.name.empty() ? std::string("Root Entry") : e.name;
        f.node.clsid = e.clsid;
        f.node.creation_time = e.creation_time;
        f.node.modified_time = e.modified_time;
        f.node.state_bits = e.state_bits;
        f.children = r_.collect_sibling_entries(e.child, listed_);
        if (equals_ascii_nocase(e.name, "VBA") && !f.children.empty()) prepare_vba(f);
        return f;
    }

    void prepare_vba(Frame& f) {
        for (std::uint32_t id : f.children) {
            const DirectoryEntry& c = r_.entries[id];
            if (c.type != 2 || !equals_ascii_nocase(c.name, "dir")) continue;
            Bytes bytes = r_.read_stream_data(c.stream_size, c.start);
            std::size_t used = 0;
            if (auto dir = parse_vba_dir_stream(bytes, r_.decompress_budget, &used)) {
                r_.decompress_budget -= std::min(used, r_.decompress_budget);
                VbaPreparation prep{std::move(*dir), {}, {}};
                prep.modules = collect_vba_modules(prep.dir);
                for (std::size_t i = 0; i < prep.modules.size(); ++i)
                    prep.by_stream_name.emplace(ascii_lower(prep.modules[i].stream_name), i);
                f.vba = std::move(prep);
            }
            f.dir_bytes.emplace(id, std::move(bytes));
            return;
        }
    }

    StreamContent classify(const Frame& f, const std::string& name, Span bytes) {
        if (f.vba) {
            if (equals_ascii_nocase(name, "dir")) return f.vba->dir;
            if (const auto hit = f.vba->by_stream_name.find(ascii_lower(name)); hit != f.vba->by_stream_name.end()) {
                std::size_t used = 0;
                const VbaModuleEntry& m = f.vba->modules[hit->second];
                if (auto mod = decode_vba_module_stream(bytes, m, r_.decompress_budget, &used)) {
                    r_.decompress_budget -= std::min(used, r_.decompress_budget);
                    return std::move(*mod);
                }
            }
        }
        return parse_property_set_stream(name, bytes, &r_.decompress_budget);
    }

    CompoundReader& r_;
    // Every directory entry listed so far, for the whole directory.
    IdSet listed_;
};

CompoundFile fall_back(Span bytes) { return CompoundFile{chunk_stream_data(bytes), {}, std::nullopt}; }

}  // namespace

bool equals_ascii_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

const std::string& DirectoryNode::name() const {
    return std::visit([](const auto& n) -> const std::string& { return n.name; }, node);
}

StreamContent parse_property_set_stream(std::string_view name, std::span<const std::uint8_t> bytes,
                                        std::size_t* decompress_budget) {
    if (equals_ascii_nocase(name, "dir")) {
        std::size_t used = 0;
        auto dir = parse_vba_dir_stream(bytes, decompress_budget ? *decompress_budget : kVbaDecompressLimit, &used);
        if (decompress_budget) *decompress_budget -= std::min(used, *decompress_budget);
        if (dir) return std::move(*dir);
    }
    if (auto set = decode_property_set(bytes)) return std::move(*set);
    return RawStream{chunk_stream_data(bytes)};
}

CompoundFile read_compound_file(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kSignature.size()) return fall_back(bytes);
    const auto found = std::search(bytes.begin(), bytes.end(), kSignature.begin(), kSignature.end());
    if (found == bytes.end()) return fall_back(bytes);
    const auto offset = static_cast<std::size_t>(found - bytes.begin());

    CompoundReader r;
    r.data = bytes.subspan(offset);
    const Span h = r.data;
    if (h.size() < 512) return fall_back(bytes);
    const std::uint16_t shift = le::u16(h, 30);
    const std::uint16_t mini_shift = le::u16(h, 32);
    if (shift < 9 || shift > 12 || mini_shift < 6 || mini_shift >= shift) return fall_back(bytes);
    r.sector_size = std::uint64_t{1} << shift;
    r.mini_sector_size = std::uint64_t{1} << mini_shift;
    if (h.size() < r.sector_size) return fall_back(bytes);
    r.major_version = le::u16(h, 26);
    r.cutoff = le::u32(h, 56);
    const std::size_t per_sector = static_cast<std::size_t>(r.sector_size / 4);
    const std::uint64_t sector_count = h.size() / r.sector_size;

    // The FAT sector list: the header's entries, then the DIFAT chain.
    std::vector<std::uint32_t> fat_sectors;
    for (std::size_t i = 0; i < 109; ++i) {
        const std::uint32_t v = le::u32(h, 76 + 4 * i);
        if (v < kDifatSector) fat_sectors.push_back(v);
    }
    {
        IdSet visited;
        std::uint32_t next = le::u32(h, 68);
        const std::uint64_t max_difat = std::min<std::uint64_t>(sector_count, le::u32(h, 72));
        for (std::uint64_t count = 0; count < max_difat && next < kDifatSector; ++count) {
            if (!visited.insert(next).second) break;
            if (!r.usable(next)) return fall_back(bytes);
            const Span sec = r.sector(next);
            for (std::size_t j = 0; j + 1 < per_sector; ++j) {
                const std::uint32_t v = le::u32(sec, 4 * j);
                if (v != kFreeSector) fat_sectors.push_back(v);
            }
            next = le::u32(sec, 4 * (per_sector - 1));
        }
    }

    // The FAT. A FAT sector listed twice ends it: the FAT never holds more
    // sectors than the input.
    const std::uint32_t fat_count = le::u32(h, 44);
    if (fat_count == 0) return fall_back(bytes);
    {
        IdSet visited;
        const std::size_t n = std::min<std::size_t>(fat_count, fat_sectors.size());
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t s = fat_sectors[i];
            if (!r.usable(s)) return fall_back(bytes);
            if (!visited.insert(s).second) break;
            const Span sec = r.sector(s);
            for (std::size_t j = 0; j < per_sector; ++j) r.fat.push_back(le::u32(sec, 4 * j));
        }
    }
    if (r.fat.empty()) return fall_back(bytes);
    const std::uint64_t chain_limit = r.fat.size() + 1;
    const std::uint64_t unbounded = h.size();

    const Bytes dir = r.read_sector_chain(le::u32(h, 48), chain_limit, unbounded);
    r.entries.reserve(dir.size() / kEntrySize);
    for (std::size_t at = 0; at + kEntrySize <= dir.size(); at += kEntrySize)
        r.entries.push_back(parse_entry(Span(dir).subspan(at, kEntrySize), r.major_version));

    {
        const std::uint64_t max_values = std::min<std::uint64_t>(le::u32(h, 64), UINT64_MAX / per_sector) * per_sector;
        const std::uint64_t max_bytes = max_values > UINT64_MAX / 4 ? UINT64_MAX : max_values * 4;
        const Bytes mini_fat = r.read_sector_chain(le::u32(h, 60), chain_limit, max_bytes);
        r.mini_fat.reserve(mini_fat.size() / 4);
        for (std::size_t at = 0; at + 4 <= mini_fat.size(); at += 4) r.mini_fat.push_back(le::u32(mini_fat, at));
    }

    const auto root = std::find_if(r.entries.begin(), r.entries.end(), [](const DirectoryEntry& e) { return e.type == 5; });
    if (root == r.entries.end()) return fall_back(bytes);
    r.mini_stream = r.read_sector_chain(root->start, chain_limit, root->stream_size);
    r.regular_budget = 2 * std::uint64_t{h.size()};
    r.mini_budget = 2 * std::uint64_t{r.mini_stream.size()};

    Walker walker(r);
    StorageNode tree = walker.walk_compound_storage(static_cast<std::uint32_t>(root - r.entries.begin()));

    std::uint64_t extent = r.sector_size;
    for (std::size_t k = r.fat.size(); k-- > 0;) {
        if (r.fat[k] != kFreeSector) {
            extent = r.sector_size * (std::uint64_t{k} + 2);
            break;
        }
    }
    extent = std::min<std::uint64_t>(extent, h.size());

    CompoundFile file;
    file.leading_bytes = chunk_stream_data(bytes.first(offset));
    file.trailing_bytes = chunk_stream_data(h.subspan(static_cast<std::size_t>(extent)));
    file.parsed = CompoundParsed{std::move(tree), le::u32(h, 52), le::u16(h, 24), le::u16(h, 26)};
    return file;
}

}  // namespace tessark
