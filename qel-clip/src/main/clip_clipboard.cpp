#include "clip_clipboard.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/encoding.hpp"

namespace qel_clip {

namespace clip = platform::clip;

OpenResult open_clipboard_retry(const ClipContext& ctx) {
    OpenResult result;
    for (int attempt = 0; attempt < open_tries; ++attempt) {
        if (clip::open_clipboard()) {
            result.ok = true;
            return result;
        }
        result.error = clip::get_last_error();
        if (ctx.sleep_ms) ctx.sleep_ms(open_pause_ms);
    }
    return result;
}

std::u16string to_wide_nul(std::string_view text) {
    std::u16string out = platform::utf8_to_utf16(text);
    out.push_back(u'\0');
    return out;
}

bool ascii_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

std::u16string format_name_units(FormatId id) {
    std::array<char16_t, 256> buffer{};
    const int n = clip::get_clipboard_format_name(id, buffer);
    if (n <= 0) return {};
    const std::size_t units = static_cast<std::size_t>(n) < buffer.size() ? static_cast<std::size_t>(n) : buffer.size() - 1;
    return std::u16string(buffer.data(), units);
}

std::optional<std::string> format_name(FormatId id) {
    const std::u16string units = format_name_units(id);
    if (units.empty()) return std::nullopt;
    return platform::utf16_to_utf8(units);
}

std::vector<FormatId> clipboard_formats() {
    std::vector<FormatId> out;
    // The enumeration gives each format once; the bound only guards against
    // a system that would keep answering.
    FormatId id = 0;
    for (std::size_t guard = 0; guard < 0x10000; ++guard) {
        id = clip::enum_clipboard_formats(id);
        if (id == 0) break;
        out.push_back(id);
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> copy_block(MemHandle block) {
    const std::size_t size = clip::global_size(block);
    void* data = clip::global_lock(block);
    if (data == nullptr) return std::nullopt;
    if (size == 0) {
        clip::global_unlock(block);
        return std::nullopt;
    }
    std::vector<std::uint8_t> out(size);
    std::memcpy(out.data(), data, size);
    clip::global_unlock(block);
    return out;
}

MemHandle new_block(std::span<const std::uint8_t> bytes, std::uint32_t& error) {
    MemHandle block = clip::global_alloc_moveable(bytes.size());
    if (block == nullptr) {
        error = clip::get_last_error();
        return nullptr;
    }
    void* data = clip::global_lock(block);
    if (data == nullptr) {
        error = clip::get_last_error();
        clip::global_free(block);
        return nullptr;
    }
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    clip::global_unlock(block);
    return block;
}

SetResult set_clipboard_bytes(std::string_view name, std::span<const std::uint8_t> bytes) {
    SetResult result;
    const std::u16string wide = to_wide_nul(name);
    const FormatId id = clip::register_clipboard_format(wide.c_str());
    if (id == 0) {
        result.error = clip::get_last_error();
        return result;
    }
    MemHandle block = new_block(bytes, result.error);
    if (block == nullptr) return result;
    if (clip::set_clipboard_data(id, block) == nullptr) {
        // The reason is taken before the block is freed again.
        result.error = clip::get_last_error();
        clip::global_free(block);
        return result;
    }
    result.id = id;
    return result;
}

std::optional<std::size_t> count_blocks_held(const ClipContext& ctx, std::span<const HeldBlock> blocks) {
    if (!open_clipboard_retry(ctx).ok) return std::nullopt;
    std::size_t held = 0;
    for (const HeldBlock& expected : blocks) {
        MemHandle block = clip::get_clipboard_data(expected.id);
        if (block == nullptr) continue;
        // The system may round a block's size up: the bytes put there lead it.
        const auto bytes = copy_block(block);
        if (bytes && bytes->size() >= expected.bytes.size() &&
            std::equal(expected.bytes.begin(), expected.bytes.end(), bytes->begin()))
            ++held;
    }
    clip::close_clipboard();
    return held;
}

}  // namespace qel_clip
