#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "io/dwg/registered_class.hpp"

using namespace tessark;

namespace {

std::vector<std::uint8_t> bytes_of(const BinaryChunks& c) { return join_binary_chunks(c); }
BinaryChunks chunks_of(const std::vector<std::uint8_t>& b) {
    return split_binary_chunks(b, static_cast<std::uint32_t>(b.size() * 8), true);
}

RegisteredClassItem item(std::string name, std::int32_t code, RegisteredValue v) {
    return RegisteredClassItem{std::move(name), code, std::move(v)};
}

// One value of every kind, in kind order.
std::vector<RegisteredClassItem> every_kind() {
    return {item("Text", 1, RegisteredValue(std::in_place_index<0>, "Ä text")),
            item("Bool", 290, RegisteredValue(std::in_place_index<1>, true)),
            item("Byte", 280, RegisteredValue(std::in_place_index<2>, std::uint8_t{0xFE})),
            item("Short", 70, RegisteredValue(std::in_place_index<3>, std::int16_t{-2})),
            item("Long", 90, RegisteredValue(std::in_place_index<4>, std::int32_t{-70000})),
            item("Huge", 160, RegisteredValue(std::in_place_index<5>, std::int64_t{-1234567890123})),
            item("Real", 40, RegisteredValue(std::in_place_index<6>, 2.5)),
            item("Ref", 340, RegisteredValue(std::in_place_index<7>, HandleValue{0x2A})),
            item("Blob", 310, RegisteredValue(std::in_place_index<8>, std::vector<std::uint8_t>{1, 2, 3}))};
}

// The payload of `dxf`, `cls`, no data and `values`, as bytes.
std::vector<std::uint8_t> payload(std::string_view dxf, std::string_view cls,
                                  const std::vector<RegisteredClassItem>& values = {}, const BinaryChunks& data = {}) {
    return bytes_of(write_registered_class_payload(dxf, cls, values, data));
}

void put_u32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

TEST(RegisteredClass, EveryKindAndTheDataComeBack) {
    const std::vector<std::uint8_t> blob = {0xA5, 0xF0, 0x0F, 0xC0};
    const BinaryChunks data = split_binary_chunks(blob, 30, true);  // flag 1: 30 of 32 bits
    const BinaryChunks p = write_registered_class_payload("ACME_THING", "AcmeThing", every_kind(), data);
    EXPECT_FALSE(p.bit_granular);
    EXPECT_EQ(p.total_bits, bytes_of(p).size() * 8);
    const auto r = find_registered_class(p);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->dxf_name, "ACME_THING");
    EXPECT_EQ(r->class_name, "AcmeThing");
    EXPECT_EQ(r->values, every_kind());
    EXPECT_EQ(r->data, data);
    EXPECT_EQ(r->data.total_bits, 30u);
    // Written again from what was read: the same payload.
    EXPECT_EQ(write_registered_class_payload(r->dxf_name, r->class_name, r->values, r->data), p);
}

TEST(RegisteredClass, LayoutOfTheSmallestPayloadAndOfA16BitValue) {
    const std::vector<std::uint8_t> b = payload("ABC", "");
    EXPECT_EQ(b.size(), 26u + 1 + 7 + 4 + 1 + 4 + 4 + 4);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 26), std::string(kRegisteredClassMarker));
    EXPECT_EQ(b[26], 1);  // payload version
    const std::vector<std::uint8_t> v = payload("ABC", "", {item("", 70, RegisteredValue(std::in_place_index<3>, std::int16_t{-2}))});
    // ... count 1, then the name length 0, the code, the kind 3 and the value.
    ASSERT_EQ(v.size(), b.size() + 4 + 4 + 1 + 2);
    EXPECT_EQ(std::vector<std::uint8_t>(v.end() - 3, v.end()), (std::vector<std::uint8_t>{3, 0xFE, 0xFF}));
}

// Bits that end inside a byte cannot be flagged as whole bytes: such data
// is written with flag 1, so that it comes back instead of being refused.
TEST(RegisteredClass, DataEndingInsideAByteIsWrittenAsBits) {
    const BinaryChunks data = split_binary_chunks(std::vector<std::uint8_t>{0xA5, 0xF8}, 13, false);
    const auto r = find_registered_class(write_registered_class_payload("X", "", {}, data));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->data.total_bits, 13u);
    EXPECT_EQ(bytes_of(r->data), bytes_of(data));
    // Whole bytes keep flag 0.
    const BinaryChunks whole = split_binary_chunks(std::vector<std::uint8_t>{1, 2}, 16, false);
    const auto w = find_registered_class(write_registered_class_payload("X", "", {}, whole));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->data, whole);
}

// Every prefix of a valid payload is refused, and so is one byte more.
TEST(RegisteredClass, TruncatedOrLongerPayloadsAreRefused) {
    const std::vector<std::uint8_t> full =
        payload("ACME_THING", "AcmeThing", every_kind(), split_binary_chunks(std::vector<std::uint8_t>{7}, 8, true));
    ASSERT_TRUE(find_registered_class(chunks_of(full)));
    for (std::size_t n = 0; n < full.size(); ++n)
        EXPECT_FALSE(find_registered_class(chunks_of(std::vector<std::uint8_t>(full.begin(), full.begin() + n))))
            << n << " bytes";
    std::vector<std::uint8_t> longer = full;
    longer.push_back(0);
    EXPECT_FALSE(find_registered_class(chunks_of(longer)));
}

TEST(RegisteredClass, DamagedFieldsAreRefused) {
    const std::vector<std::uint8_t> base = payload("ABC", "");
    // Offsets in the smallest payload: version 26, first text 27, second 34,
    // flag 38, bit count 39, byte count 43, value count 47.
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        bool word;  // a 32-bit field, else one byte
    };
    const Case cases[] = {
        {"payload version 2", 26, 2, false},
        {"first text length past the end", 27, 0xFFFFFFFFu, true},
        {"second text length past the end", 34, 0x7FFFFFFFu, true},
        {"data flag 2", 38, 2, false},
        {"flag 0 with 30 bits in no bytes", 39, 30, true},
        {"data byte count past the end", 43, 0xFFFFFFF0u, true},
        {"value count above the limit", 47, 1000001, true},
        {"value count beyond the bytes", 47, 3, true},
        {"marker changed", 3, 'x', false},
        {"marker's zero byte changed", 25, 1, false},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> b = base;
        if (c.word)
            put_u32(b, c.at, c.value);
        else
            b[c.at] = static_cast<std::uint8_t>(c.value);
        EXPECT_FALSE(find_registered_class(chunks_of(b))) << c.what;
    }
    // Flag 0 with 30 bits in 4 bytes: refused; flag 1 accepts it.
    BinaryChunks four = split_binary_chunks(std::vector<std::uint8_t>{1, 2, 3, 4}, 32, false);
    std::vector<std::uint8_t> b = payload("ABC", "", {}, four);
    put_u32(b, 39, 30);
    EXPECT_FALSE(find_registered_class(chunks_of(b)));
    b[38] = 1;
    const auto r = find_registered_class(chunks_of(b));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->data.total_bits, 30u);
    // More bits than the bytes hold: refused whatever the flag.
    put_u32(b, 39, 33);
    EXPECT_FALSE(find_registered_class(chunks_of(b)));
}

TEST(RegisteredClass, BadValuesAreRefused) {
    const std::vector<std::uint8_t> one = payload("ABC", "", {item("n", 1, RegisteredValue(std::in_place_index<2>, std::uint8_t{5}))});
    ASSERT_TRUE(find_registered_class(chunks_of(one)));
    // The kind byte is the second-last byte.
    std::vector<std::uint8_t> b = one;
    b[b.size() - 2] = 9;
    EXPECT_FALSE(find_registered_class(chunks_of(b))) << "kind 9";
    // A name that is not UTF-8.
    b = one;
    b[b.size() - 2 - 4 - 1] = 0xFF;  // the one byte of the name "n"
    EXPECT_FALSE(find_registered_class(chunks_of(b))) << "name not UTF-8";
    // A byte-string value whose length reaches past the end.
    std::vector<std::uint8_t> blob = payload("ABC", "", {item("", 0, RegisteredValue(std::in_place_index<8>, std::vector<std::uint8_t>{1}))});
    put_u32(blob, blob.size() - 5, 0xFFFFFFFFu);
    EXPECT_FALSE(find_registered_class(chunks_of(blob))) << "byte string past the end";
}

TEST(RegisteredClass, TheMarkerAloneOrElsewhereIsNoPayload) {
    const std::vector<std::uint8_t> marker(kRegisteredClassMarker.begin(), kRegisteredClassMarker.end());
    EXPECT_FALSE(find_registered_class(chunks_of(marker)));
    std::vector<std::uint8_t> marker_and_version = marker;
    marker_and_version.push_back(1);
    EXPECT_FALSE(find_registered_class(chunks_of(marker_and_version)));
    // Data that ends with the marker, or holds a payload after other bytes.
    std::vector<std::uint8_t> tail = {1, 2, 3};
    tail.insert(tail.end(), marker.begin(), marker.end());
    EXPECT_FALSE(find_registered_class(chunks_of(tail)));
    std::vector<std::uint8_t> shifted = {0};
    const std::vector<std::uint8_t> p = payload("ABC", "");
    shifted.insert(shifted.end(), p.begin(), p.end());
    EXPECT_FALSE(find_registered_class(chunks_of(shifted)));
    EXPECT_FALSE(find_registered_class(BinaryChunks{}));
    // Chunks that claim more bits than they hold: a payload followed by
    // zeros, or a bit count of four thousand million over a few bytes.
    BinaryChunks claimed = chunks_of(p);
    claimed.total_bits += 8;
    EXPECT_FALSE(find_registered_class(claimed));
    claimed.total_bits = 0xFFFFFFFFu;
    EXPECT_FALSE(find_registered_class(claimed));
}
