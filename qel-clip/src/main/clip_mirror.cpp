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

std::uint64_t read_u64_le(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint64_t>(read_u32_le(bytes, offset)) |
           (static_cast<std::uint64_t>(read_u32_le(bytes, offset + 4)) << 32);
}

std::uint16_t entry_format_id(std::span<const std::uint8_t> entry) {
    return static_cast<std::uint16_t>(read_u32_le(entry, 0) & 0xFFFF);
}

namespace {

void write_u32_le(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void write_u64_le(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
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
    // The size word, not the block's allocation (which the system may round
    // up), ends the data; the entries lie before it.
    if (size < total || size < entries_end || total < entries_end) {
        return std::unexpected(fmt::format("priv layout cb={} count={} size={}", total, count, size));
    }
    const std::span<const std::uint8_t> entries(old.data() + ole_header_size, count * ole_entry_size);
    const auto entry = [&](std::size_t i) { return entries.subspan(i * ole_entry_size, ole_entry_size); };

    // An entry for a target device holds the offset of the device's record,
    // which lies in the trailing data; 0 means no device.
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t offset = read_u64_le(entry(i), ole_device_offset);
        if (offset != 0 && (offset < entries_end || offset >= total)) {
            return std::unexpected(fmt::format("priv device entry={} offset={} cb={}", i, offset, total));
        }
    }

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
    std::vector<std::uint16_t> to_add;
    for (const FormatId id : new_ids) {
        const auto low = static_cast<std::uint16_t>(id & 0xFFFF);
        if (!has_entry(low)) to_add.push_back(low);
    }
    const std::uint64_t shift = std::uint64_t{ole_entry_size} * to_add.size();
    if (total + shift > 0xFFFFFFFFu) {
        return std::unexpected(fmt::format("priv layout cb={} count={} size={}", total, count, size));
    }

    std::vector<std::uint8_t> fresh;
    fresh.reserve(total + shift);
    fresh.insert(fresh.end(), old.begin(), old.begin() + static_cast<std::ptrdiff_t>(entries_end));
    const auto tmpl = entry(*template_index);
    for (const std::uint16_t low : to_add) {
        const std::size_t at = fresh.size();
        fresh.insert(fresh.end(), tmpl.begin(), tmpl.end());
        write_u32_le(fresh, at, low);
    }
    fresh.insert(fresh.end(), old.begin() + static_cast<std::ptrdiff_t>(entries_end), old.begin() + total);
    // The trailing data moved by the inserted entries: so do the device
    // offsets of the old entries and of the copies.
    for (std::size_t i = 0; i < count + to_add.size(); ++i) {
        const std::size_t at = ole_header_size + i * ole_entry_size + ole_device_offset;
        const std::uint64_t offset = read_u64_le(fresh, at);
        if (offset != 0) write_u64_le(fresh, at, offset + shift);
    }
    const auto added = static_cast<std::uint32_t>(to_add.size());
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

    // Only a release that has a converted file gets a block: the CAD
    // program's drawing is of a release that the older ones cannot read.
    const std::vector<ConvertedBlock> blocks = convert_for_targets(source->name, source->bytes, ctx);
    int set = 0;
    std::vector<FormatId> new_ids;
    std::vector<HeldBlock> held;
    std::string repointed;
    std::string fails;
    for (const ConvertedBlock& block : blocks) {
        const SetResult r = set_clipboard_bytes(block.target, block.bytes);
        if (r.id != 0) {
            ++set;
            new_ids.push_back(r.id);
            held.push_back(HeldBlock{r.id, block.bytes});
            repointed += fmt::format("{}={} ", block.target.substr(8), block.output);
        } else {
            fails += fmt::format("{}:{} ", block.target, r.error);
        }
    }

    std::string ole_text = "ole+0";
    if (!new_ids.empty()) {
        const std::u16string source_wide = to_wide_nul(source->name);
        const FormatId source_id = clip::register_clipboard_format(source_wide.c_str());
        const auto ole = extend_ole_private_data(source_id, new_ids);
        ole_text = ole ? fmt::format("ole+{}", *ole) : fmt::format("ole-skip({})", ole.error());
    }

    append_log_line(ctx, fmt::format("mirror src={} bytes={} set={} {} repointed=[{}] fails=[{}] formats=[{}]",
                                     source->name, source->bytes.size(), set, ole_text, repointed, fails, formats));
    if (!clip::close_clipboard()) {
        // Another program may have taken the clipboard meanwhile: count what
        // is still there of what this attempt set.
        const std::uint32_t error = clip::get_last_error();
        const auto kept = count_blocks_held(ctx, held);
        append_log_line(ctx, kept ? fmt::format("mirror close FAIL err={}: {} of {} blocks still on the clipboard",
                                                error, *kept, held.size())
                                  : fmt::format("mirror close FAIL err={}: the clipboard could not be opened to "
                                                "check the {} blocks",
                                                error, held.size()));
        set = static_cast<int>(kept.value_or(0));
    }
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
