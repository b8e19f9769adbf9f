/*
 * Checks the reading and writing of property set streams against streams assembled byte by byte.
 * Values are built from the inside out: typed puts a type word before the value bytes, section
 * lays the values out behind an id and offset table, and property_stream adds the header and the
 * section list. The tests then decode the result, compare single values through value_of, and
 * write the set again. An unchanged set has to give back the stored bytes exactly, while a changed
 * one may differ only where the change requires it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "compound_file/compound_file.hpp"
#include "ole_test_util.hpp"
#include "vba/property_set.hpp"

namespace tessark::test {
namespace {

struct Prop {
    std::uint32_t id;
    Bytes value;  // type word and value bytes
};

// Type words and string lengths are both a 32-bit word in front of the bytes, so typed and
// lpstr_bytes share this. The bytes are not padded here; section and rich_properties add the
// padding where a value needs it.
Bytes with_length_word(std::uint32_t word, const Bytes& value) {
    Bytes b(4 + value.size());
    le::set_u32(b, 0, word);
    std::copy(value.begin(), value.end(), b.begin() + 4);
    return b;
}
Bytes typed(std::uint32_t type, const Bytes& value) { return with_length_word(type, value); }
Bytes lpstr_bytes(const Bytes& stored) { return with_length_word(static_cast<std::uint32_t>(stored.size()), stored); }
Bytes u32b(std::uint32_t v) {
    Bytes b;
    le::put_u32(b, v);
    return b;
}

// One section; values in the listed order, or laid out back to front.
Bytes section(const std::vector<Prop>& props, bool reversed = false) {
    // Size and count come first, then eight bytes per property, then the values. Offsets count
    // from the start of the section, and the size is known only at the end, so the table and the
    // size are filled in afterwards. A single I4 gives 8 + 8 bytes of head, a value at offset 16
    // and a size of 24.
    Bytes s;
    le::put_u32(s, 0);
    le::put_u32(s, static_cast<std::uint32_t>(props.size()));
    s.resize(8 + 8 * props.size(), 0);
    std::vector<std::size_t> order(props.size());
    // Only the placement of the values is turned round; the table keeps the order of props,
    // because it is indexed by i.
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = reversed ? order.size() - 1 - i : i;
    for (std::size_t i : order) {
        le::pad_to(s, 0, 4);
        le::set_u32(s, 8 + 8 * i, props[i].id);
        le::set_u32(s, 12 + 8 * i, static_cast<std::uint32_t>(s.size()));
        s.insert(s.end(), props[i].value.begin(), props[i].value.end());
    }
    le::pad_to(s, 0, 4);
    le::set_u32(s, 0, static_cast<std::uint32_t>(s.size()));
    return s;
}

Bytes property_stream(const std::vector<Bytes>& sections) {
    Bytes b{0xFE, 0xFF, 0x00, 0x00};
    le::put_u32(b, 0x00020006);
    for (int i = 0; i < 16; ++i) b.push_back(static_cast<std::uint8_t>(i));
    le::put_u32(b, static_cast<std::uint32_t>(sections.size()));
    // The header takes 28 bytes and each list entry 20, a 16-byte id and an offset. With one
    // section the first offset is therefore 48, counted from the start of the stream.
    std::size_t offset = 28 + 20 * sections.size();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        for (int k = 0; k < 16; ++k) b.push_back(static_cast<std::uint8_t>(0xF0 + i));
        le::put_u32(b, static_cast<std::uint32_t>(offset));
        offset += sections[i].size();
    }
    for (const auto& s : sections) b.insert(b.end(), s.begin(), s.end());
    return b;
}

// Returns a reference into s, so the section must outlive it. A missing id throws, which fails the
// running test.
const PropertyValue& value_of(const PropertySection& s, std::uint32_t id) {
    for (const auto& p : s.properties)
        if (p.id == id) return p.value;
    throw std::runtime_error("no property");
}

std::vector<Prop> rich_properties() {
    // Each element is padded to four bytes within the vector. The stored lengths 5, 1 and 9 all
    // need padding, so a reader that skips it goes wrong at the second element.
    Bytes vec = u32b(3);
    for (const Bytes& e : {Bytes{'a', 'b', 'c', 'd', 0}, Bytes{0}, Bytes{'1', '2', '3', '4', '5', '6', '7', '8', 0}}) {
        const Bytes item = lpstr_bytes(e);
        vec.insert(vec.end(), item.begin(), item.end());
        while (vec.size() % 4) vec.push_back(0);
    }
    // The dictionary is stored under id 0 and has no type word. Its entry is id 2, length 3
    // counting the zero byte, the name "ab" with that zero, and one byte of padding.
    Bytes dict = u32b(1);
    for (const Bytes& part : {u32b(2), u32b(3), Bytes{'a', 'b', 0, 0}}) dict.insert(dict.end(), part.begin(), part.end());
    Bytes date;
    le::put_f64(date, 45000.25);
    return {
        {1, typed(2, {0xE4, 0x04})},  // code page 1252
        {2, typed(30, lpstr_bytes({'H', 'i', 0xE9, 0}))},
        {3, typed(10, u32b(0x80004005))},
        {4, typed(7, date)},
        {5, typed(0x101E, vec)},
        {0, dict},
        {6, typed(65, {3, 0, 0, 0, 9, 8, 7})},
        {7, typed(31, {3, 0, 0, 0, 'o', 0, 'k', 0, 0, 0})},
        {8, typed(64, {1, 2, 3, 4, 5, 6, 7, 8})},
        {9, typed(11, {0xFF, 0xFF})},
        {10, typed(2, {1, 0})},
    };
}

TEST(PropertySet, MinimalStreams) {
    // 27 bytes are one short of the header, so the stream stays raw. 28 bytes with a section count
    // of zero are already a full property set.
    Bytes short_one{0xFE, 0xFF};
    short_one.resize(27, 0);
    EXPECT_TRUE(std::holds_alternative<RawStream>(parse_property_set_stream("x", short_one)));
    const Bytes empty = property_stream({});
    ASSERT_EQ(empty.size(), 28u);
    const StreamContent c = parse_property_set_stream("x", empty);
    ASSERT_TRUE(std::holds_alternative<PropertySetStream>(c));
    EXPECT_TRUE(std::get<PropertySetStream>(c).sections.empty());
    EXPECT_EQ(stream_content_bytes(c), empty);
}

TEST(PropertySet, ValuesAreDecodedAndWrittenBackAsRead) {
    // The values lie back to front, so the code page comes last in the bytes although its table
    // entry is first. Writing has to reproduce this layout, not just the values.
    const Bytes stored = property_stream({section(rich_properties(), true)});
    const auto set = decode_property_set(stored);
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(set->system_identifier, 0x00020006u);
    ASSERT_EQ(set->sections.size(), 1u);
    const PropertySection& s = set->sections[0];
    EXPECT_EQ(s.properties.front().id, 1u);  // held in the listed order
    EXPECT_EQ(std::get<prop::LpStr>(value_of(s, 2).value).text, "Hi\u00e9");
    EXPECT_EQ(std::get<prop::I4>(value_of(s, 3).value).type_code, 10u);
    EXPECT_EQ(std::get<prop::R8>(value_of(s, 4).value).value, 45000.25);
    const auto& vec = std::get<prop::Vector>(value_of(s, 5).value);
    ASSERT_EQ(vec.elements.size(), 3u);
    EXPECT_EQ(std::get<prop::LpStr>(vec.elements[0].value).text, "abcd");
    EXPECT_EQ(std::get<prop::LpStr>(vec.elements[1].value).text, "");
    EXPECT_EQ(std::get<prop::LpStr>(vec.elements[2].value).text, "12345678");
    const auto& dict = std::get<PropertyDictionary>(value_of(s, 0).value);
    ASSERT_EQ(dict.entries.size(), 1u);
    EXPECT_EQ(dict.entries[0].name, "ab");
    EXPECT_EQ(dict.entries[0].id, 2u);
    EXPECT_EQ(join_stream_chunks(std::get<prop::Blob>(value_of(s, 6).value).bytes), (Bytes{9, 8, 7}));
    EXPECT_EQ(std::get<prop::LpWStr>(value_of(s, 7).value).text, "ok");
    EXPECT_TRUE(std::get<prop::Bool>(value_of(s, 9).value).value);
    EXPECT_EQ(write_property_set_stream(*set), stored);

    // Four bytes of count, then 4 + 4 + 3 bytes for the entry and one of padding.
    Bytes dict_bytes;
    write_property_dictionary(dict_bytes, dict);
    EXPECT_EQ(dict_bytes.size(), 4u + 12);
}

TEST(PropertySet, ChangedStreamsKeepTypesOrderAndStoredStrings) {
    std::vector<Prop> props = rich_properties();
    props.push_back({11, typed(30, lpstr_bytes({'n', 'o', 'z'}))});  // no final zero byte
    const Bytes stored = property_stream({section(props, true)});
    auto set = decode_property_set(stored).value();
    // Changes one value only, which is enough to make the writer give up the stored bytes as a
    // whole. The checks below show what must survive that: type codes 10 and 7, which share their
    // C++ types with other codes, the order, and the string without a final zero.
    for (auto& p : set.sections[0].properties)
        if (p.id == 10) std::get<prop::I2>(p.value.value).value = 7;
    const Bytes written = write_property_set_stream(set);
    ASSERT_NE(written, stored);
    const auto again = decode_property_set(written).value();
    const PropertySection& s = again.sections[0];
    EXPECT_EQ(std::get<prop::I2>(value_of(s, 10).value).value, 7);
    EXPECT_EQ(std::get<prop::I4>(value_of(s, 3).value).type_code, 10u);
    EXPECT_EQ(std::get<prop::R8>(value_of(s, 4).value).type_code, 7u);
    EXPECT_EQ(join_stream_chunks(std::get<prop::LpStr>(value_of(s, 11).value).bytes_as_read), (Bytes{'n', 'o', 'z'}));
    for (std::size_t i = 0; i < s.properties.size(); ++i) EXPECT_EQ(s.properties[i].id, set.sections[0].properties[i].id);
    // Everything but the changed value decodes as before.
    auto strip = [](PropertySection sec) {
        // The section is taken by value, so blanking property 10 here leaves both compared sets as
        // they are.
        for (auto& p : sec.properties)
            if (p.id == 10) p.value = PropertyValue{prop::Empty{}};
        return sec;
    };
    EXPECT_EQ(strip(s), strip(set.sections[0]));
    // A changed string is stored with one zero byte after it.
    std::get<prop::LpStr>(set.sections[0].properties[1].value.value).text = "Yo";
    // Index 1 is the property with id 2, since the listed order is kept. Its bytes_as_read still
    // hold the old string when the set is written, so the writer must notice that the text no
    // longer matches them.
    const auto third = decode_property_set(write_property_set_stream(set)).value();
    EXPECT_EQ(join_stream_chunks(std::get<prop::LpStr>(value_of(third.sections[0], 2).value).bytes_as_read),
              (Bytes{'Y', 'o', 0}));
}

TEST(PropertySet, SectionCodePage) {
    // C3 84 tells the code pages apart: it is one letter in UTF-8 and two characters in 1252, the
    // result expected for a code page that is out of range.
    const Bytes utf8{0xC3, 0x84, 0};
    const Bytes utf16{'A', 0, 'B', 0, 0, 0};
    struct Case {
        Bytes code_page;
        Bytes stored;
        std::string text;
    } cases[] = {
        {typed(2, {0xE9, 0xFD}), utf8, "\u00c4"},                // 65001 as I2 reads -535: still UTF-8
        {typed(18, {0xE9, 0xFD}), utf8, "\u00c4"},                // as UI2 it counts
        {typed(2, {0xB0, 0x04}), utf16, "AB"},                    // 1200
        {typed(3, u32b(70000)), utf8, "\u00c3\u201e"},            // out of range
    };
    for (const auto& c : cases) {
        const auto set = decode_property_set(property_stream({section({{1, c.code_page}, {2, typed(30, lpstr_bytes(c.stored))}})}));
        ASSERT_TRUE(set.has_value());
        EXPECT_EQ(std::get<prop::LpStr>(value_of(set->sections[0], 2).value).text, c.text);
    }
}

// A summary-information section as a Japanese office program writes it: the
// code page 65001 as a 16-bit integer (-535) and strings padded with zeros.
TEST(PropertySet, Utf8CodePageAsShortAndZeroPaddedStrings) {
    const std::string author = "Windows \u30e6\u30fc\u30b6\u30fc";
    // Takes the bytes of the literal as UTF-8, so the test needs UTF-8 as the execution character
    // set.
    Bytes author_bytes(author.begin(), author.end());
    author_bytes.push_back(0);
    const Bytes title{'M', 'y', ' ', 'T', 'i', 't', 'l', 'e', 0, 0, 0, 0};
    const Bytes stored = property_stream({section({{1, typed(2, {0xE9, 0xFD})},
                                                   {2, typed(30, lpstr_bytes(title))},
                                                   {4, typed(30, lpstr_bytes(author_bytes))}})});
    const auto set = decode_property_set(stored);
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(std::get<prop::LpStr>(value_of(set->sections[0], 2).value).text, "My Title");
    EXPECT_EQ(std::get<prop::LpStr>(value_of(set->sections[0], 4).value).text, author);
    // The code page is held as 65001, not as the -535 that the 16-bit type gives.
    EXPECT_EQ(std::get<prop::LpStr>(value_of(set->sections[0], 4).value).code_page, 65001);
    // Unchanged, the stream keeps its bytes, padding included.
    EXPECT_EQ(write_property_set_stream(*set), stored);
}

TEST(PropertySet, ChangedUtf16StringsAreStoredAsUtf16) {
    auto set = decode_property_set(property_stream(
                   {section({{1, typed(2, {0xB0, 0x04})}, {2, typed(30, lpstr_bytes({'A', 0, 0, 0}))}})}))
                   .value();
    std::get<prop::LpStr>(set.sections[0].properties[1].value.value).text = "\u00e9t\u00e9";
    const auto again = decode_property_set(write_property_set_stream(set)).value();
    const auto& s = std::get<prop::LpStr>(value_of(again.sections[0], 2).value);
    EXPECT_EQ(s.text, "\u00e9t\u00e9");
    // Three units and a two-byte terminator. A single zero byte would leave an odd length.
    EXPECT_EQ(join_stream_chunks(s.bytes_as_read), (Bytes{0xE9, 0, 't', 0, 0xE9, 0, 0, 0}));
}

TEST(PropertySet, HostileCountsAndOffsets) {
    const Bytes good = section({{2, typed(3, u32b(5))}});
    // Offsets used below, for a stream with one section: 24 is the section count, 44 the section
    // offset, 48 the section size, 52 the property count and 60 the offset of the first value. The
    // section is 24 bytes long, so five pairs, ending at 8 + 40, do not fit. In the last case the
    // count is zero as well, so that the size of 4 alone must be refused.
    auto with = [](Bytes b, std::size_t at, std::uint32_t v) {
        le::set_u32(b, at, v);
        return b;
    };
    const Bytes stream = property_stream({good});
    const std::vector<Bytes> bad{
        with(stream, 24, 65),                              // too many sections
        with(stream, 24, 2),                               // section list past the end
        with(stream, 44, 0xFFFFFF00u),                     // section offset outside
        with(stream, 48 + 4, 2'000'000),                   // property count
        with(stream, 48 + 4, 5),                           // pairs past the section
        with(stream, 48 + 12, 400),                        // value offset past the section
        with(with(stream, 48, 4), 48 + 4, 0),              // section shorter than 8
    };
    for (const auto& b : bad) EXPECT_FALSE(decode_property_set(b).has_value());
    // A size past the end is cut to the stream.
    const auto cut = decode_property_set(with(stream, 48, 0x7FFFFFFF));
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(std::get<prop::I4>(value_of(cut->sections[0], 2).value).value, 5);

    // A vector reads only what its bytes hold.
    const PropertyValue v = read_typed_property(typed(0x1002, [] {
        Bytes b = u32b(0xFFFFFFFF);
        b.insert(b.end(), {1, 0, 0, 0, 2, 0});
        return b;
    }()));
    // Each two-byte element takes a four-byte slot, and the last one may lack its padding: six
    // bytes give the values 1 and 2, not three elements.
    EXPECT_EQ(std::get<prop::Vector>(v.value).elements.size(), 2u);
    // Elements of type 0 take no bytes, so the data cannot limit the count. The vector must come
    // back empty and not with a million elements.
    const PropertyValue empties = read_typed_property(typed(0x1000, u32b(1'000'000)));
    EXPECT_TRUE(std::get<prop::Vector>(empties.value).elements.empty());
    // Values with too few bytes are kept raw with their type word.
    const PropertyValue raw = read_typed_property(typed(20, {1, 2, 3}));
    EXPECT_EQ(std::get<prop::RawValue>(raw.value).type_word, 20u);
    Bytes back;
    write_typed_property(back, raw);
    // Seven bytes exactly: no padding is added behind the raw value.
    EXPECT_EQ(back, typed(20, {1, 2, 3}));
}

TEST(PropertySet, StreamsInsideACompoundFile) {
    const Bytes stored = property_stream({section(rich_properties()), section({{1, typed(2, {0xE4, 0x04})}})});
    // The hex escape ends at the S only because S is no hex digit. A name that goes on with a
    // letter from A to F needs the literal split after the escape.
    const Bytes file = write_compound_file(compound({raw_stream("\x05SummaryInformation", stored)}));
    const CompoundFile read = read_compound_file(file);
    const auto* s = find_stream(read.parsed->root, {"\x05SummaryInformation"});
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(std::holds_alternative<PropertySetStream>(s->content));
    EXPECT_EQ(std::get<PropertySetStream>(s->content).sections.size(), 2u);
    // The stream went in raw and came back as a property set, so this also covers writing the
    // decoded form in place of the bytes.
    EXPECT_EQ(write_compound_file(read), file);
}

}  // namespace
}  // namespace tessark::test
