#pragma once
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "document/version.hpp"
#include "io/dwg/dwg_stream_readers/bit_reader.hpp"

namespace tessark {

// The AutoCAD Color Index table: 256 entries of red, green and blue, index 0
// first.
extern const std::array<std::uint8_t, 768> kColorPalette;

// The palette index (1 to 255) nearest to a red-green-blue colour: smallest
// squared distance, the lower index on ties.
std::uint8_t nearest_color_index(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// The colour number that the pre-R2004 forms store: ByLayer 256, None 257,
// ByBlock 0, an index itself, red-green-blue its nearest index.
std::int16_t color_number_for_writing(const Color& color);

// Writer of a DWG bit stream into a growable buffer. Bits are placed from the
// most significant end of each byte first; raw values are little-endian.
// Every value reads back through BitReader with the same version rules.
//
// Appending, the usual case, goes through a 64-bit register: a value's bits
// are shifted in under the partial byte and the register is stored whole
// (eight bytes) at the current byte, so a field costs one store and no
// bounds growth. The storage keeps at least eight bytes of room past the
// position for that store; it is allocated once and kept across clear().
// After set_bit_position moves back into written bytes, writes merge into
// the stored bytes (later bytes must survive) until the position reaches
// the end again.
class BitWriter {
public:
    BitWriter(FormatFamily family, DwgVersion version, Encoding encoding);

    // The whole bytes stored (the partial byte is pending()).
    std::span<const std::uint8_t> bytes() const { return {store_.data(), stored_length()}; }
    // A copy of bytes().
    std::vector<std::uint8_t> buffer() const { return {store_.begin(), store_.begin() + static_cast<std::ptrdiff_t>(stored_length())}; }
    // Hands the stored bytes over and leaves the writer empty at position 0.
    std::vector<std::uint8_t> take_buffer();
    // Empties the writer (length and position 0, no partial byte); the
    // storage keeps its memory.
    void clear();

    std::size_t byte_pos() const { return byte_pos_; }
    std::uint8_t bit_pos() const { return static_cast<std::uint8_t>(bit_pos_); }
    std::uint8_t pending() const { return static_cast<std::uint8_t>(register_ >> 56); }
    std::uint64_t position() const { return static_cast<std::uint64_t>(byte_pos_) * 8 + bit_pos_; }
    FormatFamily format_family() const { return family_; }
    DwgVersion version() const { return version_; }
    Encoding encoding() const { return encoding_; }

    // --- bits and raw values -------------------------------------------------
    void write_bit(bool bit) { put_bits(bit ? 1u : 0u, 1); }
    void write_bit_pair(std::uint8_t code) { put_bits(code & 3u, 2); }
    // The low `count` (at most 8) bits of value, the highest first.
    void write_bits(std::uint8_t value, unsigned count) {
        if (count == 0) return;
        if (count > 8) count = 8;
        put_bits(value & ((1u << count) - 1u), count);
    }
    void write_raw_char(std::uint8_t value) { put_bits(value, 8); }
    void write_raw_bytes(std::span<const std::uint8_t> bytes);
    void write_raw_short(std::uint16_t value) { put_bits(std::byteswap(value), 16); }
    void write_raw_long(std::uint32_t value) { put_bits(std::byteswap(value), 32); }
    void write_raw_double(double value) { put_raw_double(0, 0, value); }

    // --- compressed numbers --------------------------------------------------
    void write_bit_short(std::int16_t value);
    void write_bit_long(std::int32_t value);
    // Values of 2^56 and above do not fit the three-bit byte count: their low
    // seven bytes are written.
    void write_bit_long_long(std::uint64_t value);
    void write_bit_double(double value);
    void write_bit_double_default(double value, double default_value);
    void write_2raw_double(const Vector2& v) {
        write_raw_double(v.x);
        write_raw_double(v.y);
    }
    void write_2bit_double(const Vector2& v) {
        write_bit_double(v.x);
        write_bit_double(v.y);
    }
    void write_3bit_double(const Vector3& v) {
        write_bit_double(v.x);
        write_bit_double(v.y);
        write_bit_double(v.z);
    }
    void write_extrusion(const Vector3& v);
    void write_bit_thickness(double thickness);
    void write_object_type(std::uint16_t type);

    // --- handles, texts, colours ---------------------------------------------
    // A handle other than 0 takes at least `min_bytes` bytes (high zero
    // bytes first, which readers take as the same handle).
    void write_handle_reference(std::uint8_t code, Handle value, unsigned min_bytes = 0);
    // The most bytes a handle reference takes: its code and byte count, then
    // the handle's bytes.
    static constexpr std::size_t kMaxHandleReferenceBytes = 1 + sizeof(Handle);
    // Puts the bytes of a handle reference at `out` (room for
    // kMaxHandleReferenceBytes) and gives their count; a reference is whole
    // bytes, so references placed one after another and written with
    // write_raw_bytes are those that write_handle_reference gives.
    static std::size_t encode_handle_reference(std::uint8_t code, Handle value, std::uint8_t* out,
                                               unsigned min_bytes = 0) {
        auto n = static_cast<unsigned>((std::bit_width(value) + 7) / 8);
        if (value != 0) n = std::clamp(min_bytes, n, static_cast<unsigned>(sizeof(Handle)));
        out[0] = static_cast<std::uint8_t>(((code & 0x0Fu) << 4) | n);
        for (unsigned i = 0; i < n; ++i) out[1 + i] = static_cast<std::uint8_t>(value >> (8 * (n - 1 - i)));
        return n + 1;
    }
    // A text that does not fit its 16-bit length is cut at the last whole
    // character that fits.
    void write_text(std::string_view utf8);
    void write_cmc_color(const Color& color);
    void write_full_cmc_color(const Color& color);
    // `word`: the transparency word to store (none: the transparency's own
    // word, or no word for 0).
    void write_enc_color(const Color& color, std::uint8_t transparency, bool color_book,
                         std::optional<std::uint32_t> word = std::nullopt);
    // A kept transparency word is written when it still gives the colour's
    // transparency.
    void write_enc_color(const EncColor& c);

    // --- byte boundaries -----------------------------------------------------
    // Stores the partial byte whole (unplaced bits 0) and moves to the next byte.
    void align_to_byte();
    // Merges the partial byte into the buffer (keeping the buffer's low bits)
    // and moves to the next byte.
    void flush_pending_byte();
    // Moves to an absolute bit position; later bits continue the byte there.
    void set_bit_position(std::uint64_t bit);

private:
    // The room kept past the position for the register's eight-byte store.
    static constexpr std::size_t kRoom = 8;

    // The low `count` (1 to 56) bits of value, the highest first.
    void put_bits(std::uint64_t value, unsigned count) {
        if (rewound_) [[unlikely]] {
            put_bits_rewound(value, count);
            return;
        }
        // The partial byte holds bit_pos_ (at most 7) bits at the top of the
        // register, so the value fits beneath them.
        register_ |= value << (64 - bit_pos_ - count);
        bit_pos_ += count;
        store_register();
        byte_pos_ += bit_pos_ >> 3;
        register_ <<= bit_pos_ & 56u;
        bit_pos_ &= 7u;
        if (store_.size() - byte_pos_ < kRoom) [[unlikely]] make_room(kRoom);
    }
    // A prefix of `prefix_count` (at most 24) bits, then a raw double.
    void put_raw_double(std::uint32_t prefix, unsigned prefix_count, double value) {
        const std::uint64_t be = std::byteswap(std::bit_cast<std::uint64_t>(value));
        put_bits((static_cast<std::uint64_t>(prefix) << 32) | (be >> 32), prefix_count + 32);
        put_bits(be & 0xFFFFFFFFu, 32);
    }
    void store_register() {
        const std::uint64_t be =
            std::endian::native == std::endian::little ? std::byteswap(register_) : register_;
        std::memcpy(store_.data() + byte_pos_, &be, 8);
    }
    // Grows the storage so that `extra` bytes fit past the position (and past
    // the stored bytes).
    void make_room(std::size_t extra);
    std::size_t stored_length() const { return rewound_ ? length_ : byte_pos_; }
    // Writing inside the stored bytes, which leaves the bytes past the
    // position as they are.
    void put_bits_rewound(std::uint64_t value, unsigned count);
    void emit_rewound(std::uint8_t b);
    // Back to the register path once the position is at the end of the
    // stored bytes.
    void leave_rewound_if_at_end() {
        if (rewound_ && byte_pos_ == length_) rewound_ = false;
    }
    void merge_pending();
    // A non-empty code-page text of at most 32767 bytes, with its length.
    void write_code_page_text(std::span<const std::uint8_t> bytes);

    // Storage of the stream; its size is the room allocated, the bytes of the
    // stream are stored_length(). Past the position it holds the register's
    // image and leftovers, never part of the stream.
    std::vector<std::uint8_t> store_;
    Encoding encoding_;
    std::size_t byte_pos_ = 0;
    // The stored length while rewound (otherwise it is byte_pos_).
    std::size_t length_ = 0;
    // The partial byte's bits at the top, every other bit 0.
    std::uint64_t register_ = 0;
    FormatFamily family_;
    DwgVersion version_;
    unsigned bit_pos_ = 0;
    bool rewound_ = false;
};

// The three streams of an object record or of the header section, kept apart
// while they are written and joined by merge_streams.
struct MergedStreamWriter {
    BitWriter data;
    BitWriter strings;
    BitWriter handles;
    std::int64_t size_field_bit = -1;
    std::int64_t handle_stream_bit = -1;
    bool separate_strings = false;
    bool size_field_reserved = false;

    MergedStreamWriter(FormatFamily family, DwgVersion version, Encoding encoding);

    BitWriter& text_writer() { return separate_strings ? strings : data; }
    // Writes the 32-bit placeholder of the size field into `data`.
    void reserve_size_field();
    void write_string_stream_bit(bool bit) { text_writer().write_bit(bit); }
    // The joined bytes; see the definition for the layout.
    std::vector<std::uint8_t> merge_streams();
    // Joins the streams in place: the joined bytes are `data.buffer()` until
    // the next `clear`, which keeps the buffer's memory for the next record.
    std::span<const std::uint8_t> merge_streams_in_place();
    // Joining straight into the caller's buffer, each stream's bytes copied
    // once: close_streams writes the size field, sets handle_stream_bit and
    // gives the joined length; append_joined then appends the joined bytes
    // (those merge_streams_in_place gives) to `out`. The streams keep their
    // contents until clear().
    std::size_t close_streams();
    void append_joined(std::vector<std::uint8_t>& out) const;
    // Empties the three streams for the next record.
    void clear();

private:
    // Set by close_streams when a stream's position was moved back into its
    // written bytes: the streams are then joined in place in `data`.
    bool joined_in_place_ = false;
};

MergedStreamWriter new_merged_stream_writer(FormatFamily family, DwgVersion version, Encoding encoding);

// The header-variable writer's target: one plain stream before AC1021, three
// merged streams from AC1021.
class HeaderStreamWriter {
public:
    explicit HeaderStreamWriter(BitWriter plain) : writer_(std::move(plain)) {}
    explicit HeaderStreamWriter(MergedStreamWriter merged) : writer_(std::move(merged)) {}

    bool is_merged() const { return std::holds_alternative<MergedStreamWriter>(writer_); }
    BitWriter& data_writer();
    BitWriter& text_writer();
    BitWriter& handle_writer();
    BitWriter* plain() { return std::get_if<BitWriter>(&writer_); }
    MergedStreamWriter* merged() { return std::get_if<MergedStreamWriter>(&writer_); }

    void write_header_bit(bool bit) { data_writer().write_bit(bit); }
    void write_header_bit_double(double value) { data_writer().write_bit_double(value); }
    void write_header_raw_char(std::uint8_t value) { data_writer().write_raw_char(value); }

private:
    std::variant<BitWriter, MergedStreamWriter> writer_;
};

// A plain writer for families 0 to 2, a merged one from family 3.
HeaderStreamWriter new_header_stream_writer(FormatFamily family, DwgVersion version, Encoding encoding);

// Modular numbers, appended byte-aligned to a byte buffer; each reads back
// through the matching read_* of the bit reader.
void write_modular_char(std::vector<std::uint8_t>& out, std::uint64_t value);
void write_signed_modular_char(std::vector<std::uint8_t>& out, std::int64_t value);
// The same two forms stored at `out`, which has room for
// kMaxModularCharBytes; each gives the number of bytes stored.
inline constexpr std::size_t kMaxModularCharBytes = 10;
std::size_t put_modular_char(std::uint8_t* out, std::uint64_t value);
std::size_t put_signed_modular_char(std::uint8_t* out, std::int64_t value);
void write_modular_short(std::vector<std::uint8_t>& out, std::uint64_t value);

}  // namespace tessark
