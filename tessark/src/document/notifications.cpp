/*
 * Bounds what a reader can report, both in the length of a text and in the number of entries.
 * Notifications past their limit are counted by push_notification, while diagnostics past theirs
 * leave one closing entry and no count. Both kinds of message are shortened by cut_message, which
 * counts characters through take_chars.
 */
#include "document/notifications.hpp"

#include <limits>

namespace tessark {
namespace {

constexpr std::size_t kMessageLimit = 2000;

// Tests the room left before adding, so the sum cannot wrap: at two below the maximum, adding 5
// gives the maximum.
void add_saturating(std::uint64_t& value, std::uint64_t add) {
    value = (std::numeric_limits<std::uint64_t>::max() - value < add) ? std::numeric_limits<std::uint64_t>::max()
                                                                       : value + add;
}

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string take_chars(std::string_view text, std::size_t n) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (count == n) return std::string(text.substr(0, i));
        // Steps over a lead byte and then its continuation bytes, so a cut never splits a
        // character.
        ++i;
        while (i < text.size() && is_continuation(static_cast<unsigned char>(text[i]))) ++i;
        ++count;
    }
    return std::string(text);
}

std::string cut_message(std::string message) {
    // Fast path: a text of at most 2000 bytes has at most 2000 characters.
    if (message.size() <= kMessageLimit) return message;
    std::string head = take_chars(message, kMessageLimit);
    // More than 2000 bytes may still be few characters: 1500 two-byte ones make 3000 bytes and
    // return unchanged.
    if (head.size() == message.size()) return message;
    // The mark comes on top of the 2000 characters. Cutting the result again, as a merge does,
    // keeps the same 2000 and adds the same mark.
    head += "\xE2\x80\xA6 [message truncated]";
    return head;
}

void push_notification(NotificationList& list, NotificationKind kind, std::string message) {
    if (list.entries.size() >= NotificationList::kLimit) {
        add_saturating(list.dropped, 1);
        if (kind == NotificationKind::Error) add_saturating(list.dropped_errors, 1);
        return;
    }
    list.entries.push_back(Notification{cut_message(std::move(message)), kind});
}

void merge_notifications(NotificationList& into, NotificationList other) {
    for (auto& n : other.entries) push_notification(into, n.kind, std::move(n.message));
    // The loop has already counted the entries that did not fit; this adds those lost earlier.
    // Merging 20 entries into 990, with 5 dropped before, adds 10 + 5.
    add_saturating(into.dropped, other.dropped);
    add_saturating(into.dropped_errors, other.dropped_errors);
}

ReadDiagnostic new_read_diagnostic(std::string code, DiagnosticArea area, std::string message) {
    ReadDiagnostic d;
    d.code = std::move(code);
    d.area = area;
    d.message = cut_message(std::move(message));
    return d;
}

void push_diagnostic(DiagnosticList& list, ReadDiagnostic diagnostic) {
    if (list.entries.size() >= DiagnosticList::kLimit) return;
    // The last slot is reserved, so the 1000th diagnostic is replaced by the limit entry and later
    // ones are ignored.
    if (list.entries.size() == DiagnosticList::kLimit - 1) {
        list.entries.push_back(new_read_diagnostic("diagnostic-limit-reached", DiagnosticArea::Records,
                                                   "Additional reader diagnostics were omitted after the safety limit"));
        return;
    }
    list.entries.push_back(std::move(diagnostic));
}

}  // namespace tessark
