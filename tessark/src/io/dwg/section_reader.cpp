#include "io/dwg/section_reader.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <string>

#include "io/dwg/container_ac18.hpp"
#include "platform/files.hpp"

namespace tessark {

bool perf_enabled() { return platform::get_env("PERF").has_value(); }

void write_perf_line(const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

Result<std::vector<std::uint8_t>> read_section_flat(DwgReader& reader, const DwgFileHeader& header,
                                                    std::string_view name) {
    const auto it = header.locators.find(std::string(name));
    if (it == header.locators.end())
        return fail(CadError::parse(fmt::format("Section '{}' not found in AC15 locator records", name)));
    const SectionLocation loc = it->second;
    if (loc.size <= 0) return fail(CadError::parse(fmt::format("Section '{}' has zero size", name)));
    if (loc.offset < 0) return fail(CadError::io(fmt::format("seek to offset {} failed", loc.offset)));
    // read_exact_at checks the range against the file before it sizes the buffer.
    return read_exact_at(reader, static_cast<std::uint64_t>(loc.offset), static_cast<std::size_t>(loc.size));
}

Result<std::vector<std::uint8_t>> read_section_ac21(DwgReader&, const DwgFileHeader&, std::string_view name) {
    return fail(CadError::not_implemented(fmt::format("AC21 section '{}'", name)));
}

Result<std::vector<std::uint8_t>> extract_section(DwgReader& reader, std::string_view name,
                                                  const DwgFileHeader& header) {
    const bool perf = perf_enabled();
    const double started = perf ? platform::monotonic_ms() : 0.0;
    const auto elapsed = [&] { return platform::monotonic_ms() - started; };
    if (!header.locators.empty()) {
        auto bytes = read_section_flat(reader, header, name);
        if (bytes && perf)
            write_perf_line(fmt::format("[perf] dwg-section name={} format=ac15 time={:.1f}ms bytes={}\n", name,
                                        elapsed(), bytes->size()));
        return bytes;
    }
    if (header.paged) {
        auto bytes = read_section_ac18(reader, header, name);
        if (perf)
            write_perf_line(fmt::format("[perf] dwg-section name={} format=ac18 time={:.1f}ms bytes={}\n", name,
                                        elapsed(), bytes ? bytes->size() : 0));
        return bytes;
    }
    auto bytes = read_section_ac21(reader, header, name);
    if (bytes && perf) {
        const SectionDescriptor* section = find_section(header, name);
        write_perf_line(fmt::format("[perf] dwg-section name={} format=ac21 time={:.1f}ms bytes={} pages={}\n", name,
                                    elapsed(), bytes->size(), section ? section->pages.size() : 0));
    }
    return bytes;
}

}  // namespace tessark
