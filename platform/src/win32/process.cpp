// Windows side of the process layer: CreateProcessW without a console window,
// in a job object of its own, and a bounded wait that ends the whole job.
#include <windows.h>

#include <string>

#include "platform/encoding.hpp"
#include "platform/process.hpp"

namespace platform {
namespace {

std::wstring wide(std::string_view utf8) {
    const std::u16string u = utf8_to_utf16(utf8);
    return std::wstring(u.begin(), u.end());
}

ProcessOutcome failure(ProcessOutcome::State state, DWORD error) {
    ProcessOutcome out;
    out.state = state;
    out.error = error;
    out.error_text = system_error_text(error);
    return out;
}

}  // namespace

ProcessOutcome run_process(const std::string& program, std::span<const std::string> arguments,
                           std::uint32_t timeout_ms) {
    const std::wstring application = wide(program);
    // CreateProcessW may write into the command-line buffer.
    std::wstring command_line = wide(quote_command_line(program, arguments));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // The program is named as the application, so the command line only
    // carries arguments and cannot choose what is run.
    // The child starts suspended and joins a job before it runs, so that the
    // processes it starts join the job too and a timeout ends all of them.
    if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr, nullptr, &startup, &info)) {
        return failure(ProcessOutcome::State::start_failed, GetLastError());
    }
    // Without a job (the system refuses one where this process's own job
    // allows none inside it) a timeout ends the child alone.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job != nullptr && !AssignProcessToJobObject(job, info.hProcess)) {
        CloseHandle(job);
        job = nullptr;
    }
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    ProcessOutcome out;
    const DWORD wait = WaitForSingleObject(info.hProcess, timeout_ms);
    if (wait == WAIT_TIMEOUT) {
        if (job == nullptr || !TerminateJobObject(job, 1)) TerminateProcess(info.hProcess, 1);
        WaitForSingleObject(info.hProcess, 5000);
        out.state = ProcessOutcome::State::timed_out;
    } else if (wait != WAIT_OBJECT_0) {
        out = failure(ProcessOutcome::State::wait_failed, GetLastError());
    } else {
        DWORD code = 0;
        if (GetExitCodeProcess(info.hProcess, &code)) {
            out.state = ProcessOutcome::State::exited;
            out.exit_code = code;
        } else {
            out = failure(ProcessOutcome::State::wait_failed, GetLastError());
        }
    }
    CloseHandle(info.hProcess);
    if (job != nullptr) CloseHandle(job);
    return out;
}

std::string system_error_text(std::uint32_t code) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (n > 0 && buffer != nullptr) {
        text = utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), n));
    }
    if (buffer != nullptr) LocalFree(buffer);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty()) text = "system error " + std::to_string(code);
    return text;
}

// The Windows heap gives large blocks to the system on its own.
void return_large_blocks_to_system() {}

// The Windows heap commits its thread caches as it needs them.
void prepare_thread_heap() {}

void reserve_thread_heap(std::size_t) {}

// The Windows heap decommits what is freed on its own.
void return_free_memory_to_system() {}

// Committed pages are made resident on first touch; nothing is asked ahead.
void make_resident_for_writing(void*, std::size_t) {}

void prefer_huge_pages(void*, std::size_t) {}

}  // namespace platform
