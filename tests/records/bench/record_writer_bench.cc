// Cost of writing: the five targets AC1015, AC1018, AC1021, AC1024 and
// AC1027 of the largest fixture drawing and of drawings of 10^5 and 10^6
// simple entities (lines and circles), with the worker count given in
// WRITER_BENCH_WORKERS (the pool takes it before its first use, so each
// count is its own run). Not a test; run by hand:
//   WRITER_BENCH_WORKERS=1 bench_record_writer
//   WRITER_BENCH_WORKERS=2 bench_record_writer
//   WRITER_BENCH_WORKERS=8 bench_record_writer
// WRITER_BENCH_ENTITIES=n measures only a built drawing of n entities.
// Per drawing and target it prints the time of the objects section (the
// record writer, whose entity runs go to the pool), of the whole file, the
// cost per record and an FNV-1a hash of the file: runs with different
// worker counts must print the same hashes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_fixture.hpp"
#include "entities/entity.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "platform/thread_pool.hpp"

using namespace tessark;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::uint64_t fnv1a(const std::string& s) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Lines and circles in turn, in model space.
Document drawing_of_simple_entities(std::size_t n) {
    Document doc = new_document();
    for (std::size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i);
        if (i % 2 == 0) {
            Line l = new_line();
            l.start_point = {x, 0, 0};
            l.end_point = {x, 1, 0};
            (void)add_entity(doc, EntityType(l));
        } else {
            Circle c = new_circle();
            c.center = {x, 2, 0};
            c.radius = 0.5;
            (void)add_entity(doc, EntityType(c));
        }
    }
    return doc;
}

constexpr DwgVersion kTargets[] = {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                                   DwgVersion::AC1027};

void measure(const char* label, Document& doc, int rounds) {
    for (const DwgVersion target : kTargets) {
        doc.version = target;
        double best_objects = 1e300, best_file = 1e300;
        std::size_t records = 0;
        std::string bytes;
        for (int r = 0; r < rounds; ++r) {
            auto t0 = Clock::now();
            const WrittenObjects objects = write_objects_section(doc);
            best_objects = std::min(best_objects, seconds_since(t0));
            records = objects.object_offsets.size();

            std::ostringstream out(std::ios::binary);
            t0 = Clock::now();
            if (!write_dwg(out, doc)) {
                std::printf("%s %s: write failed\n", label, std::string(display_dwg_version(target)).c_str());
                return;
            }
            best_file = std::min(best_file, seconds_since(t0));
            bytes = out.str();
        }
        std::printf("%-26s %s workers=%zu records=%8zu objects=%9.1fms (%6.0f ns/record) file=%9.1fms bytes=%9zu "
                    "fnv=%016llx\n",
                    label, std::string(display_dwg_version(target)).c_str(), platform::worker_count(), records,
                    best_objects * 1e3, records ? best_objects * 1e9 / static_cast<double>(records) : 0.0,
                    best_file * 1e3, bytes.size(), static_cast<unsigned long long>(fnv1a(bytes)));
        std::fflush(stdout);
    }
}

}  // namespace

int main() {
    if (const char* w = std::getenv("WRITER_BENCH_WORKERS")) platform::set_worker_count(std::strtoul(w, nullptr, 10));
    // WRITER_BENCH_ENTITIES=n measures only a built drawing of n entities
    // (for a profiler).
    if (const char* n = std::getenv("WRITER_BENCH_ENTITIES")) {
        Document doc = drawing_of_simple_entities(std::strtoul(n, nullptr, 10));
        measure("built drawing", doc, 1);
        return 0;
    }
    const std::string fixtures = TESSARK_FIXTURES_DIR;
    Document largest = read_fixture(fixtures + "/dwg/ac1015_example.dwg");  // the largest fixture file
    measure("ac1015_example.dwg", largest, 5);
    Document small = drawing_of_simple_entities(100000);
    measure("10^5 lines and circles", small, 3);
    Document large = drawing_of_simple_entities(1000000);
    measure("10^6 lines and circles", large, 1);
}
