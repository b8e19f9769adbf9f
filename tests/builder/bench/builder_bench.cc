// Records per second of the document build: the largest fixture drawing and
// drawings of 10^5 and 10^6 lines made with the document model and the
// writer. Not a test; run by hand with the worker count to measure:
//   tests/builder/bench/build.sh
//   BUILDER_BENCH_WORKERS=1 build/bench/builder_bench
//   BUILDER_BENCH_WORKERS=2 build/bench/builder_bench
//   BUILDER_BENCH_WORKERS=8 build/bench/builder_bench
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "entities/entity.hpp"
#include "io/dwg/dwg_document_builder/dwg_document_builder.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "platform/thread_pool.hpp"

using namespace tessark;

namespace {

// CPU time of the whole process (all its threads): on a busy machine it
// shows the work done where wall time shows the waiting too.
double process_cpu_seconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::string drawing_of_lines(std::size_t n) {
    Document doc = new_document();
    doc.version = DwgVersion::AC1018;
    for (std::size_t i = 0; i < n; ++i) {
        Line l;
        l.start_point = {static_cast<double>(i), 0, 0};
        l.end_point = {static_cast<double>(i), 1, 0};
        (void)add_entity(doc, l);
    }
    std::ostringstream out(std::ios::binary);
    if (!write_dwg(out, doc)) std::abort();
    return out.str();
}

void measure(const char* label, const std::string& bytes, int rounds) {
    std::istringstream in(bytes, std::ios::binary);
    DwgReader reader;
    reader.file = &in;
    auto first = read_dwg(reader);
    if (!first || !first->object_section) {
        std::printf("%s: read failed\n", label);
        return;
    }
    // Only what the build takes is kept: the document read first is let go,
    // so that every round starts from the same memory.
    const ObjectSectionReader section = std::move(*first->object_section);
    const auto shared = share_bytes(section.bytes);
    const HeaderVariables header = first->document.header;
    const ClassCollection classes = first->document.classes;
    { const auto dropped = std::move(*first); }
    double best = 1e300, first_round = 0, best_cpu = 1e300;
    std::uint64_t records = 0;
    for (int r = 0; r < rounds; ++r) {
        double s = 0, cpu = 0;
        {
            Document doc = new_document();
            doc.header = header;
            doc.classes = classes;
            ObjectSectionInput input;
            input.bytes = shared;
            input.handle_map = section.handle_map;
            input.family = section.format_family;
            input.version = section.version;
            input.encoding = section.encoding;
            const double c0 = process_cpu_seconds();
            const auto t0 = std::chrono::steady_clock::now();
            const BuildOutcome out = build_dwg_document(std::move(input), doc);
            s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            cpu = process_cpu_seconds() - c0;
            records = out.records_read;
        }
        if (r == 0) first_round = s;
        best = std::min(best, s);
        best_cpu = std::min(best_cpu, cpu);
    }
    std::printf("%-24s workers=%zu records=%llu build=%.1fms (first round %.1fms, cpu %.1fms) records/s=%.0f\n",
                label, platform::worker_count(), static_cast<unsigned long long>(records), best * 1000,
                first_round * 1000, best_cpu * 1000, static_cast<double>(records) / best);
}

}  // namespace

int main() {
    if (const char* w = std::getenv("BUILDER_BENCH_WORKERS")) platform::set_worker_count(std::strtoul(w, nullptr, 10));
    const std::string fixtures = TESSARK_FIXTURES_DIR;
    measure("ac1012_example_r13.dwg", read_file(fixtures + "/dwg/ac1012_example_r13.dwg"), 5);  // most records
    measure("ac1015_example.dwg", read_file(fixtures + "/dwg/ac1015_example.dwg"), 5);          // largest file
    // The same number of rounds for both sizes: the first round of each pays
    // for the memory it takes fresh from the system, the best one does not.
    measure("10^5 lines (AC1018)", drawing_of_lines(100000), 3);
    measure("10^6 lines (AC1018)", drawing_of_lines(1000000), 3);
}
