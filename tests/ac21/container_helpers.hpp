/*
 * Loads AC1021 drawings into memory, opens them with the library's reader, gathers single sections
 * into one buffer and builds new containers from named byte buffers. An OpenedFile holds the
 * stream, the reader and the parsed header, and open() must succeed before extract_section can
 * find sections and pages in that header. write_container goes the other way, and its result can
 * be fed to a new OpenedFile for a round trip.
 */
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "io/dwg/container/container_ac21.hpp"
#include "io/dwg/container/file_header_ac18.hpp"
#include "io/dwg/container/file_header_ac21.hpp"
#include "test_data.hpp"

namespace ac21_test {

inline std::string fixture(const std::string& relative) { return std::string(TESSARK_FIXTURES_DIR) + "/" + relative; }

// A missing file records a test failure but does not stop the test; the caller then gets an empty
// buffer.
inline Bytes read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    EXPECT_TRUE(f.good()) << "missing fixture " << path;
    return Bytes((std::istreambuf_iterator<char>(f)), {});
}

inline const char* const kRealFiles[] = {"dwg/ac1021_example.dwg", "dwg/ac1021_sheet_xrefs_autodesk.dwg",
                                         "demo/grid_plan_ac1021.dwg"};

// A file held in memory and read the way the reader top does: the prefix
// fields, then the AC21 file header and both maps.
struct OpenedFile {
    explicit OpenedFile(const Bytes& bytes) : stream(std::string(bytes.begin(), bytes.end())) {
        // The reader points at this object's own stream, so an OpenedFile must stay where it was
        // built: in a copy or move the pointer would still name the old stream.
        reader.file = &stream;
    }
    tessark::Status open() {
        // Flags left by an earlier read to the end would make the seek and the reads fail. Offset
        // 6 is just past the version text "AC1021".
        stream.clear();
        stream.seekg(6);
        if (auto st = tessark::read_file_header_fields_ac18(stream, header); !st) return st;
        return tessark::read_file_header_ac21(reader, header);
    }
    std::istringstream stream;
    tessark::DwgReader reader;
    tessark::DwgFileHeader header;
};

// Gathers a section's pages as section extraction does: stored pages read
// as they are, coded pages read up to their coded length and decoded on the
// pool; the result cut to the section's total size.
inline tessark::Result<Bytes> extract_section(OpenedFile& file, const std::string& name) {
    using namespace tessark;
    const SectionDescriptor* s = find_section(file.header, name);
    if (s == nullptr) return fail(CadError::parse("Section '" + name + "' not found in file"));
    auto length = file_length(file.stream);
    if (!length) return fail(length.error());
    std::vector<Ac21PageJob> jobs;
    for (const auto& p : s->pages) {
        auto it = file.header.page_map.find(static_cast<std::uint32_t>(p.page_number));
        if (it == file.header.page_map.end()) return fail(CadError::parse("page not found"));
        Ac21PageJob job;
        job.page_number = p.page_number;
        job.uncompressed_size = p.uncompressed_size;
        const std::uint64_t pos = it->second.offset + kAc21PagesBase;
        if (s->compressed == kAc21EncodingStored) {
            auto bytes = read_exact_at(file.stream, pos, static_cast<std::size_t>(p.uncompressed_size));
            if (!bytes) return fail(bytes.error());
            job.bytes = std::move(*bytes);
        } else {
            auto layout = ac21_page_layout(p.compressed_size, 1, 251, *length);
            if (!layout) return fail(layout.error());
            // A start beyond the end gives 0, since the unsigned subtraction would wrap. The read
            // is also cut to what the file has left.
            const std::uint64_t avail = pos < *length ? *length - pos : 0;
            auto bytes = read_exact_at(file.stream, pos,
                                       static_cast<std::size_t>(std::min(layout->coded_length, avail)));
            if (!bytes) return fail(bytes.error());
            job.kind = Ac21PageJob::Kind::Encoded;
            job.bytes = std::move(*bytes);
            job.data_length = layout->data_length;
            job.blocks = layout->blocks;
            job.compressed_size = p.compressed_size;
        }
        jobs.push_back(std::move(job));
    }
    Bytes out;
    // Results come back in job order, so appending them follows the section's page list; one
    // failed page fails the whole section.
    for (auto& r : decode_pages_parallel_ac21(std::move(jobs), 251)) {
        if (r.failed) return fail(CadError::decompression(r.error));
        out.insert(out.end(), r.bytes.begin(), r.bytes.end());
    }
    if (out.size() > s->total_size) out.resize(static_cast<std::size_t>(s->total_size));
    return out;
}

// Writes sections into a new AC1021 container in memory.
inline Bytes write_container(const std::vector<std::pair<std::string, Bytes>>& sections,
                             tessark::Ac21ContainerWriter* keep = nullptr) {
    using namespace tessark;
    std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
    // Room for the prefix and header is reserved first, so pages land from 0x480 on; the header is
    // written last, once the pages it describes have their places.
    out.write(std::string(0x480, '\0').data(), 0x480);
    Ac21ContainerWriter writer;
    for (const auto& [name, bytes] : sections) {
        auto st = add_section_ac21(writer, out, name, bytes);
        EXPECT_TRUE(st) << name << ": " << (st ? "" : st.error().to_string());
    }
    auto st = write_ac21_file_header(writer, out);
    EXPECT_TRUE(st) << (st ? "" : st.error().to_string());
    if (keep) *keep = writer;
    const std::string s = out.str();
    return Bytes(s.begin(), s.end());
}

}  // namespace ac21_test
