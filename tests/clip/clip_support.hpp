#pragma once
// Shared pieces of the clipboard helper tests: a fresh clipboard and
// temporary folder per test, counted pauses, blocks put up as the CAD
// program does, and the helper's log read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clip_context.hpp"
#include "platform/clipboard.hpp"

namespace clip_test {

using Bytes = std::vector<std::uint8_t>;
using platform::clip::FormatId;

std::filesystem::path fs_path(const std::string& utf8);

// The environment variable that turns a copy of this test program into a
// stand-in converter (see fake_converter.cpp), and its modes.
inline constexpr const char* fake_mode_variable = "QEL_FAKE_DWG_MODE";
// The file in the output folder where the stand-in converter notes its
// arguments, one per line.
inline constexpr std::string_view fake_args_file = "fake_qel_dwg_args.txt";
void set_env(const std::string& name, const std::string& value);
void unset_env(const std::string& name);

// A source block as the CAD program puts it up: the path in the first 520
// bytes, then `tail` bytes of a pattern.
Bytes cad_block(std::u16string_view path, std::size_t tail = 64);
Bytes cad_block(const std::string& utf8_path, std::size_t tail = 64);

// An "Ole Private Data" block: header words 0x11111111 (0), total (4),
// 0x22222222 (8), count (12), 0x33 bytes (16..23); one entry per id with
// bytes 2 and 3 set to 0xAB 0xCD, no target device (bytes 8..15 are 0) and
// the other bytes set to the entry's index plus 1; then the trailing bytes.
Bytes ole_block(const std::vector<FormatId>& entry_ids, const Bytes& trailing);

// Little-endian words written into bytes that hold them.
void put_u32(Bytes& b, std::size_t at, std::uint32_t v);
void put_u64(Bytes& b, std::size_t at, std::uint64_t v);

// An "Ole Private Data" block of three entries (as `ole_block`), the first
// two for target devices whose records lie in the trailing data, the third
// without one; the block runs 4 bytes of 0x99 past its size word.
struct DeviceBlock {
    Bytes bytes;
    std::size_t total = 0;  // the size word
    std::uint64_t device_a = 0, device_b = 0;
    Bytes record_a, record_b;
};
DeviceBlock device_block(FormatId first, FormatId second, FormatId third);

FormatId register_name(std::string_view name);

class ClipTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts bytes on the clipboard under the name (or id) as another program would.
    FormatId put(std::string_view name, const Bytes& bytes);
    void put_id(FormatId id, const Bytes& bytes);
    std::optional<Bytes> get(std::string_view name);
    std::optional<Bytes> get_id(FormatId id);
    std::vector<FormatId> formats();
    void clear_clipboard();

    // The log's lines without their time stamps; each stamp is checked.
    std::vector<std::string> log_lines();
    std::string write_file(std::string_view name, const Bytes& bytes);
    std::string write_file(std::string_view name, std::string_view text);
    std::string read_text(const std::string& path);

    // Places the stand-in converter beside the "helper" (the helper folder).
    void install_fake_converter(const std::string& mode);
    // Places the built converter beside the "helper".
    void install_real_converter();

    std::string temp_;    // temporary folder of the run, with a blank and non-ASCII letters
    std::string helper_;  // the helper's folder (no converter unless installed)
    qel_clip::ClipContext ctx_;
    std::vector<unsigned> pauses_;
};

std::string utf8_of(std::u16string_view s);
std::u16string utf16_of(std::string_view s);

}  // namespace clip_test
