#pragma once
// Reading a DWG file of the fixtures for the writer tests.
#include <filesystem>
#include <fstream>

#include "io/dwg/dwg_reader.hpp"

namespace writer_test {

// The file read as the reader reads it; a missing file is an Io error.
inline tessark::Result<tessark::DwgReadResult> read_path(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return tessark::fail(tessark::CadError::io("missing fixture " + path.string()));
    tessark::DwgReader reader;
    reader.file = &in;
    return tessark::read_dwg(reader);
}

}  // namespace writer_test
