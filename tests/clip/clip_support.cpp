#include "clip_support.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>

#ifdef _WIN32
#include <windows.h>
#endif

#include "clip_clipboard.hpp"
#include "clip_convert.hpp"
#include "platform/encoding.hpp"
#include "platform/files.hpp"

namespace clip_test {

namespace clip = platform::clip;

std::filesystem::path fs_path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_of(std::u16string_view s) { return platform::utf16_to_utf8(s); }
std::u16string utf16_of(std::string_view s) { return platform::utf8_to_utf16(s); }

void set_env(const std::string& name, const std::string& value) {
#ifdef _WIN32
    const std::u16string n = utf16_of(name), v = utf16_of(value);
    SetEnvironmentVariableW(reinterpret_cast<const wchar_t*>(n.c_str()), reinterpret_cast<const wchar_t*>(v.c_str()));
#else
    setenv(name.c_str(), value.c_str(), 1);
#endif
}

void unset_env(const std::string& name) {
#ifdef _WIN32
    const std::u16string n = utf16_of(name);
    SetEnvironmentVariableW(reinterpret_cast<const wchar_t*>(n.c_str()), nullptr);
#else
    unsetenv(name.c_str());
#endif
}

Bytes cad_block(std::u16string_view path, std::size_t tail) {
    Bytes b(520, 0);
    for (std::size_t i = 0; i < path.size() && 2 * i + 1 < 520; ++i) {
        b[2 * i] = static_cast<std::uint8_t>(path[i] & 0xFF);
        b[2 * i + 1] = static_cast<std::uint8_t>(path[i] >> 8);
    }
    b.reserve(520 + tail);
    for (std::size_t i = 0; i < tail; ++i) b.push_back(static_cast<std::uint8_t>(0xA0 + i % 50));
    return b;
}

Bytes cad_block(const std::string& utf8_path, std::size_t tail) { return cad_block(utf16_of(utf8_path), tail); }

Bytes ole_block(const std::vector<FormatId>& entry_ids, const Bytes& trailing) {
    Bytes b(24, 0x33);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(0, 0x11111111);
    put32(8, 0x22222222);
    put32(12, static_cast<std::uint32_t>(entry_ids.size()));
    for (std::size_t e = 0; e < entry_ids.size(); ++e) {
        Bytes entry(48, static_cast<std::uint8_t>(e + 1));
        entry[0] = static_cast<std::uint8_t>(entry_ids[e] & 0xFF);
        entry[1] = static_cast<std::uint8_t>((entry_ids[e] >> 8) & 0xFF);
        entry[2] = 0xAB;
        entry[3] = 0xCD;
        // No target device: its offset (bytes 8 to 15) is 0.
        std::fill(entry.begin() + 8, entry.begin() + 16, std::uint8_t{0});
        b.insert(b.end(), entry.begin(), entry.end());
    }
    b.insert(b.end(), trailing.begin(), trailing.end());
    put32(4, static_cast<std::uint32_t>(b.size()));
    return b;
}

void put_u32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void put_u64(Bytes& b, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

DeviceBlock device_block(FormatId first, FormatId second, FormatId third) {
    DeviceBlock d;
    d.record_a = Bytes{16, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    d.record_b = Bytes{20, 0, 0, 0, 'p', 'r', 'i', 'n', 't', 'e', 'r', 0, 'p', 'o', 'r', 't', 0, 0, 0, 0};
    Bytes trailing = d.record_a;
    trailing.insert(trailing.end(), d.record_b.begin(), d.record_b.end());
    d.bytes = ole_block({first, second, third}, trailing);
    d.device_a = 24 + 3 * 48;
    d.device_b = d.device_a + d.record_a.size();
    put_u64(d.bytes, 24 + 8, d.device_a);
    put_u64(d.bytes, 24 + 48 + 8, d.device_b);
    d.total = d.bytes.size();
    d.bytes.insert(d.bytes.end(), {0x99, 0x99, 0x99, 0x99});
    return d;
}

FormatId register_name(std::string_view name) {
    const std::u16string w = qel_clip::to_wide_nul(name);
    return clip::register_clipboard_format(w.c_str());
}

void ClipTest::SetUp() {
#ifndef _WIN32
    clip::standin::reset();
#endif
    clear_clipboard();
    static std::mt19937_64 rng{std::random_device{}()};
    const std::string base = platform::temp_folder();
    const std::string unique = std::to_string(rng() % 100000000);
    temp_ = platform::join_path(base, "qel clip \xC3\xBC\xC3\x9F " + unique);
    helper_ = platform::join_path(base, "qel helper " + unique);
    ASSERT_TRUE(platform::create_directories(temp_));
    ASSERT_TRUE(platform::create_directories(helper_));
    temp_ += platform::path_separator();
    helper_ += platform::path_separator();
    ctx_.temp_folder = temp_;
    ctx_.helper_folder = helper_;
    ctx_.sleep_ms = [this](unsigned ms) { pauses_.push_back(ms); };
    ctx_.now_ms = [] { return std::uint64_t{1700000000123}; };
    ctx_.converter_timeout_ms = 60000;
}

void ClipTest::TearDown() {
#ifndef _WIN32
    EXPECT_FALSE(clip::standin::is_open()) << "the clipboard was left open";
    EXPECT_EQ(clip::standin::locked_blocks(), 0) << "a block was left locked";
    EXPECT_EQ(clip::standin::loose_blocks(), 0) << "a block was neither freed nor taken by the clipboard";
#endif
    unset_env(fake_mode_variable);
    std::error_code ec;
    std::filesystem::remove_all(fs_path(temp_), ec);
    std::filesystem::remove_all(fs_path(helper_), ec);
}

void ClipTest::clear_clipboard() {
    ASSERT_TRUE(clip::open_clipboard());
    ASSERT_TRUE(clip::empty_clipboard());
    ASSERT_TRUE(clip::close_clipboard());
}

void ClipTest::put_id(FormatId id, const Bytes& bytes) {
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(clip::open_clipboard());
    std::uint32_t error = 0;
    clip::MemHandle block = qel_clip::new_block(bytes, error);
    ASSERT_NE(block, nullptr) << error;
    EXPECT_NE(clip::set_clipboard_data(id, block), nullptr) << clip::get_last_error();
    ASSERT_TRUE(clip::close_clipboard());
}

FormatId ClipTest::put(std::string_view name, const Bytes& bytes) {
    const FormatId id = register_name(name);
    put_id(id, bytes);
    return id;
}

std::optional<Bytes> ClipTest::get_id(FormatId id) {
    if (!clip::open_clipboard()) return std::nullopt;
    std::optional<Bytes> out;
    if (clip::MemHandle h = clip::get_clipboard_data(id)) out = qel_clip::copy_block(h);
    clip::close_clipboard();
    return out;
}

std::optional<Bytes> ClipTest::get(std::string_view name) { return get_id(register_name(name)); }

std::vector<FormatId> ClipTest::formats() {
    std::vector<FormatId> out;
    if (!clip::open_clipboard()) return out;
    out = qel_clip::clipboard_formats();
    clip::close_clipboard();
    return out;
}

std::vector<std::string> ClipTest::log_lines() {
    std::vector<std::string> out;
    const std::string text = read_text(platform::join_path(temp_, "qel_clip.log"));
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        EXPECT_NE(end, std::string::npos) << "log line without a line feed: " << line;
        const std::size_t blank = line.find(' ');
        EXPECT_NE(blank, std::string::npos) << line;
        EXPECT_GT(blank, 0u) << line;
        for (std::size_t i = 0; i < blank && i < line.size(); ++i)
            EXPECT_TRUE(line[i] >= '0' && line[i] <= '9') << "stamp of: " << line;
        out.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

std::string ClipTest::write_file(std::string_view name, const Bytes& bytes) {
    const std::string path = platform::join_path(temp_, name);
    EXPECT_TRUE(platform::write_file(path, bytes));
    return path;
}

std::string ClipTest::write_file(std::string_view name, std::string_view text) {
    return write_file(name, Bytes(text.begin(), text.end()));
}

std::string ClipTest::read_text(const std::string& path) {
    const auto bytes = platform::read_file(path);
    if (!bytes) return {};
    return std::string(bytes->begin(), bytes->end());
}

void ClipTest::install_fake_converter(const std::string& mode) {
    const std::string target = platform::join_path(helper_, qel_clip::converter_file_name);
    std::error_code ec;
#ifdef _WIN32
    std::filesystem::copy_file(fs_path(platform::executable_path()), fs_path(target),
                               std::filesystem::copy_options::overwrite_existing, ec);
#else
    std::filesystem::create_symlink(fs_path(platform::executable_path()), fs_path(target), ec);
#endif
    ASSERT_FALSE(ec) << ec.message();
    set_env(fake_mode_variable, mode);
}

void ClipTest::install_real_converter() {
#ifdef _WIN32
    const std::string built = platform::join_path(platform::executable_folder(), "..\\qel-dwg\\qel-dwg.exe");
#else
    const std::string built = platform::join_path(platform::executable_folder(), "../qel-dwg/qel-dwg");
#endif
    ASSERT_TRUE(platform::is_regular_file(built)) << "build qel-dwg first: " << built;
    const std::string target = platform::join_path(helper_, qel_clip::converter_file_name);
    std::error_code ec;
#ifdef _WIN32
    std::filesystem::copy_file(fs_path(built), fs_path(target), std::filesystem::copy_options::overwrite_existing, ec);
#else
    std::filesystem::create_symlink(fs_path(built), fs_path(target), ec);
#endif
    ASSERT_FALSE(ec) << ec.message();
    unset_env(fake_mode_variable);
}

}  // namespace clip_test
