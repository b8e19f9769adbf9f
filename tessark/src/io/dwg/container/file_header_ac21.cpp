/*
 * Writes an AC21 container to a seekable stream: sections as pages, then the maps, the file header
 * and the prefix that lead to them. Ac21ContainerWriter is the shared state; it hands out page
 * numbers and collects the pages and sections written so far. Call add_section_ac21 for each
 * section first and write_ac21_file_header last, since the maps list what has been registered by
 * then. The prefix and header go to the start of the file at the very end, so page data must begin
 * at or after kAc21PagesBase. Filler and random fields come from a generator with a fixed seed, so
 * they repeat from one run to the next.
 */
#include "io/dwg/container/file_header_ac21.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>

#include <fmt/format.h>

#include "io/dwg/container/compressor_ac21.hpp"
#include "io/dwg/container/crc64.hpp"
#include "io/dwg/container/file_header_ac18.hpp"
#include "io/dwg/container/reed_solomon.hpp"
#include "platform/encoding.hpp"
#include "platform/files.hpp"
#include "io/workers.hpp"
#include "platform/thread_pool.hpp"

namespace tessark {

namespace {

constexpr std::uint32_t kRandomSeed = 5489;
constexpr std::size_t kStateWords = 624;

// The order of the records in the sections map.
constexpr std::array<std::string_view, 15> kSectionsMapOrder = {
    "AcDb:Security",     "AcDb:FileDepList", "AcDb:VBAProject",   "AcDb:AppInfoHistory", "AcDb:AppInfo",  "AcDb:Preview",
    "AcDb:SummaryInfo",  "AcDb:RevHistory",  "AcDb:AcDbObjects",  "AcDb:ObjFreeSpace", "AcDb:Template",
    "AcDb:Handles",      "AcDb:Classes",     "AcDb:AuxHeader",    "AcDb:Header",
};

// Multiples of m, and 0, stay as they are: round_up(10, 8) is 16 and round_up(16, 8) is 16. m must
// not be 0.
std::uint64_t round_up(std::uint64_t v, std::uint64_t m) { return (v + m - 1) / m * m; }

// Rotates left by the low five bits of y, so by 0 to 31 places. A rotation by 0 is split off
// because shifting a 64-bit value right by 64 is undefined.
std::uint64_t rotl_low5(std::uint64_t x, std::uint64_t y) {
    const unsigned r = static_cast<unsigned>(y & 31);
    return r == 0 ? x : (x << r) | (x >> (64 - r));
}

void put_u64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    std::uint8_t b[8];
    store_u64_le(b, v);
    out.insert(out.end(), b, b + 8);
}

CadError write_failed(std::string_view what) { return CadError::io(fmt::format("failed to {} the output file", what)); }

Status write_bytes(std::ostream& out, std::span<const std::uint8_t> bytes) {
    // An empty span may have a null data pointer, so it is not passed to the stream; the state
    // test below still reports an earlier failure.
    if (!bytes.empty()) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return fail(write_failed("write"));
    return {};
}

Status write_zeros(std::ostream& out, std::uint64_t count) {
    static constexpr std::array<std::uint8_t, 1024> kZeros{};
    while (count > 0) {
        // Goes out in blocks of at most 1024 bytes: 2500 zeros are written as 1024, 1024 and 452.
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, kZeros.size()));
        if (auto st = write_bytes(out, std::span(kZeros).first(n)); !st) return st;
        count -= n;
    }
    return {};
}

Result<std::uint64_t> current_position(std::ostream& out) {
    // Flushing first brings a delayed write error to light here, before the position is recorded
    // in a map.
    out.flush();
    const auto pos = out.tellp();
    if (!out || pos < 0) return fail(write_failed("flush"));
    return static_cast<std::uint64_t>(pos);
}

Status seek_to(std::ostream& out, std::uint64_t position) {
    out.flush();
    out.seekp(static_cast<std::streamoff>(position), std::ios::beg);
    if (!out) return fail(write_failed("seek in"));
    return {};
}

Result<std::uint64_t> seek_to_end(std::ostream& out) {
    out.flush();
    out.seekp(0, std::ios::end);
    if (!out) return fail(write_failed("seek in"));
    return current_position(out);
}

// Writes bytes and zero bytes up to `padded_size`.
Status write_padded(std::ostream& out, std::span<const std::uint8_t> bytes, std::uint64_t padded_size) {
    if (auto st = write_bytes(out, bytes); !st) return st;
    // padded_size must be at least the size of bytes, because the difference is unsigned. The
    // callers round the coded size up or take a maximum to ensure it.
    return write_zeros(out, padded_size - bytes.size());
}

// The stored bytes once, zero bytes up to blocks * k, coded as `blocks`
// interleaved code words.
std::vector<std::uint8_t> code_stored_bytes(std::span<const std::uint8_t> stored, std::uint64_t blocks,
                                            std::size_t k, std::uint16_t polynomial) {
    // Each block becomes one full code word, so the result has blocks * kRsCodeWord bytes however
    // short the stored data is.
    std::vector<std::uint8_t> coded(static_cast<std::size_t>(blocks * kRsCodeWord), 0);
    // The encoder reads zeros past the stored bytes itself. The sizes are
    // right by construction (blocks * k covers the stored bytes), so it
    // cannot refuse them.
    (void)rs_encode(stored.first(std::min<std::size_t>(stored.size(), static_cast<std::size_t>(blocks * k))), coded,
                    static_cast<std::size_t>(blocks), k, polynomial);
    return coded;
}

Ac21EncodedPage encode_page(std::span<const std::uint8_t> page, std::uint64_t index, std::uint64_t page_size,
                            std::uint64_t encoding, Ac21IncompressiblePage incompressible) {
    Ac21EncodedPage out;
    out.data_offset = index * page_size;
    out.uncompressed_size = page.size();
    // The checksum covers the plain page, while the CRC further down covers the bytes as stored,
    // after compression but before the Reed-Solomon coding. The two must not be swapped.
    out.checksum = page_checksum_ac21(page);
    // A stored page skips both compression and coding, so coded is a plain copy and stored_size
    // equals the data size.
    if (encoding == kAc21EncodingStored) {
        out.stored_size = page.size();
        out.crc = crc64_mirrored(crc_seed_for_length(page.size()), page);
        out.coded.assign(page.begin(), page.end());
        return out;
    }
    // A page of a compressed section keeps its section compressed. Real
    // files store a page that compression does not shorten (the 6-byte
    // template) as its own bytes, its stored size equal to its data size,
    // and readers take such a page as it is. The objects and handle-map pages are instead read by some
    // readers through the decompressor whatever their sizes: one of those
    // that does not compress shorter is written as one literal run, a
    // stream a few bytes longer than its data.
    std::vector<std::uint8_t> compressed = compress_ac21(page);
    // Equal length counts as no gain, so a compressed page kept here is strictly shorter than its
    // data. That lets the two sizes in the page entry tell the forms apart for the Raw choice.
    if (compressed.size() >= page.size()) {
        if (incompressible == Ac21IncompressiblePage::Raw)
            compressed.assign(page.begin(), page.end());
        else
            compressed = literal_stream_ac21(page);
    }
    out.stored_size = compressed.size();
    out.crc = crc64_mirrored(crc_seed_for_length(compressed.size()), compressed);
    // Rounds up to whole code words after aligning to 8 bytes. With 251 data bytes per word, 1000
    // stored bytes need 4 words and give 1020 coded bytes.
    const std::uint64_t blocks = (round_up(compressed.size(), 8) + kRsDataPageDataBytes - 1) / kRsDataPageDataBytes;
    out.coded = code_stored_bytes(compressed, blocks, kRsDataPageDataBytes, kRsDataPagePolynomial);
    return out;
}

// A page of an uncompressed section as real files size it: its page size is
// its data rounded up to a multiple of 0x400 for the preview and of 0x80 for
// the others, and it takes that size times 255/251 (the room it would take
// coded) rounded up to a multiple of 32 in the file, the rest zero bytes.
std::uint64_t stored_page_unit(std::string_view name) { return name == "AcDb:Preview" ? 0x400 : 0x80; }

std::uint64_t stored_page_room(std::uint64_t page_size) {
    // The first division rounds up as well. A page size of 0x80 needs 131 bytes by the 255/251
    // ratio and so takes 160 in the file.
    return round_up((page_size * kRsCodeWord + kRsDataPageDataBytes - 1) / kRsDataPageDataBytes, 32);
}

std::vector<std::uint8_t> build_sections_map(const std::vector<SectionDescriptor>& sections) {
    // Sorting pointers leaves the writer's own list in the order of writing and avoids copying the
    // page lists.
    std::vector<const SectionDescriptor*> ordered;
    ordered.reserve(sections.size());
    for (const auto& s : sections) ordered.push_back(&s);
    auto rank = [](const SectionDescriptor* s) {
        // A name outside the table gets the rank one past its end and so sorts after the known
        // ones; the stable sort keeps such sections in the order they were added.
        const auto it = std::find(kSectionsMapOrder.begin(), kSectionsMapOrder.end(), s->name);
        return static_cast<std::size_t>(it - kSectionsMapOrder.begin());
    };
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const SectionDescriptor* a, const SectionDescriptor* b) { return rank(a) < rank(b); });

    std::vector<std::uint8_t> map;
    for (const SectionDescriptor* s : ordered) {
        const std::u16string name = platform::utf8_to_utf16(s->name);
        put_u64(map, s->total_size);
        put_u64(map, s->max_page_size);
        put_u64(map, s->encrypted);
        put_u64(map, s->id);
        // The length is in bytes and includes the two-byte terminator: AcDb:Header has 11
        // characters and gives 24. An empty name gives 0 and then writes neither characters nor
        // terminator.
        put_u64(map, name.empty() ? 0 : 2 * name.size() + 2);
        put_u64(map, 0);
        put_u64(map, s->compressed);
        // This count tells how many 56-byte page entries follow the name. AcDb:Header with one
        // page takes 64 + 24 + 56 = 144 bytes in all.
        put_u64(map, s->pages.size());
        if (!name.empty()) {
            for (char16_t u : name) {
                // UTF-16 code units are written low byte first, whatever the byte order of the
                // machine.
                map.push_back(static_cast<std::uint8_t>(u & 0xFF));
                map.push_back(static_cast<std::uint8_t>(u >> 8));
            }
            map.push_back(0);
            map.push_back(0);
        }
        for (const SectionPageEntry& p : s->pages) {
            put_u64(map, p.start_offset);
            put_u64(map, p.page_size);
            put_u64(map, static_cast<std::uint64_t>(p.page_number));
            put_u64(map, p.uncompressed_size);
            put_u64(map, p.compressed_size);
            put_u64(map, p.checksum);
            put_u64(map, p.crc);
        }
    }
    // Real files end the map with a record without name or pages (the one
    // that the section count in the file header counts beyond the sections).
    for (std::uint64_t v : {std::uint64_t{0}, kAc21LargestPageSize, std::uint64_t{0}, std::uint64_t{0},
                            std::uint64_t{0}, std::uint64_t{0}, kAc21EncodingCoded, std::uint64_t{0}})
        put_u64(map, v);
    return map;
}

}  // namespace

// Derives two check values from the random words v and w. The first block is hashed to z, and z
// then feeds the rotations of the second block, whose hash is y, so the two halves cannot be
// reordered. k is passed through without entering either hash. The order of the result is the
// order in which the header stores the words.
std::array<std::uint64_t, 5> ac21_check_data(std::uint64_t v, std::uint64_t w, std::uint64_t k) {
    std::array<std::uint8_t, 64> block{};
    std::array<std::uint64_t, 8> b{};
    b[0] = rotl_low5(v, w);
    b[1] = rotl_low5(b[0], b[0]);
    b[2] = rotl_low5(w, b[1]);
    b[3] = rotl_low5(b[2], b[2]);
    b[4] = rotl_low5(v, b[3]);
    b[5] = rotl_low5(b[4], b[4]);
    b[6] = rotl_low5(b[5], b[5]);
    b[7] = rotl_low5(b[6], b[6]);
    for (std::size_t i = 0; i < 8; ++i) store_u64_le(block.data() + 8 * i, b[i]);
    // The normal CRC is seeded with w here, the mirrored one below with v.
    const std::uint64_t z = crc64_normal(w, block);

    std::array<std::uint64_t, 8> c{};
    c[0] = rotl_low5(v, w);
    c[1] = rotl_low5(z, c[0]);
    c[2] = rotl_low5(w, c[1]);
    c[3] = rotl_low5(z, c[2]);
    c[4] = rotl_low5(v, c[3]);
    c[5] = rotl_low5(z, c[4]);
    c[6] = rotl_low5(w, c[5]);
    c[7] = rotl_low5(c[6], c[6]);
    // The same buffer is reused; all 64 bytes are overwritten, so nothing of the first block
    // remains.
    for (std::size_t i = 0; i < 8; ++i) store_u64_le(block.data() + 8 * i, c[i]);
    const std::uint64_t y = crc64_mirrored(v, block);
    return {z, y, v, w, k};
}

namespace {

// Steps that both builds of the file header share: the random words, the
// check data and the metadata CRC; returns the header bytes.
std::array<std::uint8_t, kAc21FileHeaderSize> finish_header(Ac21Metadata& meta, std::uint64_t crc_seed) {
    // Each build starts a new generator, so both builds draw the same words in the same order.
    // Adding, removing or moving a draw changes every random field after it.
    Ac21Random rng = new_ac21_random();
    const auto seed_value = static_cast<std::uint32_t>(crc_seed);
    meta.sections_map_crc_seed = random_word_with_value(rng, seed_value);
    meta.pages_map_crc_seed = random_word_with_value(rng, seed_value);
    const std::uint64_t v = next_random_u64(rng);
    const std::uint64_t w = next_random_u64(rng);
    const std::uint64_t k = random_word_with_value(rng, seed_value);
    const auto check = ac21_check_data(v, w, k);
    meta.crc_seed_encoded = random_word_with_value(rng, seed_value);
    // Comes after the seeds and the encoded CRC seed are in meta, because the CRC is computed from
    // the serialised record. Changing a field after this line would leave the CRC stale.
    meta.header_crc64 = crc64_metadata(copy_ac21_metadata(meta)).value_or(0);
    return build_ac21_file_header(meta, rng, check);
}

// encode_ac21_system_page knows neither the page number nor the place in the file; the two page
// writers add them here.
Ac21SystemPage locate(Ac21SystemPage info, std::uint64_t number, std::uint64_t offset) {
    info.number = number;
    info.offset = offset;
    return info;
}

}  // namespace

// ---- random source ----

Ac21Random new_ac21_random() {
    // Fills the state from the fixed seed. The first two words are both the seed, so the
    // recurrence starts at word 2. The leading words are also kept in side, which
    // fill_random_bytes reads from, and index starts just past them.
    Ac21Random rng;
    rng.state[0] = kRandomSeed;
    rng.state[1] = kRandomSeed;
    for (std::size_t i = 2; i < kStateWords; ++i) {
        const std::uint32_t prev = rng.state[i - 1];
        rng.state[i] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<std::uint32_t>(i);
    }
    std::copy_n(rng.state.begin(), rng.side.size(), rng.side.begin());
    rng.index = rng.side.size();
    return rng;
}

void twist_ac21_random(Ac21Random& rng) {
    auto& w = rng.state;
    // The loop must run upwards in place: from i = 227 on, the word 397 places ahead wraps round
    // to one already replaced in this pass, and the last word combines with the new word 0.
    for (std::size_t i = 0; i < kStateWords; ++i) {
        const std::uint32_t y = (w[i] & 0x80000000u) | (w[(i + 1) % kStateWords] & 0x7FFFFFFFu);
        w[i] = w[(i + 397) % kStateWords] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
    }
    rng.index = 0;
}

std::uint64_t next_random_u64(Ac21Random& rng) {
    // index moves before the read, so it names the last position handed out. From 620 the pair 622
    // and 623 is used; from 621 the pair would run off the end, so the state is renewed and words
    // 0 and 1 are taken. The words come out raw, without a further mixing step.
    rng.index += 2;
    if (rng.index + 1 >= kStateWords) twist_ac21_random(rng);
    return std::uint64_t{rng.state[rng.index]} | (std::uint64_t{rng.state[rng.index + 1]} << 32);
}

// Hides the low ten bits of value in a random 64-bit word; higher bits of value are dropped. The
// masks clear ten positions, six apart, and bit() moves one bit of value into each. Value 1 sets
// bit 27 of the high half, which is bit 59 of the result, and value 0 leaves all ten positions
// clear.
std::uint64_t random_word_with_value(Ac21Random& rng, std::uint32_t value) {
    const std::uint64_t word = next_random_u64(rng);
    auto bit = [&](unsigned from, unsigned to) { return std::uint32_t{(value >> from) & 1u} << to; };
    const std::uint32_t low = (static_cast<std::uint32_t>(word) & 0xDF7DF7DFu) | bit(9, 5) | bit(8, 11) |
                              bit(7, 17) | bit(6, 23) | bit(5, 29);
    const std::uint32_t high = (static_cast<std::uint32_t>(word >> 32) & 0xF7DF7DF7u) | bit(4, 3) | bit(3, 9) |
                               bit(2, 15) | bit(1, 21) | bit(0, 27);
    return std::uint64_t{low} | (std::uint64_t{high} << 32);
}

void fill_random_bytes(Ac21Random& rng, std::span<std::uint8_t> bytes) {
    // used is local, so each call starts again at the first side word. Short fills therefore
    // produce the same bytes each time and leave index alone; only a fill longer than side
    // advances the generator that next_random_u64 shares.
    std::size_t used = 0;
    auto next_word = [&]() -> std::uint32_t {
        if (used < rng.side.size()) return rng.side[used++];
        rng.index += 1;
        if (rng.index >= kStateWords) twist_ac21_random(rng);
        return rng.state[rng.index];
    };
    std::size_t i = 0;
    for (; i + 4 <= bytes.size(); i += 4) store_u32_le(bytes.data() + i, next_word());
    // A tail of one to three bytes uses up one whole word, lowest byte first.
    if (i < bytes.size()) {
        const std::uint32_t word = next_word();
        for (std::size_t k = 0; i + k < bytes.size(); ++k) bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
    }
}

// ---- data pages ----

std::vector<Ac21EncodedPage> encode_pages_ac21(std::span<const std::uint8_t> run, std::uint64_t page_size,
                                               std::uint64_t first_index, std::uint64_t encoding,
                                               Ac21IncompressiblePage incompressible) {
    // A partial last page counts as a page: 2500 bytes in pages of 1024 make 3, the last with 452
    // bytes. A page size of 0 or an empty run gives no pages.
    const std::size_t count = page_size == 0 ? 0 : static_cast<std::size_t>((run.size() + page_size - 1) / page_size);
    return platform::parallel_map<Ac21EncodedPage>(count, [&](std::size_t i) {
        const std::size_t start = static_cast<std::size_t>(i * page_size);
        const std::size_t len = static_cast<std::size_t>(std::min<std::uint64_t>(page_size, run.size() - start));
        // run has to begin on a page boundary of its section, since the page's data offset is
        // worked out as its index times page_size.
        return encode_page(run.subspan(start, len), first_index + i, page_size, encoding, incompressible);
    }, [](std::size_t) {
        Ac21EncodedPage failed;
        // Marks the page instead of dropping it, so the result keeps one entry per page and
        // add_section_ac21 can turn the mark into an error.
        failed.failed = true;
        return failed;
    });
}

namespace {

// Readers disagree on a page of a compressed section whose stored form is
// not shorter than its data: some decompress it, others take its bytes raw.
// Two sections can end in zero bytes that no reader reads: the objects
// section (objects are found through the handle map) and the handle map
// (read up to its empty closing part). When the last page of one of them
// does not compress shorter, zeros are added in steps of 64 bytes, within
// the page, until it does; the padded section, or nothing when no padding
// is needed or none fits the page.
bool ends_in_unread_bytes(std::string_view name) { return name == "AcDb:AcDbObjects" || name == "AcDb:Handles"; }

std::vector<std::uint8_t> padded_to_compress(std::span<const std::uint8_t> bytes, std::uint64_t page_size) {
    if (bytes.empty() || page_size == 0) return {};
    // Subtracting 1 first makes a section that ends exactly on a page boundary yield its last full
    // page, not an empty one: 2048 bytes in pages of 1024 give 1024.
    const std::size_t last = static_cast<std::size_t>((bytes.size() - 1) / page_size * page_size);
    const std::size_t last_size = bytes.size() - last;
    if (compress_ac21(bytes.subspan(last)).size() < last_size) return {};
    constexpr std::size_t kStep = 64;
    // Each step compresses the whole last page again. A last page that is already full has no room
    // for padding, so the loop does not run and the section is left as it is.
    for (std::size_t pad = kStep; last_size + pad <= page_size; pad += kStep) {
        std::vector<std::uint8_t> page(bytes.begin() + static_cast<std::ptrdiff_t>(last), bytes.end());
        page.resize(last_size + pad, 0);
        if (compress_ac21(page).size() < page.size()) {
            std::vector<std::uint8_t> padded(bytes.begin(), bytes.end());
            // The zeros lengthen the section itself, so the caller must take its total size from
            // the returned bytes.
            padded.resize(bytes.size() + pad, 0);
            return padded;
        }
    }
    return {};
}

}  // namespace

Status add_section_ac21(Ac21ContainerWriter& writer, std::ostream& out, std::string_view name,
                        std::span<const std::uint8_t> bytes) {
    const double started = platform::monotonic_ms();
    const Ac21SectionInfo* info = find_ac21_section_info(name);
    // An unknown name is refused before anything is written or a page number is used.
    if (info == nullptr) return fail(CadError::invalid_file_format(fmt::format("Unknown AC21 section: {}", name)));
    std::vector<std::uint8_t> padded;
    const bool decompressed_always = ends_in_unread_bytes(name);
    if (decompressed_always && !writer.no_compression) padded = padded_to_compress(bytes, info->max_page_size);
    // bytes now points into padded, which has to stay alive until the last page is written. From
    // here on the sizes, total_size included, count the padding.
    if (!padded.empty()) bytes = padded;
    // Pages per run: two per worker, or one (on the calling thread) for a
    // small section.
    const std::uint64_t run_pages =
        bytes.size() < kParallelWrittenSectionBytes ? 1 : 2 * std::max<std::size_t>(platform::worker_count(), 1);

    SectionDescriptor section;
    section.name = std::string(name);
    section.encrypted = 0;
    section.total_size = bytes.size();
    section.id = info->hash_code;

    // Appends one page at the current end of the stream and enters it twice: in the writer's list
    // with its file size and offset, and in the section with its data offset, sizes and checks.
    // Both entries carry the same number, which links the two maps. room is the space taken in the
    // file, page_size the size noted in the section.
    const auto write_page = [&](Ac21EncodedPage& page, std::uint64_t page_size, std::uint64_t room) -> Status {
        const std::uint64_t number = writer.next_page_number++;
        // The position must be taken before the write, because it is the start of the page that
        // the map records.
        auto position = current_position(out);
        if (!position) return fail(position.error());
        if (auto st = write_padded(out, page.coded, room); !st) return st;
        writer.pages.push_back({number, room, *position});
        SectionPageEntry entry;
        entry.page_number = static_cast<std::int64_t>(number);
        entry.start_offset = page.data_offset;
        entry.page_size = page_size;
        entry.uncompressed_size = page.uncompressed_size;
        entry.compressed_size = page.stored_size;
        entry.checksum = page.checksum;
        entry.crc = page.crc;
        section.pages.push_back(entry);
        return {};
    };
    const auto encoding_failed = [] { return fail(CadError::compression("a page could not be encoded (out of memory?)")); };

    // Compressed: every page is compressed and coded in runs of `run_pages`
    // pages on the pool, each run written before the next is encoded. With
    // compression off, a section of the compressed kind is stored instead.
    const std::uint64_t encoding = writer.no_compression ? kAc21EncodingStored : info->encoding;
    const Ac21IncompressiblePage incompressible =
        decompressed_always ? Ac21IncompressiblePage::LiteralStream : Ac21IncompressiblePage::Raw;
    if (encoding == kAc21EncodingCoded) {
        // At least 1, because the page index below is a division by this value.
        const std::uint64_t page_size = std::max<std::uint64_t>(info->max_page_size, 1);
        section.max_page_size = page_size;
        const std::uint64_t run_size = page_size * run_pages;
        // run_size is a whole number of pages, so start / page_size is exact. With 4 workers and a
        // large section a run has 8 pages, and the third run starts at index 16. Holding one run
        // at a time bounds the memory used for encoded pages. An empty section writes no page.
        for (std::uint64_t start = 0; start < bytes.size(); start += run_size) {
            const auto len = static_cast<std::size_t>(std::min<std::uint64_t>(run_size, bytes.size() - start));
            std::vector<Ac21EncodedPage> encoded = encode_pages_ac21(bytes.subspan(static_cast<std::size_t>(start), len),
                                                                     page_size, start / page_size, encoding, incompressible);
            for (Ac21EncodedPage& page : encoded) {
                if (page.failed) return encoding_failed();
                if (auto st = write_page(page, page_size, round_up(page.coded.size(), 32)); !st) return st;
            }
        }
    }
    // Stored: raw pages, checksums and CRCs computed on the pool run by run.
    if (encoding == kAc21EncodingStored) {
        const std::uint64_t unit = stored_page_unit(name);
        // A section of the stored kind goes into a single page as large as its rounded data: 300
        // bytes outside the preview give 384. A section of the compressed kind, stored because
        // compression is off, is still split at its usual page size.
        const std::uint64_t page_size = info->encoding == kAc21EncodingStored
                                            ? std::max<std::uint64_t>(round_up(bytes.size(), unit), unit)
                                            : info->max_page_size;
        section.max_page_size = page_size;
        const std::uint64_t run_size = std::max(page_size * run_pages, page_size);
        for (std::uint64_t start = 0; start < bytes.size(); start += run_size) {
            const auto len = static_cast<std::size_t>(std::min<std::uint64_t>(run_size, bytes.size() - start));
            std::vector<Ac21EncodedPage> encoded = encode_pages_ac21(bytes.subspan(static_cast<std::size_t>(start), len),
                                                                     page_size, start / page_size, encoding, incompressible);
            for (Ac21EncodedPage& page : encoded) {
                if (page.failed) return encoding_failed();
                // Sized from the page's own data, so a short last page takes less room. A page of
                // 300 bytes gets 384 as its size and 416 bytes in the file.
                const std::uint64_t own_size = std::max<std::uint64_t>(round_up(page.uncompressed_size, unit), unit);
                if (auto st = write_page(page, own_size, stored_page_room(own_size)); !st) return st;
            }
        }
    }
    // Records the encoding actually used, which differs from the section's usual one when
    // compression is off.
    section.compressed = encoding;
    section.page_count = section.pages.size();
    const std::size_t page_count = section.pages.size();
    // The section is registered once all its pages are out, so a failed write leaves it out of the
    // sections map although some page numbers are already used. section is empty after the move,
    // hence the page count taken before it.
    writer.sections.push_back(std::move(section));

    // Timing goes to stderr if the PERF environment variable is set; the file itself does not
    // depend on it.
    if (platform::get_env("PERF")) {
        std::fputs(fmt::format("[perf] dwg-write-section name={} format=ac21 time={:.1f}ms bytes={} pages={} "
                               "encoding={}\n",
                               name, platform::monotonic_ms() - started, bytes.size(), page_count, encoding)
                       .c_str(),
                   stderr);
    }
    return {};
}

// ---- system pages ----

std::uint64_t ac21_system_page_size(std::uint64_t map_size) {
    // Reserves whole code words for two copies of the map, aligned to 8 bytes. With 239 data bytes
    // per word, a 1200-byte map needs 11 words, or 2805 bytes, and gets 2816; a 100-byte map gets
    // the minimum of 1024.
    const std::uint64_t planned = 255 * ((2 * round_up(map_size, 8) + kRsSystemDataBytes - 1) / kRsSystemDataBytes);
    return planned < 1024 ? 1024 : round_up(planned, 32);
}

Ac21EncodedSystemPage encode_ac21_system_page(std::uint64_t crc_seed, std::span<const std::uint8_t> map,
                                              std::uint64_t planned_size) {
    Ac21EncodedSystemPage out;
    Ac21SystemPage& info = out.info;
    info.uncompressed_size = map.size();
    // The CRC seed of a system page depends on the writer's seed plus the length, so the same
    // bytes under another seed give another CRC. The stored form gets its own CRC with its own
    // length.
    info.crc_uncompressed = crc64_mirrored(crc_seed_for_length(crc_seed + map.size()), map);
    const std::vector<std::uint8_t> compressed = compress_ac21(map);
    const std::span<const std::uint8_t> stored =
        compressed.size() < map.size() ? std::span<const std::uint8_t>(compressed) : map;
    info.stored_size = stored.size();
    info.crc_stored = crc64_mirrored(crc_seed_for_length(crc_seed + stored.size()), stored);

    const std::uint64_t aligned = round_up(stored.size(), 8);
    if (aligned == 0) {
        // An empty map would divide by zero below; with a factor of 1 it ends up with no code
        // words at all.
        info.factor = 1;
    } else {
        // Counts how many aligned copies fit into the whole code words of the planned size. For a
        // planned 1024 and 104 aligned bytes that is 4 * 239 / 104 = 9. Two is the least, and it
        // fits a size from ac21_system_page_size, because the stored form is not longer than the
        // map.
        const std::uint64_t m = (planned_size / kRsCodeWord) * kRsSystemDataBytes / aligned;
        info.factor = m >= 3 ? m : 2;
    }
    // In the same example 9 * 104 = 936 bytes take 4 words, so 1020 coded bytes stay within the
    // planned 1024.
    const std::uint64_t blocks = (aligned * info.factor + kRsSystemDataBytes - 1) / kRsSystemDataBytes;
    // The data area holds the stored bytes, padded with zeros to a multiple
    // of 8, as many times as the repeat factor says, as real files do.
    std::vector<std::uint8_t> repeated(static_cast<std::size_t>(aligned * info.factor), 0);
    for (std::uint64_t r = 0; r < info.factor && aligned != 0; ++r)
        std::copy(stored.begin(), stored.end(), repeated.begin() + static_cast<std::ptrdiff_t>(r * aligned));
    out.coded = code_stored_bytes(repeated, blocks, kRsSystemDataBytes, kRsSystemPolynomial);
    return out;
}

// Appends a map at the current position under a new page number and lists it in writer.pages, so
// that the pages map built later includes it.
Result<Ac21SystemPage> write_ac21_system_page(Ac21ContainerWriter& writer, std::ostream& out,
                                              std::span<const std::uint8_t> map) {
    const std::uint64_t number = writer.next_page_number++;
    const std::uint64_t planned = ac21_system_page_size(map.size());
    Ac21EncodedSystemPage page = encode_ac21_system_page(writer.crc_seed, map, planned);
    auto position = current_position(out);
    if (!position) return fail(position.error());
    const std::uint64_t size = std::max(round_up(page.coded.size(), 32), planned);
    if (auto st = write_padded(out, page.coded, size); !st) return fail(st.error());
    writer.pages.push_back({number, size, *position});
    return locate(page.info, number, *position);
}

Result<Ac21SystemPage> write_ac21_system_page_at(const Ac21ContainerWriter& writer, std::ostream& out,
                                                 std::span<const std::uint8_t> map, std::uint64_t position,
                                                 std::uint64_t number, std::uint64_t planned_size) {
    // The writer is left unchanged: number and size already stand in the pages map being written,
    // and must match what lands in the file. The coded data therefore has to fit planned_size,
    // which it does for a size from ac21_system_page_size.
    Ac21EncodedSystemPage page = encode_ac21_system_page(writer.crc_seed, map, planned_size);
    if (auto st = seek_to(out, position); !st) return fail(st.error());
    const std::uint64_t size = std::max(round_up(page.coded.size(), 32), planned_size);
    if (auto st = write_padded(out, page.coded, size); !st) return fail(st.error());
    return locate(page.info, number, position);
}

// ---- file header and prefix ----

std::array<std::uint8_t, kAc21FileHeaderSize> build_ac21_file_header(const Ac21Metadata& metadata, Ac21Random& rng,
                                                                     const std::array<std::uint64_t, 5>& check_data) {
    const auto raw = copy_ac21_metadata(metadata);
    const std::vector<std::uint8_t> compressed = compress_ac21(raw);
    const bool use_compressed = compressed.size() < raw.size();
    const std::span<const std::uint8_t> stored =
        use_compressed ? std::span<const std::uint8_t>(compressed) : std::span<const std::uint8_t>(raw);
    // A negative length says that the metadata is stored uncompressed; its magnitude is then the
    // full metadata size.
    const std::int32_t compr_len =
        use_compressed ? static_cast<std::int32_t>(stored.size()) : -static_cast<std::int32_t>(kAc21MetadataSize);
    const std::uint64_t data_crc = crc64_normal(metadata_crc_seed(stored.size()), stored);

    const std::uint64_t key = next_random_u64(rng);
    std::array<std::uint8_t, 16> key_bytes{};
    store_u64_le(key_bytes.data(), key);
    // The second half of the key block follows from the first, so storing key and its CRC in the
    // record is enough to check both halves.
    store_u64_le(key_bytes.data() + 8, rotl_low5(key, key));
    const std::uint64_t crc = crc64_normal(crc_seed_for_length(16), key_bytes);

    std::vector<std::uint8_t> record;
    put_u64(record, crc);
    put_u64(record, key);
    put_u64(record, data_crc);
    // The cast to 32 bits keeps the sign from spreading into the upper half: a length of -256 is
    // written as 0xFFFFFF00 followed by four zero bytes.
    put_u64(record, static_cast<std::uint32_t>(compr_len));  // ComprLen, then a 32-bit zero
    record.insert(record.end(), stored.begin(), stored.end());
    const std::size_t unpadded = record.size();
    record.resize(round_up(unpadded, 8));
    // Fills up to seven bytes of padding. The record is aligned to 8, so the copies below also
    // start on 8-byte boundaries.
    fill_random_bytes(rng, std::span(record).subspan(unpadded));

    std::array<std::uint8_t, kAc21HeaderDataSize> data{};
    std::size_t filled = 0;
    // Repeats the whole record as often as it fits; what is left, less than one record, becomes
    // random bytes. The record has at least its 32 leading bytes, so filled grows on each pass and
    // the loop ends.
    while (kAc21HeaderDataSize - filled >= record.size()) {
        std::copy(record.begin(), record.end(), data.begin() + static_cast<std::ptrdiff_t>(filled));
        filled += record.size();
    }
    fill_random_bytes(rng, std::span(data).subspan(filled));

    std::array<std::uint8_t, kAc21FileHeaderSize> header{};
    // The header holds the coded blocks, then random filler up to kAc21CheckDataOffset, then the
    // five check words, which stay outside the coding.
    const auto coded = std::span(header).first(kAc21HeaderBlocks * kRsCodeWord);
    (void)rs_encode(data, coded, kAc21HeaderBlocks, kRsSystemDataBytes, kRsSystemPolynomial);
    fill_random_bytes(rng, std::span(header).subspan(coded.size(), kAc21CheckDataOffset - coded.size()));
    for (std::size_t i = 0; i < check_data.size(); ++i)
        store_u64_le(header.data() + kAc21CheckDataOffset + 8 * i, check_data[i]);
    return header;
}

Status write_ac21_prefix(const Ac21ContainerWriter& writer, std::ostream& out) {
    // Finds the file offset of a section's first page by way of its page number. A section that is
    // absent or has no pages gives 0.
    auto address_of = [&](std::string_view name) -> std::uint32_t {
        for (const auto& s : writer.sections) {
            if (s.name != name) continue;
            if (s.pages.empty()) return 0;
            const auto number = static_cast<std::uint64_t>(s.pages.front().page_number);
            for (const auto& p : writer.pages)
                if (p.number == number) return static_cast<std::uint32_t>(p.offset);
            return 0;
        }
        return 0;
    };
    std::array<std::uint8_t, kAc21PrefixSize> prefix{};
    const std::string_view code = display_dwg_version(writer.version);
    // At most six bytes of the version code are copied; a shorter code leaves zeros after it.
    std::copy_n(code.begin(), std::min<std::size_t>(code.size(), 6), prefix.begin());
    prefix[0x0B] = 0x19;
    prefix[0x0C] = 0x03;
    // This address and the code page at 0x13 sit where read_file_header_fields_ac18 looks for
    // them, so the offsets have to stay in step with that reader.
    store_u32_le(prefix.data() + 0x0D, address_of("AcDb:Preview"));
    prefix[0x11] = 0x1B;
    prefix[0x12] = 0x19;
    prefix[0x13] = static_cast<std::uint8_t>(writer.code_page);
    prefix[0x14] = static_cast<std::uint8_t>(writer.code_page >> 8);
    // Real files repeat the version byte and the maintenance version here.
    prefix[0x16] = 0x1B;
    prefix[0x17] = 0x19;
    store_u32_le(prefix.data() + 0x20, address_of("AcDb:SummaryInfo"));
    store_u32_le(prefix.data() + 0x24, address_of("AcDb:VBAProject"));
    store_u32_le(prefix.data() + 0x28, 0x80);
    store_u32_le(prefix.data() + 0x2C, address_of("AcDb:AppInfo"));
    // Overwrites the first bytes of the file and leaves the stream just behind the prefix, not at
    // the end.
    if (auto st = seek_to(out, 0); !st) return st;
    return write_bytes(out, prefix);
}

Status write_ac21_file_header(Ac21ContainerWriter& writer, std::ostream& out) {
    // Must come before the first system page, because the seed goes into the CRCs of all four maps
    // and into the header.
    writer.crc_seed = 0;

    const std::vector<std::uint8_t> sections_map = build_sections_map(writer.sections);
    auto sections1 = write_ac21_system_page(writer, out, sections_map);
    if (!sections1) return fail(sections1.error());
    // The second copy holds the same bytes under its own page number. Both give the same sizes and
    // CRCs, so the metadata takes these from the first copy and just the number from the second.
    auto sections2 = write_ac21_system_page(writer, out, sections_map);
    if (!sections2) return fail(sections2.error());

    // The pages map lists every page, itself included, so its two page
    // numbers and its planned size are fixed before it is built. As in real
    // files no record of two zeros ends it: its size says where it ends.
    const std::uint64_t h = writer.next_page_number;
    writer.next_page_number += 2;
    // Taken after both sections maps are listed. The pages map's own two pages are not added to
    // writer.pages, hence the + 2 here and in pages_amount.
    const std::uint64_t g = writer.pages.size();
    // Each page takes 16 bytes, its size and its number. With 10 listed pages the map has 12
    // records and 192 bytes, which plans a page of 1024.
    const std::uint64_t map_length = 16 * (g + 2);
    // (1024 while twice the length stays below 957, the sections map's rule.)
    const std::uint64_t planned = ac21_system_page_size(map_length);
    std::vector<std::uint8_t> pages_map;
    pages_map.reserve(static_cast<std::size_t>(map_length));
    for (const auto& p : writer.pages) {
        // No offsets are stored, so the records must stay in file order: a page's place follows
        // from the sizes before it.
        put_u64(pages_map, p.size);
        put_u64(pages_map, p.number);
    }
    put_u64(pages_map, planned);
    put_u64(pages_map, h);
    put_u64(pages_map, planned);
    put_u64(pages_map, h + 1);

    auto q1 = current_position(out);
    if (!q1) return fail(q1.error());
    auto pages1 = write_ac21_system_page_at(writer, out, pages_map, *q1, h, planned);
    if (!pages1) return fail(pages1.error());
    // The second copy goes directly behind the first, in the order of the two records that end the
    // map.
    auto q2 = seek_to_end(out);
    if (!q2) return fail(q2.error());
    auto pages2 = write_ac21_system_page_at(writer, out, pages_map, *q2, h + 1, planned);
    if (!pages2) return fail(pages2.error());

    Ac21Metadata meta;
    meta.header_size = 0x70;
    meta.file_size = 0;
    meta.pages_map_crc_compressed = pages1->crc_stored;
    meta.pages_map_correction = pages1->factor;
    meta.pages_map_size_compressed = pages1->stored_size;
    meta.pages_map_size_uncompressed = pages1->uncompressed_size;
    meta.pages_map_crc_uncompressed = pages1->crc_uncompressed;
    // Metadata offsets count from kAc21PagesBase, while writer.pages and the prefix use offsets
    // from the start of the file.
    meta.pages_map2_offset = *q2 - kAc21PagesBase;
    meta.pages_map2_id = h + 1;
    meta.pages_map_offset = *q1 - kAc21PagesBase;
    meta.pages_map_id = h;
    meta.header2_offset = 0;
    meta.pages_amount = g + 2;
    meta.pages_max_id = writer.next_page_number - 1;
    meta.unknown_0x70 = 0x20;
    meta.unknown_0x78 = 0x40;
    meta.unknown_0x88 = 0xF800;
    meta.unknown_0x90 = 4;
    meta.unknown_0x98 = 1;
    // One more than the real sections, for the closing record that build_sections_map adds.
    meta.sections_amount = writer.sections.size() + 1;
    meta.sections_map_crc_uncompressed = sections1->crc_uncompressed;
    meta.sections_map_size_compressed = sections1->stored_size;
    meta.sections_map_size_uncompressed = sections1->uncompressed_size;
    meta.sections_map_crc_compressed = sections1->crc_stored;
    meta.sections_map_correction = sections1->factor;
    meta.sections_map2_id = sections2->number;
    meta.sections_map_id = sections1->number;
    meta.stream_version = 0x60100;
    meta.crc_seed = writer.crc_seed;
    meta.random_seed = 0;

    // First build: written at 0x80 and at the end, which fixes the file size
    // and the offset of the trailing copy.
    auto header = finish_header(meta, writer.crc_seed);
    // The header has a fixed size, so the values still missing in this build do not affect where
    // anything lies, and the second build fits exactly over it.
    if (auto st = seek_to(out, kAc21PrefixSize); !st) return st;
    if (auto st = write_bytes(out, header); !st) return st;
    auto q3 = seek_to_end(out);
    if (!q3) return fail(q3.error());
    if (auto st = write_bytes(out, header); !st) return st;
    auto file_size = current_position(out);
    if (!file_size) return fail(file_size.error());

    // Second build with both known, replacing both copies.
    meta.file_size = *file_size;
    meta.header2_offset = *q3 - kAc21PagesBase;
    // A full rebuild is needed, not a patch: the two new values change the metadata CRC, the
    // compressed record and the coded blocks.
    header = finish_header(meta, writer.crc_seed);
    if (auto st = seek_to(out, kAc21PrefixSize); !st) return st;
    if (auto st = write_bytes(out, header); !st) return st;
    if (auto st = seek_to(out, *q3); !st) return st;
    if (auto st = write_bytes(out, header); !st) return st;

    // Runs after all pages are placed, since it looks up their offsets; it covers the bytes in
    // front of the header.
    if (auto st = write_ac21_prefix(writer, out); !st) return st;
    out.flush();
    if (!out) return fail(write_failed("flush"));
    return {};
}

}  // namespace tessark
