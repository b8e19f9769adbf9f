#pragma once
// The converter's outputs for the fixture drawings, each kept as its size and
// SHA-256 digest: every DWG fixture converted into the five targets, every
// DXF fixture converted into one AC1021 file, both through the program's own
// modes. A table of them, recorded from an earlier build, lets a test show
// that a change left every output byte as it was.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "converter.hpp"
#include "platform/files.hpp"

namespace output_digests {

// SHA-256 of a byte string, as 64 lower-case hex digits.
inline std::string sha256_hex(const std::uint8_t* data, std::size_t size) {
    static constexpr std::uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    std::uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    const auto rotr = [](std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
    const auto block = [&](const std::uint8_t* p) {
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = std::uint32_t(p[4 * i]) << 24 | std::uint32_t(p[4 * i + 1]) << 16 |
                   std::uint32_t(p[4 * i + 2]) << 8 | std::uint32_t(p[4 * i + 3]);
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
            const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            hh = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += hh;
    };
    std::size_t whole = size / 64 * 64;
    for (std::size_t at = 0; at < whole; at += 64) block(data + at);
    // The tail, the 0x80 marker and the bit length fill one or two blocks.
    std::uint8_t tail[128] = {};
    const std::size_t rest = size - whole;
    std::copy(data + whole, data + size, tail);
    tail[rest] = 0x80;
    const std::size_t tail_size = rest < 56 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(size) * 8;
    for (int i = 0; i < 8; ++i) tail[tail_size - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    for (std::size_t at = 0; at < tail_size; at += 64) block(tail + at);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::uint32_t v : h)
        for (int shift = 28; shift >= 0; shift -= 4) out.push_back(kHex[(v >> shift) & 15]);
    return out;
}

inline std::string sha256_hex(const std::vector<std::uint8_t>& bytes) { return sha256_hex(bytes.data(), bytes.size()); }

// One output: the input (relative to the fixtures folder), the target
// version, the byte count and the digest. An output that the run did not
// write has size 0 and the digest "none".
struct Row {
    std::string file;
    std::string target;
    std::uint64_t size = 0;
    std::string digest;
    bool operator==(const Row&) const = default;
};

inline std::string fixtures_dir() { return TESSARK_FIXTURES_DIR; }
inline std::string table_path() { return std::string(TESSARK_SOURCE_DIR) + "/tests/conversion/data/output_digests.tsv"; }
// The outputs that the Windows build writes otherwise than the table says,
// with the bytes it writes; they stand in place of the table's rows there.
inline std::string windows_table_path() {
    return std::string(TESSARK_SOURCE_DIR) + "/tests/conversion/data/output_digests_windows.tsv";
}
#ifdef _WIN32
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

// The folders whose drawings the table covers, and the mode each goes through.
struct InputFolder {
    const char* name;
    bool dxf;  // DXF into AC1021; else DWG into the five targets
};
inline constexpr InputFolder kInputFolders[] = {{"dwg", false}, {"dxf", true}, {"dxf-cases", true}};

// The inputs the table covers, relative to the fixtures folder, sorted;
// empty when the fixtures folder is missing.
inline std::vector<std::string> fixture_inputs() {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    for (const InputFolder& folder : kInputFolders) {
        const std::string extension = folder.dxf ? ".dxf" : ".dwg";
        std::error_code ec;
        for (fs::directory_iterator it(fs::path(fixtures_dir()) / folder.name, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (it->is_regular_file() && it->path().extension() == extension)
                out.push_back(std::string(folder.name) + "/" + it->path().filename().string());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

inline bool is_dxf_input(const std::string& relative) { return relative.ends_with(".dxf"); }

// A folder of its own below the temporary folder, removed on destruction:
// tests of several processes run side by side.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& what) {
        const auto tag = std::hash<std::string>{}(what) ^ std::hash<std::thread::id>{}(std::this_thread::get_id());
        path_ = platform::join_path(platform::temp_folder(), "tessark_output_digests_" +
                                                                 std::to_string(platform::unix_time_ms()) + "_" +
                                                                 std::to_string(tag));
        (void)platform::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(reinterpret_cast<const char8_t*>(path_.c_str())), ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline Row output_row(const std::string& file, tessark::DwgVersion target, const std::string& path) {
    Row row{file, std::string(tessark::display_dwg_version(target)), 0, "none"};
    if (auto bytes = platform::read_file(path)) {
        row.size = bytes->size();
        row.digest = sha256_hex(*bytes);
    }
    return row;
}

// Converts one input as the program does (without a log) and gives a row per
// output: the five targets of a DWG file in their writing order, or the
// AC1021 file of a DXF file.
inline std::vector<Row> convert_fixture(const std::string& relative) {
    const std::string input = fixtures_dir() + "/" + relative;
    ScratchFolder scratch(relative);
    std::vector<Row> rows;
    if (is_dxf_input(relative)) {
        const std::string output = platform::join_path(scratch.path(), "out.dwg");
        (void)qel_dwg::converter_main({"--to-dwg", input, output}, "");
        rows.push_back(output_row(relative, tessark::DwgVersion::AC1021, output));
    } else {
        (void)qel_dwg::converter_main({input, scratch.path()}, "");
        for (const qel_dwg::ConverterTarget& t : qel_dwg::converter_outputs())
            rows.push_back(output_row(relative, t.version, platform::join_path(scratch.path(), t.file_name)));
    }
    return rows;
}

// The table: a comment line, then one tab-separated line per output, in the
// order of `fixture_inputs` and of the targets.
inline std::vector<Row> read_table(const std::string& path) {
    std::vector<Row> rows;
    std::ifstream in(std::filesystem::path(reinterpret_cast<const char8_t*>(path.c_str())));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Row row;
        std::string size;
        if (std::getline(fields, row.file, '\t') && std::getline(fields, row.target, '\t') &&
            std::getline(fields, size, '\t') && std::getline(fields, row.digest)) {
            row.size = std::stoull(size);
            rows.push_back(row);
        }
    }
    return rows;
}

inline bool write_table(const std::string& path, const std::vector<Row>& rows) {
    std::ofstream out(std::filesystem::path(reinterpret_cast<const char8_t*>(path.c_str())),
                      std::ios::binary | std::ios::trunc);
    out << "# file\ttarget\tsize\tsha256 (see tests/conversion/output_digests_test.cpp to re-record)\n";
    for (const Row& r : rows) out << r.file << '\t' << r.target << '\t' << r.size << '\t' << r.digest << '\n';
    out.close();
    return !out.fail();
}

inline std::vector<Row> rows_of(const std::vector<Row>& table, const std::string& file) {
    std::vector<Row> out;
    for (const Row& r : table)
        if (r.file == file) out.push_back(r);
    return out;
}

// The table with the rows of `file` replaced by `rows`, in input order.
inline std::vector<Row> with_rows(const std::vector<Row>& table, const std::string& file,
                                  const std::vector<Row>& rows) {
    std::vector<Row> out;
    for (const Row& r : table)
        if (r.file != file) out.push_back(r);
    out.insert(out.end(), rows.begin(), rows.end());
    std::stable_sort(out.begin(), out.end(), [](const Row& a, const Row& b) { return a.file < b.file; });
    return out;
}

// The table's rows with those of the Windows table in their place where
// the program runs on Windows.
inline std::vector<Row> expected_rows() {
    std::vector<Row> rows = read_table(table_path());
    if (!kWindows) return rows;
    for (const Row& w : read_table(windows_table_path()))
        for (Row& r : rows)
            if (r.file == w.file && r.target == w.target) r = w;
    return rows;
}

// What differs between the recorded rows of a file and the rows of this
// build, one line per output; empty when they are equal.
inline std::string differences(const std::vector<Row>& recorded, const std::vector<Row>& now) {
    std::string out;
    for (const Row& r : now) {
        const auto was = std::find_if(recorded.begin(), recorded.end(),
                                      [&](const Row& o) { return o.target == r.target; });
        if (was == recorded.end()) {
            out += r.file + " " + r.target + ": not recorded\n";
        } else if (!(*was == r)) {
            out += r.file + " " + r.target + ": recorded " + std::to_string(was->size) + " bytes " + was->digest +
                   ", now " + std::to_string(r.size) + " bytes " + r.digest + "\n";
        }
    }
    for (const Row& r : recorded) {
        const bool written =
            std::any_of(now.begin(), now.end(), [&](const Row& o) { return o.target == r.target; });
        if (!written) out += r.file + " " + r.target + ": recorded, but no longer an output\n";
    }
    return out;
}

// A test name for an input: letters, digits and '_'.
inline std::string test_name(const std::string& relative) {
    std::string out = relative;
    for (char& c : out)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return out;
}

}  // namespace output_digests
