// Windows side of the clipboard layer: each function is one Win32 call.
#include <windows.h>

#include "platform/clipboard.hpp"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wide characters expected");

namespace platform::clip {

bool open_clipboard() { return OpenClipboard(nullptr) != FALSE; }
bool empty_clipboard() { return EmptyClipboard() != FALSE; }
bool close_clipboard() { return CloseClipboard() != FALSE; }

FormatId enum_clipboard_formats(FormatId previous) { return EnumClipboardFormats(previous); }

int get_clipboard_format_name(FormatId id, std::span<char16_t> buffer) {
    if (buffer.empty()) return 0;
    const int capacity = buffer.size() > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(buffer.size());
    return GetClipboardFormatNameW(id, reinterpret_cast<wchar_t*>(buffer.data()), capacity);
}

FormatId register_clipboard_format(const char16_t* name) {
    return RegisterClipboardFormatW(reinterpret_cast<const wchar_t*>(name));
}

MemHandle get_clipboard_data(FormatId id) { return GetClipboardData(id); }
MemHandle set_clipboard_data(FormatId id, MemHandle block) { return SetClipboardData(id, block); }

MemHandle global_alloc_moveable(std::size_t bytes) { return GlobalAlloc(GMEM_MOVEABLE, bytes); }
void* global_lock(MemHandle block) { return GlobalLock(block); }
bool global_unlock(MemHandle block) { return GlobalUnlock(block) != FALSE; }
std::size_t global_size(MemHandle block) { return GlobalSize(block); }
void global_free(MemHandle block) { GlobalFree(block); }

std::uint32_t get_last_error() { return GetLastError(); }

std::optional<std::u16string> multi_byte_to_wide(CodePage code_page, std::span<const std::uint8_t> bytes) {
    if (bytes.size() > max_conversion_bytes) return std::nullopt;
    if (bytes.empty()) return std::u16string();
    const UINT cp = code_page == CodePage::utf8 ? CP_UTF8 : CP_ACP;
    const auto* src = reinterpret_cast<const char*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    const int n = MultiByteToWideChar(cp, 0, src, len, nullptr, 0);
    if (n <= 0) return std::u16string();
    std::u16string out(static_cast<std::size_t>(n), u'\0');
    const int written = MultiByteToWideChar(cp, 0, src, len, reinterpret_cast<wchar_t*>(out.data()), n);
    if (written <= 0) return std::u16string();
    out.resize(static_cast<std::size_t>(written));
    return out;
}

}  // namespace platform::clip
