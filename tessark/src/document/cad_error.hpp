#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "document/handle.hpp"

namespace tessark {

// The library's single error type. The variants keep their fixed order; the
// display text is a fixed lead text followed by the variant's value.
class CadError {
public:
    enum class Kind : std::uint8_t {
        Io,
        UnsupportedVersion,
        Compression,
        Parse,
        InvalidDxfCode,
        InvalidHandle,
        ObjectNotFound,
        InvalidEntityType,
        ChecksumMismatch,
        InvalidFileHeader,
        InvalidFileFormat,
        InvalidSentinel,
        Decompression,
        Decryption,
        Encoding,
        NotImplemented,
        Other,
    };

    static CadError io(std::string platform_text) { return CadError(Kind::Io, std::move(platform_text)); }
    static CadError unsupported_version(std::string t) { return CadError(Kind::UnsupportedVersion, std::move(t)); }
    static CadError compression(std::string t) { return CadError(Kind::Compression, std::move(t)); }
    static CadError parse(std::string t) { return CadError(Kind::Parse, std::move(t)); }
    static CadError invalid_dxf_code(std::int32_t code);
    static CadError invalid_handle(Handle h);
    static CadError object_not_found(Handle h);
    static CadError invalid_entity_type(std::string t) { return CadError(Kind::InvalidEntityType, std::move(t)); }
    static CadError checksum_mismatch(std::uint32_t expected, std::uint32_t found);
    static CadError invalid_file_header(std::string t) { return CadError(Kind::InvalidFileHeader, std::move(t)); }
    static CadError invalid_file_format(std::string t) { return CadError(Kind::InvalidFileFormat, std::move(t)); }
    static CadError invalid_sentinel(std::string t) { return CadError(Kind::InvalidSentinel, std::move(t)); }
    static CadError decompression(std::string t) { return CadError(Kind::Decompression, std::move(t)); }
    static CadError decryption(std::string t) { return CadError(Kind::Decryption, std::move(t)); }
    static CadError encoding(std::string t) { return CadError(Kind::Encoding, std::move(t)); }
    static CadError not_implemented(std::string t) { return CadError(Kind::NotImplemented, std::move(t)); }
    static CadError other(std::string t) { return CadError(Kind::Other, std::move(t)); }

    Kind kind() const { return kind_; }
    // The variant's value: text, or the number/handle as stored.
    const std::string& text_value() const { return text_; }
    std::int64_t number() const { return number_; }
    std::uint64_t number2() const { return number2_; }

    // The full display text ("Parse error: ...").
    std::string to_string() const;

    bool operator==(const CadError&) const = default;

private:
    CadError(Kind k, std::string t) : kind_(k), text_(std::move(t)) {}
    CadError(Kind k, std::int64_t a, std::uint64_t b) : kind_(k), number_(a), number2_(b) {}

    Kind kind_;
    std::string text_;
    std::int64_t number_ = 0;
    std::uint64_t number2_ = 0;
};

template <typename T>
using Result = std::expected<T, CadError>;

using Status = std::expected<void, CadError>;

inline std::unexpected<CadError> fail(CadError e) { return std::unexpected<CadError>(std::move(e)); }

// A text taken from a file, made safe for a message or a log line: control
// characters (U+0000 to U+001F, U+007F to U+009F) and backslashes are written
// as \xNN escapes, so that the text can neither split nor forge lines.
std::string escape_control_characters(std::string_view text);

}  // namespace tessark
