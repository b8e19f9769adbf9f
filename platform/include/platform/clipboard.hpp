#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The system clipboard, as a thin layer over the Windows clipboard calls.
// Every function mirrors one Win32 call, with its results and failure
// returns; `get_last_error` gives the error code of the last failed call and
// must be read before any other call of this layer.
//
// On Windows the calls go straight to user32/kernel32. Elsewhere an
// in-process stand-in behaves as those calls do (registered format ids from
// 0xC000, formats in placement order, movable blocks with lock counts, a
// foreign holder that keeps the clipboard busy) and lets tests inject
// failures; see `platform::clip::standin` below.
namespace platform::clip {

using FormatId = std::uint32_t;
// A movable global memory block (HGLOBAL on Windows); null means none.
using MemHandle = void*;

inline constexpr FormatId cf_text = 1;
inline constexpr FormatId cf_bitmap = 2;
inline constexpr FormatId cf_oemtext = 7;
inline constexpr FormatId cf_unicodetext = 13;
inline constexpr FormatId cf_locale = 16;
// Registered format ids start here.
inline constexpr FormatId first_registered_format = 0xC000;

// Win32 error codes that the stand-in reports and tests look for.
inline constexpr std::uint32_t error_access_denied = 5;
inline constexpr std::uint32_t error_invalid_handle = 6;
inline constexpr std::uint32_t error_not_enough_memory = 8;
inline constexpr std::uint32_t error_invalid_parameter = 87;
inline constexpr std::uint32_t error_discarded = 157;
inline constexpr std::uint32_t error_not_locked = 158;
inline constexpr std::uint32_t error_clipboard_not_open = 1418;

// OpenClipboard with no owner window.
bool open_clipboard();
bool empty_clipboard();
bool close_clipboard();
// The format after `previous` (0 starts), in the order the formats were put
// on the clipboard; 0 at the end or on failure.
FormatId enum_clipboard_formats(FormatId previous);
// GetClipboardFormatNameW: copies the name, cut to buffer.size() - 1 units,
// with a terminating 0; returns the number of units copied, 0 for formats
// without a name (the predefined ones) and on failure.
int get_clipboard_format_name(FormatId id, std::span<char16_t> buffer);
// RegisterClipboardFormatW with a 0-terminated name; 0 on failure.
FormatId register_clipboard_format(const char16_t* name);
MemHandle get_clipboard_data(FormatId id);
// On success the block belongs to the clipboard and the handle is returned.
MemHandle set_clipboard_data(FormatId id, MemHandle block);

// GlobalAlloc with GMEM_MOVEABLE. A block of 0 bytes is allocated but cannot
// be locked, as on Windows.
MemHandle global_alloc_moveable(std::size_t bytes);
void* global_lock(MemHandle block);
// True while the block is still locked afterwards (as GlobalUnlock).
bool global_unlock(MemHandle block);
std::size_t global_size(MemHandle block);
// GlobalFree; only for blocks that the clipboard has not taken.
void global_free(MemHandle block);

std::uint32_t get_last_error();

// Text decoding as MultiByteToWideChar does it with flags 0, for code page
// 65001 (UTF-8) or the system's ANSI code page: bytes that the code page
// cannot map come out as the system substitutes them. One call takes at most
// `max_conversion_bytes` bytes (the system counts them in an int); none for
// more. Bytes that the system converts to nothing give an empty text.
enum class CodePage : std::uint32_t { ansi = 0, utf8 = 65001 };
inline constexpr std::size_t max_conversion_bytes = 0x7FFFFFFF;
std::optional<std::u16string> multi_byte_to_wide(CodePage code_page, std::span<const std::uint8_t> bytes);

#if !defined(_WIN32)
// Controls of the in-process stand-in, for tests.
namespace standin {

enum class Call : std::uint8_t {
    open,
    empty,
    close,
    enum_formats,
    register_format,
    get_data,
    set_data,
    alloc,
    lock,
};

// Forgets every format, registration, block, injected failure and count.
void reset();
// Another program takes the clipboard while this process holds it open (as
// Wine allows): after `skip` more successful SetClipboardData calls, the next
// one succeeds and then this process no longer has the clipboard open, so
// later calls fail with error 1418; with `empties` the other program also
// empties it.
void seize_after_set_data(int skip, bool empties);
// Another program holds the clipboard: OpenClipboard fails with error 5.
void set_foreign_holder(bool held);
// The next `times` calls of the kind, after `skip` more successful ones,
// fail with the error code.
void inject_failure(Call call, int skip, int times, std::uint32_t error);
// How many times the call was made since the last reset.
int call_count(Call call);
bool is_open();
// Blocks with a lock count above 0.
int locked_blocks();
// Blocks allocated and neither freed nor taken by the clipboard.
int loose_blocks();

}  // namespace standin
#endif

}  // namespace platform::clip
