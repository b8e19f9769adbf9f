#pragma once
// Cuts the ACIS bodies out of the real drawings of the fixtures folder,
// without the record readers: SAT text is found by its (character-mirrored)
// record text in the objects section and read block by block as the record
// stores it; SAB data by its signature at every bit position of the objects
// section (AC1018 to AC1024 keep it in the records) and in the data store
// (AC1027 and later). DXF files keep SAT text in their entities and SAB
// data in their data-store section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "entities/acis/queries.hpp"
#include "entities/acis/sab.hpp"
#include "io/dwg/container/container_ac18.hpp"
#include "io/dwg/container/section_reader.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/sections/data_store.hpp"

namespace acis_fixtures {

using Bytes = std::vector<std::uint8_t>;

struct FixtureBody {
    std::string source;  // drawing and where in it
    bool binary = false;
    std::string sat;  // decoded text without its end-marker line
    Bytes sab;
};

inline std::string read_fixture(const std::string& relative) {
    const std::string path = std::string(TESSARK_FIXTURES_DIR) + "/" + relative;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.is_open()) << "missing fixture " << path;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bits of `bytes` read most significant bit first, as DWG bit streams are.
struct BitCursor {
    const Bytes& bytes;
    std::uint64_t bit = 0;
    bool ok = true;

    unsigned bits(unsigned n) {
        unsigned v = 0;
        for (unsigned i = 0; i < n; ++i) {
            if ((bit >> 3) >= bytes.size()) {
                ok = false;
                return 0;
            }
            v = (v << 1) | ((bytes[bit >> 3] >> (7 - (bit & 7))) & 1u);
            ++bit;
        }
        return v;
    }
    std::uint32_t raw_u32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bits(8)) << (8 * i);
        return v;
    }
    // A bit-coded long: 00 four bytes, 01 one byte, 10 zero.
    std::uint32_t bit_long() {
        switch (bits(2)) {
            case 0: return raw_u32();
            case 1: return bits(8);
            case 2: return 0;
            default: ok = false; return 0;
        }
    }
};

inline Bytes shifted(const Bytes& b, unsigned s) {
    Bytes out(b.size());
    for (std::size_t i = 0; i < b.size(); ++i) {
        const unsigned next = i + 1 < b.size() ? b[i + 1] : 0;
        out[i] = s == 0 ? b[i] : static_cast<std::uint8_t>((b[i] << s) | (next >> (8 - s)));
    }
    return out;
}

// DWG records store SAT text with every byte above 32 mirrored (c -> 159 - c,
// modulo 256); the mapping is its own inverse.
inline std::uint8_t mirror(std::uint8_t c) { return c > 32 ? static_cast<std::uint8_t>(159 - c) : c; }

inline bool is_text_byte(std::uint8_t stored) {
    const std::uint8_t c = mirror(stored);
    return (c >= 32 && c < 127) || c == '\n' || c == '\r' || c == '\t';
}

// The SAT bodies of a DWG objects section. A body's text starts right behind
// the bit-coded size of its first block; further blocks follow, each behind
// its size, up to a size of 0.
inline std::vector<std::string> sat_bodies(const Bytes& objects) {
    std::vector<std::string> bodies;
    const std::string needle = "body $";
    Bytes mirrored_needle;
    for (char c : needle) mirrored_needle.push_back(mirror(static_cast<std::uint8_t>(c)));
    for (unsigned s = 0; s < 8; ++s) {
        const Bytes b = shifted(objects, s);
        for (auto it = b.begin(); (it = std::search(it, b.end(), mirrored_needle.begin(), mirrored_needle.end())) != b.end();
             ++it) {
            const std::size_t q = static_cast<std::size_t>(it - b.begin());
            std::size_t back = q;
            while (back > 0 && is_text_byte(b[back - 1])) --back;
            for (std::size_t p = back; p < q; ++p) {
                const char lead = static_cast<char>(mirror(b[p]));
                if (lead < '0' || lead > '9') continue;
                const std::uint64_t start = 8 * std::uint64_t{p} + s;
                if (start < 34) continue;
                BitCursor size_cursor{objects, start - 34};
                if (size_cursor.bits(2) != 0) continue;
                const std::uint32_t size = size_cursor.raw_u32();
                if (size < q - p || size > objects.size() - p) continue;
                std::string text;
                BitCursor c{objects, start};
                for (std::uint32_t n = size; c.ok && n >= 1 && n <= 50'000'000; n = c.bit_long())
                    for (std::uint32_t k = 0; k < n && c.ok; ++k) text.push_back(static_cast<char>(mirror(c.bits(8))));
                bodies.push_back(tessark::strip_acis_terminator(text));
                break;
            }
        }
    }
    return bodies;
}

// The SAB bodies that start at any bit position of the bytes.
inline std::vector<Bytes> sab_bodies(const Bytes& bytes) {
    std::vector<Bytes> bodies;
    const std::string signature = "ACIS BinaryFile";
    for (unsigned s = 0; s < 8; ++s) {
        const Bytes b = shifted(bytes, s);
        for (auto it = b.begin(); (it = std::search(it, b.end(), signature.begin(), signature.end())) != b.end(); ++it) {
            const auto parsed = tessark::parse_sab(std::span<const std::uint8_t>(&*it, static_cast<std::size_t>(b.end() - it)));
            if (!parsed) continue;
            bodies.emplace_back(it, it + static_cast<std::ptrdiff_t>(parsed->consumed_length));
        }
    }
    return bodies;
}

inline std::vector<std::string> read_dxf_lines(const std::string& name) {
    const std::string path = std::string(TESSARK_FIXTURES_DIR) + "/dxf/" + name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "missing fixture " << path;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

inline std::string trimmed(std::string s) {
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The SAT text that an R2000 DXF file stores in groups 1 and 3 of an
// AcDbModelerGeometry subclass: every character from 33 to 126 replaced by
// 159 minus its code, "^" written as "^ ".
inline std::vector<std::string> dxf_sat_bodies(const std::string& name) {
    const auto lines = read_dxf_lines(name);
    std::vector<std::string> bodies;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != "AcDbModelerGeometry") continue;
        std::string text;
        std::size_t j = i + 1;
        for (; j + 1 < lines.size(); j += 2) {
            const std::string code = trimmed(lines[j]);
            if (code == "70") continue;
            if (code != "1" && code != "3") break;
            std::string value = lines[j + 1];
            for (std::size_t k = 0; (k = value.find("^ ", k)) != std::string::npos; ++k) value.erase(k + 1, 1);
            for (char& c : value) {
                const auto u = static_cast<unsigned char>(c);
                if (u >= 33 && u <= 126) c = static_cast<char>(159 - u);
            }
            text += value;
            if (code == "1") text += '\n';
        }
        if (!text.empty()) bodies.push_back(text);
        i = j;
    }
    return bodies;
}

// The SAB data that a DXF file of AC1027 and later stores in the ACDSDATA
// section: "ASM_Data" records with group 94 (size) and 310 (hex bytes).
inline std::vector<std::vector<std::uint8_t>> dxf_sab_bodies(const std::string& name) {
    const auto lines = read_dxf_lines(name);
    std::vector<std::vector<std::uint8_t>> bodies;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (trimmed(lines[i]) != "2" || lines[i + 1] != "ASM_Data") continue;
        std::vector<std::uint8_t> bytes;
        std::size_t size = 0;
        std::size_t j = i + 2;
        for (; j + 1 < lines.size() && trimmed(lines[j]) != "0"; j += 2) {
            const std::string code = trimmed(lines[j]);
            if (code == "94") size = std::stoul(trimmed(lines[j + 1]));
            if (code != "310") continue;
            const std::string& hex = lines[j + 1];
            for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
                bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(k, 2), nullptr, 16)));
        }
        if (size == 0) continue;
        EXPECT_EQ(bytes.size(), size);
        bodies.push_back(std::move(bytes));
        i = j;
    }
    return bodies;
}

// Every body of a DXF fixture: SAT text of AcDbModelerGeometry groups and
// SAB data of the ACDSDATA section.
inline std::vector<FixtureBody> dxf_bodies(const std::string& name) {
    std::vector<FixtureBody> out;
    for (std::string& text : dxf_sat_bodies(name))
        out.push_back({name + " (SAT)", false, tessark::strip_acis_terminator(text), {}});
    for (Bytes& b : dxf_sab_bodies(name)) out.push_back({name + " data store (SAB)", true, {}, std::move(b)});
    return out;
}

// Every body of a DWG fixture, SAT and SAB, in a fixed order.
inline std::vector<FixtureBody> dwg_bodies(const std::string& name) {
    std::vector<FixtureBody> out;
    const std::string bytes = read_fixture("dwg/" + name);
    std::istringstream in(bytes, std::ios::binary);
    tessark::DwgReader reader;
    reader.file = &in;
    auto result = tessark::read_dwg(reader);
    EXPECT_TRUE(result && result->object_section) << name;
    if (!result || !result->object_section) return out;
    const Bytes& objects = result->object_section->bytes;
    for (std::string& text : sat_bodies(objects)) out.push_back({name + " objects (SAT)", false, std::move(text), {}});
    for (Bytes& b : sab_bodies(objects)) out.push_back({name + " objects (SAB)", true, {}, std::move(b)});
    if (result->document.version >= tessark::DwgVersion::AC1027) {
        std::istringstream in2(bytes, std::ios::binary);
        tessark::DwgReader r2;
        r2.file = &in2;
        tessark::DwgFileHeader header;
        header.version_text = bytes.substr(0, 6);
        header.format_family = tessark::FormatFamily::AC24;
        EXPECT_TRUE(tessark::read_paged_file_header_ac18(r2, header).has_value()) << name;
        if (auto store = tessark::extract_section(r2, "AcDb:AcDsPrototype_1b", header))
            for (Bytes& b : tessark::find_sab_blobs(*store))
                out.push_back({name + " data store (SAB)", true, {}, std::move(b)});
    }
    return out;
}

}  // namespace acis_fixtures
