#include "clip_mirror.hpp"

#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "clip_convert.hpp"
#include "clip_log.hpp"
#include "clip_text.hpp"

namespace qel_clip {

namespace clip = platform::clip;

std::uint32_t read_u32_le(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(bytes[offset]) | (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

std::uint16_t entry_format_id(std::span<const std::uint8_t> entry) {
    return static_cast<std::uint16_t>(read_u32_le(entry, 0) & 0xFFFF);
}

namespace {

void write_u32_le(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

struct Source {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// The first format whose name begins "AutoCAD.r" (case as written) and whose
// block holds data.
std::optional<Source> find_source() {
    for (const FormatId id : clipboard_formats()) {
        const auto name = format_name(id);
        if (!name || !name->starts_with(source_prefix)) continue;
        MemHandle block = clip::get_clipboard_data(id);
        if (block == nullptr) continue;
        auto bytes = copy_block(block);
        if (!bytes) continue;
        return Source{*name, std::move(*bytes)};
    }
    return std::nullopt;
}

}  // namespace

std::string formats_text() {
    std::string out;
    for (const FormatId id : clipboard_formats()) {
        const auto name = format_name(id);
        out += name ? *name : fmt::format("#{}", id);
        out += ' ';
    }
    return out;
}

std::expected<std::uint32_t, std::string> extend_ole_private_data(FormatId source_id,
                                                                  std::span<const FormatId> new_ids) {
    const std::u16string name = to_wide_nul(ole_private_data);
    const FormatId ole_id = clip::register_clipboard_format(name.c_str());
    if (ole_id == 0) return std::unexpected(std::string("priv fmt"));
    MemHandle block = clip::get_clipboard_data(ole_id);
    if (block == nullptr) return std::unexpected(std::string("no ole private data (non-OLE clipboard)"));

    const std::size_t size = clip::global_size(block);
    void* data = clip::global_lock(block);
    if (data == nullptr || size < ole_header_size) {
        if (data != nullptr) clip::global_unlock(block);
        return std::unexpected(std::string("priv lock"));
    }
    std::vector<std::uint8_t> old(size);
    std::memcpy(old.data(), data, size);
    clip::global_unlock(block);

    const std::uint32_t total = read_u32_le(old, 4);
    const std::uint32_t count = read_u32_le(old, 12);
    const std::uint64_t entries_end = ole_header_size + std::uint64_t{ole_entry_size} * count;
    if (size < total || size < entries_end) {
        return std::unexpected(fmt::format("priv layout cb={} count={} size={}", total, count, size));
    }
    const std::span<const std::uint8_t> entries(old.data() + ole_header_size, count * ole_entry_size);
    const auto entry = [&](std::size_t i) { return entries.subspan(i * ole_entry_size, ole_entry_size); };

    const auto source_low = static_cast<std::uint16_t>(source_id & 0xFFFF);
    std::optional<std::size_t> template_index;
    for (std::size_t i = 0; i < count; ++i) {
        if (entry_format_id(entry(i)) == source_low) {
            template_index = i;
            break;
        }
    }
    if (!template_index) return std::unexpected(fmt::format("template cf {} not in private list", source_id));

    const auto has_entry = [&](std::uint16_t low) {
        for (std::size_t i = 0; i < count; ++i) {
            if (entry_format_id(entry(i)) == low) return true;
        }
        return false;
    };

    std::vector<std::uint8_t> fresh;
    fresh.reserve(size + ole_entry_size * new_ids.size());
    fresh.insert(fresh.end(), old.begin(), old.begin() + static_cast<std::ptrdiff_t>(entries_end));
    std::uint32_t added = 0;
    const auto tmpl = entry(*template_index);
    for (const FormatId id : new_ids) {
        const auto low = static_cast<std::uint16_t>(id & 0xFFFF);
        if (has_entry(low)) continue;
        const std::size_t at = fresh.size();
        fresh.insert(fresh.end(), tmpl.begin(), tmpl.end());
        write_u32_le(fresh, at, low);
        ++added;
    }
    fresh.insert(fresh.end(), old.begin() + static_cast<std::ptrdiff_t>(entries_end), old.end());
    if (fresh.size() > 0xFFFFFFFFu) {
        return std::unexpected(fmt::format("priv layout cb={} count={} size={}", total, count, size));
    }
    write_u32_le(fresh, 4, static_cast<std::uint32_t>(fresh.size()));
    write_u32_le(fresh, 12, count + added);

    MemHandle out = clip::global_alloc_moveable(fresh.size());
    if (out == nullptr) return std::unexpected(std::string("priv alloc"));
    void* target = clip::global_lock(out);
    if (target == nullptr) {
        clip::global_free(out);
        return std::unexpected(std::string("priv lock2"));
    }
    std::memcpy(target, fresh.data(), fresh.size());
    clip::global_unlock(out);
    if (clip::set_clipboard_data(ole_id, out) == nullptr) {
        const std::uint32_t error = clip::get_last_error();
        clip::global_free(out);
        return std::unexpected(fmt::format("priv set err {}", error));
    }
    return added;
}

bool mirror_attempt(int attempt, const ClipContext& ctx) {
    if (!open_clipboard_retry(ctx).ok) return false;
    const std::string formats = formats_text();
    const auto source = find_source();
    if (!source) {
        append_log_line(ctx, fmt::format("mirror: no readable AutoCAD.rNN yet formats=[{}]", formats));
        clip::close_clipboard();
        return false;
    }

    int set = 0;
    std::vector<FormatId> new_ids;
    std::string fails;
    for (const std::string_view target : mirror_targets) {
        if (ascii_iequal(target, source->name)) continue;
        const SetResult r = set_clipboard_bytes(target, source->bytes);
        if (r.id != 0) {
            ++set;
            new_ids.push_back(r.id);
        } else {
            fails += fmt::format("{}:{} ", target, r.error);
        }
    }

    const std::u16string source_wide = to_wide_nul(source->name);
    const FormatId source_id = clip::register_clipboard_format(source_wide.c_str());
    const auto ole = extend_ole_private_data(source_id, new_ids);
    const std::string ole_text = ole ? fmt::format("ole+{}", *ole) : fmt::format("ole-skip({})", ole.error());

    const std::string repointed = convert_and_repoint(source->name, source->bytes, ctx);

    append_log_line(ctx, fmt::format("mirror src={} bytes={} set={} {} repointed=[{}] fails=[{}] formats=[{}]",
                                     source->name, source->bytes.size(), set, ole_text, repointed, fails, formats));
    clip::close_clipboard();
    append_log_line(ctx, fmt::format("mirror done attempt={} count={}", attempt, set));
    return true;
}

int run_mirror(const ClipContext& ctx) {
    for (int attempt = 0; attempt < mirror_attempts; ++attempt) {
        if (mirror_attempt(attempt, ctx)) return exit_done;
        if (ctx.sleep_ms) ctx.sleep_ms(mirror_pause_ms);
    }
    append_log_line(ctx, "mirror gave up after 12 attempts");
    return exit_done;
}

}  // namespace qel_clip
