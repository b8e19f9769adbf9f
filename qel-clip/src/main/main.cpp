// Clipboard helper entry point: the whole run lives in qel_clip_lib.
#include <string>
#include <vector>

#include "clip_main.hpp"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return qel_clip::clip_main_wide(argc, argv); }
#else
int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv, argv + argc);
    return qel_clip::clip_main(arguments, qel_clip::default_context());
}
#endif
