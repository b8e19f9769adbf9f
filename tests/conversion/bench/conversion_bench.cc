// The converter's full conversion (one read, five targets written) timed
// phase by phase: wall time, CPU time of all threads and peak memory of the
// file read with the section decode, the document build, the writes of the
// five targets (written at the same time, as many as the workers allow;
// each target's own wall time and writing thread's CPU time listed below
// them), and the total; beside each phase's peak, the allocator's bytes in
// use at its end (glibc's count, which includes the untouched part of large
// reserved buffers), and the memory resident when the first write starts.
// Each run ends with a summary line of the whole process: wall and CPU
// time, kernel time and its share of the CPU time, page faults and peak
// memory.
// Drawings: the largest fixture, a generated drawing of about 81,000 records
// of mixed kinds, the same with sparse handles reaching about 0x5000000,
// generated drawings of 10^5 and 10^6 records of mixed kinds, and one of
// 10^6 lines, all generated ones saved as AC1027.
// Each drawing is converted with 1, 2, 4, 8, 10 and 15 workers, one process
// per run (the worker pool is sized once per process). Not a test; run by
// hand:
//   tests/conversion/bench/build.sh && build/bench/conversion_bench
// Options:
//   --cases fixture,81k,81k-sparse,1e5,1e6,lines1e6   the drawings (all by default)
//   --workers 1,2,4,8,10,15   the worker counts (these by default)
//   --generate FOLDER      only write the generated drawings there
//   --run FILE WORKERS     one conversion in this process (what the driver
//                          starts for each drawing and count)
// The generated drawings are kept in $TMPDIR/tessark_conversion_bench and
// made again only when missing. Each run prints the size and digest of every
// output, so that runs with different worker counts can be compared.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include "conversion/output_digests.hpp"
#include "converter.hpp"
#include "entities/entity.hpp"
#include "io/dwg/dwg_document_read.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "platform/process.hpp"
#include "platform/thread_pool.hpp"

using namespace tessark;
namespace fs = std::filesystem;

namespace {

// --- measuring -------------------------------------------------------------

// The peak resident memory since the last reset, in KiB.
long peak_kib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// Sets the peak back to the memory resident now, so that the next reading
// is the peak of what runs in between.
void reset_peak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

struct Mark {
    std::chrono::steady_clock::time_point wall;
    double cpu = 0;
};

double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

Mark mark() { return {std::chrono::steady_clock::now(), cpu_seconds()}; }

struct Phase {
    std::string name;
    double wall_ms = 0;
    double cpu_ms = 0;
    long peak_kib = 0;
    long heap_kib = 0;  // the allocator's bytes in use at the phase's end
};

long heap_in_use_kib() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
}

// Phases that follow one another: each ends where the next begins, and its
// peak is that of its own span.
class Phases {
public:
    void start() {
        reset_peak();
        last_ = mark();
    }
    void end(std::string name) {
        const Mark now = mark();
        phases_.push_back({std::move(name), std::chrono::duration<double, std::milli>(now.wall - last_.wall).count(),
                           (now.cpu - last_.cpu) * 1000, peak_kib(), heap_in_use_kib()});
        reset_peak();
        last_ = mark();
    }
    const std::vector<Phase>& list() const { return phases_; }

private:
    Mark last_;
    std::vector<Phase> phases_;
};

// --- generated drawings ------------------------------------------------------

struct MixedSpec {
    std::size_t records;  // the records to aim for, default content excluded
    int layers;
    int blocks;  // block definitions with attribute definitions, inserted in turn
    bool lines_only = false;  // model space holds lines only (the blocks are kept)
    // Handles left unused before each round of model-space entities: the
    // drawing's handles then reach far past its record count, as those of a
    // drawing edited for years do.
    Handle handle_gap = 0;
};

std::string layer_name(int i) { return "Layer " + std::to_string(i); }
std::string block_name(int i) { return "Part_" + std::to_string(i); }

// Block definitions: a few lines, a circle and two attribute definitions.
void add_blocks(Document& doc, const MixedSpec& spec) {
    for (int b = 0; b < spec.blocks; ++b) {
        BlockRecord block;
        block.name = block_name(b);
        block.handle = give_out_handle(doc);
        block.has_attributes = true;
        // As the default content does: the block-begin and block-end
        // entities are handles of the record, given out with it.
        block.block_entity_handle = block.handle + 1;
        block.end_block_handle = block.handle + 2;
        doc.next_handle = doc.header.HANDSEED = block.handle + 3;
        (void)add_block_record(doc.block_records, block);
        for (int i = 0; i < 3; ++i) {
            Line l = new_line();
            l.common.owner_handle = block.handle;
            l.start_point = {0, static_cast<double>(i), 0};
            l.end_point = {2, static_cast<double>(i), 0};
            (void)add_entity(doc, l);
        }
        Circle c = new_circle();
        c.common.owner_handle = block.handle;
        c.radius = 0.5 + b * 0.01;
        (void)add_entity(doc, c);
        for (const char* tag : {"NUMBER", "NAME"}) {
            AttributeDefinition d = new_attribute_definition(tag, std::string("Enter ") + tag, "?");
            d.common.owner_handle = block.handle;
            d.insertion_point = {0, tag[1] == 'U' ? -1.0 : -2.0, 0};
            (void)add_entity(doc, d);
        }
    }
}

// Model-space entities of mixed kinds in a fixed round: per round 4 lines,
// 2 circles, 2 arcs, a light-weight polyline of 5 vertices, a 2-D polyline
// of 4 vertices (6 records with its vertices and end), a text, a multi-line
// text, an insert with 2 attributes (4 records with its end), a hatch and a
// spline: 23 records.
constexpr std::size_t kRecordsPerRound = 23;

void add_round(Document& doc, const MixedSpec& spec, std::size_t round) {
    const double x = static_cast<double>(round % 1000) * 10;
    const double y = static_cast<double>(round / 1000) * 10;
    const auto layer = [&](int k) { return layer_name(static_cast<int>((round * 7 + k) % spec.layers)); };
    const auto on = [&](auto e, int k) {
        e.common.layer = layer(k);
        (void)add_entity(doc, std::move(e));
    };
    for (int i = 0; i < 4; ++i) {
        Line l = new_line();
        l.start_point = {x, y + i, 0};
        l.end_point = {x + 8, y + i + 0.5, 0};
        on(l, i);
    }
    for (int i = 0; i < 2; ++i) {
        Circle c = new_circle();
        c.center = {x + 2 + 3 * i, y + 5, 0};
        c.radius = 0.25 + 0.1 * i;
        on(c, 4 + i);
    }
    for (int i = 0; i < 2; ++i) {
        Arc a = new_arc();
        a.center = {x + 2 + 3 * i, y + 7, 0};
        a.radius = 1.5;
        a.start_angle = 0.1 * i;
        a.end_angle = 2.5 + 0.1 * i;
        on(a, 6 + i);
    }
    LwPolyline lw = new_lw_polyline();
    for (int v = 0; v < 5; ++v) {
        LwPolylineVertex vx;
        vx.position = {x + v * 1.5, y + 9 + (v % 2)};
        vx.bulge = v == 2 ? 0.4 : 0.0;
        lw.vertices.push_back(vx);
    }
    lw.closed = round % 2 == 0;
    on(lw, 8);
    Polyline2D p2 = new_polyline_2d();
    for (int v = 0; v < 4; ++v) {
        Vertex2D vx;
        vx.position = {x + v * 2.0, y + 1 + (v % 2) * 0.5, 0};
        p2.vertices.push_back(vx);
    }
    on(p2, 9);
    Text t = new_text();
    t.value = "Room " + std::to_string(round);
    t.insertion_point = {x, y - 1, 0};
    on(t, 10);
    MText m = new_mtext();
    m.contents = "Note " + std::to_string(round) + "\\Psecond line of the note";
    m.insertion_point = {x + 4, y - 1, 0};
    on(m, 11);
    const int b = static_cast<int>(round % static_cast<std::size_t>(spec.blocks));
    Insert in = new_insert(block_name(b), {x + 5, y + 3, 0});
    in.rotation = static_cast<double>(round % 8) * 0.25;
    Attribute number = new_attribute("NUMBER", std::to_string(round));
    number.insertion_point = {x + 5, y + 2, 0};
    Attribute name = new_attribute("NAME", "Part " + std::to_string(b));
    name.insertion_point = {x + 5, y + 1, 0};
    in.attributes = {number, name};
    on(in, 12);
    BoundaryPath path;
    path.edges = {LineEdge{{x, y}, {x + 1, y}}, LineEdge{{x + 1, y}, {x + 1, y + 1}},
                  LineEdge{{x + 1, y + 1}, {x, y + 1}}, LineEdge{{x, y + 1}, {x, y}}};
    Hatch h = new_hatch();
    h.boundary_paths = {path};
    on(h, 13);
    Spline s = new_spline();
    s.degree = 3;
    s.control_points = {{x, y + 12, 0}, {x + 1, y + 13, 0}, {x + 2, y + 12, 0}, {x + 3, y + 13, 0}};
    s.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    on(s, 14);
}

Document mixed_drawing(const MixedSpec& spec) {
    Document doc = new_document();
    doc.version = DwgVersion::AC1027;
    for (int i = 0; i < spec.layers; ++i) {
        Layer l;
        l.name = layer_name(i);
        l.handle = give_out_handle(doc);
        l.color = Color::index(static_cast<std::uint8_t>(1 + i % 250));
        (void)add_layer(doc.layers, l);
    }
    add_blocks(doc, spec);
    const std::size_t block_records = static_cast<std::size_t>(spec.blocks) * (1 + 2 + 3 + 1 + 2);
    const std::size_t taken = static_cast<std::size_t>(spec.layers) + block_records;
    const std::size_t rounds = spec.records > taken ? (spec.records - taken) / kRecordsPerRound : 1;
    if (spec.lines_only) {
        for (std::size_t i = 0; i + taken < spec.records; ++i) {
            Line l = new_line();
            const double x = static_cast<double>(i % 1000) * 10, y = static_cast<double>(i / 1000);
            l.start_point = {x, y, 0};
            l.end_point = {x + 8, y + 0.5, 0};
            l.common.layer = layer_name(static_cast<int>(i % static_cast<std::size_t>(spec.layers)));
            (void)add_entity(doc, std::move(l));
        }
        return doc;
    }
    for (std::size_t r = 0; r < rounds; ++r) {
        if (spec.handle_gap != 0) doc.next_handle = doc.header.HANDSEED = doc.next_handle + spec.handle_gap;
        add_round(doc, spec, r);
    }
    return doc;
}

struct Case {
    const char* key;
    const char* label;
    MixedSpec spec;  // records 0: the fixture
};

constexpr Case kCases[] = {
    {"fixture", "ac1015_example.dwg (largest fixture)", {0, 0, 0}},
    {"81k", "fixture-like, 81,195 records (AC1027)", {81195, 60, 40}},
    {"81k-sparse", "81,195 records, handles up to about 0x5000000 (AC1027)", {81195, 60, 40, false, 23700}},
    {"1e5", "10^5 records of mixed kinds (AC1027)", {100000, 20, 8}},
    {"1e6", "10^6 records of mixed kinds (AC1027)", {1000000, 20, 8}},
    {"lines1e6", "10^6 lines (AC1027)", {1000000, 20, 8, true}},
};

std::string generated_path(const std::string& folder, const Case& c) {
    return platform::join_path(folder, std::string(c.spec.lines_only ? "" : "mixed_") + c.key + "_ac1027.dwg");
}

std::string input_path(const std::string& folder, const Case& c) {
    if (c.spec.records == 0) return std::string(TESSARK_FIXTURES_DIR) + "/dwg/ac1015_example.dwg";
    return generated_path(folder, c);
}

bool generate(const std::string& folder, const Case& c, bool again) {
    const std::string path = generated_path(folder, c);
    if (!again && platform::is_regular_file(path)) return true;
    const auto t0 = std::chrono::steady_clock::now();
    Document doc = mixed_drawing(c.spec);
    const Status st = write_dwg_file(path, doc);
    if (!st) {
        std::fprintf(stderr, "writing %s failed: %s\n", path.c_str(), st.error().to_string().c_str());
        return false;
    }
    std::printf("generated %s: %zu entities, %llu bytes, %.1f s\n", path.c_str(), doc.entities.size(),
                static_cast<unsigned long long>(platform::file_size(path).value_or(0)),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    std::fflush(stdout);
    return true;
}

// --- one conversion ------------------------------------------------------------

// Converts the file as the program does (without its log) into a scratch
// folder, and prints the phases and the outputs.
int run_one(const std::string& input, std::size_t workers) {
    // As the program's start does.
    platform::return_large_blocks_to_system();
    platform::set_worker_count(workers);
    Phases phases;
    std::uint64_t records = 0, mapped = 0;
    std::vector<std::string> written;
    qel_dwg::ConverterServices services = qel_dwg::default_services();
    services.read_dwg = [&](const std::string& path) -> Result<qel_dwg::ReadDrawing> {
        std::ifstream in(path, std::ios::binary);
        if (!in) return fail(CadError::io("cannot open " + path));
        DwgReader reader;
        reader.file = &in;
        // The builder's first progress report ends the file read and the
        // section decode.
        auto decoded = std::make_shared<std::atomic<bool>>(false);
        reader.progress = std::make_shared<std::function<void(std::uint16_t)>>([&, decoded](std::uint16_t v) {
            if (v >= 55 && !decoded->exchange(true)) phases.end("read + section decode");
        });
        auto read = read_dwg_document(reader);
        phases.end("document build");
        if (!read) return fail(read.error());
        records = read->report.records_read;
        mapped = read->report.handle_count;
        return qel_dwg::ReadDrawing{std::move(read->document), std::move(read->report)};
    };
    // The targets are written at the same time (as many as the workers and
    // the memory budget allow): the phase "writes" runs from the first
    // write's start to the end of the run's summary, and each target's own
    // wall time and the CPU time of the thread that wrote it (without the
    // pool's help inside the write) are listed apart.
    struct TargetTime {
        std::string name;
        double wall_ms = 0, thread_cpu_ms = 0;
    };
    std::mutex lock;
    std::vector<TargetTime> target_times;
    std::atomic<bool> first_write{true};
    long start_rss_kib = 0;  // resident when the first write starts
    services.write_dwg = [&](const std::string& path, const Document& doc, DwgVersion version,
                             const SharedWriteWork* shared, WriteReport* report) {
        if (first_write.exchange(false)) {
            std::lock_guard<std::mutex> g(lock);
            phases.end("notes, counts, shared work");
            std::ifstream status("/proc/self/status");
            for (std::string line; std::getline(status, line);)
                if (line.starts_with("VmRSS:"))
                    start_rss_kib = std::strtol(line.c_str() + 6, nullptr, 10);
        }
        const auto w0 = std::chrono::steady_clock::now();
        const double c0 = thread_cpu_seconds();
        const Status st = write_dwg_file(path, doc, version, shared, report);
        const TargetTime t{"write " + std::string(display_dwg_version(version)),
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count(),
                           (thread_cpu_seconds() - c0) * 1000};
        std::lock_guard<std::mutex> g(lock);
        target_times.push_back(t);
        written.push_back(path);
        return st;
    };
    output_digests::ScratchFolder out("conversion_bench " + input);
    const Mark t0 = mark();
    phases.start();
    const int code = qel_dwg::converter_main({input, out.path()}, "", services);
    phases.end("writes (all targets)");
    const Mark t1 = mark();
    rusage use{};
    getrusage(RUSAGE_SELF, &use);

    std::printf("%s  workers=%zu  records in the object map=%llu (read %llu)  exit=%d\n",
                fs::path(input).filename().string().c_str(), platform::worker_count(),
                static_cast<unsigned long long>(mapped), static_cast<unsigned long long>(records), code);
    std::printf("  %-22s %10s %10s %10s %10s\n", "phase", "wall ms", "cpu ms", "peak MiB", "heap MiB");
    long peak = 0;
    for (const Phase& p : phases.list()) {
        peak = std::max(peak, p.peak_kib);
        // The short steps between the phases are listed only when they count.
        if (p.wall_ms < 1 && (p.name == "between writes" || p.name == "summary")) continue;
        std::printf("  %-22s %10.1f %10.1f %10.1f %10.1f\n", p.name.c_str(), p.wall_ms, p.cpu_ms, p.peak_kib / 1024.0,
                    p.heap_kib / 1024.0);
    }
    const double system_ms =
        static_cast<double>(use.ru_stime.tv_sec) * 1000 + static_cast<double>(use.ru_stime.tv_usec) / 1000;
    const double user_ms =
        static_cast<double>(use.ru_utime.tv_sec) * 1000 + static_cast<double>(use.ru_utime.tv_usec) / 1000;
    const double wall_ms = std::chrono::duration<double, std::milli>(t1.wall - t0.wall).count();
    std::printf("  %-22s %10.1f %10.1f %10.1f   (minor faults %ld, system %.1f ms)\n", "total", wall_ms,
                (t1.cpu - t0.cpu) * 1000, peak / 1024.0, use.ru_minflt, system_ms);
    // One line per run to gather into a table (the process's own figures,
    // the program's start included).
    std::printf("  summary workers=%zu wall_ms=%.1f cpu_ms=%.1f system_ms=%.1f kernel_share=%.1f%% faults=%ld "
                "peak_mib=%.1f\n",
                platform::worker_count(), wall_ms, user_ms + system_ms, system_ms,
                user_ms + system_ms > 0 ? 100 * system_ms / (user_ms + system_ms) : 0.0, use.ru_minflt,
                peak / 1024.0);
    std::printf("    %-20s %10.1f MiB\n", "resident at 1st write", static_cast<double>(start_rss_kib) / 1024.0);
    std::sort(target_times.begin(), target_times.end(),
              [](const TargetTime& a, const TargetTime& b) { return a.name < b.name; });
    for (const TargetTime& t : target_times)
        std::printf("    %-20s %10.1f %10.1f   (the writing thread's CPU)\n", t.name.c_str(), t.wall_ms,
                    t.thread_cpu_ms);
    std::sort(written.begin(), written.end());
    for (const std::string& path : written) {
        auto bytes = platform::read_file(path);
        std::printf("  output %s %zu bytes sha256 %s\n", fs::path(path).filename().string().c_str(),
                    bytes ? bytes->size() : 0, bytes ? output_digests::sha256_hex(*bytes).substr(0, 16).c_str() : "-");
    }
    std::fflush(stdout);
    return code;
}

std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> out;
    std::stringstream s(list);
    for (std::string item; std::getline(s, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

std::string self_path() { return fs::read_symlink("/proc/self/exe").string(); }

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string cases = "fixture,81k,81k-sparse,1e5,1e6,lines1e6", workers = "1,2,4,8,10,15";
    const std::string folder = platform::join_path(platform::temp_folder(), "tessark_conversion_bench");
    (void)platform::create_directories(folder);
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--run" && i + 2 < args.size())
            return run_one(args[i + 1], std::strtoul(args[i + 2].c_str(), nullptr, 10));
        if (args[i] == "--generate" && i + 1 < args.size()) {
            (void)platform::create_directories(args[i + 1]);
            for (const Case& c : kCases)
                if (c.spec.records > 0 && !generate(args[i + 1], c, true)) return 1;
            return 0;
        }
        if (args[i] == "--cases" && i + 1 < args.size()) cases = args[++i];
        else if (args[i] == "--workers" && i + 1 < args.size()) workers = args[++i];
        else {
            std::fprintf(stderr, "unknown argument %s (see the comment at the top of conversion_bench.cc)\n",
                         args[i].c_str());
            return 2;
        }
    }
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average %.2f %.2f %.2f on %ld processors\n", load[0], load[1], load[2],
                    sysconf(_SC_NPROCESSORS_ONLN));
    for (const std::string& key : split(cases)) {
        const auto c = std::find_if(std::begin(kCases), std::end(kCases), [&](const Case& k) { return key == k.key; });
        if (c == std::end(kCases)) {
            std::fprintf(stderr, "unknown case %s\n", key.c_str());
            return 2;
        }
        if (c->spec.records > 0 && !generate(folder, *c, false)) return 1;
        std::printf("\n== %s\n", c->label);
        std::fflush(stdout);
        for (const std::string& w : split(workers)) {
            const std::string command = quoted(self_path()) + " --run " + quoted(input_path(folder, *c)) + " " + w;
            if (std::system(command.c_str()) != 0) std::printf("  (run with %s workers failed)\n", w.c_str());
            std::fflush(stdout);
        }
    }
}
