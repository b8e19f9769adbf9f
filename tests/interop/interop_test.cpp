// Every fixture drawing converted by the built qel-dwg program and every
// output opened by two independent DWG readers through `interop-check`,
// which compares each output with its input: a fault is what an output has
// and its input had not (error bits, an earlier stop, fewer entities, ...).
// A DWG input is converted to the five targets, a DXF input with --to-dwg
// (a gzip-compressed one, ".dxf.gz", is first unpacked into the test's
// folder). A damaged DXF drawing may also be refused (exit 3): then there is
// no output to check.
// The test of a drawing fails on every fault that allowed_faults.txt does
// not allow as the reader's own, and on every line of that list for the
// drawing that no output shows any longer, so that stale lines go. Each
// failing output is reported with interop-check's lines for it.
// open_faults.txt lists, in the same form, faults of our own outputs that
// are known and not yet mended: they are printed on every run, not failed,
// and a line that no output shows any longer fails as well, so that the list
// shrinks as they are mended and no new fault joins it unseen.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "converter.hpp"
#include "platform/files.hpp"

extern char** environ;

namespace qel_dwg {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = TESSARK_FIXTURES_DIR;
const fs::path kInteropCheck = fs::path(TESSARK_INTEROP_DIR) / "interop-check";
const fs::path kAllowList = fs::path(TESSARK_SOURCE_DIR) / "tests" / "interop" / "allowed_faults.txt";
const fs::path kOpenFaults = fs::path(TESSARK_SOURCE_DIR) / "tests" / "interop" / "open_faults.txt";
// Unpacks the ".dxf.gz" drawings.
const std::string kGzip = "/usr/bin/gzip";
// The folders whose drawings are converted, below the fixtures.
constexpr std::array<const char*, 6> kFolders = {"dwg",         "dxf",         "dxf-cases",
                                                 "real-faults", "interop-faults", "damaged-silent"};
// Of these, the folder of damaged drawings: each DWG drawing must be read as
// the file was before its damage; a DXF drawing may be refused instead.
constexpr const char* kDamagedFolder = "damaged-silent";
// The version of every --to-dwg output.
constexpr const char* kToDwgVersion = "AC1021";
// How long a reader may take over one file. Against the readers' own limit,
// 60 s, the slowest drawing (the AC1021 sheet drawing, whose case takes about
// 48 s in the sanitized run) has little room on a loaded machine, and a file
// cut short there would be a fault of the machine, not of the output.
constexpr const char* kReaderSeconds = "240";
// The exit code of a conversion whose input is refused.
constexpr int kInputRefused = 3;

struct Fixture {
    std::string name;  // its path below the fixtures, as the allow-list names it: "dwg/ac1015_example.dwg"
    bool dxf = false;
    bool gzip = false;     // a ".dxf.gz" file, unpacked before it is converted
    bool damaged = false;  // in the damaged folder
};

// Test names and failure lines show the drawing, not the structure's bytes.
void PrintTo(const Fixture& f, std::ostream* os) { *os << f.name; }

bool is_drawing(const fs::path& p, bool& dxf, bool& gzip) {
    const std::string name = p.filename().string();
    gzip = name.ends_with(".dxf.gz");
    dxf = gzip || name.ends_with(".dxf");
    return dxf || name.ends_with(".dwg");
}

// The drawings of the folders, in name order (a missing folder gives none:
// the presence test fails on it).
std::vector<Fixture> list_fixtures() {
    std::vector<Fixture> out;
    for (const char* folder : kFolders) {
        std::error_code ec;
        std::vector<Fixture> here;
        for (const auto& entry : fs::directory_iterator(kFixtures / folder, ec)) {
            bool dxf = false, gzip = false;
            if (entry.is_regular_file() && is_drawing(entry.path(), dxf, gzip))
                here.push_back({std::string(folder) + "/" + entry.path().filename().string(), dxf, gzip,
                                std::string_view(folder) == kDamagedFolder});
        }
        std::sort(here.begin(), here.end(), [](const Fixture& a, const Fixture& b) { return a.name < b.name; });
        out.insert(out.end(), here.begin(), here.end());
    }
    return out;
}

// The versions interop-check names for the outputs of a drawing.
std::vector<std::string> target_versions(const Fixture& f) {
    if (f.dxf) return {kToDwgVersion};
    std::vector<std::string> out;
    for (const ConverterTarget& t : converter_outputs()) out.emplace_back(tessark::display_dwg_version(t.version));
    return out;
}

// One line of the allow-list: "fixture | target | fault | evidence", for one
// target (a line naming several targets, "AC1021, AC1024", gives one each).
struct Allowance {
    std::string file;  // the list's file name
    bool open = false;  // a known fault of ours, not a reader's
    int line = 0;
    std::string fixture, target, fault, evidence;
};

std::string trimmed(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

// The allow-list's lines; every line that is neither blank nor a comment
// and does not hold four non-empty fields is an error.
std::vector<Allowance> read_list(const fs::path& path, bool open, std::vector<std::string>& errors) {
    std::vector<Allowance> out;
    std::ifstream in(path);
    if (!in) {
        errors.push_back("cannot read " + path.string());
        return out;
    }
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::string text = trimmed(line);
        if (text.empty() || text.starts_with('#')) continue;
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (std::size_t bar; fields.size() < 3 && (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
            fields.push_back(trimmed(std::string_view(text).substr(start, bar - start)));
        fields.push_back(trimmed(std::string_view(text).substr(start)));
        if (fields.size() != 4 || std::any_of(fields.begin(), fields.end(), [](const auto& f) { return f.empty(); })) {
            errors.push_back(path.filename().string() + ":" + std::to_string(number) +
                             ": not \"fixture | target | fault | evidence\": " + text);
            continue;
        }
        // The target field may name several versions, separated by commas:
        // one allowance each, every one of which some output must show.
        std::size_t from = 0;
        for (;;) {
            const std::size_t comma = fields[1].find(',', from);
            const std::string target = trimmed(std::string_view(fields[1]).substr(
                from, comma == std::string::npos ? std::string::npos : comma - from));
            if (target.empty())
                errors.push_back(path.filename().string() + ":" + std::to_string(number) + ": empty target in " + text);
            else
                out.push_back({path.filename().string(), open, number, fields[0], target, fields[2], fields[3]});
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
    }
    return out;
}

// The allowed faults, then the open ones.
std::vector<Allowance> read_allow_list(std::vector<std::string>& errors) {
    std::vector<Allowance> out = read_list(kAllowList, false, errors);
    std::vector<Allowance> open = read_list(kOpenFaults, true, errors);
    out.insert(out.end(), open.begin(), open.end());
    return out;
}

// Runs the program with the arguments, standard output and error going to
// the file; `temp` becomes the child's temporary folder. The exit code, or
// -1 when the child did not start or did not exit.
int run(const std::vector<std::string>& argv, const fs::path& output, const fs::path& temp, std::string& failure) {
    std::vector<std::string> env_strings;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        if (entry.starts_with("TMPDIR=") || entry.starts_with("TMP=") || entry.starts_with("TEMP=")) continue;
        env_strings.emplace_back(entry);
    }
    for (const char* name : {"TMPDIR=", "TMP=", "TEMP="}) env_strings.push_back(name + temp.string());
    std::vector<char*> envp, args;
    for (std::string& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_copy = argv;
    for (std::string& s : argv_copy) args.push_back(s.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        failure = "cannot start " + argv[0] + ": " + std::strerror(spawned);
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            failure = "cannot wait for " + argv[0] + ": " + std::strerror(errno);
            return -1;
        }
    }
    if (!WIFEXITED(status)) {
        failure = argv[0] + " ended by signal " + std::to_string(WTERMSIG(status));
        return -1;
    }
    return WEXITSTATUS(status);
}

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// interop-check's verdict on one output: its header line ("ok   PATH (AC1018;
// ...)" or "FAIL PATH (...)"), the indented lines under it, and its faults.
// An error-bit fault naming several bits counts as one fault per bit, so
// that a bit the reader flags on real files can be allowed alone.
struct Verdict {
    std::string path, version;
    std::vector<std::string> lines;
    std::vector<std::string> faults;
};

std::vector<Verdict> parse_verdicts(const std::string& text) {
    std::vector<Verdict> out;
    std::istringstream in(text);
    constexpr std::string_view kBits = "reader A error bits the input lacks: ";
    for (std::string line; std::getline(in, line);) {
        const bool ok = line.starts_with("ok   ");
        if (ok || line.starts_with("FAIL ")) {
            Verdict v;
            const std::string rest = line.substr(5);
            const auto open = rest.rfind(" (");
            v.path = rest.substr(0, open);
            if (open != std::string::npos) v.version = rest.substr(open + 2, rest.find(';', open) - open - 2);
            v.lines.push_back(line);
            out.push_back(std::move(v));
            continue;
        }
        if (out.empty() || !line.starts_with(' ')) continue;
        out.back().lines.push_back(line);
        const std::string text_of_line = trimmed(line);
        if (!text_of_line.starts_with("fault: ")) continue;
        const std::string fault = text_of_line.substr(7);
        if (fault.starts_with(kBits)) {
            std::istringstream bits(fault.substr(kBits.size()));
            for (std::string bit; std::getline(bits, bit, ',');)
                out.back().faults.push_back(std::string(kBits) + trimmed(bit));
        } else {
            out.back().faults.push_back(fault);
        }
    }
    return out;
}

fs::path qel_dwg_program() { return fs::path(platform::executable_folder()) / ".." / "qel-dwg" / "qel-dwg"; }

// The folder the outputs of a drawing go to while its test runs; it is
// removed when the test passes.
fs::path work_folder(const Fixture& f) {
    std::string name = f.name;
    std::replace(name.begin(), name.end(), '/', '_');
    return fs::path(platform::executable_folder()) / "interop_outputs" / name;
}

TEST(InteropSetup, FixturesCheckerProgramAndAllowListArePresent) {
    const std::vector<Fixture> fixtures = list_fixtures();
    for (const char* folder : kFolders) {
        const auto n = std::count_if(fixtures.begin(), fixtures.end(),
                                     [&](const Fixture& f) { return f.name.starts_with(std::string(folder) + "/"); });
        EXPECT_GT(n, 0) << "no drawings in " << (kFixtures / folder);
    }
    EXPECT_EQ(access(kInteropCheck.c_str(), X_OK), 0) << "interop-check missing or not executable: " << kInteropCheck;
    EXPECT_TRUE(fs::is_regular_file(qel_dwg_program())) << "build qel-dwg first: " << qel_dwg_program();
    if (std::any_of(fixtures.begin(), fixtures.end(), [](const Fixture& f) { return f.gzip; }))
        EXPECT_EQ(access(kGzip.c_str(), X_OK), 0) << "gzip missing, needed to unpack the .dxf.gz drawings: " << kGzip;

    std::vector<std::string> errors;
    const std::vector<Allowance> allowed = read_allow_list(errors);
    for (const std::string& e : errors) ADD_FAILURE() << e;
    std::set<std::string> seen;
    for (const Allowance& a : allowed) {
        const std::string where = a.file + ":" + std::to_string(a.line) + ": ";
        const auto f = std::find_if(fixtures.begin(), fixtures.end(), [&](const Fixture& x) { return x.name == a.fixture; });
        if (f == fixtures.end()) {
            ADD_FAILURE() << where << "names no fixture drawing: " << a.fixture;
            continue;
        }
        const auto versions = target_versions(*f);
        EXPECT_NE(std::find(versions.begin(), versions.end(), a.target), versions.end())
            << where << a.fixture << " has no output of version " << a.target;
        EXPECT_TRUE(seen.insert(a.fixture + "|" + a.target + "|" + a.fault).second) << where << "repeats a line";
    }
}

class Interop : public ::testing::TestWithParam<Fixture> {};

TEST_P(Interop, EveryOutputReadsAsWellAsItsInput) {
    const Fixture& f = GetParam();
    const fs::path work = work_folder(f);
    std::error_code ec;
    fs::remove_all(work, ec);
    const fs::path temp = work / "tmp";
    ASSERT_TRUE(fs::create_directories(temp, ec)) << work << ": " << ec.message();

    std::string failure;
    fs::path input = kFixtures / f.name;
    if (f.gzip) {
        // Unpacked into the test's folder; the checker compares with it.
        const fs::path unpacked = work / fs::path(f.name).stem();
        const int status = run({kGzip, "-dc", input.string()}, unpacked, temp, failure);
        ASSERT_EQ(status, 0) << "cannot unpack " << input << ": " << failure << "\n" << read_text(unpacked);
        input = unpacked;
    }
    std::vector<std::string> outputs;
    std::vector<std::string> convert = {qel_dwg_program().string()};
    if (f.dxf) {
        outputs.push_back((work / "out.dwg").string());
        convert.insert(convert.end(), {"--to-dwg", input.string(), outputs.back()});
    } else {
        for (const ConverterTarget& t : converter_outputs()) outputs.push_back((work / t.file_name).string());
        convert.insert(convert.end(), {input.string(), work.string()});
    }
    const int converted = run(convert, work / "qel-dwg.txt", temp, failure);
    const std::string log = read_text(work / "qel-dwg.txt") + read_text(temp / "qel_dwg.log");
    std::vector<std::string> errors;
    const std::vector<Allowance> allow_list = read_allow_list(errors);
    std::vector<const Allowance*> allowed;
    for (const Allowance& a : allow_list)
        if (a.fixture == f.name) allowed.push_back(&a);
    if (f.dxf && f.damaged && converted == kInputRefused) {
        // A refused drawing has no output, and so no fault to allow.
        for (const Allowance* a : allowed)
            ADD_FAILURE() << a->file << ":" << a->line << " allows a fault of a drawing that is refused (remove the line)";
        EXPECT_FALSE(fs::exists(outputs.front())) << "a refused drawing left an output: " << outputs.front();
        if (!HasFailure()) fs::remove_all(work, ec);
        return;
    }
    ASSERT_EQ(converted, 0) << failure << "\n" << log;
    for (const std::string& out : outputs) ASSERT_TRUE(fs::is_regular_file(out)) << "not written: " << out;

    std::vector<std::string> check = {kInteropCheck.string(), "--timeout", kReaderSeconds, input.string()};
    check.insert(check.end(), outputs.begin(), outputs.end());
    const int checked = run(check, work / "interop-check.txt", temp, failure);
    const std::string report = read_text(work / "interop-check.txt");
    // 0: no fault; 1: some output has a fault; anything else: the check did not run.
    ASSERT_TRUE(checked == 0 || checked == 1) << "interop-check exit code " << checked << " " << failure << "\n" << report;

    std::set<const Allowance*> used;

    const std::vector<Verdict> verdicts = parse_verdicts(report);
    for (const std::string& out : outputs) {
        const auto v = std::find_if(verdicts.begin(), verdicts.end(), [&](const Verdict& x) { return x.path == out; });
        if (v == verdicts.end()) {
            ADD_FAILURE() << "interop-check gave no verdict on " << out << "\n" << report;
            continue;
        }
        std::vector<std::string> not_allowed;
        for (const std::string& fault : v->faults) {
            const auto a = std::find_if(allowed.begin(), allowed.end(), [&](const Allowance* x) {
                return x->target == v->version && x->fault == fault;
            });
            if (a == allowed.end()) {
                not_allowed.push_back(fault);
            } else {
                used.insert(*a);
                if ((*a)->open)
                    std::cout << "known open fault (" << (*a)->file << ":" << (*a)->line << "): " << f.name << " -> "
                              << v->version << ": " << fault << "\n";
            }
        }
        if (not_allowed.empty()) continue;
        std::string lines;
        for (const std::string& l : v->lines) lines += l + "\n";
        std::string faults;
        for (const std::string& fault : not_allowed) faults += "\n  " + fault;
        ADD_FAILURE() << f.name << " -> " << v->version << ": faults not allowed:" << faults << "\n" << lines;
    }
    for (const Allowance* a : allowed)
        if (!used.contains(a))
            ADD_FAILURE() << a->file << ":" << a->line << " allows a fault no output has: "
                          << a->target << " | " << a->fault << " (remove the line)";
    if (HasFailure()) {
        std::cout << "outputs kept in " << work.string() << "\n";
    } else {
        fs::remove_all(work, ec);
    }
}

std::string test_name(const ::testing::TestParamInfo<Fixture>& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Interop, ::testing::ValuesIn(list_fixtures()), test_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Interop);

}  // namespace
}  // namespace qel_dwg
