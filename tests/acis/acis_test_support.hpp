/*
 * Assembles binary ACIS input byte by byte and supplies short spellings for expected values, plus
 * one small body as text in two version layouts. The builder's methods append to one shared buffer
 * and return the builder, so a chained call reads in the order of the bytes it produces. Nothing
 * is checked or reordered: the caller has to put the header first, close the records and add the
 * end marker.
 */
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "entities/acis/types.hpp"

namespace acis_test {

// Builds SAB bytes by hand, little-endian.
struct SabBuilder {
    // Grows with each call and is never cleared, so a new body needs a new builder.
    std::vector<std::uint8_t> bytes;

    SabBuilder& raw(std::string_view s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    SabBuilder& byte(std::uint8_t b) {
        bytes.push_back(b);
        return *this;
    }
    SabBuilder& u32(std::uint32_t v) {
        // Shifting instead of copying memory keeps the order independent of the host: 0x01020304
        // gives 04 03 02 01.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    SabBuilder& f64(double d) {
        std::uint64_t v;
        // Copies the bit pattern of the double, so the value arrives without rounding.
        std::memcpy(&v, &d, 8);
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    // Tag, one length byte, then the characters: "ver" becomes 7, 3, 'v', 'e', 'r'. The length is
    // cut to eight bits, so strings must stay within 255 bytes.
    SabBuilder& str7(std::string_view s) { return byte(7).byte(static_cast<std::uint8_t>(s.size())).raw(s); }
    SabBuilder& real(double d) { return byte(6).f64(d); }
    // The cast keeps the two's complement bits, so the null reference -1 is written as FF FF FF
    // FF.
    SabBuilder& ref(std::int32_t i) { return byte(12).u32(static_cast<std::uint32_t>(i)); }
    SabBuilder& int4(std::int32_t i) { return byte(4).u32(static_cast<std::uint32_t>(i)); }
    SabBuilder& name(std::string_view s) { return byte(13).byte(static_cast<std::uint8_t>(s.size())).raw(s); }
    // Differs from name() only in the tag, 14 instead of 13.
    SabBuilder& name_part(std::string_view s) { return byte(14).byte(static_cast<std::uint8_t>(s.size())).raw(s); }
    SabBuilder& end_record() { return byte(17); }
    // Signature and header of version `v` with two header reals.
    SabBuilder& header(std::uint32_t v, std::uint32_t records = 0, std::string_view signature = "ACIS BinaryFile") {
        // The signature has no length and these four integers have no tags, unlike the strings and
        // reals after them. The record count is written as given, not derived from the records
        // that follow.
        raw(signature).u32(v).u32(records).u32(1).u32(0);
        str7("prod").str7("ver").str7("date");
        return real(1.0).real(1e-6);
    }
    // A tagged name alone, with no end_record() tag behind it.
    SabBuilder& end_marker() { return name("End-of-ACIS-data"); }
};

// These build model values, while the builder methods of the same names emit bytes.
inline tessark::AcisValue ref(std::int32_t i) { return tessark::AcisValue::reference(i); }
inline tessark::AcisValue num(std::int64_t i) { return tessark::AcisValue::integer_value(i); }
inline tessark::AcisValue real(double x) { return tessark::AcisValue::real_value(x); }
inline tessark::AcisValue word(std::string s) { return tessark::AcisValue::word(std::move(s)); }
inline tessark::AcisValue enum_word(std::string s) { return tessark::AcisValue::enum_word(std::move(s)); }

// A small version-7 body: body, lump, shell, face, loop, plane-surface,
// transform, two points, an attribute.
inline const char* kBody700 =
    "700 0 1 0\n"
    "@7 Tessark @11 ACIS 7.0 NT @24 Thu Jan 01 00:00:00 2026\n"
    "1 1e-006 1e-010\n"
    "body $-1 -1 $-1 $1 $-1 $6 #\n"
    "lump $-1 -1 $-1 $-1 $2 $0 #\n"
    "shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #\n"
    "face $-1 -1 $-1 $-1 $4 $2 $-1 $5 forward double out #\n"
    "loop $-1 -1 $-1 $-1 $-1 $3 #\n"
    "plane-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 forward_v I I I I #\n"
    "transform $-1 -1 1 0 0 0 1 0 0 0 1 10 20 30 1 no_rotate no_reflect no_shear #\n"
    "point $-1 -1 $-1 0 0 0 #\n"
    "point $-1 -1 $-1 2 4 6 #\n"
    "edge $-1 -1 $-1 $7 0 $8 1.5 $-1 $-1 forward @7 unknown #\n"
    "End-of-ACIS-data\n";

// The same body in the layout of version 4.0.
inline const char* kBody400 =
    "400 10 1 0\n"
    "7 Tessark 8 ACIS 4.0 24 Thu Jan 01 00:00:00 2026\n"
    "1 1e-006 1e-010\n"
    "body $-1 $1 $-1 $6 #\n"
    "lump $-1 $-1 $2 $0 #\n"
    "shell $-1 $-1 $-1 $3 $1 #\n"
    "face $-1 $-1 $4 $2 $-1 $5 forward double out #\n"
    "loop $-1 $-1 $-1 $3 #\n"
    "plane-surface $-1 0 0 0 0 0 1 1 0 0 forward_v I I I I #\n"
    "transform $-1 1 0 0 0 1 0 0 0 1 10 20 30 1 no_rotate no_reflect no_shear #\n"
    "point $-1 0 0 0 #\n"
    "point $-1 2 4 6 #\n"
    "edge $-1 $7 $8 $-1 $-1 forward #\n"
    "End-of-ACIS-data\n";

}  // namespace acis_test
