// Wall time of writing one generated drawing to each DWG version, to
// measure the writer's inner loops (record framing, CRCs, compression).
// Not a test; build and run it natively against a Release build:
//   tests/writer/bench/build.sh
//   build/bench/write_bench [count] [rounds]
// WRITE_BENCH_WORKERS sets the pool's worker count, WRITE_BENCH_OUT a folder
// that receives the written files (to compare the bytes of two builds).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "entities/entity.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "platform/thread_pool.hpp"

using namespace tessark;

namespace {

// Lines, circles, arcs, texts and multi-line texts in turn, on a grid.
Document generated_drawing(std::size_t n) {
    Document doc = new_document();
    for (std::size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i % 1000), y = static_cast<double>(i / 1000);
        switch (i % 5) {
            case 0: {
                Line l;
                l.start_point = {x, y, 0};
                l.end_point = {x + 0.5, y + 0.25, 0};
                (void)add_entity(doc, l);
                break;
            }
            case 1: {
                Circle c;
                c.center = {x, y, 0};
                c.radius = 0.1 + static_cast<double>(i % 7) * 0.01;
                (void)add_entity(doc, c);
                break;
            }
            case 2: {
                Arc a;
                a.center = {x, y, 0};
                a.radius = 0.3;
                a.start_angle = static_cast<double>(i % 360) * 0.0174533;
                (void)add_entity(doc, a);
                break;
            }
            case 3: {
                Text t;
                t.value = "Room " + std::to_string(i);
                t.insertion_point = {x, y, 0};
                (void)add_entity(doc, t);
                break;
            }
            default: {
                MText m;
                m.contents = "Note\\Pitem " + std::to_string(i);
                m.insertion_point = {x, y, 0};
                (void)add_entity(doc, m);
                break;
            }
        }
    }
    return doc;
}

// CPU time of the whole process (all its threads): on a busy machine it
// shows the work done where wall time shows the waiting too.
double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* w = std::getenv("WRITE_BENCH_WORKERS")) platform::set_worker_count(std::strtoul(w, nullptr, 10));
    const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const char* out_dir = std::getenv("WRITE_BENCH_OUT");
    Document doc = generated_drawing(count);
    const DwgVersion versions[] = {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                                   DwgVersion::AC1027, DwgVersion::AC1032};
    double total = 0, total_cpu = 0;
    for (DwgVersion v : versions) {
        doc.version = v;
        double best = 1e300, best_cpu = 1e300;
        std::size_t bytes = 0;
        for (int r = 0; r < rounds; ++r) {
            std::ostringstream out(std::ios::binary);
            const double c0 = process_cpu_seconds();
            const auto t0 = std::chrono::steady_clock::now();
            if (!write_dwg(out, doc)) {
                std::printf("%s: write failed\n", std::string(display_dwg_version(v)).c_str());
                return 1;
            }
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            best_cpu = std::min(best_cpu, process_cpu_seconds() - c0);
            bytes = out.str().size();
            if (out_dir && r == 0) {
                std::ofstream f(std::string(out_dir) + "/" + std::string(display_dwg_version(v)) + ".dwg", std::ios::binary);
                f << out.str();
            }
        }
        total += best;
        total_cpu += best_cpu;
        std::printf("%-7s %zu records  best of %d: %8.1f ms  cpu %8.1f ms  %zu bytes\n",
                    std::string(display_dwg_version(v)).c_str(), count, rounds, best * 1000, best_cpu * 1000, bytes);
    }
    std::printf("all     %8.1f ms  cpu %8.1f ms (workers=%zu)\n", total * 1000, total_cpu * 1000,
                platform::worker_count());
}
