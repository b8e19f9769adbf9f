#pragma once
#include <span>
#include <string>

#include "clip_context.hpp"

namespace qel_clip {

// The helper's main function: `qel-clip <text file> [--replace]` or
// `qel-clip --list`. Element 0 of the arguments is the program itself.
// Returns the exit code of the run.
int clip_main(std::span<const std::string> arguments, const ClipContext& ctx);

#ifdef _WIN32
// The same with the process's wide-character arguments.
int clip_main_wide(int argc, wchar_t** argv);
#endif

}  // namespace qel_clip
