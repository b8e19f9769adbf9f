#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessark {

enum class NotificationKind : std::uint8_t { NotSupported, Info, Error };

struct Notification {
    std::string message;
    NotificationKind kind = NotificationKind::Info;
    bool operator==(const Notification&) const = default;
};

// Reader notes, bounded so that a badly damaged file cannot make the reader
// spend unbounded memory on reports.
struct NotificationList {
    static constexpr std::size_t kLimit = 1000;
    std::vector<Notification> entries;
    std::uint64_t dropped = 0;
    std::uint64_t dropped_errors = 0;
};

void push_notification(NotificationList& list, NotificationKind kind, std::string message);
void merge_notifications(NotificationList& into, NotificationList other);

// Where a diagnostic arose.
enum class DiagnosticArea : std::uint8_t {
    FileHeader = 0,
    Classes = 1,
    Header = 2,
    Handles = 3,
    Objects = 4,
    Records = 5,
    DxfSections = 6,
};

struct ReadDiagnostic {
    std::optional<std::uint64_t> position;
    std::optional<std::uint64_t> line;
    std::optional<std::uint64_t> handle;
    std::string code;
    std::string message;
    std::optional<std::string> section;
    std::optional<std::string> location_kind;  // "object-section-byte" or "file-byte"
    std::optional<std::string> record_name;
    DiagnosticArea area = DiagnosticArea::Records;
    bool operator==(const ReadDiagnostic&) const = default;
};

struct DiagnosticList {
    static constexpr std::size_t kLimit = 1000;  // 999 real entries and the closing limit entry
    std::vector<ReadDiagnostic> entries;
};

ReadDiagnostic new_read_diagnostic(std::string code, DiagnosticArea area, std::string message);
void push_diagnostic(DiagnosticList& list, ReadDiagnostic diagnostic);

// The first n Unicode scalar values of a UTF-8 text (the whole text when shorter).
std::string take_chars(std::string_view text, std::size_t n);

// Cuts a message longer than 2000 characters and marks it as truncated.
std::string cut_message(std::string message);

}  // namespace tessark
