// In-process stand-in of the Windows clipboard: registered formats, movable
// memory blocks and the failure returns of the Win32 calls, so that the
// clipboard logic runs and is tested on Linux.
#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/clipboard.hpp"
#include "platform/encoding.hpp"

namespace platform::clip {
namespace {

struct Block {
    std::vector<std::uint8_t> bytes;
    int locks = 0;
    // Set when set_clipboard_data accepts the block and never cleared: an owned block leaves the
    // clipboard only by being erased, so global_free has to refuse it.
    bool owned_by_clipboard = false;
};

struct Entry {
    FormatId id;
    MemHandle data;  // null for a format put up without data
};

// The first `skip` calls pass, the next `times` calls fail with `error`, and later ones pass
// again. With skip 1 and times 2, calls 2 and 3 fail.
struct Injection {
    int skip = 0;
    int times = 0;
    std::uint32_t error = 0;
};

// `lock` is taken as the highest value of Call. The arrays below are indexed by the enum value, so
// an enumerator added after it would index past their end.
constexpr std::size_t call_kinds = static_cast<std::size_t>(standin::Call::lock) + 1;

// The functions below that touch this state hold `mutex` for their whole body. It is not
// recursive, so they must not call one another; shared steps belong in the helpers, which take a
// State& and expect the lock to be held.
struct State {
    std::mutex mutex;
    bool open = false;
    bool foreign_holder = false;
    std::uint32_t last_error = 0;
    std::vector<Entry> formats;            // in placement order
    std::vector<std::u16string> names;     // registered names, index = id - 0xC000
    std::unordered_map<std::uintptr_t, Block> blocks;
    std::uintptr_t next_block = 1;
    std::array<Injection, call_kinds> injections{};
    std::array<int, call_kinds> counts{};
    // Another program takes the clipboard after a successful SetClipboardData.
    bool seize_armed = false;
    int seize_skip = 0;
    bool seize_empties = false;
};

State& state() {
    static State s;
    return s;
}

// Counts the call and tells whether an injected failure hits it; the error
// code is then already set.
bool injected_failure(State& s, standin::Call call) {
    const auto k = static_cast<std::size_t>(call);
    // Counted before the outcome is known, so failed calls show up in call_count too.
    ++s.counts[k];
    Injection& inj = s.injections[k];
    if (inj.times <= 0) return false;
    if (inj.skip > 0) {
        --inj.skip;
        return false;
    }
    --inj.times;
    s.last_error = inj.error;
    return true;
}

// The pointer stays good while other blocks are added or erased, since unordered_map does not move
// its elements; it dies only with its own block.
Block* find_block(State& s, MemHandle h) {
    const auto it = s.blocks.find(reinterpret_cast<std::uintptr_t>(h));
    return it == s.blocks.end() ? nullptr : &it->second;
}

void release_block(State& s, MemHandle h) {
    if (h != nullptr) s.blocks.erase(reinterpret_cast<std::uintptr_t>(h));
}

// Folds ASCII letters only; other letters must match exactly.
char16_t fold(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

bool same_name(const std::u16string& a, const std::u16string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return fold(x) == fold(y);
           });
}

}  // namespace

bool open_clipboard() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (injected_failure(s, standin::Call::open)) return false;
    // The foreign holder is looked at only here, so a clipboard that is already open stays usable
    // when the flag is set later.
    if (s.foreign_holder) {
        s.last_error = error_access_denied;
        return false;
    }
    s.open = true;
    return true;
}

bool empty_clipboard() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (injected_failure(s, standin::Call::empty)) return false;
    if (!s.open) {
        s.last_error = error_clipboard_not_open;
        return false;
    }
    // The clipboard owns these blocks, so they go with their entries. A handle got earlier from
    // get_clipboard_data is unknown to global_lock afterwards.
    for (const Entry& e : s.formats) release_block(s, e.data);
    s.formats.clear();
    return true;
}

bool close_clipboard() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (injected_failure(s, standin::Call::close)) return false;
    if (!s.open) {
        s.last_error = error_clipboard_not_open;
        return false;
    }
    s.open = false;
    // A later GetLastError no longer tells why an earlier call failed.
    s.last_error = 0;
    return true;
}

FormatId enum_clipboard_formats(FormatId previous) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (injected_failure(s, standin::Call::enum_formats)) return 0;
    if (!s.open) {
        s.last_error = error_clipboard_not_open;
        return 0;
    }
    // Zero is also the answer at the end of the list. With the error cleared here, a caller can
    // tell that end from a failed call, which leaves its code behind.
    s.last_error = 0;
    if (previous == 0) return s.formats.empty() ? 0 : s.formats.front().id;
    for (std::size_t i = 0; i < s.formats.size(); ++i) {
        if (s.formats[i].id == previous) return i + 1 < s.formats.size() ? s.formats[i + 1].id : 0;
    }
    return 0;
}

int get_clipboard_format_name(FormatId id, std::span<char16_t> buffer) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Ids below the registered range have no name here. The test for an empty buffer also keeps
    // buffer.size() - 1 from wrapping below.
    if (id < first_registered_format || id - first_registered_format >= s.names.size() || buffer.empty()) {
        s.last_error = error_invalid_parameter;
        return 0;
    }
    const std::u16string& name = s.names[id - first_registered_format];
    // One place is kept for the terminator, so a long name is cut: a buffer of 5 gets "HTML" from
    // "HTML Format", and the result is 4.
    const std::size_t n = std::min(name.size(), buffer.size() - 1);
    std::copy_n(name.begin(), n, buffer.begin());
    buffer[n] = 0;
    return static_cast<int>(n);
}

FormatId register_clipboard_format(const char16_t* name) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (injected_failure(s, standin::Call::register_format)) return 0;
    if (name == nullptr || name[0] == 0) {
        s.last_error = error_invalid_parameter;
        return 0;
    }
    const std::u16string wanted(name);
    // Registering a known name again gives the same id, whatever the case of its ASCII letters;
    // the first spelling is the one kept.
    for (std::size_t i = 0; i < s.names.size(); ++i) {
        if (same_name(s.names[i], wanted)) return static_cast<FormatId>(first_registered_format + i);
    }
    // Ids start at 0xC000, so 0x3FFF names end at 0xFFFE and the id still fits 16 bits.
    if (s.names.size() >= 0x3FFF) {
        s.last_error = error_not_enough_memory;
        return 0;
    }
    s.names.push_back(wanted);
    return static_cast<FormatId>(first_registered_format + s.names.size() - 1);
}

MemHandle get_clipboard_data(FormatId id) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (injected_failure(s, standin::Call::get_data)) return nullptr;
    if (!s.open) {
        s.last_error = error_clipboard_not_open;
        return nullptr;
    }
    // The handle remains the clipboard's. Null comes back both for a missing format and for one
    // put up without data, and last_error is left alone in either case.
    for (const Entry& e : s.formats) {
        if (e.id == id) return e.data;
    }
    return nullptr;
}

MemHandle set_clipboard_data(FormatId id, MemHandle block) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (injected_failure(s, standin::Call::set_data)) return nullptr;
    if (!s.open) {
        s.last_error = error_clipboard_not_open;
        return nullptr;
    }
    if (id == 0) {
        s.last_error = error_invalid_parameter;
        return nullptr;
    }
    Block* b = nullptr;
    if (block != nullptr) {
        b = find_block(s, block);
        // All refusals come before any change, so after a failure the caller still owns its block
        // and has to free it.
        if (b == nullptr || b->owned_by_clipboard) {
            s.last_error = error_invalid_handle;
            return nullptr;
        }
    }
    // A format that is already there is replaced in its place.
    auto it = std::find_if(s.formats.begin(), s.formats.end(), [id](const Entry& e) { return e.id == id; });
    if (it != s.formats.end()) {
        // This cannot erase `block` itself: blocks held by entries are marked as owned and were
        // refused above. So `b` is still valid below.
        release_block(s, it->data);
        it->data = block;
    } else {
        s.formats.push_back(Entry{id, block});
    }
    if (b != nullptr) b->owned_by_clipboard = true;
    // The counter moves only on successful calls while armed: with seize_skip 2, two calls pass
    // and the third loses the clipboard.
    if (s.seize_armed && s.seize_skip-- == 0) {
        // The other program opens the clipboard (this process loses it),
        // perhaps empties it, and closes it again.
        s.seize_armed = false;
        s.open = false;
        if (s.seize_empties) {
            for (const Entry& e : s.formats) release_block(s, e.data);
            s.formats.clear();
        }
    }
    // A seizure does not show in this result; the caller meets it at the next call that needs the
    // clipboard open. For a format without data the result is null, as for a failure, but
    // last_error is unchanged.
    return block;
}

MemHandle global_alloc_moveable(std::size_t bytes) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (injected_failure(s, standin::Call::alloc)) return nullptr;
    Block b;
    b.bytes.resize(bytes);
    // Counting from 1 keeps a handle from being null: the first is 16, the next 32.
    const std::uintptr_t key = s.next_block++ * 16;
    s.blocks.emplace(key, std::move(b));
    return reinterpret_cast<MemHandle>(key);
}

void* global_lock(MemHandle block) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (injected_failure(s, standin::Call::lock)) return nullptr;
    Block* b = find_block(s, block);
    if (b == nullptr) {
        s.last_error = error_invalid_handle;
        return nullptr;
    }
    // A block of size 0 can be allocated but has no memory to point to, so locking it fails like a
    // discarded one.
    if (b->bytes.empty()) {
        s.last_error = error_discarded;
        return nullptr;
    }
    ++b->locks;
    // The pointer is used after the mutex is released. It holds because `bytes` is never resized
    // once allocated, and it ends when the block is released.
    return b->bytes.data();
}

bool global_unlock(MemHandle block) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Block* b = find_block(s, block);
    if (b == nullptr) {
        s.last_error = error_invalid_handle;
        return false;
    }
    if (b->locks == 0) {
        s.last_error = error_not_locked;
        return false;
    }
    --b->locks;
    // False has two meanings, told apart by the error: 0 means the last lock is gone,
    // error_not_locked that there was none. After two locks, the first unlock gives true and the
    // second false with error 0.
    if (b->locks == 0) s.last_error = 0;
    return b->locks > 0;
}

std::size_t global_size(MemHandle block) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Block* b = find_block(s, block);
    if (b == nullptr) {
        s.last_error = error_invalid_handle;
        return 0;
    }
    return b->bytes.size();
}

void global_free(MemHandle block) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Block* b = find_block(s, block);
    if (b == nullptr || b->owned_by_clipboard) {
        s.last_error = error_invalid_handle;
        return;
    }
    release_block(s, block);
    s.last_error = 0;
}

std::uint32_t get_last_error() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.last_error;
}

// Converts by way of UTF-8 and touches no clipboard state, so it neither needs an open clipboard
// nor sets last_error.
std::optional<std::u16string> multi_byte_to_wide(CodePage code_page, std::span<const std::uint8_t> bytes) {
    if (bytes.size() > max_conversion_bytes) return std::nullopt;
    // The stand-in's ANSI code page is windows-1252, the Western default.
    const Encoding e = code_page == CodePage::utf8 ? Encoding::Utf8 : Encoding::Windows1252;
    return utf8_to_utf16(decode(e, bytes));
}

namespace standin {

// Drops even locked and owned blocks, so earlier pointers die here. Handles start at 16 again, and
// one kept from before may name a new block.
void reset() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.open = false;
    s.foreign_holder = false;
    s.last_error = 0;
    s.formats.clear();
    s.names.clear();
    s.blocks.clear();
    s.next_block = 1;
    s.injections = {};
    s.counts = {};
    s.seize_armed = false;
}

// Works once: the seizure disarms itself, and another call here replaces one still pending.
void seize_after_set_data(int skip, bool empties) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.seize_armed = true;
    s.seize_skip = skip;
    s.seize_empties = empties;
}

void set_foreign_holder(bool held) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.foreign_holder = held;
}

// Replaces what was set for this call before; times 0 cancels it. The call counts go on.
void inject_failure(Call call, int skip, int times, std::uint32_t error) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.injections[static_cast<std::size_t>(call)] = Injection{skip, times, error};
}

int call_count(Call call) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.counts[static_cast<std::size_t>(call)];
}

bool is_open() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.open;
}

int locked_blocks() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return static_cast<int>(std::count_if(s.blocks.begin(), s.blocks.end(), [](const auto& kv) {
        return kv.second.locks > 0;
    }));
}

// Blocks no one has freed or handed over, including those set_clipboard_data refused; a count
// above 0 after a finished operation points to a leak.
int loose_blocks() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return static_cast<int>(std::count_if(s.blocks.begin(), s.blocks.end(), [](const auto& kv) {
        return !kv.second.owned_by_clipboard;
    }));
}

}  // namespace standin
}  // namespace platform::clip
