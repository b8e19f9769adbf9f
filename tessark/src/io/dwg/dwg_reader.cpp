#include "io/dwg/dwg_reader.hpp"

#include "io/dwg/dwg_document_builder/dwg_document_builder.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "entities/entity.hpp"
#include "io/dwg/container_ac18.hpp"
#include "io/dwg/container_ac21.hpp"
#include "io/dwg/data_store.hpp"
#include "io/dwg/dwg_stream_readers/classes_reader.hpp"
#include "io/dwg/dwg_stream_readers/header_reader.hpp"
#include "io/dwg/dwg_stream_writers/classes_writer.hpp"
#include "io/dwg/dwg_stream_writers/header_writer.hpp"
#include "io/dwg/file_header_ac18.hpp"
#include "io/dwg/file_header_flat.hpp"
#include "io/dwg/post_read_fixups.hpp"
#include "io/dwg/preview.hpp"
#include "io/dwg/section_reader.hpp"
#include "io/dwg/small_sections.hpp"
#include "platform/encoding.hpp"
#include "platform/files.hpp"

namespace tessark {

namespace {

constexpr std::string_view kClasses = "AcDb:Classes";
constexpr std::string_view kHeader = "AcDb:Header";
constexpr std::string_view kHandles = "AcDb:Handles";
constexpr std::string_view kObjects = "AcDb:AcDbObjects";
constexpr std::string_view kDataStore = "AcDb:AcDsPrototype_1b";
constexpr std::string_view kTemplate = "AcDb:Template";
constexpr std::string_view kSummaryInfo = "AcDb:SummaryInfo";

std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

Result<std::string> read_version_text(DwgReader& reader) {
    auto bytes = read_exact_at(reader, 0, 6);
    if (!bytes) return fail(bytes.error());
    return platform::decode(Encoding::Utf8, std::span<const std::uint8_t>(*bytes));
}

// The file-header step of the version's layout.
Status read_file_header(DwgReader& reader, DwgFileHeader& header) {
    switch (header.format_family) {
        case FormatFamily::AC12:
        case FormatFamily::AC15: return read_file_header_flat(reader, header);
        case FormatFamily::AC18:
        case FormatFamily::AC24: return read_paged_file_header_ac18(reader, header);
        case FormatFamily::AC21: {
            if (reader.file == nullptr) return fail(CadError::io("no file is open"));
            reader.file->clear();
            reader.file->seekg(6, std::ios::beg);
            if (!*reader.file) {
                reader.file->clear();
                return fail(CadError::io("seek to offset 6 failed"));
            }
            if (auto s = read_file_header_fields_ac18(*reader.file, header); !s) return s;
            return read_file_header_ac21(reader, header);
        }
    }
    return fail(CadError::unsupported_version(header.version_text));
}

// The preview image at the file header's address, or none on any damage.
std::optional<PreviewImage> read_preview_at(DwgReader& reader, std::uint32_t address) {
    if (static_cast<std::int32_t>(address) <= 0) return std::nullopt;
    auto head = read_exact_at(reader, address, 20);
    if (!head || !std::equal(head->begin(), head->begin() + 16, kPreviewStartSentinel)) return std::nullopt;
    const std::uint32_t size = load_u32_le(head->data() + 16);
    if (size < 1 || size > kPreviewMaxSize) return std::nullopt;
    auto bytes = read_exact_at(reader, address, static_cast<std::size_t>(size) + 36);
    if (!bytes) return std::nullopt;
    return read_preview(*bytes, address);
}

// A flat file's object map gives absolute offsets. When it places records
// before the located start of the objects section (a section layout that the
// start rule does not cover), the section is taken from the first record on,
// up to the handle map, so that no record is cut off.
void widen_flat_objects(DwgFileHeader& header, const ObjectHandleMap& map) {
    if (map.empty()) return;
    const auto objects = header.locators.find(std::string(kObjects));
    const auto handles = header.locators.find(std::string(kHandles));
    std::int64_t end = 0;
    if (objects != header.locators.end()) end = objects->second.offset + objects->second.size;
    else if (handles != header.locators.end()) end = handles->second.offset;
    else return;
    std::int64_t first = std::numeric_limits<std::int64_t>::max();
    for (const auto& [handle, offset] : map) first = std::min(first, offset);
    const std::int64_t start = objects != header.locators.end() ? objects->second.offset : end;
    if (first < 0 || first >= start || first >= end) return;
    header.locators.insert_or_assign(std::string(kObjects), SectionLocation{first, end - first});
    header.objects_offset = first;
}

// A header or classes section that decoded but whose CRC or end sentinel is
// wrong: noted, the data kept.
void note_frame_damage(DwgReader& reader, DiagnosticList& diagnostics, std::span<const std::uint8_t> bytes,
                       DwgVersion version, std::uint8_t maintenance_version, std::string_view section,
                       const std::uint8_t (&end_sentinel)[16], DiagnosticArea area, const char* code) {
    if (auto st = check_sized_section_frame(bytes, version, maintenance_version, end_sentinel); !st)
        report_section_failure(reader.notifications, diagnostics, code, area, std::string(section),
                               fmt::format("Section {} is damaged: {}", section, st.error().to_string()));
}

Result<DwgReadResult> failsafe_document(DwgReader& reader, DiagnosticList diagnostics, const CadError& error) {
    report_section_failure(reader.notifications, diagnostics, "file-header-read-failed", DiagnosticArea::FileHeader,
                           std::nullopt,
                           fmt::format("Failsafe: file header read failed, returning partial document: {}",
                                       error.to_string()));
    DwgReadResult result{new_document(), {}, std::nullopt};
    merge_notifications(result.document.notifications, std::exchange(reader.notifications, NotificationList{}));
    result.report = build_read_report(result.document, 0, 0, 0, 0, false, true, false, std::move(diagnostics));
    return result;
}

}  // namespace

Result<FormatFamily> accept_version_code(std::string_view text) {
    if (text.size() == 6 && (text.starts_with("AC10") || text.starts_with("AD10"))) {
        const std::string_view pair = text.substr(4);
        if (pair == "12" || pair == "14") return FormatFamily::AC12;
        if (pair == "15") return FormatFamily::AC15;
        if (pair == "18") return FormatFamily::AC18;
        if (pair == "21") return FormatFamily::AC21;
        if (pair == "24" || pair == "27" || pair == "32") return FormatFamily::AC24;
    }
    return fail(CadError::unsupported_version(std::string(text)));
}

void report_section_failure(NotificationList& notifications, DiagnosticList& diagnostics, std::string code,
                            DiagnosticArea area, std::optional<std::string> section, std::string message) {
    push_notification(notifications, NotificationKind::Error, message);
    ReadDiagnostic d = new_read_diagnostic(std::move(code), area, std::move(message));
    if (section) d.section = std::move(section);
    push_diagnostic(diagnostics, std::move(d));
}

void append_diagnostics(DiagnosticList& list, std::vector<ReadDiagnostic> block) {
    for (ReadDiagnostic& d : block) {
        if (list.entries.size() >= DiagnosticList::kLimit) break;
        push_diagnostic(list, std::move(d));
    }
}

ReadReport build_read_report(const Document& doc, std::uint64_t sections_extracted, std::uint64_t handle_count,
                             std::uint64_t records_read, std::uint64_t records_skipped, bool objects_built,
                             bool failsafe, bool file_header_read, DiagnosticList diagnostics) {
    ReadReport r;
    r.version = std::string(display_dwg_version(doc.version));
    r.diagnostics = std::move(diagnostics);
    r.sections_extracted = sections_extracted;
    r.handle_count = handle_count;
    r.records_read = records_read;
    r.records_skipped = records_skipped;
    r.entity_count = count_drawn_entities(doc);
    r.object_count = doc.objects.size();
    r.table_entry_count = doc.layers.size() + doc.line_types.size() + doc.text_styles.size() +
                          doc.block_records.size() + doc.dim_styles.size() + doc.app_ids.size() + doc.views.size() +
                          doc.vports.size() + doc.ucss.size() + doc.vp_ent_headers.size();
    std::uint64_t errors = 0;
    for (const Notification& n : doc.notifications.entries)
        if (n.kind == NotificationKind::Error) ++errors;
    r.error_count = add_saturating(errors, doc.notifications.dropped_errors);
    r.failsafe = failsafe;
    r.file_header_read = file_header_read;
    r.objects_built = objects_built;
    r.maintenance_version = doc.maintenance_version;
    return r;
}

Result<ObjectSectionReader> new_object_section_reader(std::vector<std::uint8_t> bytes, DwgVersion version,
                                                      ObjectHandleMap handle_map, Encoding encoding) {
    auto family = format_family_of(version);
    if (version == DwgVersion::Unknown || !family) return fail(CadError::unsupported_version("Unknown"));
    return ObjectSectionReader{std::move(bytes), std::move(handle_map), encoding, *family, version};
}

Result<DwgReadResult> read_dwg(DwgReader& reader) {
    // 1. Start.
    const bool perf = perf_enabled();
    const double t0 = platform::monotonic_ms();
    DiagnosticList diagnostics;
    report_progress(reader, 0);
    const double t1 = platform::monotonic_ms();

    // 2. Version code, 3. file header.
    DwgFileHeader header;
    {
        auto text = read_version_text(reader);
        if (!text) {
            if (reader.failsafe) return failsafe_document(reader, std::move(diagnostics), text.error());
            return fail(text.error());
        }
        // The text comes from the file: control characters are escaped
        // before it reaches any message.
        header.version_text = escape_control_characters(*text);
        auto family = accept_version_code(header.version_text);
        if (!family) {
            if (reader.failsafe) return failsafe_document(reader, std::move(diagnostics), family.error());
            return fail(family.error());
        }
        header.format_family = *family;
        push_notification(reader.notifications, NotificationKind::Info,
                          fmt::format("Reading DWG file version: {} ({})", header.version_text,
                                      display_format_family(header.format_family)));
        if (auto s = read_file_header(reader, header); !s) {
            if (reader.failsafe) return failsafe_document(reader, std::move(diagnostics), s.error());
            return fail(s.error());
        }
    }
    // 4.
    if (perf)
        write_perf_line(fmt::format("[perf] dwg-read header={:.1f}ms sections={} pages={}\n",
                                    platform::monotonic_ms() - t1, header.sections.size(), header.page_map.size()));

    // 5. The document.
    const auto version = static_cast<DwgVersion>(parse_dwg_version(header.version_text));
    report_progress(reader, 20);
    DwgReadResult result{new_document(), {}, std::nullopt};
    Document& doc = result.document;
    doc.version = version;
    doc.source_version = static_cast<std::uint8_t>(version);
    doc.maintenance_version = header.maintenance_version;
    const Encoding encoding = encoding_for_code_page(header.code_page);

    // 6. Classes.
    std::uint64_t sections_read = 0;
    if (auto bytes = extract_section(reader, kClasses, header); !bytes) {
        report_section_failure(reader.notifications, diagnostics, "classes-extract-failed", DiagnosticArea::Classes,
                               std::string(kClasses),
                               fmt::format("Failed to extract classes section: {}", bytes.error().to_string()));
    } else if (auto classes = read_classes_section(*bytes, version, header.maintenance_version, encoding); !classes) {
        report_section_failure(reader.notifications, diagnostics, "classes-decode-failed", DiagnosticArea::Classes,
                               std::string(kClasses),
                               fmt::format("Failed to read classes: {}", classes.error().to_string()));
    } else {
        ++sections_read;
        note_frame_damage(reader, diagnostics, *bytes, version, header.maintenance_version, kClasses,
                          kClassesEndSentinel, DiagnosticArea::Classes, "classes-frame-damaged");
        doc.classes = std::move(*classes);
    }
    report_progress(reader, 30);

    // 7. Header variables.
    if (auto bytes = extract_section(reader, kHeader, header); !bytes) {
        report_section_failure(reader.notifications, diagnostics, "header-extract-failed", DiagnosticArea::Header,
                               std::string(kHeader),
                               fmt::format("Failed to extract header section: {}", bytes.error().to_string()));
    } else if (auto vars = read_header_section(*bytes, version, header.maintenance_version, encoding); !vars) {
        report_section_failure(reader.notifications, diagnostics, "header-decode-failed", DiagnosticArea::Header,
                               std::string(kHeader),
                               fmt::format("Failed to read header: {}", vars.error().to_string()));
    } else {
        ++sections_read;
        note_frame_damage(reader, diagnostics, *bytes, version, header.maintenance_version, kHeader,
                          kHeaderEndSentinel, DiagnosticArea::Header, "header-frame-damaged");
        doc.header = std::move(*vars);
    }
    doc.header.DWGCODEPAGE = std::string(code_page_name(header.code_page));
    // The measurement system lives in the template section; a file without
    // one (or with a damaged one) keeps the default.
    if (auto bytes = extract_section(reader, kTemplate, header))
        if (auto measurement = read_template_measurement(*bytes, version)) doc.header.MEASUREMENT = *measurement;
    report_progress(reader, 40);

    // 8. Handle map.
    std::uint64_t sections_extracted = 0;
    ObjectHandleMap handle_map;
    if (auto bytes = extract_section(reader, kHandles, header); !bytes) {
        report_section_failure(reader.notifications, diagnostics, "handles-extract-failed", DiagnosticArea::Handles,
                               std::string(kHandles),
                               fmt::format("Failed to extract handles section: {}", bytes.error().to_string()));
    } else {
        ++sections_extracted;
        ++sections_read;
        std::size_t crc_failures = 0;
        handle_map = read_handle_map(*bytes, &crc_failures);
        if (crc_failures > 0)
            report_section_failure(reader.notifications, diagnostics, "handles-crc-mismatch", DiagnosticArea::Handles,
                                   std::string(kHandles),
                                   fmt::format("Handle map: {} block(s) fail their CRC check", crc_failures));
    }
    // New handles must never clash with the map's: the handle seed lies
    // above the largest handle the map holds.
    if (!handle_map.empty()) {
        Handle largest = 0;
        for (const auto& [handle, offset] : handle_map) largest = std::max(largest, handle);
        if (largest >= doc.header.HANDSEED) {
            report_section_failure(
                reader.notifications, diagnostics, "handles-above-seed", DiagnosticArea::Handles,
                std::string(kHandles),
                fmt::format("Handle map holds handle 0x{:X}, not below the handle seed 0x{:X}; the seed is raised",
                            largest, doc.header.HANDSEED));
            doc.header.HANDSEED = largest + 1;
        }
    }
    if (!header.locators.empty()) widen_flat_objects(header, handle_map);
    if (header.objects_offset != 0) {
        for (auto& [handle, offset] : handle_map)
            offset = static_cast<std::int64_t>(static_cast<std::uint64_t>(offset) -
                                               static_cast<std::uint64_t>(header.objects_offset));
    }
    report_progress(reader, 50);

    // 9. Objects: extracted and kept, with the map, for the document builder.
    const double t2 = platform::monotonic_ms();
    const std::uint64_t handle_count = handle_map.size();
    std::uint64_t records_read = 0, records_skipped = 0;
    bool objects_built = false;
    if (!handle_map.empty()) {
        if (auto bytes = extract_section(reader, kObjects, header); !bytes) {
            report_section_failure(reader.notifications, diagnostics, "objects-extract-failed", DiagnosticArea::Objects,
                                   std::string(kObjects),
                                   fmt::format("Failed to extract objects section: {}", bytes.error().to_string()));
        } else {
            ++sections_extracted;
            ++sections_read;
            std::uint64_t outside = 0;
            Handle first_outside = 0;
            for (const auto& [handle, offset] : handle_map)
                if (offset < 0 || static_cast<std::uint64_t>(offset) >= bytes->size()) {
                    if (outside == 0 || handle < first_outside) first_outside = handle;
                    ++outside;
                }
            if (outside > 0)
                report_section_failure(
                    reader.notifications, diagnostics, "handles-offset-outside", DiagnosticArea::Handles,
                    std::string(kHandles),
                    fmt::format("Handle map: {} record offset(s) lie outside the {}-byte objects section (first "
                                "handle 0x{:X})",
                                outside, bytes->size(), first_outside));
            auto objects = new_object_section_reader(std::move(*bytes), version, std::move(handle_map), encoding);
            if (!objects) {
                report_section_failure(reader.notifications, diagnostics, "objects-init-failed",
                                       DiagnosticArea::Objects, std::string(kObjects),
                                       fmt::format("Failed to init object reader: {}", objects.error().to_string()));
            } else {
                ObjectSectionInput input;
                input.bytes = share_bytes(objects->bytes);
                input.handle_map = objects->handle_map;
                input.family = objects->format_family;
                input.version = objects->version;
                input.encoding = encoding;
                input.progress = reader.progress;
                input.failsafe = reader.failsafe;
                input.workers = reader.workers;
                BuildOutcome outcome = build_dwg_document(std::move(input), doc);
                for (ReadDiagnostic& d : outcome.diagnostics.entries) push_diagnostic(diagnostics, std::move(d));
                merge_notifications(reader.notifications, std::move(outcome.notifications));
                records_read = outcome.records_read;
                records_skipped = outcome.records_skipped;
                objects_built = true;
                if (outcome.nothing_read && !reader.failsafe)
                    return fail(CadError::parse(fmt::format(
                        "No record of the objects section could be read ({} handles in the object map)",
                        outcome.handle_count)));
                result.object_section = std::move(*objects);
            }
        }
    }
    // 10.
    report_progress(reader, 930);
    if (perf)
        write_perf_line(fmt::format("[perf] dwg-read objects={:.1f}ms handles={} entities={} objects={}\n",
                                    platform::monotonic_ms() - t2, handle_count, count_drawn_entities(doc),
                                    doc.objects.size()));

    // A file of which no section could be read holds no drawing: returning
    // the default document would pass it off as an empty one.
    if (sections_read == 0 && !reader.failsafe)
        return fail(CadError::invalid_file_format(
            "No section of the file could be read (classes, header, handle map and objects all failed)"));

    // 11. Data store.
    if (auto bytes = extract_section(reader, kDataStore, header)) {
        const HandleSet wanted = data_store_handles(doc);
        std::size_t attached = 0;
        if (auto records = read_acds_store(*bytes, wanted); !records.empty()) {
            attached = apply_acds_blobs(doc, records);
        } else if (auto blobs = find_sab_blobs(*bytes); !blobs.empty()) {
            attached = attach_modeler_data(doc, blobs);
        }
        if (attached > 0) {
            doc.data_store_fingerprints = modeler_fingerprints(doc);
            doc.source_data_store = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
            push_notification(reader.notifications, NotificationKind::Info,
                              fmt::format("AcDs: attached {} SAB blob(s) to modeler entities", attached));
        }
    }
    report_progress(reader, 970);

    // The drawing's properties, carried to the write; a missing or damaged
    // section leaves none.
    if (auto bytes = extract_section(reader, kSummaryInfo, header))
        doc.summary_info = read_summary_info_section(*bytes, version, encoding);

    // 12. Preview.
    if (auto preview = read_preview_at(reader, header.preview_address)) doc.preview = std::move(*preview);

    // 13. Fix-ups of the files before AC1018.
    if (auto family = format_family_of(doc.version);
        family && (*family == FormatFamily::AC12 || *family == FormatFamily::AC15)) {
        fix_hatch_gradient_colors(doc);
        fix_mtext_background(doc);
    }

    // 14. Notifications into the document.
    merge_notifications(doc.notifications, std::exchange(reader.notifications, NotificationList{}));

    // 15, 16.
    if (perf)
        write_perf_line(fmt::format("[perf] dwg-read total={:.1f}ms entities={} objects={} classes={}\n",
                                    platform::monotonic_ms() - t0, count_drawn_entities(doc), doc.objects.size(),
                                    doc.classes.size()));
    report_progress(reader, 1000);
    result.report = build_read_report(doc, sections_extracted, handle_count, records_read, records_skipped,
                                      objects_built, reader.failsafe, true,
                                      std::move(diagnostics));
    return result;
}

}  // namespace tessark
