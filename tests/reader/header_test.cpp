/*
 * Checks that drawing header variables survive a write and read in each listed format version, and
 * that damaged sections give defined results. variable_data writes the variables as a bit stream,
 * frame wraps it in sentinel and size, and read_header_section decodes the result. Because
 * versions store different variables, expected_after_read reduces the sample to what a version can
 * return. The other tests cover the packed flags word, date splitting, colour conversion, frame
 * checks and a corrupted string size.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "io/dwg/container/file_header_ac18.hpp"
#include "io/dwg/sections/header_reader.hpp"
#include "io/dwg/sections/header_variable_order.hpp"

using namespace tessark;

namespace {

// A version belongs here only if format_family_of knows it, since variable_data dereferences that
// result.
constexpr DwgVersion kAllVersions[] = {DwgVersion::AC1012, DwgVersion::AC1014, DwgVersion::AC1015,
                                       DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                                       DwgVersion::AC1027, DwgVersion::AC1032};

std::vector<std::uint8_t> variable_data(DwgVersion version, const HeaderVariables& h) {
    const FormatFamily family = *format_family_of(version);
    HeaderStreamWriter w = new_header_stream_writer(family, version, Encoding::Windows1252);
    // The size field has to be reserved before any variable is written, because it occupies the
    // first four bytes of the merged result. The damaged-size test overwrites exactly those bytes.
    if (w.is_merged()) w.merged()->reserve_size_field();
    write_header_variables(w, version, h);
    if (w.is_merged()) return w.merged()->merge_streams();
    // The variables are written bit by bit and need not end on a byte boundary, so the last byte
    // is completed before the buffer is taken.
    w.plain()->align_to_byte();
    return w.plain()->take_buffer();
}

// Sentinel, size word(s), data, CRC placeholder and end sentinel.
std::vector<std::uint8_t> frame(std::vector<std::uint8_t> data, bool high_word) {
    std::vector<std::uint8_t> s;
    s.reserve(data.size() + 64);
    for (std::uint8_t b : kHeaderStartSentinel) s.push_back(b);
    // Least significant byte first: 300 bytes of data give 2C 01 00 00.
    for (int k = 0; k < 4; ++k) s.push_back(static_cast<std::uint8_t>(data.size() >> (8 * k)));
    // The reader works out from version and maintenance number whether these four bytes exist. If
    // the caller's choice differs, the data is read from the wrong offset.
    if (high_word) s.insert(s.end(), 4, 0);
    s.insert(s.end(), data.begin(), data.end());
    s.insert(s.end(), 18, 0);
    return s;
}

// One sample serves all versions. A variable added here that some version does not store, or
// stores in a reduced form, also needs a line in expected_after_read, or the round-trip comparison
// fails for that version.
HeaderVariables sample_header() {
    HeaderVariables h;
    h.REQUIREDVERSIONS = 0x1234;
    h.DIMASO = 0;
    h.ORTHOMODE = 1;
    h.BLIPMODE = 1;
    h.SKPOLY = 1;
    h.ATTREQ = 0;
    h.DELOBJ = 0;
    h.DRAGMODE = 1;
    h.LUNITS = 4;
    h.OSMODE = -3;
    h.COORDS = 1;
    h.PICKSTYLE = 3;
    h.USERI3 = -77;
    h.LTSCALE = 2.5;
    h.CELTSCALE = 0.25;
    h.MENU = "acad";
    // Split into days and milliseconds, this is 2454762 days and 0.75 * 86,400,000 = 64,800,000
    // ms, so it comes back exactly.
    h.TDCREATE = 2454762.75;
    h.TDINDWG = 0.5;
    h.CECOLOR = Color::index(3);
    h.HANDSEED = 0x1FAF;
    h.clayer_handle = 0x10;
    h.CMATERIAL = 0x96;
    h.dimstyle_handle = 0x27;
    h.PSVPSCALE = 3.0;
    h.PEXTMIN = {1, 2, 3};
    h.PLIMMAX = {420, 297};
    h.pucsorthoref_handle = 0x55;
    h.PUCSORTHOVIEW = 2;
    h.EXTMIN = {-10, -20, 0};
    h.EXTMAX = {100, 200, 5};
    h.UCSORTHOVIEW = 1;
    h.DIMPOST = "<> mm";
    h.DIMAPOST = "[]";
    h.DIMBLK = "ARCHTICK";
    h.DIMTOL = 1;
    h.DIMALTD = 3;
    h.DIMTOLJ = 2;
    h.DIMTAD = 1;
    h.DIMTDEC = 2;
    h.dimtxsty_handle = 0x11;
    h.DIMTXT = 2.5;
    h.DIMALTRND = 0.5;
    h.DIMCLRD = Color::index(1);
    h.DIMFRAC = 2;
    h.DIMDSEP = U',';
    h.DIMUPT = 1;
    h.dimltype_handle = 0x14;
    h.DIMLWD = -1;
    h.block_control_handle = 1;
    h.layer_control_handle = 2;
    h.vp_ent_hdr_control_handle = 0xB;
    h.named_objects_dictionary_handle = 0xC;
    h.HYPERLINKBASE = "http://base";
    h.layout_dictionary_handle = 0x1A;
    h.material_dictionary_handle = 0x5E;
    h.visualstyle_dictionary_handle = 0x7A;
    h.CELWEIGHT = 9;
    h.ENDCAPS = 2;
    h.JOINSTYLE = 1;
    h.LWDISPLAY = 1;
    h.XEDIT = 0;
    h.OLESTARTUP = 1;
    h.INSUNITS = 4;
    h.CEPSNTYPE = 3;  // carries one extra handle
    h.FINGERPRINTGUID = "{FDEAD578-A652-11D2-9A35-0060089B3A3F}";
    h.SORTENTS = 300;  // stored as its low byte
    h.OBSCOLOR = 12;
    h.PROJECTNAME = "Projekt";
    h.model_space_block_handle = 0x1F;
    h.continuous_linetype_handle = 0x16;
    h.CAMERADISPLAY = 1;
    h.LENSLENGTH = 35.0;
    h.LOFTNORMALS = 3;
    h.LATITUDE = 52.5;
    h.TIMEZONE = 1000;
    h.SHADOWPLANELOCATION = -1.5;
    return h;
}

// What a read gives back: fields of other versions stay at their defaults,
// and stored forms (low bytes, 0/1 flags) apply.
HeaderVariables expected_after_read(DwgVersion v, HeaderVariables h) {
    const HeaderVariables d;
    using enum DwgVersion;
    // Comparing versions with < and <= relies on the enumerators being declared from oldest to
    // newest.
    const bool r13_r14 = v <= AC1014;
    if (v < AC1027) h.REQUIREDVERSIONS = d.REQUIREDVERSIONS;
    if (!r13_r14) {
        h.BLIPMODE = d.BLIPMODE, h.ATTREQ = d.ATTREQ, h.ATTDIA = d.ATTDIA, h.DELOBJ = d.DELOBJ;
        h.DRAGMODE = d.DRAGMODE, h.OSMODE = d.OSMODE, h.COORDS = d.COORDS, h.PICKSTYLE = d.PICKSTYLE;
        h.DIMBLK = d.DIMBLK;
    }
    // The comma joins both assignments into one statement, so the condition covers both. With a
    // semicolon instead, the second would be reset for every version.
    if (v > AC1015) h.viewport_entity_header_handle = d.viewport_entity_header_handle, h.vp_ent_hdr_control_handle = d.vp_ent_hdr_control_handle;
    if (v < AC1015) {
        h.PSVPSCALE = d.PSVPSCALE, h.pucsorthoref_handle = d.pucsorthoref_handle, h.PUCSORTHOVIEW = d.PUCSORTHOVIEW;
        h.UCSORTHOVIEW = d.UCSORTHOVIEW, h.DIMALTRND = d.DIMALTRND, h.DIMFRAC = d.DIMFRAC, h.DIMDSEP = d.DIMDSEP;
        h.DIMLWD = d.DIMLWD, h.HYPERLINKBASE = d.HYPERLINKBASE, h.layout_dictionary_handle = d.layout_dictionary_handle;
        h.CELWEIGHT = d.CELWEIGHT, h.ENDCAPS = d.ENDCAPS, h.JOINSTYLE = d.JOINSTYLE, h.LWDISPLAY = d.LWDISPLAY;
        h.XEDIT = d.XEDIT, h.OLESTARTUP = d.OLESTARTUP, h.INSUNITS = d.INSUNITS, h.CEPSNTYPE = d.CEPSNTYPE;
        h.FINGERPRINTGUID = d.FINGERPRINTGUID;
    }
    if (v < AC1018) {
        h.material_dictionary_handle = d.material_dictionary_handle, h.SORTENTS = d.SORTENTS;
        h.OBSCOLOR = d.OBSCOLOR, h.PROJECTNAME = d.PROJECTNAME;
    } else {
        // 300 is 0x12C, so its low byte 0x2C, or 44, comes back.
        h.SORTENTS = 300 & 0xFF;
    }
    if (v < AC1021) {
        h.CMATERIAL = d.CMATERIAL, h.dimltype_handle = d.dimltype_handle;
        h.visualstyle_dictionary_handle = d.visualstyle_dictionary_handle, h.CAMERADISPLAY = d.CAMERADISPLAY;
        h.LENSLENGTH = d.LENSLENGTH, h.LOFTNORMALS = d.LOFTNORMALS, h.LATITUDE = d.LATITUDE;
        h.TIMEZONE = d.TIMEZONE, h.SHADOWPLANELOCATION = d.SHADOWPLANELOCATION;
    }
    return h;
}

}  // namespace

TEST(HeaderSection, EveryVersionReadsBackWhatTheSharedOrderWrites) {
    const HeaderVariables h = sample_header();
    for (DwgVersion v : kAllVersions) {
        SCOPED_TRACE(display_dwg_version(v));
        // The maintenance number may change the frame but not the variables, so the same
        // expectation holds for 0 and 30.
        for (std::uint8_t maintenance : {std::uint8_t{0}, std::uint8_t{30}}) {
            const bool high = has_high_size_word(v, maintenance);
            const auto section = frame(variable_data(v, h), high);
            auto read = read_header_section(section, v, maintenance, Encoding::Windows1252);
            ASSERT_TRUE(read.has_value()) << read.error().to_string();
            EXPECT_EQ(*read, expected_after_read(v, h));
        }
    }
}

TEST(HeaderSection, DefaultsGiveTheKnownFlagsWordAndDatesSplitIntoDaysAndMilliseconds) {
    // LWDISPLAY and XEDIT are stored inverted. Of the two bits in 0x600 only 0x200 is set in
    // 0x2A1F, which reads back as LWDISPLAY 0 and XEDIT 1; switching both variables on clears both
    // bits. This is also why all-zero section data yields 1 for each.
    EXPECT_EQ(header_flags_word(HeaderVariables{}), 0x2A1Fu);
    HeaderVariables shown;
    shown.LWDISPLAY = 1;
    shown.XEDIT = 1;
    EXPECT_EQ(header_flags_word(shown) & 0x600u, 0u);
    HeaderVariables back;
    apply_header_flags_word(back, 0x2A1F);
    EXPECT_EQ(back.CELWEIGHT, 31);  // the five-bit index
    EXPECT_EQ(back.XEDIT, 1);
    EXPECT_EQ(back.EXTNAMES, 1);
    EXPECT_EQ(back.PSTYLEMODE, 1);
    EXPECT_EQ(back.LWDISPLAY, 0);
    EXPECT_EQ(split_header_date(100.75).days, 100);
    EXPECT_EQ(split_header_date(100.75).milliseconds, 64'800'000);
    // The day count is cut toward zero, so both parts of a negative date carry the sign: -2 days
    // and -0.5 * 86,400,000 ms.
    EXPECT_EQ(split_header_date(-2.5).days, -2);
    EXPECT_EQ(split_header_date(-2.5).milliseconds, -43'200'000);
    // Dates without a usable int32 day count still give a defined result: NaN becomes 0 and a huge
    // value stops at the int32 maximum.
    EXPECT_EQ(split_header_date(std::numeric_limits<double>::quiet_NaN()).days, 0);
    EXPECT_EQ(split_header_date(1e300).days, std::numeric_limits<std::int32_t>::max());
    // Whole milliseconds come back exactly: the day fraction is rounded.
    for (std::int32_t ms : {0, 1, 999, 43'200'001, 70'406'233, 86'399'999}) {
        // Near 2454762 neighbouring doubles are about 0.04 ms apart, so the recovered value can
        // land just below the whole millisecond, and truncating it would lose one.
        const double date = 2454762.0 + static_cast<double>(ms) / 86'400'000.0;
        EXPECT_EQ(split_header_date(date).days, 2454762) << ms;
        EXPECT_EQ(split_header_date(date).milliseconds, ms) << ms;
    }
    // The fraction gives about 86,399,999.99 ms, which rounds to a whole day. It has to be carried
    // into the day count to keep the milliseconds below 86,400,000.
    EXPECT_EQ(split_header_date(9.9999999999).days, 10);  // rounds up into the next day
    EXPECT_EQ(split_header_date(9.9999999999).milliseconds, 0);

    EXPECT_EQ(intersection_color(257), Color::none());
    // Numbers outside the index range still give a colour: 300 becomes index 7, while -300 becomes
    // 255.
    EXPECT_EQ(intersection_color(300), Color::index(7));
    EXPECT_EQ(intersection_color(-300), Color::index(255));
    EXPECT_EQ(intersection_color(0), Color::by_block());

}

TEST(HeaderSection, ZeroDataDecodesFromZeroBitsAndFramesAreChecked) {
    // 36 bytes: sentinel, size 0 and 16 more bytes.
    std::vector<std::uint8_t> s(kHeaderStartSentinel, kHeaderStartSentinel + 16);
    s.resize(36, 0);
    auto read = read_header_section(s, DwgVersion::AC1015, 0, Encoding::Windows1252);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->LTSCALE, 0.0);
    EXPECT_EQ(read->MENU, "");
    EXPECT_EQ(read->HANDSEED, 0u);
    EXPECT_EQ(read->CECOLOR, Color::by_block());
    EXPECT_EQ(read->LWDISPLAY, 1);
    EXPECT_EQ(read->XEDIT, 1);
    EXPECT_EQ(read->SORTENTS, HeaderVariables{}.SORTENTS);  // not an AC1015 variable

    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string error;
    };
    std::vector<std::uint8_t> bad_sentinel = s;
    bad_sentinel[3] ^= 1;
    std::vector<std::uint8_t> negative = s;
    // Offset 16 is the size word, right after the sentinel. It is taken as signed, so 0x80000000
    // is reported as -2147483648.
    store_u32_le(negative.data() + 16, 0x80000000u);
    std::vector<std::uint8_t> overlong = s;
    // The 16 sentinel bytes and 4 size bytes leave 36 - 20 = 16 bytes, so 17 is one too many.
    store_u32_le(overlong.data() + 16, 17);
    const Case cases[] = {
        {std::vector<std::uint8_t>(s.begin(), s.begin() + 35), "Parse error: Header section too short"},
        {bad_sentinel, "Invalid sentinel: Header section start sentinel mismatch"},
        {negative, "Parse error: Header section size -2147483648 does not fit the 36-byte section"},
        {overlong, "Parse error: Header section size 17 does not fit the 36-byte section"},
    };
    for (const Case& c : cases) {
        auto r = read_header_section(c.bytes, DwgVersion::AC1015, 0, Encoding::Windows1252);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().to_string(), c.error);
    }
    EXPECT_EQ(read_header_section(s, DwgVersion::Unknown, 0, Encoding::Windows1252).error().to_string(),
              "Unsupported CAD version: Unknown");
}

TEST(HeaderSection, DamagedStringStreamSizeGivesEmptyTextsNotAWildRead) {
    const HeaderVariables h = sample_header();
    // Three values no larger than the size field's own 32 bits, and one far past the end of the
    // data.
    for (std::uint32_t end_bits : {0u, 1u, 32u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(end_bits);
        // Built anew on each pass, so one damaged size does not carry over into the next.
        auto data = variable_data(DwgVersion::AC1024, h);
        store_u32_le(data.data(), end_bits);
        auto read = read_header_section(frame(data, false), DwgVersion::AC1024, 0, Encoding::Windows1252);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->MENU, "");
        EXPECT_EQ(read->FINGERPRINTGUID, "");
        EXPECT_EQ(read->LTSCALE, h.LTSCALE);  // the data stream is unaffected
    }
}
