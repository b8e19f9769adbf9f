#pragma once
// The drawing of a fixture file, for the benchmarks: a file that does not
// read ends the program.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "io/dwg/dwg_reader.hpp"

inline tessark::Document read_fixture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    tessark::DwgReader reader;
    reader.file = &in;
    auto read = tessark::read_dwg(reader);
    if (!read) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), read.error().to_string().c_str());
        std::exit(1);
    }
    return std::move(read->document);
}
