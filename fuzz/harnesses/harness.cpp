/*
 * Keeps findings in a mutex-guarded list in the replay build, and ends the process at the first
 * one in the other build.
 */
#include "harness.hpp"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace tessark_fuzz {

#ifdef TESSARK_FUZZ_REPLAY
namespace {
std::mutex findings_mutex;
std::vector<std::string> findings;
}  // namespace

void finding(const char* harness, const std::string& what) {
    const std::lock_guard lock(findings_mutex);
    findings.push_back(std::string(harness) + ": " + what);
}

std::vector<std::string> take_findings() {
    const std::lock_guard lock(findings_mutex);
    std::vector<std::string> out;
    // The swap empties the shared list under the lock, so each finding is handed out once.
    out.swap(findings);
    return out;
}
#else
void finding(const char* harness, const std::string& what) {
    std::fprintf(stderr, "FINDING %s: %s\n", harness, what.c_str());
    std::fflush(stderr);
    std::abort();
}
#endif

}  // namespace tessark_fuzz
