#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// How a child process run ended.
struct ProcessOutcome {
    enum class State : std::uint8_t {
        exited,        // exit_code holds the child's exit code
        start_failed,  // the child could not be started
        wait_failed,   // waiting for the child or asking for its exit code failed
        timed_out,     // the child ran past the limit and was ended
    };
    State state = State::start_failed;
    std::uint32_t exit_code = 0;
    std::uint32_t error = 0;  // the system error code of a failure
    std::string error_text;   // the system's description of that error
};

// Runs the program with the arguments (UTF-8) and waits at most timeout_ms.
// The program path is given to the system as the file to run, so nothing in
// the arguments can change what is run. No console window is created; the
// child gets this process's environment, current folder and standard handles.
// A child that runs past the limit is ended together with every process it
// started: the child runs in a process group (on Windows a job) of its own,
// and the whole group is ended.
// On Windows the command line is built by `quote_command_line`; elsewhere the
// arguments are passed as they are.
ProcessOutcome run_process(const std::string& program, std::span<const std::string> arguments,
                           std::uint32_t timeout_ms);

// Has the memory allocator give large blocks (128 KiB and more: section
// buffers, big vectors) back to the system as soon as they are freed, as the
// Windows heap does, instead of keeping a growing share of them for reuse,
// and keeps a little free space (2 MiB) at the top of each heap instead of
// giving every freed page back at once.
// A conversion frees such buffers once per target and writes several targets
// at once; kept, they would raise its peak memory. Called once at the start
// of a program; where the allocator has no such setting it does nothing.
void return_large_blocks_to_system();

// Readies the memory allocator's heap of the calling thread for a worker's
// many small allocations, so that they do not grow it step by step. Called
// once by each worker of the pool as it starts; where the allocator needs no
// such step it does nothing.
void prepare_thread_heap();

// Readies the calling thread's heap for about `bytes` (at most a few MiB) of
// small allocations about to be made, so that it grows in a few steps rather
// than a page at a time. Called by a worker's job before it builds many
// small objects; where the allocator needs no such step it does nothing.
void reserve_thread_heap(std::size_t bytes);

// Gives the memory that freed blocks leave inside the allocator's heaps back
// to the system: called where a phase has just freed much that later phases
// will not reuse (a read's section bytes and tables, once the document is
// built), so that it does not stay in the process's resident memory. Where
// the allocator has no such call it does nothing.
void return_free_memory_to_system();

// Makes the whole pages within [data, data + bytes) resident and ready to
// be written, without changing what they hold, so that writing there later
// takes no page faults. Called from several workers for slices of a large
// buffer that one thread is about to fill: the faults then run side by
// side. Only a hint: where the system has no such call it does nothing.
void make_resident_for_writing(void* data, std::size_t bytes);

// Asks the system to back the large pages within [data, data + bytes) with
// huge pages where it can: one page fault then readies 2 MiB rather than
// 4 KiB. Called for a few large buffers that are filled from start to end.
// Only a hint: where the system has no such call it does nothing.
void prefer_huge_pages(void* data, std::size_t bytes);

// The system's description of an error code.
std::string system_error_text(std::uint32_t code);

// Quotes one argument so that the Windows C runtime's command-line splitting
// gives it back unchanged: an argument that is empty or holds a blank, tab,
// line feed, vertical tab or double quote goes in double quotes; a double
// quote after n backslashes becomes 2n + 1 backslashes and the quote; n
// backslashes at the end of a quoted argument become 2n; every other
// backslash stays as it is.
inline void append_quoted_argument(std::string& out, std::string_view arg) {
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos) {
        out += arg;
        return;
    }
    out += '"';
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            out.append(2 * backslashes + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, '\\');
    out += '"';
}

// The program path in double quotes, then each argument after one blank,
// quoted as above. A Windows path cannot hold a double quote, so the quoted
// program path always ends where it should.
inline std::string quote_command_line(std::string_view program, std::span<const std::string> arguments) {
    std::string out;
    out += '"';
    out += program;
    out += '"';
    for (const auto& arg : arguments) {
        out += ' ';
        append_quoted_argument(out, arg);
    }
    return out;
}

}  // namespace platform
