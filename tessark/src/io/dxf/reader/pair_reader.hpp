#pragma once
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "document/cad_error.hpp"
#include "document/handle.hpp"
#include "platform/encoding.hpp"

namespace tessark {

// The value type of a group code, by the ranges of the DXF standard.
enum class GroupValueType : std::uint8_t { Unknown, String, Bool, Int8, Int16, Int32, Int64, Double, Binary, Handle };

GroupValueType group_code_value_type(std::int32_t code);

// The code itself when it is one of the codes the readers know, else -9999.
std::int32_t known_group_code(std::int32_t code);

// The typed reading of a pair's value: none (text only), an integer, a real
// or a boolean.
struct DxfValue {
    std::variant<std::monostate, std::int64_t, double, bool> v;

    std::optional<std::int64_t> as_int() const;
    // An integer within the range of the narrower type.
    std::optional<std::int16_t> as_i16() const;
    std::optional<std::int32_t> as_i32() const;
    std::optional<double> as_double() const;
    std::optional<bool> as_bool() const;
    bool is_none() const { return v.index() == 0; }
};

struct DxfPair {
    std::int32_t code = 0;
    std::int32_t known_code = -9999;
    std::string text;  // as read: line end removed, caret escapes expanded, not trimmed
    DxfValue value;
};

// Where the last pair read from the stream came from.
struct PairLocation {
    std::optional<std::uint64_t> byte_offset;
    std::optional<std::uint64_t> line;  // ASCII only, 1-based
    std::optional<std::uint64_t> handle;
    std::optional<std::string> record_type;
};

// Builds the pair: the code, its known code, the text unchanged and the
// value typed by the code's value type (parsed from the trimmed text).
DxfPair parse_dxf_value(std::int32_t code, std::string text);

// Handle text: trimmed, an optional "+", one or more hexadecimal digits
// within 64 bits; anything else gives none.
std::optional<Handle> try_parse_hex_handle(std::string_view text);
// The same grammar without the trimming step.
std::optional<Handle> parse_untrimmed_hex_handle(std::string_view text);

// "^J" LF, "^M" CR, "^I" TAB, then "^ " a caret, in four passes.
std::string expand_caret_escapes(std::string text);

// Unicode white space removed at both ends of a UTF-8 text.
std::string_view trim_unicode_space(std::string_view text);

// Locale-independent number grammars over the whole text (no trimming):
// an optional sign and decimal digits; a decimal real with optional point
// and exponent, or inf, infinity and nan in any letter case.
std::optional<std::int64_t> parse_integer_text(std::string_view text);
std::optional<double> parse_real_text(std::string_view text);

// The shortest text that reads back as the same double, in the plain form
// for 1e-5 <= |v| < 1e16 ("1.0", "0.001234") and the scientific form
// otherwise ("1e16", "1.234e33", "1e-7").
std::string format_shortest_double(double v);

// A value line (or binary string) as text: valid UTF-8 is taken as it is;
// otherwise the bytes are decoded with the encoding (a byte-order mark
// first chooses UTF-8 or UTF-16).
std::string decode_value_text(std::string_view bytes, platform::Encoding fallback);

// Bytes read from a stream through a buffer of its own, with the count of
// bytes consumed.
class BufferedInput {
public:
    explicit BufferedInput(std::unique_ptr<std::istream> in, std::size_t buffer_size = 65536);
    // The next byte, or -1 at the end; an I/O error is kept in `failed`.
    int get();
    // Up to and including the next LF, or to the end. False at the end (no
    // byte), or when the stream failed.
    bool read_line(std::string& out);
    std::uint64_t position() const { return consumed_; }
    bool failed() const { return failed_; }
    // Back to an absolute offset with an empty buffer.
    bool seek(std::uint64_t offset);

private:
    bool fill();
    std::unique_ptr<std::istream> in_;
    // Only the bytes of the last fill, [0, end_), are read: the buffer is
    // not cleared when made (a reader is made per input, and most inputs
    // are far shorter than the buffer).
    std::unique_ptr<char[]> buffer_;
    std::size_t buffer_size_ = 0;
    std::size_t pos_ = 0, end_ = 0;
    std::uint64_t consumed_ = 0;
    bool failed_ = false;
};

// The longest text a value keeps, in UTF-16 code units: the most a DWG text
// field holds.
inline constexpr std::size_t kMaxDxfTextLength = 32767;

// A source of DXF group pairs with one hold slot. A value text longer than
// kMaxDxfTextLength is cut to that length (at a character boundary) and
// counted, so that every name and text reaches the drawing as it will be
// written, and the cut is reported.
class DxfPairReader {
public:
    virtual ~DxfPairReader() = default;
    // The next pair; none at the end of the stream.
    Result<std::optional<DxfPair>> read_pair();
    // The raw code of the next pair, which stays held for `read_pair`.
    Result<std::optional<std::int32_t>> peek_code();
    // The next `read_pair` returns this pair; a pair held before is dropped.
    void push_back(DxfPair pair) { held_ = std::move(pair); }
    virtual Status rewind() = 0;
    // The encoding of texts that are not valid UTF-8.
    void set_encoding(platform::Encoding e) { encoding_ = e; }
    platform::Encoding encoding() const { return encoding_; }
    PairLocation location() const { return location_; }
    // The values cut so far; a note that tells of them, none when none was.
    std::uint64_t texts_cut() const { return texts_cut_; }
    std::optional<std::string> texts_cut_note() const;

protected:
    virtual Result<std::optional<DxfPair>> read_from_stream() = 0;
    void record_location(const DxfPair& pair, std::optional<std::uint64_t> offset, std::optional<std::uint64_t> line);
    void reset_state() {
        held_.reset();
        location_ = {};
    }
    PairLocation location_;
    platform::Encoding encoding_ = platform::Encoding::Windows1252;

private:
    void limit_text(DxfPair& pair);
    std::optional<DxfPair> held_;
    std::uint64_t texts_cut_ = 0;
    std::int32_t first_cut_code_ = 0;
    std::optional<std::uint64_t> first_cut_line_, first_cut_offset_;
};

class AsciiPairReader final : public DxfPairReader {
public:
    explicit AsciiPairReader(std::unique_ptr<std::istream> in);
    Status rewind() override;

private:
    Result<std::optional<DxfPair>> read_from_stream() override;
    BufferedInput input_;
    std::string line_;
    std::uint64_t lines_read_ = 0;
};

class BinaryPairReader final : public DxfPairReader {
public:
    // The stream stands at byte 22, right after the sentinel.
    BinaryPairReader(std::unique_ptr<std::istream> in, bool one_byte_group_codes, std::uint64_t start_offset = 22);
    Status rewind() override;

private:
    Result<std::optional<DxfPair>> read_from_stream() override;
    BufferedInput input_;
    std::string bytes_;
    bool one_byte_codes_;
};

// The 22-byte sentinel of binary DXF.
inline constexpr std::string_view kBinaryDxfSentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

}  // namespace tessark
