#include "io/dwg/dwg_document_builder/dwg_document_builder.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <fmt/format.h>

#include "document/unicode_upper.hpp"
#include "io/dwg/container/crc.hpp"
#include "io/dwg/container/section_reader.hpp"
#include "io/dwg/dwg_document_builder/builder_state.hpp"
#include "io/dwg/dwg_document_builder/record_decoding.hpp"
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dwg/records/record_type_codes.hpp"
#include "io/dwg/sections/object_record_reader.hpp"
#include "io/workers.hpp"
#include "platform/process.hpp"
#include "platform/thread_pool.hpp"

namespace tessark {

namespace {
// The heap room a piece on the pool readies before it runs. The post phase's
// pieces (polylines given their vertices, block references their
// attributes) need the most: with 512 KiB they still grew the heaps of a
// 10^6-record build page by page 5,000 times, with 2 MiB 650 times.
constexpr std::size_t kPieceHeapRoom = 2 * 1024 * 1024;
}  // namespace

std::vector<std::size_t> run_pieces(std::size_t pieces, bool serial, const std::function<void(std::size_t)>& job) {
    std::vector<std::size_t> failed;
    auto guarded = [&](std::size_t p) {
        try {
            job(p);
            return true;
        } catch (...) {
            return false;
        }
    };
    if (serial) {
        for (std::size_t p = 0; p < pieces; ++p)
            if (!guarded(p) && !guarded(p)) failed.push_back(p);
        return failed;
    }
    // One flag per piece, each written by the one job of that piece.
    std::vector<std::uint8_t> finished(pieces, 0);
    const bool all = platform::parallel_for(pieces, [&](std::size_t p) {
        platform::reserve_thread_heap(kPieceHeapRoom);
        job(p);
        finished[p] = 1;
    });
    if (all) return failed;
    for (std::size_t p = 0; p < pieces; ++p)
        if (!finished[p] && !guarded(p)) failed.push_back(p);
    return failed;
}

double elapsed_ms(std::chrono::steady_clock::time_point since) {
    const auto d = std::chrono::steady_clock::now() - since;
    return std::chrono::duration<double, std::milli>(d).count();
}

void BuildState::progress(std::uint16_t value) const {
    if (input.progress && *input.progress && **input.progress) (**input.progress)(value);
}

void BuildState::perf_line(const std::string& text) const {
    if (perf) write_perf_line(text);
}

std::vector<EntityBrief>& BuildState::entity_briefs() {
    if (briefs.size() != doc.entities.size()) {
        briefs.clear();
        briefs.reserve(doc.entities.size());
        for (const SharedEntity& e : doc.entities) briefs.push_back(entity_brief(*e));
    }
    return briefs;
}

void BuildState::brief_last_entity() {
    if (briefs.size() + 1 == doc.entities.size()) briefs.push_back(entity_brief(*doc.entities.back()));
}

void BuildState::record_failure(std::string code, std::string message, Handle handle,
                                std::optional<std::uint64_t> offset, std::optional<std::string> record_type) {
    // The notes on single records leave room in the list for the notes that
    // sum them up (the build summary, the reader's loss note): past that
    // they are counted as dropped.
    constexpr std::size_t kRecordNotes = NotificationList::kLimit - 100;
    if (input.notifications.entries.size() < kRecordNotes) {
        push_notification(input.notifications, NotificationKind::Error, message);
    } else {
        input.notifications.dropped = add_saturating_u64(input.notifications.dropped, 1);
        input.notifications.dropped_errors = add_saturating_u64(input.notifications.dropped_errors, 1);
    }
    ReadDiagnostic d = new_read_diagnostic(std::move(code), DiagnosticArea::Objects, std::move(message));
    d.handle = handle;
    d.position = offset;
    d.section = "AcDb:AcDbObjects";
    d.location_kind = "object-section-byte";
    d.record_name = std::move(record_type);
    push_diagnostic(outcome.diagnostics, std::move(d));
}

void BuildState::job_failed(std::string message) {
    push_notification(input.notifications, NotificationKind::Error, message);
    ReadDiagnostic d = new_read_diagnostic("build-job-failed", DiagnosticArea::Objects, std::move(message));
    d.section = "AcDb:AcDbObjects";
    push_diagnostic(outcome.diagnostics, std::move(d));
}

// ---------------------------------------------------------------------------
// Class tables and catalogue

ClassTables build_class_tables(const ClassCollection& classes) {
    ClassTables t;
    for (const auto& [key, record] : classes) {
        const std::int16_t number = record.class_number;
        if (number > 499) {
            if (auto code = record_type_code_for_class(record.dxf_name)) t.type_codes[number] = *code;
            if (record.item_class_id == 498) {
                t.entity_classes.insert(number);
                t.maps.entity_class_numbers.insert(number);
            }
        }
        t.maps.class_names_by_number[number] = record.class_name;
        t.maps.class_dxf_names_by_number[number] = record.dxf_name;
    }
    return t;
}

namespace {

// All that the class tables are made of, in one text: per class its number,
// its item class id and its two names, each name after its length (a name
// read from a file may hold any byte).
std::string class_tables_key(const ClassCollection& classes) {
    std::string key;
    const auto put_u32 = [&](std::uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) key.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    for (const auto& [number, record] : classes) {
        put_u32(static_cast<std::uint16_t>(number) | (static_cast<std::uint32_t>(record.item_class_id) << 16));
        put_u32(static_cast<std::uint32_t>(record.dxf_name.size()));
        key += record.dxf_name;
        put_u32(static_cast<std::uint32_t>(record.class_name.size()));
        key += record.class_name;
    }
    return key;
}

}  // namespace

std::shared_ptr<const ClassTables> shared_class_tables(const ClassCollection& classes) {
    struct Kept {
        std::string key;
        std::shared_ptr<const ClassTables> tables;
    };
    constexpr std::size_t kKept = 4;
    static std::mutex mutex;
    static std::vector<Kept> kept;  // the latest first

    std::string key = class_tables_key(classes);
    {
        const std::lock_guard lock(mutex);
        for (std::size_t i = 0; i < kept.size(); ++i)
            if (kept[i].key == key) {
                std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i),
                            kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                return kept.front().tables;
            }
    }
    // Built outside the lock; two threads that build the same tables at once
    // both keep theirs, which is harmless (the first found is given).
    auto tables = std::make_shared<const ClassTables>(build_class_tables(classes));
    const std::lock_guard lock(mutex);
    if (kept.size() == kKept) kept.pop_back();
    kept.insert(kept.begin(), Kept{std::move(key), tables});
    return tables;
}

std::optional<std::uint16_t> read_record_type_at(const std::vector<std::uint8_t>& bytes, std::uint64_t offset,
                                                 FormatFamily family, DwgVersion version) {
    const std::uint64_t len = bytes.size();
    if (offset >= len) return std::nullopt;
    std::uint64_t pos = offset, size = 0;
    for (unsigned shift = 0; pos + 1 < len && shift < 60; shift += 15) {
        const std::uint8_t lo = bytes[pos], hi = bytes[pos + 1];
        pos += 2;
        size |= (static_cast<std::uint64_t>(lo) | (static_cast<std::uint64_t>(hi & 0x7F) << 8)) << shift;
        if ((hi & 0x80) == 0) break;
    }
    if (family == FormatFamily::AC24) {
        while (pos < len) {
            if ((bytes[pos++] & 0x80) == 0) break;
        }
    }
    if (size == 0 || pos >= len) return std::nullopt;
    const std::uint64_t view = std::min<std::uint64_t>({size, len - pos, 32});
    BitCursor cursor{bytes.data() + pos, static_cast<std::size_t>(view), 0};
    const std::uint8_t first = cursor.read_byte_at_bit();
    const unsigned code = first >> 6;
    cursor.bit_pos = 2;
    if (version <= DwgVersion::AC1021) {
        switch (code) {
            case 0: {
                const std::uint8_t lo = cursor.read_byte_at_bit();
                const std::uint8_t hi = cursor.read_byte_at_bit();
                return static_cast<std::uint16_t>(lo | (hi << 8));
            }
            case 1: return cursor.read_byte_at_bit();
            case 2: return std::uint16_t{0};
            default: return std::uint16_t{256};
        }
    }
    switch (code) {
        case 0: return cursor.read_byte_at_bit();
        case 1: return static_cast<std::uint16_t>(cursor.read_byte_at_bit() + 496);
        default: {
            const std::uint8_t lo = cursor.read_byte_at_bit();
            const std::uint8_t hi = cursor.read_byte_at_bit();
            return static_cast<std::uint16_t>(lo | (hi << 8));
        }
    }
}

Catalog catalog_records(const std::vector<Handle>& handles, const ObjectSectionInput& input,
                        const ClassTables& classes) {
    using Result1 = std::variant<CatalogEntry, CatalogFailure>;
    constexpr std::size_t kPiece = 4096;
    const std::size_t pieces = (handles.size() + kPiece - 1) / kPiece;
    const auto one = [&](Handle h) -> Result1 {
        const auto found = input.handle_map.find(h);
        if (found == input.handle_map.end()) return CatalogFailure{h, CatalogFailureKind::NoSourceOffset, 0};
        if (found->second < 0) return CatalogFailure{h, CatalogFailureKind::NegativeSourceOffset, found->second};
        const auto offset = static_cast<std::uint64_t>(found->second);
        const auto raw = read_record_type_at(*input.bytes, offset, input.family, input.version);
        if (!raw) return CatalogFailure{h, CatalogFailureKind::TypeUnreadable, found->second};
        std::uint16_t code = *raw;
        if (static_cast<std::int16_t>(*raw) >= 500) {
            if (auto c = classes.type_codes.find(static_cast<std::int16_t>(*raw)); c != classes.type_codes.end())
                code = c->second;
        }
        return CatalogEntry{h, offset, *raw, code};
    };
    std::vector<std::vector<Result1>> parts(pieces);
    const auto failed = run_pieces(pieces, handles.size() < kParallelRecords, [&](std::size_t p) {
        std::vector<Result1> out;
        const std::size_t end = std::min(handles.size(), (p + 1) * kPiece);
        out.reserve(end - p * kPiece);
        for (std::size_t i = p * kPiece; i < end; ++i) out.push_back(one(handles[i]));
        parts[p] = std::move(out);
    });
    for (const std::size_t p : failed) {
        // Built here, on the calling thread, without the failed job's memory.
        std::vector<Result1> out;
        const std::size_t end = std::min(handles.size(), (p + 1) * kPiece);
        for (std::size_t i = p * kPiece; i < end; ++i)
            out.push_back(CatalogFailure{handles[i], CatalogFailureKind::JobFailed, 0});
        parts[p] = std::move(out);
    }
    Catalog catalog;
    catalog.entries.reserve(handles.size());
    for (auto& part : parts)
        for (auto& r : part) {
            if (auto* e = std::get_if<CatalogEntry>(&r))
                catalog.entries.push_back(*e);
            else
                catalog.failures.push_back(std::get<CatalogFailure>(r));
        }
    return catalog;
}

// ---------------------------------------------------------------------------
// The driver

std::string damaged_map_entries_message(std::size_t count, Handle first) {
    return fmt::format("Handle map: {} entr{} with a damaged handle (first 0x{:X}) left out", count,
                       count == 1 ? "y" : "ies", first);
}

namespace {

// The map's handles in ascending order. The table is gathered and sorted in
// parts on the pool, and the sorted parts are merged pairwise, each round's
// merges on the pool too.
std::vector<Handle> sorted_handles(const ObjectHandleMap& map) {
    const std::size_t slots = map.slot_count();
    std::size_t parts = 1;
    while (parts < platform::worker_count() * 2 && parts < 64) parts *= 2;
    if (map.size() < 65536) parts = 1;
    std::vector<std::vector<Handle>> gathered(parts);
    const auto gather = [&](std::size_t p) {
        std::vector<Handle> out;
        out.reserve(map.size() / parts + 64);
        map.for_each_in_slots(slots * p / parts, slots * (p + 1) / parts,
                              [&](const auto& entry) { out.push_back(entry.first); });
        std::sort(out.begin(), out.end());
        gathered[p] = std::move(out);
    };
    for (const std::size_t p : run_pieces(parts, false, gather)) gather(p);
    std::vector<std::size_t> bounds(parts + 1, 0);
    for (std::size_t p = 0; p < parts; ++p) bounds[p + 1] = bounds[p] + gathered[p].size();
    std::vector<Handle> all(bounds[parts]);
    for (std::size_t p = 0; p < parts; ++p)
        std::copy(gathered[p].begin(), gathered[p].end(), all.begin() + static_cast<std::ptrdiff_t>(bounds[p]));
    gathered.clear();
    if (parts == 1) return all;
    std::vector<Handle> merged(all.size());
    for (std::size_t width = 1; width < parts; width *= 2) {
        const auto merge = [&](std::size_t m) {
            const auto at = [&](std::size_t i) { return static_cast<std::ptrdiff_t>(bounds[i]); };
            const std::size_t lo = 2 * width * m, mid = lo + width, hi = lo + 2 * width;
            std::merge(all.begin() + at(lo), all.begin() + at(mid), all.begin() + at(mid), all.begin() + at(hi),
                       merged.begin() + at(lo));
        };
        for (const std::size_t m : run_pieces(parts / (2 * width), false, merge)) merge(m);
        all.swap(merged);
    }
    return all;
}

// The catalogue's entity records that stand for entities of their own:
// block brackets, attributes, vertices and sequence ends belong to others.
std::uint64_t count_listed_entities(const Catalog& catalog, const RecordClassMaps& classes) {
    std::uint64_t n = 0;
    for (const CatalogEntry& e : catalog.entries) {
        const std::uint16_t c = e.type_code;
        const bool part_of_another = c == 2 || c == 4 || c == 5 || c == 6 || (c >= 10 && c <= 14);
        if (!part_of_another && is_entity_code(c, classes)) ++n;
    }
    return n;
}

void report_catalog_failures(BuildState& s) {
    for (const CatalogFailure& f : s.catalog.failures) {
        s.catalog_failures = add_saturating_u64(s.catalog_failures, 1);
        std::string message;
        std::optional<std::uint64_t> offset;
        switch (f.kind) {
            case CatalogFailureKind::NoSourceOffset:
                message = fmt::format("No source offset for handle 0x{:X}", f.handle);
                break;
            case CatalogFailureKind::NegativeSourceOffset:
                message = fmt::format("Negative source offset {} for handle 0x{:X}", f.offset, f.handle);
                break;
            case CatalogFailureKind::TypeUnreadable:
                message = fmt::format("Could not read record type at handle 0x{:X}", f.handle);
                offset = static_cast<std::uint64_t>(f.offset);
                break;
            case CatalogFailureKind::JobFailed:
                message = fmt::format("Could not catalogue the record at handle 0x{:X}: the catalogue job failed",
                                      f.handle);
                break;
        }
        s.record_failure("record-catalog-failed", std::move(message), f.handle, offset, std::nullopt);
    }
}

// Whether the record at `offset` ends in the CRC of its bytes (its size
// prefixes and data).
bool record_crc_holds(std::span<const std::uint8_t> bytes, std::uint64_t offset, FormatFamily family) {
    if (offset >= bytes.size()) return false;
    const std::span<const std::uint8_t> from = bytes.subspan(static_cast<std::size_t>(offset));
    const PrefixNumber size = read_ms_size(from);
    if (size.overflow || size.length == 0) return false;
    std::uint64_t prefix = size.length;
    if (family == FormatFamily::AC24) {
        const PrefixNumber bits = read_mc_size(from.subspan(size.length));
        if (bits.overflow || bits.length == 0) return false;
        prefix += bits.length;
    }
    if (size.value > from.size() || prefix + size.value + 2 > from.size()) return false;
    const std::size_t end = static_cast<std::size_t>(prefix + size.value);
    const std::uint16_t stored = static_cast<std::uint16_t>(from[end] | (from[end + 1] << 8));
    return crc16(kCrc16Seed, from.first(end)) == stored;
}

// A damaged object map (blocks whose CRC fails) lists records under handles
// they do not store. A
// record whose CRC holds is sound, and when no entry of the map and no other
// such record claims the handle it stores, it is taken under that handle,
// with a note; the others are left as they are listed (and left out by the
// passes, which find the handles differ).
void take_records_under_their_own_handles(BuildState& s) {
    struct Moved {
        std::size_t index = 0;
        Handle stored = 0;
    };
    std::vector<CatalogEntry>& entries = s.catalog.entries;
    constexpr std::size_t kPiece = 4096;
    const std::size_t pieces = (entries.size() + kPiece - 1) / kPiece;
    std::vector<std::vector<Moved>> parts(pieces);
    const auto scan = [&](std::size_t p) {
        std::vector<Moved> out;
        for (std::size_t i = p * kPiece, end = std::min(entries.size(), (p + 1) * kPiece); i < end; ++i) {
            auto framed = read_object_record(s.section, entries[i].offset, SectionHold::Caller);
            if (!framed) continue;
            const Handle stored = stored_record_handle(s.section.family, framed->reader);
            if (stored != entries[i].handle) out.push_back({i, stored});
        }
        parts[p] = std::move(out);
    };
    // A piece whose job fails twice moves none of its records.
    (void)run_pieces(pieces, entries.size() < kParallelRecords, scan);
    std::vector<Moved> moved;
    for (auto& part : parts) moved.insert(moved.end(), part.begin(), part.end());
    if (moved.empty()) return;
    std::vector<Handle> claimed;
    for (const Moved& m : moved) claimed.push_back(m.stored);
    std::sort(claimed.begin(), claimed.end());
    const std::span<const std::uint8_t> bytes(*s.section.data);
    std::vector<Handle> taken, given_up;
    for (const Moved& m : moved) {
        CatalogEntry& e = entries[m.index];
        const auto [lo, hi] = std::equal_range(claimed.begin(), claimed.end(), m.stored);
        if (m.stored == 0 || m.stored >= kMapHandleLimit || hi - lo != 1 ||
            std::binary_search(s.handles.begin(), s.handles.end(), m.stored) ||
            !record_crc_holds(bytes, e.offset, s.section.family))
            continue;
        const std::string message =
            fmt::format("Handle map lists the record at offset {} under 0x{:X}, but the record stores 0x{:X}: its "
                        "CRC holds and no other record claims 0x{:X}, so it is read under 0x{:X}",
                        e.offset, e.handle, m.stored, m.stored, m.stored);
        push_notification(s.input.notifications, NotificationKind::Info, message);
        ReadDiagnostic d = new_read_diagnostic("record-handle-from-record", DiagnosticArea::Handles, message);
        d.handle = m.stored;
        d.position = e.offset;
        d.section = "AcDb:AcDbObjects";
        d.location_kind = "object-section-byte";
        push_diagnostic(s.outcome.diagnostics, std::move(d));
        given_up.push_back(e.handle);
        taken.push_back(m.stored);
        if (s.input.handle_map.contains(e.handle)) {
            const std::int64_t offset = s.input.handle_map.find(e.handle)->second;
            s.input.handle_map.erase(e.handle);
            s.input.handle_map.insert_or_assign(m.stored, offset);
        }
        e.handle = m.stored;
    }
    if (taken.empty()) return;
    // The catalogue and the map's handles stay in ascending handle order.
    std::sort(given_up.begin(), given_up.end());
    std::erase_if(s.handles, [&](Handle h) { return std::binary_search(given_up.begin(), given_up.end(), h); });
    s.handles.insert(s.handles.end(), taken.begin(), taken.end());
    std::sort(s.handles.begin(), s.handles.end());
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CatalogEntry& a, const CatalogEntry& b) { return a.handle < b.handle; });
}

// The class-numbered records of a drawing whose classes were not read are
// kept as unknown objects with their bits, but no output can number them:
// its class table is not the file's, and a copy would be read under
// whatever kind the written table gives its number. They are marked as of
// no version, which no target takes, and the outputs' counts of records
// not written name them.
void keep_class_numbered_records_unwritten(BuildState& s) {
    std::uint64_t kept = 0;
    for (auto& [h, object] : s.doc.objects) {
        auto* u = object.get_if<UnknownObject>();
        if (!u || u->source.source_bytes.empty()) continue;
        u->source.source_version = static_cast<std::uint8_t>(DwgVersion::Unknown);
        ++kept;
    }
    if (kept > 0)
        push_notification(s.input.notifications, NotificationKind::Error,
                          fmt::format("Classes: without the file's classes {} class-numbered record(s) are kept "
                                      "unread and left out of the outputs",
                                      kept));
}

}  // namespace

BuildOutcome build_dwg_document(ObjectSectionInput&& input, Document& doc) {
    const auto start = std::chrono::steady_clock::now();
    BuildState s(input, doc);
    s.perf = perf_enabled();
    s.section = ObjectSectionContext{input.bytes ? input.bytes : share_bytes({}), input.family, input.version,
                                     input.encoding};
    input.bytes = s.section.data;
    s.ctx = make_record_context(input.version, input.encoding);

    // The viewport entity headers come from the file alone.
    doc.vp_ent_headers.entries.clear();
    doc.vp_ent_headers.control_handle = doc.header.vp_ent_hdr_control_handle;

    const auto t_handles = std::chrono::steady_clock::now();
    s.handles = sorted_handles(input.handle_map);
    // Entries at or past the map's limit are damage (the file reader drops
    // them before; an object section given directly may still hold them):
    // the seed above them would give out handles that no written file holds.
    if (const auto past = std::lower_bound(s.handles.begin(), s.handles.end(), kMapHandleLimit);
        past != s.handles.end()) {
        const Handle first = *past;
        const std::size_t count = static_cast<std::size_t>(s.handles.end() - past);
        s.handles.erase(past, s.handles.end());
        s.record_failure("handles-past-ceiling", damaged_map_entries_message(count, first), first, std::nullopt,
                         std::nullopt);
    }
    s.outcome.handle_count = s.handles.size();
    s.progress(55);

    // Without the file's classes a class number names no kind: the default
    // classes would decode records under kinds the drawing never had.
    s.classes = input.classes_read ? shared_class_tables(doc.classes) : shared_class_tables(ClassCollection{});
    const auto t_catalog = std::chrono::steady_clock::now();
    s.catalog = catalog_records(s.handles, input, *s.classes);
    report_catalog_failures(s);
    if (input.map_blocks_damaged > 0) take_records_under_their_own_handles(s);
    s.outcome.entities_listed = count_listed_entities(s.catalog, s.classes->maps);
    s.progress(75);
    // The timing lines are formatted only when they are written.
    if (s.perf)
        s.perf_line(fmt::format("[perf] dwg-build handles={:.1f}ms catalog={:.1f}ms records={}\n",
                                elapsed_ms(t_handles) - elapsed_ms(t_catalog), elapsed_ms(t_catalog),
                                s.catalog.entries.size()));

    s.progress(110);
    run_table_pass(s);
    if (input.release_handle_map) input.handle_map = ObjectHandleMap();
    run_record_pass(s);

    const auto t_post = std::chrono::steady_clock::now();
    s.progress(875);
    run_post_phase(s);
    if (s.perf) s.perf_line(fmt::format("[perf] dwg-build post={:.1f}ms\n", elapsed_ms(t_post)));

    s.progress(925);
    run_ownership_phase(s);
    const auto t_tail = std::chrono::steady_clock::now();
    run_handle_and_root_repair(s);

    auto timed = [&](const char* name, auto&& phase) {
        const auto t = std::chrono::steady_clock::now();
        phase(s);
        if (s.perf) s.perf_line(fmt::format("[perf] dwg-build {}={:.1f}ms\n", name, elapsed_ms(t)));
    };
    timed("annotative", run_annotative_phase);
    timed("eed", run_extended_data_phase);
    timed("repair", run_symbol_table_repair);
    if (s.perf)
        s.perf_line(
            fmt::format("[perf] dwg-build tail={:.1f}ms total={:.1f}ms\n", elapsed_ms(t_tail), elapsed_ms(start)));

    if (!input.classes_read) keep_class_numbered_records_unwritten(s);
    s.outcome.records_skipped = add_saturating_u64(
        add_saturating_u64(s.catalog_failures, s.table_failures), s.record_failures);
    s.outcome.nothing_read = !s.handles.empty() && s.outcome.records_read == 0;
    s.outcome.notifications = std::move(input.notifications);
    return std::move(s.outcome);
}

}  // namespace tessark
