#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "compound_file/stream_chunk.hpp"

namespace tessark {

struct PropertyValue;

struct PropertyDictionaryEntry {
    std::string name;
    std::uint32_t id = 0;
    bool operator==(const PropertyDictionaryEntry&) const = default;
};

// The typed values of a property set. Each keeps what is needed to write it
// back with the type word it was read with.
namespace prop {
struct Empty {
    bool operator==(const Empty&) const = default;
};
struct Null {
    bool operator==(const Null&) const = default;
};
struct I2 {
    std::int16_t value = 0;
    bool operator==(const I2&) const = default;
};
// Read from VT_I4 (3) or VT_ERROR (10); written back with the type it came from.
struct I4 {
    std::int32_t value = 0;
    std::uint32_t type_code = 3;
    bool operator==(const I4&) const = default;
};
struct I8 {
    std::int64_t value = 0;
    bool operator==(const I8&) const = default;
};
struct UI2 {
    std::uint16_t value = 0;
    bool operator==(const UI2&) const = default;
};
struct UI4 {
    std::uint32_t value = 0;
    bool operator==(const UI4&) const = default;
};
struct UI8 {
    std::uint64_t value = 0;
    bool operator==(const UI8&) const = default;
};
// Floats compare by their bits, so that a NaN read is still "unchanged".
struct R4 {
    float value = 0;
    bool operator==(const R4& o) const { return std::memcmp(&value, &o.value, sizeof value) == 0; }
};
// Read from VT_R8 (5) or VT_DATE (7); written back with the type it came from.
struct R8 {
    double value = 0;
    std::uint32_t type_code = 5;
    bool operator==(const R8& o) const {
        return type_code == o.type_code && std::memcmp(&value, &o.value, sizeof value) == 0;
    }
};
struct Bool {
    bool value = false;
    bool operator==(const Bool&) const = default;
};
struct LpStr {
    std::string text;
    std::string text_as_read;
    ChunkList bytes_as_read;
    std::uint16_t code_page = 1252;
    std::uint16_t code_page_as_read = 1252;
    bool operator==(const LpStr&) const = default;
};
struct LpWStr {
    std::string text;
    bool operator==(const LpWStr&) const = default;
};
struct FileTime {
    std::uint64_t value = 0;
    bool operator==(const FileTime&) const = default;
};
struct Clsid {
    std::array<std::uint8_t, 16> value{};
    bool operator==(const Clsid&) const = default;
};
struct Blob {
    ChunkList bytes;
    bool operator==(const Blob&) const = default;
};
struct ClipboardData {
    std::uint32_t format = 0;
    ChunkList bytes;
    bool operator==(const ClipboardData&) const = default;
};
struct Dictionary {
    std::vector<PropertyDictionaryEntry> entries;
    bool operator==(const Dictionary&) const = default;
};
struct Vector {
    std::uint16_t element_type = 0;
    std::vector<PropertyValue> elements;
    bool operator==(const Vector&) const;
};
struct RawValue {
    ChunkList bytes;
    std::uint32_t type_word = 0;
    bool operator==(const RawValue&) const = default;
};
}  // namespace prop

using PropertyDictionary = prop::Dictionary;

struct PropertyValue {
    std::variant<prop::Empty, prop::Null, prop::I2, prop::I4, prop::I8, prop::UI2, prop::UI4, prop::UI8, prop::R4,
                 prop::R8, prop::Bool, prop::LpStr, prop::LpWStr, prop::FileTime, prop::Clsid, prop::Blob,
                 prop::ClipboardData, PropertyDictionary, prop::Vector, prop::RawValue>
        value;
    bool operator==(const PropertyValue&) const = default;
};

inline bool prop::Vector::operator==(const Vector& o) const {
    return element_type == o.element_type && elements == o.elements;
}

struct Property {
    PropertyValue value;
    std::uint32_t id = 0;
    bool operator==(const Property&) const = default;
};

struct PropertySection {
    // In the order of the section's property list as stored.
    std::vector<Property> properties;
    std::array<std::uint8_t, 16> fmtid{};
    bool operator==(const PropertySection&) const = default;
};

// A decoded property-set stream. The decoded fields are kept beside a copy of
// them and the stream's bytes as read: unchanged, the stream is written back
// byte for byte.
struct PropertySetStream {
    std::vector<PropertySection> sections;
    std::array<std::uint8_t, 16> clsid{};
    std::uint32_t system_identifier = 0;
    std::uint16_t version = 0;

    std::vector<PropertySection> sections_as_read;
    std::array<std::uint8_t, 16> clsid_as_read{};
    std::uint32_t system_identifier_as_read = 0;
    std::uint16_t version_as_read = 0;
    ChunkList stream_bytes_as_read;

    bool operator==(const PropertySetStream&) const = default;
    bool unchanged() const {
        return sections == sections_as_read && clsid == clsid_as_read &&
               system_identifier == system_identifier_as_read && version == version_as_read;
    }
};

// A value read from the bytes available to it, with the bytes it takes inside
// a vector.
struct PropertyRead {
    PropertyValue value;
    std::uint64_t size = 0;
};

// Decodes a whole property-set stream, or nothing when any part fails.
std::optional<PropertySetStream> decode_property_set(std::span<const std::uint8_t> bytes);

PropertyValue read_typed_property(std::span<const std::uint8_t> bytes);
PropertyRead read_property_value(std::uint32_t type, std::span<const std::uint8_t> bytes);
PropertyDictionary read_property_dictionary(std::span<const std::uint8_t> bytes);

// Code-page decoding of property sets: that of VBA projects plus 1200 (UTF-16LE).
std::string property_codepage_converter(std::span<const std::uint8_t> bytes, std::uint16_t code_page);

std::vector<std::uint8_t> write_property_set_stream(const PropertySetStream& set);
void write_typed_property(std::vector<std::uint8_t>& out, const PropertyValue& value);
// The type code a value is written with, and its bytes after the type word.
std::uint32_t serialize_property_value(std::vector<std::uint8_t>& out, const PropertyValue& value);
void write_property_dictionary(std::vector<std::uint8_t>& out, const PropertyDictionary& dictionary);

}  // namespace tessark
