// Records per second of the document build: the largest fixture drawing and
// drawings of 10^5 and 10^6 lines made with the document model and the
// writer. Not a test; run by hand with the worker count to measure:
//   tests/builder/bench/build.sh
//   BUILDER_BENCH_WORKERS=1 build/bench/builder_bench
//   BUILDER_BENCH_WORKERS=2 build/bench/builder_bench
//   BUILDER_BENCH_WORKERS=8 build/bench/builder_bench
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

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

// The process's system time and minor page faults so far: fresh memory
// costs the build a fault per page, which the system time shows.
struct SystemUse {
    double sys_seconds = 0;
    long faults = 0;
};
SystemUse system_use() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {static_cast<double>(u.ru_stime.tv_sec) + static_cast<double>(u.ru_stime.tv_usec) / 1e6, u.ru_minflt};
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
    double best = 1e300, first_round = 0, best_cpu = 1e300, best_sys = 0;
    long best_faults = 0;
    std::uint64_t records = 0;
    for (int r = 0; r < rounds; ++r) {
        double s = 0, cpu = 0;
        SystemUse used;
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
            const SystemUse u0 = system_use();
            const auto t0 = std::chrono::steady_clock::now();
            const BuildOutcome out = build_dwg_document(std::move(input), doc);
            s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            cpu = process_cpu_seconds() - c0;
            const SystemUse u1 = system_use();
            used = {u1.sys_seconds - u0.sys_seconds, u1.faults - u0.faults};
            records = out.records_read;
        }
        if (r == 0) first_round = s;
        if (s < best) {
            best_sys = used.sys_seconds;
            best_faults = used.faults;
        }
        best = std::min(best, s);
        best_cpu = std::min(best_cpu, cpu);
    }
    std::printf("%-24s workers=%zu records=%llu build=%.1fms (first round %.1fms, cpu %.1fms, of it system %.1fms, "
                "%ld page faults) records/s=%.0f\n",
                label, platform::worker_count(), static_cast<unsigned long long>(records), best * 1000,
                first_round * 1000, best_cpu * 1000, best_sys * 1000, best_faults,
                static_cast<double>(records) / best);
}

}  // namespace

// BUILDER_BENCH_CASES picks the drawings (a list of "fixtures", "1e5" and
// "1e6"; all by default) and BUILDER_BENCH_ROUNDS the rounds of the generated
// ones (3 by default).
int main() {
    if (const char* w = std::getenv("BUILDER_BENCH_WORKERS")) platform::set_worker_count(std::strtoul(w, nullptr, 10));
    const char* cases_env = std::getenv("BUILDER_BENCH_CASES");
    const std::string cases = cases_env ? cases_env : "fixtures,1e5,1e6";
    const auto wanted = [&](const char* name) { return cases.find(name) != std::string::npos; };
    const char* rounds_env = std::getenv("BUILDER_BENCH_ROUNDS");
    const int rounds = rounds_env ? std::max(1, std::atoi(rounds_env)) : 3;
    const std::string fixtures = TESSARK_FIXTURES_DIR;
    if (wanted("fixtures")) {
        measure("ac1012_example_r13.dwg", read_file(fixtures + "/dwg/ac1012_example_r13.dwg"), 5);  // most records
        measure("ac1015_example.dwg", read_file(fixtures + "/dwg/ac1015_example.dwg"), 5);          // largest file
    }
    // The same number of rounds for both sizes: the first round of each pays
    // for the memory it takes fresh from the system, the best one does not.
    if (wanted("1e5")) measure("10^5 lines (AC1018)", drawing_of_lines(100000), rounds);
    if (wanted("1e6")) measure("10^6 lines (AC1018)", drawing_of_lines(1000000), rounds);
}
