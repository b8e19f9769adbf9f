/*
 * Builds the errors that carry numbers or handles, turns an error into its display text, and
 * escapes control characters in text. Each error holds its kind with either a text or up to two
 * numbers, and the kind alone decides which of them to_string reads.
 */
#include "document/cad_error.hpp"

#include <fmt/format.h>

namespace tessark {

// Upper-case digits without leading zeros: 255 gives 0xFF.
std::string hex_form(std::uint64_t value) { return fmt::format("0x{:X}", value); }

// A code goes into the signed number_, a handle into number2_; to_string relies on this placement.
CadError CadError::invalid_dxf_code(std::int32_t code) { return CadError(Kind::InvalidDxfCode, code, 0); }
CadError CadError::invalid_handle(Handle h) { return CadError(Kind::InvalidHandle, 0, h); }
CadError CadError::object_not_found(Handle h) { return CadError(Kind::ObjectNotFound, 0, h); }
// The expected value goes into number_ and the found one into number2_. Any 32-bit value fits the
// signed 64-bit field without turning negative, so the cast back in to_string is exact.
CadError CadError::checksum_mismatch(std::uint32_t expected, std::uint32_t found) {
    return CadError(Kind::ChecksumMismatch, static_cast<std::int64_t>(expected), found);
}

std::string CadError::to_string() const {
    switch (kind_) {
        case Kind::Io: return "IO error: " + text_;
        case Kind::UnsupportedVersion: return "Unsupported CAD version: " + text_;
        case Kind::Compression: return "Compression error: " + text_;
        case Kind::Parse: return "Parse error: " + text_;
        case Kind::InvalidDxfCode: return fmt::format("Invalid DXF code: {}", number_);
        case Kind::InvalidHandle: return "Invalid handle: " + hex_form(number2_);
        case Kind::ObjectNotFound: return "Object not found: handle " + hex_form(number2_);
        case Kind::InvalidEntityType: return "Invalid entity type: " + text_;
        case Kind::ChecksumMismatch:
            return "CRC checksum mismatch: expected " + hex_form(static_cast<std::uint64_t>(number_)) + ", got " +
                   hex_form(number2_);
        case Kind::InvalidFileHeader: return "Invalid file header: " + text_;
        case Kind::InvalidFileFormat: return "Invalid file format: " + text_;
        case Kind::InvalidSentinel: return "Invalid sentinel: " + text_;
        case Kind::Decompression: return "Decompression error: " + text_;
        case Kind::Decryption: return "Decryption error: " + text_;
        case Kind::Encoding: return "Encoding error: " + text_;
        case Kind::NotImplemented: return "Not implemented: " + text_;
        case Kind::Other: return text_;
    }
    // Reached only if kind_ holds a value outside the enumerators.
    return text_;
}

std::string escape_control_characters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could be negative and
        // pass the test for c < 0x20.
        const auto c = static_cast<unsigned char>(text[i]);
        // The backslash is escaped as \x5C, so a literal \x0A in the text can't be confused with
        // an escaped line feed.
        if (c < 0x20 || c == 0x7F || c == '\\') {
            out += fmt::format("\\x{:02X}", c);
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // A C1 control character in UTF-8.
            out += fmt::format("\\x{:02X}", static_cast<unsigned char>(text[i + 1]));
            // Both bytes become one escape: C2 85 gives \x85. Other pairs that begin with C2, such
            // as C2 A0, are copied unchanged.
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace tessark
