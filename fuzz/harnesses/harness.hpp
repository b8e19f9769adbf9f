#pragma once
// What every fuzz harness shares: the name of its entry point and the way a
// failed check is reported.
//
// Built for fuzzing (libFuzzer, or AFL++ through replay_main.cpp) each
// harness defines `LLVMFuzzerTestOneInput`, and a failed check prints what
// failed and aborts, so that the fuzzer keeps the input. Built into the test
// program that replays saved findings (TESSARK_FUZZ_REPLAY), each harness
// defines `fuzz_entry_<name>` instead, so that all of them link into one
// program, and a failed check is recorded for the test to report.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessark_fuzz {

// Reports a failed output check: a finding.
void finding(const char* harness, const std::string& what);

#ifdef TESSARK_FUZZ_REPLAY
// The findings reported since the last call, taken out of the record.
std::vector<std::string> take_findings();
#endif

}  // namespace tessark_fuzz

#ifdef TESSARK_FUZZ_REPLAY
#define TESSARK_FUZZ_ENTRY(name) int fuzz_entry_##name(const std::uint8_t* data, std::size_t size)
#else
#define TESSARK_FUZZ_ENTRY(name) extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
#endif
