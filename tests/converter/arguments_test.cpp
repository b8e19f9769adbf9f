// The command line: the worker-count option before the mode's arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter.hpp"

namespace qel_dwg {
namespace {

// Each row goes through select_mode as an argument list without the program name, so the option
// parsing and the mode choice are tested together, with no file opened.
TEST(Arguments, JobsOptionIsTakenOutBeforeTheModeIsChosen) {
    struct Case {
        std::vector<std::string> args;
        Mode mode;
        std::string input, output;
        // 0 means that no count was given, which is why an explicit count of 0 has to be refused
        // rather than passed on.
        std::size_t jobs;
    };
    // The accepted counts run from 1 to 1024, with rows on both sides of each end. Where the count
    // is missing, "in.dwg" stands in its place and is refused as a number, although two arguments
    // follow the option.
    const Case cases[] = {
        {{"in.dwg", "out"}, Mode::Convert, "in.dwg", "out", 0},
        {{"--jobs", "1", "in.dwg", "out"}, Mode::Convert, "in.dwg", "out", 1},
        {{"--jobs=8", "--check", "in.dwg"}, Mode::Check, "in.dwg", "", 8},
        {{"--jobs", "1024", "--to-dwg", "in.dxf", "out.dwg"}, Mode::ToDwg, "in.dxf", "out.dwg", 1024},
        {{"--jobs=2", "--jobs", "3", "in.dwg", "out"}, Mode::Convert, "in.dwg", "out", 3},  // the last counts
        {{"--jobs", "4", "--check"}, Mode::TooFewArguments, "", "", 4},  // too few left for the mode
        {{"--jobsfile.dwg", "out"}, Mode::Convert, "--jobsfile.dwg", "out", 0},  // not the option
        {{"in.dwg", "--jobs", "2"}, Mode::Convert, "in.dwg", "--jobs", 0},  // only before the mode's arguments
        // Unusable counts make the command line unusable.
        {{"--jobs", "0", "in.dwg", "out"}, Mode::TooFewArguments, "", "", 0},
        {{"--jobs", "1025", "in.dwg", "out"}, Mode::TooFewArguments, "", "", 0},
        {{"--jobs=-1", "in.dwg", "out"}, Mode::TooFewArguments, "", "", 0},
        {{"--jobs=+2", "in.dwg", "out"}, Mode::TooFewArguments, "", "", 0},
        {{"--jobs", "2x", "in.dwg", "out"}, Mode::TooFewArguments, "", "", 0},
        {{"--jobs", "", "in.dwg", "out"}, Mode::TooFewArguments, "", "", 0},
        {{"--jobs=", "in.dwg", "out"}, Mode::TooFewArguments, "", "", 0},
        {{"--jobs", "99999999999999999999", "in.dwg", "out"}, Mode::TooFewArguments, "", "", 0},
        {{"--jobs", "in.dwg", "out"}, Mode::TooFewArguments, "", "", 0},  // the count is missing
        {{"--jobs"}, Mode::TooFewArguments, "", "", 0},
    };
    for (const Case& c : cases) {
        std::string line;
        // The brackets keep the argument boundaries visible: an empty count shows as
        // [--jobs][][in.dwg][out], distinct from [--jobs=][in.dwg][out].
        for (const std::string& a : c.args) line += "[" + a + "]";
        SCOPED_TRACE(line);
        const Invocation inv = select_mode(c.args);
        EXPECT_EQ(inv.mode, c.mode);
        // For this mode only the mode itself is compared; the row's input, output and jobs, such
        // as the 4 beside "--check", are not.
        if (inv.mode == Mode::TooFewArguments) continue;
        EXPECT_EQ(inv.input, c.input);
        EXPECT_EQ(inv.output, c.output);
        EXPECT_EQ(inv.jobs, c.jobs);
    }
}

}  // namespace
}  // namespace qel_dwg
