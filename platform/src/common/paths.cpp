/*
 * Joins path parts and cuts the folder out of executable_path(), taking both slash kinds as
 * separators on any platform.
 */
#include <string>

#include "platform/files.hpp"

namespace platform {

char path_separator() {
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

std::string join_path(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (!out.empty() && out.back() != '/' && out.back() != '\\') out += path_separator();
    out += name;
    return out;
}

std::string executable_folder() {
    const std::string exe = executable_path();
    const auto cut = exe.find_last_of("/\\");
    if (cut == std::string::npos) return std::string();
    // The separator is kept: /opt/app/tool gives /opt/app/.
    return exe.substr(0, cut + 1);
}

}  // namespace platform
