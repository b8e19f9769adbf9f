#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/cad_error.hpp"
#include "document/document.hpp"
#include "document/notifications.hpp"
#include "document/version.hpp"
#include "io/dwg/reader_records.hpp"
#include "io/dwg/sections/handle_reader.hpp"

namespace tessark {

// What the document builder needs to decode the object records: the bytes of
// "AcDb:AcDbObjects", the object map with offsets from the start of those
// bytes, the drawing's text encoding, its layout family and its version.
struct ObjectSectionReader {
    std::vector<std::uint8_t> bytes;
    ObjectHandleMap handle_map;
    Encoding encoding = Encoding::Windows1252;
    FormatFamily format_family = FormatFamily::AC15;
    DwgVersion version = DwgVersion::Unknown;
};

// The summary returned beside the document.
struct ReadReport {
    std::string version;
    DiagnosticList diagnostics;
    std::uint64_t sections_extracted = 0;  // of "AcDb:Handles" and "AcDb:AcDbObjects"
    std::uint64_t handle_count = 0;
    std::uint64_t records_read = 0;
    std::uint64_t records_skipped = 0;
    // Entities other than block brackets, attributes and vertices that the
    // file lists: the larger of its object map's entity records and the
    // entries of its blocks' entity lists.
    std::uint64_t entities_listed = 0;
    std::uint64_t entity_count = 0;
    std::uint64_t object_count = 0;
    std::uint64_t table_entry_count = 0;
    std::uint64_t error_count = 0;
    bool failsafe = false;
    bool file_header_read = false;
    bool objects_built = false;
    std::uint8_t maintenance_version = 0;
};

// The result of a read: the document, its report, and the objects section
// with its object map, kept for the document builder when one was extracted.
// Object records are not decoded by the reader itself: `records_read` stays 0
// and `objects_built` false until the builder has run on `object_section`.
struct DwgReadResult {
    Document document;
    ReadReport report;
    std::optional<ObjectSectionReader> object_section;
};

// Reads a DWG file of any version from AC1012 to AC1032. Only a failure
// before the sections (version code, file header, page or section map) is an
// error; then the notifications stay in the reader. With the failsafe flag
// such a failure gives the default document instead.
Result<DwgReadResult> read_dwg(DwgReader& reader);

// The version code and its layout family: "AC10" or "AD10" and a pair of
// 12, 14, 15, 18, 21, 24, 27 or 32; anything else is UnsupportedVersion with
// the code's text.
Result<FormatFamily> accept_version_code(std::string_view version_text);

// Notes a failure: an Error notification and a diagnostic with the same message.
void report_section_failure(NotificationList& notifications, DiagnosticList& diagnostics, std::string code,
                            DiagnosticArea area, std::optional<std::string> section, std::string message);

// Appends a block of diagnostics (the builder's) in their order, never beyond
// the list's limit: the limit entry closes the list as push_diagnostic does.
void append_diagnostics(DiagnosticList& list, std::vector<ReadDiagnostic> block);

ReadReport build_read_report(const Document& doc, std::uint64_t sections_extracted, std::uint64_t handle_count,
                             std::uint64_t records_read, std::uint64_t records_skipped, bool objects_built,
                             bool failsafe, bool file_header_read, DiagnosticList diagnostics);

Result<ObjectSectionReader> new_object_section_reader(std::vector<std::uint8_t> bytes, DwgVersion version,
                                                      ObjectHandleMap handle_map, Encoding encoding);


}  // namespace tessark
