/*
 * Reads a DWG file step by step into a document, a report and, on request, the raw objects
 * section. The version text and file header come first, since they tell where the sections lie and
 * under which rules they decode; a failure there ends the read or, in failsafe mode, gives a
 * default document. Classes, header variables, handle map and objects follow in that order, as
 * each step uses what the earlier ones left, and a section that fails is noted while the read goes
 * on. Messages gather in the reader's notifications, which move into the document just before the
 * report is counted, and in a diagnostic list that ends in the report. Both public reads run the
 * same routine and differ in whether the objects section is kept.
 */
#include "io/dwg/dwg_document_read.hpp"
#include "io/dwg/dwg_reader.hpp"

#include "io/dwg/dwg_document_builder/dwg_document_builder.hpp"
#include "io/dwg/dwg_document_builder/record_decoding.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "document/default_content.hpp"
#include "entities/entity.hpp"
#include "io/dwg/container/container_ac18.hpp"
#include "io/dwg/container/container_ac21.hpp"
#include "io/dwg/container/file_header_ac18.hpp"
#include "io/dwg/container/file_header_flat.hpp"
#include "io/dwg/container/section_reader.hpp"
#include "io/dwg/post_read_fixups.hpp"
#include "io/dwg/sections/classes_reader.hpp"
#include "io/dwg/sections/classes_writer.hpp"
#include "io/dwg/sections/data_store.hpp"
#include "io/dwg/sections/header_reader.hpp"
#include "io/dwg/sections/header_writer.hpp"
#include "io/dwg/sections/object_record_reader.hpp"
#include "io/dwg/sections/preview.hpp"
#include "io/dwg/sections/small_sections.hpp"
#include "platform/encoding.hpp"
#include "platform/files.hpp"

namespace tessark {

namespace {

// Sections are looked up by these exact strings, among the locators of a flat file and among the
// section descriptors of a paged one, so a changed character makes the section impossible to find.
constexpr std::string_view kClasses = "AcDb:Classes";
constexpr std::string_view kHeader = "AcDb:Header";
constexpr std::string_view kHandles = "AcDb:Handles";
constexpr std::string_view kObjects = "AcDb:AcDbObjects";
constexpr std::string_view kDataStore = "AcDb:AcDsPrototype_1b";
constexpr std::string_view kTemplate = "AcDb:Template";
constexpr std::string_view kSummaryInfo = "AcDb:SummaryInfo";

// The test is made before the sum, so nothing wraps: with b = 5 and a one below the maximum, a
// exceeds maximum - 5 and the maximum is returned. A wrapped sum would turn a damaged, huge size
// into a small end that seems to lie inside the file.
std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// The six bytes at the start of the file are returned as they decode; whether they name a known
// version is decided later by accept_version_code.
Result<std::string> read_version_text(DwgReader& reader) {
    auto bytes = read_exact_at(reader, 0, 6);
    if (!bytes) return fail(bytes.error());
    return platform::decode(Encoding::Utf8, std::span<const std::uint8_t>(*bytes));
}

// The file-header step of the version's layout.
Status read_file_header(DwgReader& reader, DwgFileHeader& header) {
    // The family must be set in the header before this call. Two layouts serve two families each;
    // AC21 alone needs two steps, first the fields it shares with AC18 and then its own header.
    switch (header.format_family) {
        case FormatFamily::AC12:
        case FormatFamily::AC15: return read_file_header_flat(reader, header);
        case FormatFamily::AC18:
        case FormatFamily::AC24: return read_paged_file_header_ac18(reader, header);
        case FormatFamily::AC21: {
            // This branch uses the stream directly for the seek, so a reader without a file has to
            // be turned away before the pointer is followed.
            if (reader.file == nullptr) return fail(CadError::io("no file is open"));
            // A fail bit left by an earlier read would make the seek fail whatever its target, so
            // the stream state is reset first.
            reader.file->clear();
            // Byte 6 is the first one after the version text, which takes bytes 0 to 5.
            reader.file->seekg(6, std::ios::beg);
            if (!*reader.file) {
                reader.file->clear();
                return fail(CadError::io("seek to offset 6 failed"));
            }
            // The header is filled in two passes over the same object; an error in the first pass
            // ends the step before the second one starts.
            if (auto s = read_file_header_fields_ac18(*reader.file, header); !s) return s;
            return read_file_header_ac21(reader, header);
        }
    }
    // Reached only when the family holds a value that no case above lists.
    return fail(CadError::unsupported_version(header.version_text));
}

// The preview image at the file header's address, or none on any damage.
std::optional<PreviewImage> read_preview_at(DwgReader& reader, std::uint32_t address) {
    // The address is judged as a signed number: 0 means no preview, and a value from 0x80000000 up
    // counts as negative, so 0xFFFFFFFF is -1 and gives none.
    if (static_cast<std::int32_t>(address) <= 0) return std::nullopt;
    // Twenty bytes are enough to judge the frame: 16 of start sentinel and 4 of size. The image
    // itself is read only once both have passed.
    auto head = read_exact_at(reader, address, 20);
    if (!head || !std::equal(head->begin(), head->begin() + 16, kPreviewStartSentinel)) return std::nullopt;
    const std::uint32_t size = load_u32_le(head->data() + 16);
    // The size comes from the file, so it is held to 1 up to kPreviewMaxSize before it decides how
    // many bytes are read.
    if (size < 1 || size > kPreviewMaxSize) return std::nullopt;
    // The frame is read again from its start: 16 bytes of sentinel, 4 of size, the data, and 16
    // bytes after the data. A size of 1000 therefore reads 1036 bytes, and a file that ends before
    // that gives no preview.
    auto bytes = read_exact_at(reader, address, static_cast<std::size_t>(size) + 36);
    if (!bytes) return std::nullopt;
    return read_preview(*bytes, address);
}

// A flat file's object map gives absolute offsets. When it places records
// before the located start of the objects section (a section layout that the
// start rule does not cover), the section is taken from the first record on,
// up to the handle map, so that no record is cut off.
void widen_flat_objects(DwgFileHeader& header, const ObjectHandleMap& map) {
    // Without entries there is no first record, and the minimum below would stay at its starting
    // maximum.
    if (map.empty()) return;
    const auto objects = header.locators.find(std::string(kObjects));
    const auto handles = header.locators.find(std::string(kHandles));
    std::int64_t end = 0;
    // The end is the located end of the objects section or, when that section was not located, the
    // start of the handle map. With neither there is nothing to bound the section, and the header
    // stays as it is.
    if (objects != header.locators.end()) end = objects->second.offset + objects->second.size;
    else if (handles != header.locators.end()) end = handles->second.offset;
    else return;
    std::int64_t first = std::numeric_limits<std::int64_t>::max();
    for (const auto& [handle, offset] : map) first = std::min(first, offset);
    // With no located objects section the start equals the end, so a first record anywhere before
    // the handle map is enough to create the section.
    const std::int64_t start = objects != header.locators.end() ? objects->second.offset : end;
    // Only a first record before the known start changes anything. With objects at 5000 and size
    // 3000, the end is 8000; a first record at 4200 gives a new section at 4200 with size 3800,
    // while one at 5000 or later leaves the location alone.
    if (first < 0 || first >= start || first >= end) return;
    header.locators.insert_or_assign(std::string(kObjects), SectionLocation{first, end - first});
    // The caller subtracts this value from the map's offsets, so it has to move together with the
    // locator. In the example above, the record at 5000 then lies at 800 within the widened
    // section.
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

// Map entries whose handle lies at or past the limit come from a damaged
// map: they are dropped with a note, so that no handle of the document (nor
// the seed after them, nor the handles given out from it) leaves the range
// that the written files can hold.
void drop_handles_past_ceiling(DwgReader& reader, DiagnosticList& diagnostics, ObjectHandleMap& map) {
    // The handles are collected first and erased afterwards, because erasing an entry inside the
    // range loop would invalidate the iterator the loop stands on.
    std::vector<Handle> past;
    for (const auto& [handle, offset] : map)
        if (is_damaged_handle(handle)) past.push_back(handle);
    if (past.empty()) return;
    // Sorting puts the lowest handle in front, so the message names the same handle whatever order
    // the map is walked in.
    std::sort(past.begin(), past.end());
    for (const Handle h : past) map.erase(h);
    report_section_failure(reader.notifications, diagnostics, "handles-past-ceiling", DiagnosticArea::Handles,
                           std::string(kHandles),
                           damaged_map_entries_message(past.size(), past.front()));
}

// The header's handles of the tables, spaces, styles and dictionaries set
// to those of the default content.
void name_default_content_in_header(HeaderVariables& h) {
    // The default content is the same in every document: made once.
    static const HeaderVariables d = new_document().header;
    // The loop runs over pointers to members, so a handle field that is to follow the default
    // content has to be added to this list. Fields not listed keep what the file's header gave
    // them.
    for (Handle HeaderVariables::*field :
         {&HeaderVariables::block_control_handle, &HeaderVariables::layer_control_handle,
          &HeaderVariables::style_control_handle, &HeaderVariables::linetype_control_handle,
          &HeaderVariables::view_control_handle, &HeaderVariables::ucs_control_handle,
          &HeaderVariables::vport_control_handle, &HeaderVariables::appid_control_handle,
          &HeaderVariables::dimstyle_control_handle, &HeaderVariables::vp_ent_hdr_control_handle,
          &HeaderVariables::named_objects_dictionary_handle, &HeaderVariables::clayer_handle,
          &HeaderVariables::continuous_linetype_handle, &HeaderVariables::bylayer_linetype_handle,
          &HeaderVariables::celtype_handle, &HeaderVariables::byblock_linetype_handle,
          &HeaderVariables::textstyle_handle, &HeaderVariables::model_space_block_handle,
          &HeaderVariables::paper_space_block_handle, &HeaderVariables::dimstyle_handle,
          &HeaderVariables::dimtxsty_handle, &HeaderVariables::dimltype_handle, &HeaderVariables::dimltex1_handle,
          &HeaderVariables::dimltex2_handle, &HeaderVariables::group_dictionary_handle,
          &HeaderVariables::mlinestyle_dictionary_handle, &HeaderVariables::layout_dictionary_handle,
          &HeaderVariables::plotsettings_dictionary_handle, &HeaderVariables::plotstylename_dictionary_handle,
          &HeaderVariables::material_dictionary_handle, &HeaderVariables::color_dictionary_handle,
          &HeaderVariables::visualstyle_dictionary_handle, &HeaderVariables::cmlstyle_handle})
        h.*field = d.*field;
    // The current layer is held twice, by handle in the list above and here as CLAYER, and both
    // have to come from the same content.
    h.CLAYER = d.CLAYER;
    // The larger seed is taken. A file seed of 0x500 above a default of 0x60 stays; a file seed
    // below the default is raised, as new handles could otherwise clash with those of the default
    // content.
    h.HANDSEED = std::max(h.HANDSEED, d.HANDSEED);
}

// Where a section runs past the end of the file: the text that says the
// file is truncated, else empty.
std::string truncation_note(DwgReader& reader, const DwgFileHeader& header, std::string_view name) {
    // The note is only an addition to another message, so a missing file or an unknown length
    // gives an empty text and no error of its own.
    if (reader.file == nullptr) return {};
    const auto length = file_length(*reader.file);
    if (!length) return {};
    // A section that is found in neither list leaves the end at 0, which passes as inside the file
    // and gives an empty note.
    std::uint64_t end = 0;
    if (const auto found = header.locators.find(std::string(name)); found != header.locators.end()) {
        // Negative values are damage and would become huge numbers in the cast to unsigned, so
        // such a locator is not counted as truncation.
        if (found->second.offset >= 0 && found->second.size >= 0)
            end = add_saturating(static_cast<std::uint64_t>(found->second.offset),
                                 static_cast<std::uint64_t>(found->second.size));
    } else if (const SectionDescriptor* section = find_section(header, name)) {
        // In the AC21 family the page offsets count from byte 0x480 and in the others from the
        // start of the file. A page at offset 0x1000 with size 0x400 thus ends at 0x1880 in an
        // AC21 file and at 0x1400 elsewhere.
        const std::uint64_t base = header.format_family == FormatFamily::AC21 ? 0x480 : 0;
        for (const SectionPageEntry& page : section->pages) {
            // The range is checked before the number is cut to 32 bits; otherwise page 0x100000001
            // would be looked up as page 1.
            if (page.page_number < 0 || page.page_number > UINT32_MAX) continue;
            const auto at = header.page_map.find(static_cast<std::uint32_t>(page.page_number));
            if (at == header.page_map.end() || at->second.size < 0) continue;
            // The pages of a section need not lie in order, so the furthest end among them counts,
            // not that of the last page in the list.
            end = std::max(end, add_saturating(add_saturating(base, at->second.offset),
                                               static_cast<std::uint64_t>(at->second.size)));
        }
    }
    // A section that ends exactly at the file's length is complete; only one that runs beyond it
    // earns the note.
    if (end <= *length) return {};
    return fmt::format(" (the file is truncated: it ends at byte {}, and the section runs to byte {})", *length, end);
}

// How well a paged file's sections follow the rules of one version: the
// header and classes frames that check, then the table controls and root
// dictionary that its header names and the object map lists, and the
// sampled records whose stored handle is the one the map gives them.
struct VersionFit {
    // The order of the two members is part of the logic. The defaulted comparison looks at frames
    // first and at matches only when the frames are equal, so two frames with 0 matches beat one
    // frame with 70.
    int frames = 0;
    int matches = 0;
    auto operator<=>(const VersionFit&) const = default;
};

// The raw sections are extracted once and then tried under one version after another. A section
// that could not be extracted stays empty and adds nothing to a score; the sample and the objects
// are filled only when the claimed version's frames fail.
struct PagedSections {
    std::optional<std::vector<std::uint8_t>> header, classes;
    ObjectHandleMap handle_map;
    std::vector<Handle> sample;  // the map's lowest handles
    SharedBytes objects;
};

// Scores one version: up to 2 for the frames, and up to 10 handles from the header plus one match
// for each sampled record. The map's offsets must already count from the start of the objects
// section, because records are read at them directly.
VersionFit fit_of(const PagedSections& p, DwgVersion version, std::uint8_t maintenance, Encoding encoding) {
    VersionFit fit;
    if (p.header && check_sized_section_frame(*p.header, version, maintenance, kHeaderEndSentinel)) ++fit.frames;
    if (p.classes && check_sized_section_frame(*p.classes, version, maintenance, kClassesEndSentinel)) ++fit.frames;
    if (p.header)
        if (auto vars = read_header_section(*p.header, version, maintenance, encoding)) {
            // A handle counts only when it is not 0 and the object map lists it. Fields read under
            // the wrong rules can hold any number, and the map is the independent witness.
            for (const Handle h : {vars->block_control_handle, vars->layer_control_handle, vars->style_control_handle,
                                   vars->linetype_control_handle, vars->view_control_handle, vars->ucs_control_handle,
                                   vars->vport_control_handle, vars->appid_control_handle,
                                   vars->dimstyle_control_handle, vars->named_objects_dictionary_handle})
                if (h != 0 && p.handle_map.contains(h)) ++fit.matches;
        }
    const auto family = format_family_of(version);
    if (p.objects && family) {
        const ObjectSectionContext section{p.objects, *family, version, encoding};
        for (const Handle h : p.sample) {
            const auto found = p.handle_map.find(h);
            // A negative offset is skipped, as the cast to unsigned below would make it a position
            // far outside the section.
            if (found == p.handle_map.end() || found->second < 0) continue;
            auto framed = read_object_record(section, static_cast<std::uint64_t>(found->second));
            // Each record repeats its own handle, so a record that frames under the right rules
            // gives back the handle that the map lists for it. One that fails to frame simply
            // scores nothing.
            if (framed && stored_record_handle(*family, framed->reader) == h) ++fit.matches;
        }
    }
    return fit;
}

// Whether the header section reads under a version's rules into a seed and
// table controls that are all there.
bool header_reads_whole(const std::vector<std::uint8_t>& bytes, DwgVersion version, std::uint8_t maintenance,
                        Encoding encoding) {
    auto vars = read_header_section(bytes, version, maintenance, encoding);
    // A successful decode is not enough: under the wrong rules the reader can still return values,
    // with the seed or a control read as 0.
    if (!vars || vars->HANDSEED == 0) return false;
    for (const Handle h : {vars->block_control_handle, vars->layer_control_handle, vars->style_control_handle,
                           vars->linetype_control_handle, vars->view_control_handle, vars->ucs_control_handle,
                           vars->vport_control_handle, vars->appid_control_handle, vars->dimstyle_control_handle})
        if (h == 0) return false;
    return true;
}

// The version whose rules a paged file (AC1018, AC1024 and later) follows.
// The version bytes decide, unless the header or classes frame fails under
// them, or (inside the AC1024 family) the header does not read whole: then
// the other versions are tried, and one that fits the file's sections
// better than the claimed one is taken, with a note.
DwgVersion choose_paged_version(DwgReader& reader, DiagnosticList& diagnostics, const DwgFileHeader& header,
                                DwgVersion claimed, Encoding encoding) {
    PagedSections p;
    if (auto bytes = extract_section(reader, kHeader, header)) p.header = std::move(*bytes);
    if (auto bytes = extract_section(reader, kClasses, header)) p.classes = std::move(*bytes);
    const std::uint8_t maintenance = header.maintenance_version;
    // Counts passing frames without decoding anything, which settles the common case before the
    // map and the objects have to be read.
    const auto frames_of = [&](DwgVersion v) {
        int n = 0;
        if (p.header && check_sized_section_frame(*p.header, v, maintenance, kHeaderEndSentinel)) ++n;
        if (p.classes && check_sized_section_frame(*p.classes, v, maintenance, kClassesEndSentinel)) ++n;
        return n;
    };
    // With neither section at hand no frame can be checked, and the claimed version stands.
    if (!p.header && !p.classes) return claimed;
    // The versions from AC1024 on share their frames and differ in a few
    // header and record fields: a version code changed inside the family
    // passes the frame check and shows in a header whose seed or table
    // controls read as none. A neighbour whose header reads whole is then
    // taken when the object map lists its table controls at least as well.
    const bool inside_family = frames_of(claimed) == 2;
    // Two passing frames mean that both sections are present, so the header can be dereferenced
    // here and in the loop below. Outside the AC24 family two good frames are proof enough; inside
    // it the header must also read whole.
    if (inside_family && (format_family_of(claimed) != FormatFamily::AC24 || !p.header ||
                          header_reads_whole(*p.header, claimed, maintenance, encoding)))
        return claimed;
    // The count of damaged blocks is not asked for here, because the main read goes through the
    // same section again and reports it.
    if (auto bytes = extract_section(reader, kHandles, header)) p.handle_map = read_handle_map(*bytes, nullptr);
    if (!inside_family) {
        // Offsets that count from the start of the file are made relative to the section. The
        // subtraction is done unsigned, where wrapping is defined: offset 100 less 300 becomes
        // -200 after the cast back, and fit_of skips it.
        if (header.objects_offset != 0)
            for (auto& [handle, offset] : p.handle_map)
                offset = static_cast<std::int64_t>(static_cast<std::uint64_t>(offset) -
                                                   static_cast<std::uint64_t>(header.objects_offset));
        for (const auto& [handle, offset] : p.handle_map) p.sample.push_back(handle);
        // Sorting before the cut makes the sample the 64 lowest handles in every run, and the cut
        // limits how many records each candidate version has to frame.
        std::sort(p.sample.begin(), p.sample.end());
        if (p.sample.size() > 64) p.sample.resize(64);
        if (auto bytes = extract_section(reader, kObjects, header)) p.objects = share_bytes(std::move(*bytes));
    }

    // The claimed version is scored first and so holds the lead: outside the family case another
    // version must fit strictly better to replace it.
    DwgVersion best = claimed;
    VersionFit best_fit = fit_of(p, claimed, maintenance, encoding);
    for (const DwgVersion v : {DwgVersion::AC1018, DwgVersion::AC1024, DwgVersion::AC1027, DwgVersion::AC1032}) {
        if (v == claimed) continue;
        // Within the family a candidate has to pass what the claimed version failed: same family,
        // both frames good and a header that reads whole. Its matches then come from the header's
        // handles alone, since no objects were loaded.
        if (inside_family && (format_family_of(v) != FormatFamily::AC24 || frames_of(v) != 2 ||
                              !header_reads_whole(*p.header, v, maintenance, encoding)))
            continue;
        const VersionFit fit = fit_of(p, v, maintenance, encoding);
        // A tie goes to the neighbour once only. If the claimed AC1024 scores 2 frames and 8
        // matches and AC1027 scores the same, AC1027 is taken; an equal AC1032 is then refused
        // because the best is no longer the claimed one. A tie at 0 matches changes nothing.
        const bool as_well = inside_family && best == claimed && fit == best_fit && fit.matches > 0;
        if (fit > best_fit || as_well) {
            best = v;
            best_fit = fit;
        }
    }
    // The note is written once, after all candidates were compared, so it names the final choice
    // and not one that was overtaken.
    if (best != claimed)
        report_section_failure(
            reader.notifications, diagnostics, "version-mismatch", DiagnosticArea::FileHeader, std::nullopt,
            inside_family
                ? fmt::format("The version bytes say {}, but the header section does not read under its rules and "
                              "reads under those of {}, whose table controls the object map lists: the file is read "
                              "as {}",
                              display_dwg_version(claimed), display_dwg_version(best), display_dwg_version(best))
                : fmt::format("The version bytes say {}, but the header and classes sections do not check under its "
                              "rules and the file's sections follow those of {}: the file is read as {}",
                              display_dwg_version(claimed), display_dwg_version(best), display_dwg_version(best)));
    return best;
}

// Used when the version text or the file header could not be read, so that no section can be
// located. The caller gets the default document with the error recorded, and not an error result.
Result<DwgReadResult> failsafe_document(DwgReader& reader, DiagnosticList diagnostics, const CadError& error) {
    report_section_failure(reader.notifications, diagnostics, "file-header-read-failed", DiagnosticArea::FileHeader,
                           std::nullopt,
                           fmt::format("Failsafe: file header read failed, returning partial document: {}",
                                       error.to_string()));
    DwgReadResult result{new_document(), {}, std::nullopt};
    // The messages must be in the document before the report is built, since the report counts its
    // errors from there. The exchange leaves the reader with an empty list, so a message is not
    // handed over twice.
    merge_notifications(result.document.notifications, std::exchange(reader.notifications, NotificationList{}));
    result.report = build_read_report(result.document, 0, 0, 0, 0, false, true, false, std::move(diagnostics));
    return result;
}

}  // namespace

Result<FormatFamily> accept_version_code(std::string_view text) {
    // Both the length and the prefix are checked, so the last two characters alone choose the
    // family: AC1027 gives 27 and thus AC24, while AC1009 ends in a pair that is not listed and is
    // refused.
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

// Records one failure in two places: as an error notification, which ends in the document and its
// error count, and as a diagnostic with a code and area, which ends in the report.
void report_section_failure(NotificationList& notifications, DiagnosticList& diagnostics, std::string code,
                            DiagnosticArea area, std::optional<std::string> section, std::string message) {
    // The message is copied here and moved into the diagnostic on the next line. In the opposite
    // order the notification could get an emptied string.
    push_notification(notifications, NotificationKind::Error, message);
    ReadDiagnostic d = new_read_diagnostic(std::move(code), area, std::move(message));
    if (section) d.section = std::move(section);
    push_diagnostic(diagnostics, std::move(d));
}

void append_diagnostics(DiagnosticList& list, std::vector<ReadDiagnostic> block) {
    for (ReadDiagnostic& d : block) {
        // The limit is tested before each push, so a block that only partly fits is taken up to
        // the limit and the rest of it is left out.
        if (list.entries.size() >= DiagnosticList::kLimit) break;
        push_diagnostic(list, std::move(d));
    }
}

// The counts are taken from the document as it stands, so the call belongs after the document is
// complete and its notifications are merged. The number of listed entities is not set here; the
// main read fills it in afterwards.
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
    // Errors that the notification list had to drop are added to those it still holds, so that a
    // full list does not make a badly damaged file look better than it is.
    r.error_count = add_saturating(errors, doc.notifications.dropped_errors);
    r.failsafe = failsafe;
    r.file_header_read = file_header_read;
    r.objects_built = objects_built;
    r.maintenance_version = doc.maintenance_version;
    return r;
}

// The bytes and the map are taken by value, so a caller that moves them in has given them up even
// when the version is refused.
Result<ObjectSectionReader> new_object_section_reader(std::vector<std::uint8_t> bytes, DwgVersion version,
                                                      ObjectHandleMap handle_map, Encoding encoding) {
    auto family = format_family_of(version);
    if (version == DwgVersion::Unknown || !family) return fail(CadError::unsupported_version("Unknown"));
    return ObjectSectionReader{std::move(bytes), std::move(handle_map), encoding, *family, version};
}

namespace {

// Does the work of both public reads. When keep_object_section is false the result has no objects
// section and the builder is told that it may release the handle map.
Result<DwgReadResult> read_dwg_sections(DwgReader& reader, bool keep_object_section) {
    // 1. Start.
    const bool perf = perf_enabled();
    const double t0 = platform::monotonic_ms();
    DiagnosticList diagnostics;
    // Progress runs from 0 to 1000. The widest step, from 50 to 930, spans the objects, and the
    // builder is given the progress callback for that time.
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
        // The family has to be stored before read_file_header runs, as that function picks the
        // layout from it.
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
    DwgVersion version = static_cast<DwgVersion>(parse_dwg_version(header.version_text));
    // This has to come before any section is decoded, because classes, header and records all read
    // under the version settled here. Flat files and AC1021 keep the version that their code
    // names.
    if (header.paged && version != DwgVersion::AC1021)
        version = choose_paged_version(reader, diagnostics, header, version, encoding_for_code_page(header.code_page));
    report_progress(reader, 20);
    const Encoding encoding = encoding_for_code_page(header.code_page);

    // 6. Classes. They are read before the document is made: the file's
    // classes replace the default ones, which are then not copied in.
    std::optional<ClassCollection> file_classes;
    // Counts classes, header, handle map and objects. If it is still 0 after the objects step, the
    // read fails outside failsafe mode. The separate count of extracted sections, which goes into
    // the report, covers the handle map and objects only.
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
        file_classes = std::move(*classes);
    }
    // Tells the builder whether the document holds the file's own classes or the default ones.
    const bool classes_read = file_classes.has_value();
    DwgReadResult result{file_classes ? new_document_with_classes(std::move(*file_classes)) : new_document(), {},
                         std::nullopt};
    Document& doc = result.document;
    doc.version = version;
    doc.source_version = static_cast<std::uint8_t>(version);
    doc.maintenance_version = header.maintenance_version;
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
        // The whole header is replaced at once, so values that come from elsewhere, such as the
        // code page and the measurement system, are set after this line. When the section fails,
        // the default header stays in place.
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
    std::size_t map_blocks_damaged = 0;
    if (auto bytes = extract_section(reader, kHandles, header); !bytes) {
        report_section_failure(reader.notifications, diagnostics, "handles-extract-failed", DiagnosticArea::Handles,
                               std::string(kHandles),
                               fmt::format("Failed to extract handles section: {}{}; no record of the objects "
                                           "section can be located, so the drawing's entities and objects are lost",
                                           bytes.error().to_string(), truncation_note(reader, header, kHandles)));
    } else {
        ++sections_extracted;
        ++sections_read;
        // Blocks that fail their check are counted, yet the read goes on with whatever entries the
        // map returned. The count is reported here and also handed to the builder.
        handle_map = read_handle_map(*bytes, &map_blocks_damaged);
        const std::size_t crc_failures = map_blocks_damaged;
        if (crc_failures > 0)
            report_section_failure(reader.notifications, diagnostics, "handles-crc-mismatch", DiagnosticArea::Handles,
                                   std::string(kHandles),
                                   fmt::format("Handle map: {} block(s) fail their CRC check", crc_failures));
        // Has to run before the seed is checked: a damaged entry left in the map would count as
        // the largest handle and push the seed up with it.
        drop_handles_past_ceiling(reader, diagnostics, handle_map);
    }
    // A seed past the limit is damage: the records' handles decide it. A seed
    // at the limit stands above a largest handle just below it (a drawing
    // whose handles reach the limit, as written).
    if (doc.header.HANDSEED > kMapHandleLimit) {
        // With 0x2F0 as the largest handle the seed becomes 0x2F1; with an empty map it becomes 1.
        // The check that follows then finds the largest handle below the seed and adds no second
        // note.
        Handle largest = 0;
        for (const auto& [handle, offset] : handle_map) largest = std::max(largest, handle);
        report_section_failure(reader.notifications, diagnostics, "handle-seed-damaged", DiagnosticArea::Header,
                               std::string(kHeader),
                               fmt::format("Header: the handle seed 0x{:X} is damaged; it is set to 0x{:X}",
                                           doc.header.HANDSEED, largest + 1));
        doc.header.HANDSEED = largest + 1;
    }
    // New handles must never clash with the map's: the handle seed lies
    // above the largest handle the map holds.
    if (!handle_map.empty()) {
        Handle largest = 0;
        for (const auto& [handle, offset] : handle_map) largest = std::max(largest, handle);
        // Equality counts as a clash too, because the seed is the next handle to be given out: a
        // seed of 0x2F0 beside a listed handle 0x2F0 is raised to 0x2F1.
        if (largest >= doc.header.HANDSEED) {
            report_section_failure(
                reader.notifications, diagnostics, "handles-above-seed", DiagnosticArea::Handles,
                std::string(kHandles),
                fmt::format("Handle map holds handle 0x{:X}, not below the handle seed 0x{:X}; the seed is raised",
                            largest, doc.header.HANDSEED));
            doc.header.HANDSEED = largest + 1;
        }
    }
    // Locators mark a flat file. The widening compares absolute offsets and may change
    // objects_offset, so it has to happen before the subtraction that follows.
    if (!header.locators.empty()) widen_flat_objects(header, handle_map);
    // From here on the offsets count from the start of the objects section. An offset before that
    // start turns negative and is counted below as lying outside.
    if (header.objects_offset != 0) {
        for (auto& [handle, offset] : handle_map)
            offset = static_cast<std::int64_t>(static_cast<std::uint64_t>(offset) -
                                               static_cast<std::uint64_t>(header.objects_offset));
    }
    report_progress(reader, 50);

    // 9. Objects: extracted and kept, with the map, for the document builder.
    const double t2 = platform::monotonic_ms();
    // The size is noted now because the map is moved away below, while the report and the timing
    // line still need the number.
    const std::uint64_t handle_count = handle_map.size();
    std::uint64_t records_read = 0, records_skipped = 0, entities_listed = 0;
    bool objects_built = false;
    // Without map entries no record can be located, so the objects section is not even extracted,
    // and the header's handles are later set to the default content.
    if (!handle_map.empty()) {
        if (auto bytes = extract_section(reader, kObjects, header); !bytes) {
            report_section_failure(reader.notifications, diagnostics, "objects-extract-failed", DiagnosticArea::Objects,
                                   std::string(kObjects),
                                   fmt::format("Failed to extract objects section: {}{}; the {} records that the "
                                               "object map lists are lost",
                                               bytes.error().to_string(), truncation_note(reader, header, kObjects),
                                               handle_map.size()));
        } else {
            ++sections_extracted;
            ++sections_read;
            std::uint64_t outside = 0;
            Handle first_outside = 0;
            // Entries outside the section are counted for the note but stay in the map. In a
            // section of 900 bytes the offset 899 still lies inside and 900 does not.
            for (const auto& [handle, offset] : handle_map)
                if (offset < 0 || static_cast<std::uint64_t>(offset) >= bytes->size()) {
                    // The lowest such handle is kept, whatever the order of the map, so the note
                    // is the same for the same file.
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
            // The local map is given up here and must not be read after this line; the later steps
            // use handle_count.
            auto objects = new_object_section_reader(std::move(*bytes), version, std::move(handle_map), encoding);
            if (!objects) {
                report_section_failure(reader.notifications, diagnostics, "objects-init-failed",
                                       DiagnosticArea::Objects, std::string(kObjects),
                                       fmt::format("Failed to init object reader: {}", objects.error().to_string()));
            } else {
                // The builder reads the section's bytes and map where they
                // are; both come back to the result after the build, so the
                // read holds one copy of each rather than two.
                auto section_bytes = std::make_shared<std::vector<std::uint8_t>>(std::move(objects->bytes));
                ObjectSectionInput input;
                // The input becomes a second owner of the bytes, so parts of the document can go
                // on sharing them after the build.
                input.bytes = section_bytes;
                input.handle_map = std::move(objects->handle_map);
                input.family = objects->format_family;
                input.version = objects->version;
                input.encoding = encoding;
                input.progress = reader.progress;
                input.failsafe = reader.failsafe;
                input.workers = reader.workers;
                input.release_handle_map = !keep_object_section;
                input.classes_read = classes_read;
                input.map_blocks_damaged = map_blocks_damaged;
                BuildOutcome outcome = build_dwg_document(std::move(input), doc);
                // The map is taken back out of the input although that was passed with std::move,
                // so build_dwg_document must leave it there when the section is to be kept.
                objects->handle_map = std::move(input.handle_map);
                // The input's own share must go before the owners are counted. Otherwise the count
                // could not be 1, and a kept section would be copied each time.
                input.bytes.reset();
                // Anything of the document that still shares the bytes keeps
                // them; the result then takes a copy (when it keeps them).
                if (section_bytes.use_count() == 1)
                    objects->bytes = std::move(*section_bytes);
                else if (keep_object_section)
                    objects->bytes = *section_bytes;
                // Gives up this function's share; whatever in the document still refers to the
                // bytes keeps them alive.
                section_bytes.reset();
                // The builder's entries are added after those already noted, so the report lists
                // them in the order of the read.
                for (ReadDiagnostic& d : outcome.diagnostics.entries) push_diagnostic(diagnostics, std::move(d));
                merge_notifications(reader.notifications, std::move(outcome.notifications));
                records_read = outcome.records_read;
                // The loss counts as heavy from half of the records on: of 10 listed, 5 skipped
                // meets 5 >= 10 - 5, while 4 against 6 does not. The test against the full count
                // comes first, so the unsigned subtraction is not reached with more skipped than
                // listed.
                records_skipped = outcome.records_skipped;
                entities_listed = outcome.entities_listed;
                objects_built = true;
                // A drawing that lost most of its records says so at once,
                // beside the notes on each record.
                if (records_skipped > 0 && (records_skipped >= outcome.handle_count ||
                                            records_skipped >= outcome.handle_count - records_skipped))
                    push_notification(
                        reader.notifications, NotificationKind::Info,
                        fmt::format("The drawing is incomplete: {} of the {} records that the object map lists "
                                    "could not be read{}",
                                    records_skipped, outcome.handle_count, truncation_note(reader, header, kObjects)));
                // A build that read no record at all is an error for a normal read; in failsafe
                // mode the document is still returned with what the other sections gave.
                if (outcome.nothing_read && !reader.failsafe)
                    return fail(CadError::parse(fmt::format(
                        "No record of the objects section could be read ({} handles in the object map)",
                        outcome.handle_count)));
                // When the section is not kept, the result's optional stays empty and the reader
                // object with its contents is released at the end of this block.
                if (keep_object_section) result.object_section = std::move(*objects);
            }
        }
    }
    // Without the objects section the document keeps its default content,
    // which the header's handles must name rather than the file's records.
    if (!objects_built) name_default_content_in_header(doc.header);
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
        // The handles are gathered from the built document, so this step can only come after the
        // objects.
        const HandleSet wanted = data_store_handles(doc);
        std::size_t attached = 0;
        // Bodies go to the entities their entries name, never by position:
        // a body whose entry names no modeler entity, or that has no entry,
        // is reported and left out.
        if (auto records = read_acds_store(*bytes, wanted); !records.empty()) {
            std::vector<Handle> unmatched;
            // Returns how many bodies found their entity, and fills the list with the handles that
            // found none.
            attached = apply_acds_blobs(doc, records, &unmatched);
            for (const Handle h : unmatched)
                push_notification(reader.notifications, NotificationKind::Info,
                                  fmt::format("AcDs: the SAB blob of handle {:X} names no modeler entity; not attached", h));
        } else if (auto blobs = find_sab_blobs(*bytes); !blobs.empty()) {
            // Bodies are searched for without entries only when no entry could be read, and the
            // result serves the message alone: nothing is attached on this path.
            push_notification(reader.notifications, NotificationKind::Info,
                              fmt::format("AcDs: {} SAB blob(s) without an entry naming their entity; not attached",
                                          blobs.size()));
        }
        if (attached > 0) {
            // The fingerprints are taken after the bodies were attached, so they describe the
            // entities in that state.
            doc.data_store_fingerprints = modeler_fingerprints(doc);
            // The section is stored only when at least one body was attached. Its bytes are moved,
            // which is possible because this is their last use.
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
        // Both fix-ups change entities of the finished document and apply to the two flat families
        // only, as the condition above selects them.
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
    // Built after the notifications were merged, because the errors are counted from the document.
    // The failsafe flag repeats the reader's mode, so it is set even when nothing went wrong.
    result.report = build_read_report(doc, sections_extracted, handle_count, records_read, records_skipped,
                                      objects_built, reader.failsafe, true,
                                      std::move(diagnostics));
    // The entities are counted a second way, from the lists of the blocks, and the larger number
    // is reported: 120 from the builder and 118 from the lists give 120.
    std::uint64_t block_listed = 0;
    for (const auto& [block, list] : doc.block_entity_lists) block_listed += list.size();
    result.report.entities_listed = std::max(entities_listed, block_listed);
    return result;
}

}  // namespace

// Keeps the objects section in the result when one was read, which costs the memory of its bytes
// and of the map.
Result<DwgReadResult> read_dwg(DwgReader& reader) { return read_dwg_sections(reader, true); }

// Takes the same steps and leaves the objects section out of the result.
Result<DwgReadResult> read_dwg_document(DwgReader& reader) { return read_dwg_sections(reader, false); }

}  // namespace tessark
