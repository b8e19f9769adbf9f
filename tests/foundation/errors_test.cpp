/*
 * Checks the display texts of errors and the limits on the messages a reader collects.
 * Notifications and diagnostics share a cut at 2000 characters and a cap of 1000 entries, but
 * treat overflow differently: a notification list counts what it drops, while a diagnostic list
 * gives its last place to a marker entry. Merging applies the same cap to the receiving list and
 * carries the counters over.
 */
#include <gtest/gtest.h>

#include "document/cad_error.hpp"
#include "document/notifications.hpp"

using namespace tessark;

TEST(CadError, DisplayTexts) {
    struct Case {
        CadError error;
        std::string_view text;
    };
    // Handles and checksums print as uppercase hex without leading zeros, so 6699 reads 0x1A2B and
    // 49345 reads 0xC0C1, while DXF codes print as signed decimals. The last kind has no prefix at
    // all.
    const Case cases[] = {
        {CadError::io("disk gone"), "IO error: disk gone"},
        {CadError::unsupported_version("Unknown"), "Unsupported CAD version: Unknown"},
        {CadError::compression("x"), "Compression error: x"},
        {CadError::parse("x"), "Parse error: x"},
        {CadError::invalid_dxf_code(-5), "Invalid DXF code: -5"},
        {CadError::invalid_handle(6699), "Invalid handle: 0x1A2B"},
        {CadError::object_not_found(0), "Object not found: handle 0x0"},
        {CadError::invalid_entity_type("X"), "Invalid entity type: X"},
        {CadError::checksum_mismatch(49345, 0), "CRC checksum mismatch: expected 0xC0C1, got 0x0"},
        {CadError::invalid_file_header("h"), "Invalid file header: h"},
        {CadError::invalid_file_format("f"), "Invalid file format: f"},
        {CadError::invalid_sentinel("s"), "Invalid sentinel: s"},
        {CadError::decompression("d"), "Decompression error: d"},
        {CadError::decryption("d"), "Decryption error: d"},
        {CadError::encoding("e"), "Encoding error: e"},
        {CadError::not_implemented("n"), "Not implemented: n"},
        {CadError::other("bare"), "bare"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error.to_string(), c.text);
    EXPECT_EQ(CadError::invalid_handle(0xFFFFFFFFFFFFFFFFull).to_string(), "Invalid handle: 0xFFFFFFFFFFFFFFFF");
}

namespace {
std::string repeat(std::string_view unit, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += unit;
    return s;
}
// UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts characters,
// provided the text is valid UTF-8.
std::size_t scalar_count(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
}  // namespace

TEST(Notifications, MessagesAreCutAtCharactersNotBytes) {
    NotificationList list;
    push_notification(list, NotificationKind::Info, repeat("a", 2000));
    push_notification(list, NotificationKind::Info, repeat("a", 2001));
    push_notification(list, NotificationKind::Info, repeat("\xC3\xA9", 2001));  // é, two bytes each
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.entries[0].message.size(), 2000u);
    EXPECT_EQ(list.entries[1].message, repeat("a", 2000) + "\xE2\x80\xA6 [message truncated]");
    // The 2000 kept characters are followed by the ellipsis and 20 more, so a cut message is
    // longer than the limit itself.
    EXPECT_EQ(scalar_count(list.entries[1].message), 2021u);
    EXPECT_EQ(list.entries[2].message, repeat("\xC3\xA9", 2000) + "\xE2\x80\xA6 [message truncated]");
    EXPECT_EQ(take_chars("h\xC3\xA9llo", 2), "h\xC3\xA9");
    EXPECT_EQ(take_chars("hi", 5), "hi");
}

TEST(Notifications, LimitCountsDroppedAndDroppedErrors) {
    NotificationList list;
    for (int i = 0; i < 1000; ++i) push_notification(list, NotificationKind::Info, "n");
    push_notification(list, NotificationKind::Error, "late error");
    push_notification(list, NotificationKind::Info, "late info");
    // The cap holds for errors too: a late one does not push out an earlier info entry, and is
    // counted in both counters.
    EXPECT_EQ(list.entries.size(), 1000u);
    EXPECT_EQ(list.dropped, 2u);
    EXPECT_EQ(list.dropped_errors, 1u);
}

TEST(Notifications, MergeAppliesTheReceiversLimitAndAddsCounters) {
    NotificationList into;
    for (int i = 0; i < 995; ++i) push_notification(into, NotificationKind::Info, "n");
    NotificationList other;
    for (int i = 0; i < 10; ++i)
        push_notification(other, i % 2 ? NotificationKind::Error : NotificationKind::Info, std::to_string(i));
    other.dropped = 3;
    other.dropped_errors = 2;
    // Five places are free, so messages 0 to 4 are taken in order and 5 to 9 are dropped. Those
    // add 5 to the 3 drops the other list already had.
    merge_notifications(into, std::move(other));
    EXPECT_EQ(into.entries.size(), 1000u);
    EXPECT_EQ(into.entries[995].message, "0");
    EXPECT_EQ(into.entries[999].message, "4");
    EXPECT_EQ(into.dropped, 5u + 3u);
    EXPECT_EQ(into.dropped_errors, 3u + 2u);  // 5, 7 and 9 were errors

    NotificationList saturated;
    saturated.dropped = UINT64_MAX;
    NotificationList more;
    more.dropped = 5;
    // Plain unsigned addition would wrap around to 4, so the counter has to stop at its maximum.
    merge_notifications(saturated, std::move(more));
    EXPECT_EQ(saturated.dropped, UINT64_MAX);
}

TEST(Diagnostics, ThousandthBecomesTheLimitEntry) {
    DiagnosticList list;
    for (int i = 0; i < 999; ++i)
        push_diagnostic(list, new_read_diagnostic("record-read-failed", DiagnosticArea::Objects, "m"));
    auto d = new_read_diagnostic("section-read-failed", DiagnosticArea::Objects, "last");
    d.handle = 5;
    // The thousandth diagnostic is itself not stored. The marker takes its place without its
    // handle or area, which leaves 999 real entries.
    push_diagnostic(list, d);
    ASSERT_EQ(list.entries.size(), 1000u);
    const auto& limit = list.entries.back();
    EXPECT_EQ(limit.code, "diagnostic-limit-reached");
    EXPECT_EQ(limit.message, "Additional reader diagnostics were omitted after the safety limit");
    EXPECT_EQ(limit.area, DiagnosticArea::Records);
    EXPECT_FALSE(limit.handle.has_value());
    // Once the marker stands, further diagnostics change nothing, so it remains the last entry and
    // appears once.
    push_diagnostic(list, d);
    EXPECT_EQ(list.entries.size(), 1000u);
    EXPECT_EQ(list.entries.back().code, "diagnostic-limit-reached");
    // The message is cut when the diagnostic is created, before it enters a list.
    auto cut = new_read_diagnostic("c", DiagnosticArea::Header, repeat("x", 2001));
    EXPECT_EQ(scalar_count(cut.message), 2021u);
}
