// The DWG writer's top level: the object step, the header copy, every
// section in its place, and the three file layouts.
#include "io/dwg/dwg_writer.hpp"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "io/dwg/container/container_ac18.hpp"
#include "io/dwg/container/file_header_ac21.hpp"
#include "io/dwg/container/file_writer_flat.hpp"
#include "io/dwg/container/section_reader.hpp"
#include "io/dwg/sections/classes_writer.hpp"
#include "io/dwg/sections/data_store_writer.hpp"
#include "io/dwg/sections/handle_writer.hpp"
#include "io/dwg/sections/header_preparation.hpp"
#include "io/dwg/sections/header_writer.hpp"
#include "io/dwg/sections/objects_section_writer.hpp"
#include "io/dwg/sections/preview_writer.hpp"
#include "io/dwg/sections/small_sections.hpp"
#include "io/kept_buffers.hpp"
#include "platform/files.hpp"
#include "platform/thread_pool.hpp"

namespace tessark {

namespace {

// `what` is a bare verb phrase that lands in the middle of the message: "seek in" gives "failed to
// seek in the DWG output".
CadError stream_error(const char* what) { return CadError::io(std::string("failed to ") + what + " the DWG output"); }

// A stream's error state is sticky: after a failed operation, later writes do nothing until it is
// cleared. One check after a group of operations therefore catches a failure in any of them.
Status check_stream(std::ostream& out, const char* what) {
    if (!out) return fail(stream_error(what));
    return {};
}

Status write_bytes(std::ostream& out, std::span<const std::uint8_t> bytes) {
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return check_stream(out, "write");
}

// The file position where the next section's bytes will land.
Result<std::uint64_t> end_of_output(std::ostream& out) {
    // Moves the stream to its end as a side effect, so the next write appends. On a stream that
    // has already failed the seek does nothing and tellp gives -1, which the test below turns into
    // an Io error.
    out.flush();
    out.seekp(0, std::ios::end);
    const std::streamoff pos = out.tellp();
    if (!out || pos < 0) return fail(stream_error("seek in"));
    return static_cast<std::uint64_t>(pos);
}

// What every layout shares: the written records and the header copy.
struct Prepared {
    // Does not stay whole: object_step moves `object_offsets` out into `map_entries`, and the
    // layouts later give away `objects` too. Code that needs the number of records has to ask
    // `map_entries`.
    WrittenObjects written;
    std::vector<ObjectMapEntry> map_entries;
    HeaderVariables header;
    // This and `code_page` are placeholders until object_step sets both from one lookup, so that
    // the encoding of the sections' text and the number in the file header belong together.
    Encoding encoding = Encoding::Windows1252;
    std::uint16_t code_page = 30;
};

// The work before any section can be built: the records come first, because the header copy is
// made from their map entries and extents. `format` only labels the timing line and does not
// affect the output.
Prepared object_step(const Document& doc, DwgVersion v, const char* format, const SharedWriteWork* shared,
                     WriteReport* report) {
    const double t1 = platform::monotonic_ms();
    Prepared p;
    p.written = write_objects_section(doc, v, shared);
    // Filled before the offsets are moved away below, since the record count is their size. A
    // caller therefore finds the report filled even when a later step of the write fails.
    if (report) *report = WriteReport{p.written.entities_written, p.written.object_offsets.size()};
    if (perf_enabled())
        std::fprintf(stderr, "[perf] dwg-write objects=%.1fms bytes=%llu handles=%llu format=%s\n",
                     platform::monotonic_ms() - t1, static_cast<unsigned long long>(p.written.objects.size()),
                     static_cast<unsigned long long>(p.written.object_offsets.size()), format);
    // The map entries move over: a large drawing's would otherwise be held
    // twice while its sections are written.
    p.map_entries = std::move(p.written.object_offsets);
    // Reads `p.map_entries`, not `p.written.object_offsets`, which was moved from just above. The
    // handle pass that follows works on the finished copy and the same entries, so it has to stay
    // after this call.
    p.header = prepare_header_for_write(doc, p.map_entries, p.written.extents);
    null_unwritten_header_handles(p.header, p.map_entries);
    const CodePageForWriting code_page = code_page_for_writing(p.header.DWGCODEPAGE);
    p.encoding = code_page.encoding;
    p.code_page = code_page.number;
    return p;
}

// Adds the objects section (`add_objects`, which writes its pages) and, at
// the same time, encodes the object map, which needs only the map entries.
// The objects' bytes go as soon as they are written: the sections after
// them do not need them.
template <class AddObjects>
Status add_objects_beside_map(Prepared& p, std::vector<std::uint8_t>& map, AddObjects add_objects) {
    // Each side fills a variable of its own and reads a different member of `p`, so the two need
    // no lock. With base 0 the map holds offsets counted from the start of the objects section,
    // unlike the flat layout, which passes a file position.
    Status added;
    platform::run_side_by_side([&] { added = add_objects(p.written.objects); },
                               [&] { map = build_handle_map_section(p.map_entries, 0); });
    // Only after both sides have returned, because `add_objects` reads these bytes through a
    // reference. It is done on failure too, and nothing may read `p.written.objects` from here on.
    keep_buffer(std::move(p.written.objects));
    return added;
}

Status write_flat(std::ostream& out, const Document& doc, DwgVersion v, const SharedWriteWork* shared,
                  WriteReport* report) {
    // The table's order is the order of the sections in the file. The steps below fill in data,
    // place and size by name or by index, and never reorder it.
    std::vector<FlatSection> table = flat_section_table(v);
    Prepared p = object_step(doc, v, "ac15", shared, report);
    // A name that the version's table lacks is passed over in silence and its bytes are dropped,
    // so the calls below need no test of the version. A misspelt name would vanish in the same
    // way.
    auto set = [&](std::string_view name, std::vector<std::uint8_t> bytes) {
        for (auto& s : table)
            if (s.name == name) {
                s.data = std::move(bytes);
                return;
            }
    };
    set("AcDb:Header", build_header_section(v, p.header, doc.maintenance_version, p.encoding));
    set("AcDb:Classes", build_classes_section(v, doc.classes, doc.maintenance_version, p.encoding));
    set("AcDb:AcDbObjects", std::move(p.written.objects));
    set("AcDb:ObjFreeSpace", build_obj_free_space_section(p.map_entries.size()));
    set("AcDb:Template", build_template_section(p.header.MEASUREMENT, v));
    set("AcDb:AuxHeader", build_aux_header_section(v, p.header));

    // Every section's size is known but the object map's, which follows
    // the objects: the sections up to the objects are written while the map
    // is encoded, after room for the file header, which gives every
    // section's place and is written last.
    const std::uint64_t header_size = flat_header_size(v);
    // Stops at the entry of the objects section. The bound `objects + 1 < size` keeps the index
    // inside the table, on its last entry, when no name matches.
    std::size_t objects = 0;
    while (objects + 1 < table.size() && table[objects].name != "AcDb:AcDbObjects") ++objects;
    // The flat layout's object map stores file positions, so the start of the objects section is
    // added to each record's offset. With a 100-byte header and sections of 40 and 60 bytes before
    // the objects, the base is 200, and a record at offset 10 is listed at 210. Sections placed
    // before the objects must have their final bytes by now.
    std::uint64_t objects_base = header_size;
    for (std::size_t i = 0; i < objects; ++i) objects_base += table[i].data.size();
    // Remembered so that the finished file header can be written over the zeros that go out next.
    // The section places are counted from 0, so they are file positions only if the stream started
    // there.
    const std::streamoff start = out.tellp();
    if (!out || start < 0) return fail(stream_error("seek in"));
    if (auto st = write_bytes(out, std::vector<std::uint8_t>(static_cast<std::size_t>(header_size), 0)); !st) return st;
    Status written;
    std::vector<std::uint8_t> map;
    // One side writes from `table` and sets `written`, the other reads the map entries and sets
    // `map`. Neither may touch the other's data: calling `set` for the map in here, for instance,
    // would change the table while it is being written.
    platform::run_side_by_side(
        [&] {
            // The bound is inclusive, so the objects section itself goes out here as well. The
            // test of `written` ends the loop at the first failure and keeps that error for the
            // check after both sides are done.
            for (std::size_t i = 0; i <= objects && written; ++i) written = write_bytes(out, table[i].data);
        },
        [&] { map = build_handle_map_section(p.map_entries, static_cast<std::uint32_t>(objects_base)); });
    if (!written) return written;
    set("AcDb:Handles", std::move(map));
    // The preview is built with its own file position, so it comes after the map has been set and
    // while its own entry is still empty. The sum of all the sections is its start only as long as
    // it is the last one in the table.
    std::uint64_t preview_base = header_size;
    for (const auto& s : table) preview_base += s.data.size();
    set("AcDb:Preview", build_preview_section(doc.preview, static_cast<std::uint32_t>(preview_base)));

    // Each section starts where the one before it ends. After a 100-byte header, sizes of 40, 0
    // and 60 give the places 100, 140 and 140; an empty section shares its place with the next.
    // The size is stored separately because the objects' data is given away right after this loop.
    std::uint64_t running = header_size;
    for (auto& s : table) {
        s.seeker = running;
        s.size = s.data.size();
        running += s.size;
    }
    // The objects' bytes go as soon as their place is counted.
    keep_buffer(std::move(table[objects].data));
    // Starts just past the objects, since the side-by-side step has already written everything up
    // to and including them.
    for (std::size_t i = objects + 1; i < table.size(); ++i)
        if (auto st = write_bytes(out, table[i].data); !st) return st;
    // Has to be exactly `header_size` bytes long: a longer one would run over the first section,
    // and a shorter one would leave some of the reserved zeros in place.
    const std::vector<std::uint8_t> file_header =
        build_flat_file_header(v, doc.maintenance_version, p.code_page, table);
    out.flush();
    out.seekp(start);
    if (!out) return fail(stream_error("seek in"));
    if (auto st = write_bytes(out, file_header); !st) return st;
    // Leaves the stream behind the last section instead of just after the header, so that whatever
    // is written to it next does not overwrite sections.
    out.seekp(0, std::ios::end);
    return check_stream(out, "seek in");
}

// The page size of a section stored uncompressed in the paged layout: real
// files of every paged version keep such a section in one page, its data
// rounded up to a multiple of 0x400 for the preview and of 0x80 for the
// others (summary, application info, file dependencies).
std::uint32_t stored_page_size(std::size_t length, std::size_t unit) {
    // Rounds up to a whole number of units, with one unit as the least. For a unit of 0x80, a
    // length of 0x80 stays 0x80 and 0x81 becomes 0x100; a length of 0 rounds to 0, which the
    // maximum raises to 0x80.
    return static_cast<std::uint32_t>(std::max(unit, (length + unit - 1) / unit * unit));
}

Status write_paged(std::ostream& out, const Document& doc, DwgVersion v, const SharedWriteWork* shared,
                   WriteReport* report) {
    // Holds the place at the start of the file, so the pages begin after it and positions taken
    // from the stream's end include it. Writing it before the object step also makes a dead stream
    // fail before the costly work.
    const std::vector<std::uint8_t> head(0x100, 0);
    if (auto st = write_bytes(out, head); !st) return st;
    Prepared p = object_step(doc, v, "ac18", shared, report);
    Ac18ContainerWriter container = new_ac18_container_writer(v, p.code_page);
    // Used for both the header and the classes section here, where the other two layouts pass the
    // document's own maintenance version. The two sections should go on getting the same value.
    const std::uint8_t m = ac18_maintenance_version(v);
    auto add = [&](std::string_view name, const std::vector<std::uint8_t>& bytes, bool compressed,
                   std::uint32_t page_size) { return add_section_ac18(container, out, name, bytes, compressed, page_size); };
    constexpr std::uint32_t kPage = kAc18DefaultPageSize;

    if (auto st = add("AcDb:Header", build_header_section(v, p.header, m, p.encoding), true, kPage); !st) return st;
    if (auto st = add("AcDb:Classes", build_classes_section(v, doc.classes, m, p.encoding), true, kPage); !st)
        return st;
    {
        const std::vector<std::uint8_t> summary = build_summary_info_section(v, doc.summary_info, p.encoding);
        if (auto st = add("AcDb:SummaryInfo", summary, false, stored_page_size(summary.size(), 0x80)); !st)
            return st;
    }
    {
        // The preview needs its own file position, so the end is asked for right before it is
        // added: any section added in between would shift it. The page header's size is added
        // because that header comes before the data in the page.
        auto end = end_of_output(out);
        if (!end) return fail(end.error());
        const std::vector<std::uint8_t> preview =
            build_preview_section(preview_for_version(doc.preview, v),
                                  static_cast<std::uint32_t>(*end + kAc18DataPageHeaderSize));
        if (auto st = add("AcDb:Preview", preview, false, stored_page_size(preview.size(), 0x400)); !st) return st;
    }
    {
        const std::vector<std::uint8_t> app_info = build_app_info_section(v);
        if (auto st = add("AcDb:AppInfo", app_info, false, stored_page_size(app_info.size(), 0x80)); !st) return st;
        const std::vector<std::uint8_t> file_deps = build_file_dep_list_section();
        if (auto st = add("AcDb:FileDepList", file_deps, false, stored_page_size(file_deps.size(), 0x80)); !st)
            return st;
    }
    if (auto st = add("AcDb:RevHistory", build_rev_history_section(), true, kPage); !st) return st;
    if (auto st = add("AcDb:AuxHeader", build_aux_header_section(v, p.header), true, kPage); !st) return st;
    std::vector<std::uint8_t> map;
    if (auto st = add_objects_beside_map(p, map, [&](const std::vector<std::uint8_t>& objects) {
            return add("AcDb:AcDbObjects", objects, true, kPage);
        });
        !st)
        return st;
    // A drawing without such records gets no section of this name at all, rather than an empty
    // one.
    if (!p.written.data_store_records.empty())
        if (auto st = add("AcDb:AcDsPrototype_1b", build_acds_section(doc, v, p.written.data_store_records), true,
                          kPage);
            !st)
            return st;
    if (auto st = add("AcDb:ObjFreeSpace", build_obj_free_space_section(p.map_entries.size()), true,
                      kPage);
        !st)
        return st;
    if (auto st = add("AcDb:Template", build_template_section(p.header.MEASUREMENT, v), true, kPage); !st) return st;
    // Encoded beside the objects section, but added only now: `add` writes to the same stream, so
    // it must not run while the objects' pages are still going out.
    if (auto st = add("AcDb:Handles", map, true, kPage); !st) return st;
    return write_ac18_file_header(container, out);
}

Status write_ac21(std::ostream& out, const Document& doc, const SharedWriteWork* shared, WriteReport* report) {
    const DwgVersion v = DwgVersion::AC1021;
    const std::vector<std::uint8_t> head(0x480, 0);
    if (auto st = write_bytes(out, head); !st) return st;
    // Created before the code page is known, which comes from the object step; the code page is
    // therefore set right after that step and before the first section is added.
    Ac21ContainerWriter container;
    Prepared p = object_step(doc, v, "ac21", shared, report);
    container.code_page = p.code_page;
    auto add = [&](std::string_view name, const std::vector<std::uint8_t>& bytes) {
        return add_section_ac21(container, out, name, bytes);
    };
    if (auto st = add("AcDb:SummaryInfo", build_summary_info_section(v, doc.summary_info, p.encoding)); !st) return st;
    {
        // Here the end of the output is itself the preview's position, with no page header to add
        // as in the paged layout.
        auto end = end_of_output(out);
        if (!end) return fail(end.error());
        if (auto st = add("AcDb:Preview", build_preview_section(doc.preview, static_cast<std::uint32_t>(*end))); !st)
            return st;
    }
    if (auto st = add("AcDb:AppInfo", build_app_info_section(v)); !st) return st;
    if (auto st = add("AcDb:FileDepList", build_file_dep_list_section()); !st) return st;
    // Real AC1021 files always list an application history, and a reader of
    // that version may refuse a file whose sections map lacks it; no history
    // is carried over, so its record lists no page.
    if (auto st = add("AcDb:AppInfoHistory", {}); !st) return st;
    if (auto st = add("AcDb:RevHistory", build_rev_history_section()); !st) return st;
    std::vector<std::uint8_t> map;
    if (auto st = add_objects_beside_map(
            p, map, [&](const std::vector<std::uint8_t>& objects) { return add("AcDb:AcDbObjects", objects); });
        !st)
        return st;
    if (!p.written.data_store_records.empty())
        if (auto st = add("AcDb:AcDsPrototype_1b", build_acds_section(doc, v, p.written.data_store_records)); !st)
            return st;
    if (auto st = add("AcDb:ObjFreeSpace", build_obj_free_space_section(p.map_entries.size())); !st)
        return st;
    if (auto st = add("AcDb:Template", build_template_section(p.header.MEASUREMENT, v)); !st) return st;
    if (auto st = add("AcDb:Handles", map); !st) return st;
    if (auto st = add("AcDb:Classes", build_classes_section(v, doc.classes, doc.maintenance_version, p.encoding));
        !st)
        return st;
    if (auto st = add("AcDb:AuxHeader", build_aux_header_section(v, p.header)); !st) return st;
    if (auto st = add("AcDb:Header", build_header_section(v, p.header, doc.maintenance_version, p.encoding)); !st)
        return st;
    return write_ac21_file_header(container, out);
}

}  // namespace

WrittenObjects write_objects_section(const Document& document) {
    return write_objects_section(document, document.version);
}

SharedWriteWork shared_write_work(const Document& document) {
    SharedWriteWork work;
    // The lists hold plain pointers to entities, not copies, so those entities must stay in place
    // and unchanged for as long as the shared work is in use.
    auto block_entities =
        std::make_shared<const std::vector<std::vector<const EntityType*>>>(resolve_block_entities(document));
    // The extents (from the model space's looked-up entities) and the
    // writer's indexes need nothing of each other: they are worked out at
    // the same time.
    ObjectWriterBase base;
    platform::run_side_by_side([&] { work.extents = drawing_extents(document, *block_entities); },
                               [&] { base = object_writer_base(document); });
    // Only after both sides are done: the extents are read through this pointer until then, and
    // the other side assigns `base` as a whole, which would wipe out a member set earlier.
    base.block_entities = std::move(block_entities);
    work.writer_base = std::make_shared<const ObjectWriterBase>(std::move(base));
    return work;
}

WrittenObjects write_objects_section(const Document& document, DwgVersion target, const SharedWriteWork* shared) {
    WrittenObjects w;
    // The writer gets a plain pointer and no share in the ownership, so the caller has to keep
    // `shared` alive until this function returns.
    auto writer = new_object_writer(document, target, shared ? shared->writer_base.get() : nullptr);
    if (!writer) {
        // Without a writer there are no records, and the result has empty offsets and no extents.
        // From AC1018 on the section still consists of this one 32-bit value; for earlier targets
        // it stays empty.
        if (target >= DwgVersion::AC1018) le::put_u32(w.objects, 0x0DCA);
        return w;
    }
    ObjectSectionOutput out = shared ? write_objects(std::move(*writer), shared->extents) : write_objects(std::move(*writer));
    w.extents = out.extents;
    w.objects = std::move(out.output);
    w.object_offsets = std::move(out.map_entries);
    w.data_store_records = std::move(out.data_store_entries);
    w.not_written = std::move(out.not_written);
    w.references_dropped = out.references_dropped;
    w.entities_written = out.entities_written;
    w.notes = std::move(out.notes);
    return w;
}

Status write_dwg(std::ostream& out, const Document& document) { return write_dwg(out, document, document.version); }

Status write_dwg(std::ostream& out, const Document& document, DwgVersion v) {
    return write_dwg(out, document, v, nullptr);
}

Status write_dwg(std::ostream& out, const Document& document, DwgVersion v, const SharedWriteWork* shared) {
    return write_dwg(out, document, v, shared, nullptr);
}

Status write_dwg(std::ostream& out, const Document& document, DwgVersion v, const SharedWriteWork* shared,
                 WriteReport* report) {
    const bool perf = perf_enabled();
    const double t0 = platform::monotonic_ms();
    // Refused before any byte is written. It also keeps Unknown out of the ordered comparison
    // below, which would otherwise send it to one of the layouts.
    if (v == DwgVersion::Unknown) return fail(CadError::unsupported_version("Unknown version"));

    Status result;
    // Relies on the enumerators being declared in version order. AC1021 has to be picked out
    // before the last branch, which takes everything else above AC1015: AC1018 goes to the paged
    // layout, for example.
    if (v <= DwgVersion::AC1015)
        result = write_flat(out, document, v, shared, report);
    else if (v == DwgVersion::AC1021)
        result = write_ac21(out, document, shared, report);
    else
        result = write_paged(out, document, v, shared, report);

    if (perf)
        std::fprintf(stderr, "[perf] dwg-write total=%.1fms version=%s entities=%llu objects=%llu\n",
                     platform::monotonic_ms() - t0, std::string(display_dwg_version(v)).c_str(),
                     static_cast<unsigned long long>(count_drawn_entities(document)),
                     static_cast<unsigned long long>(document.objects.size()));
    // Flushed after a failure too, but the first error is the one returned. The check at the end
    // catches output that was still buffered and could not be written.
    out.flush();
    if (!result) return result;
    return check_stream(out, "flush");
}

Status write_dwg_file(const std::string& path, const Document& document) {
    return write_dwg_file(path, document, document.version);
}

Status write_dwg_file(const std::string& path, const Document& document, DwgVersion version) {
    return write_dwg_file(path, document, version, nullptr);
}

Status write_dwg_file(const std::string& path, const Document& document, DwgVersion version,
                      const SharedWriteWork* shared) {
    return write_dwg_file(path, document, version, shared, nullptr);
}

Status write_dwg_file(const std::string& path, const Document& document, DwgVersion version,
                      const SharedWriteWork* shared, WriteReport* report) {
    // Going through char8_t makes the path be read as UTF-8; a plain char string would be taken in
    // the platform's own narrow encoding, which on Windows is often a different one.
    const std::filesystem::path target(reinterpret_cast<const char8_t*>(path.c_str()));
    std::filesystem::path temporary = target;
    // Appended to the whole name, so "a.dwg" gives "a.dwg.part". It stays in the target's folder,
    // which lets the final step be a rename within one file system instead of a copy.
    temporary += u8".part";
    // A folder of the target's name is never replaced (nor removed when empty).
    {
        std::error_code ec;
        if (std::filesystem::is_directory(target, ec))
            return fail(CadError::io(std::generic_category().message(EISDIR)));
    }
    {
        std::vector<char> buffer(8192);  // outlives the stream that uses it
        std::ofstream file;
        // Must come before `open`: once a file is open, standard libraries may ignore a request
        // for another buffer.
        file.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // Cleared so that an old error code is not taken for the reason of a failed open. If the
        // open fails without setting one, ENOENT stands in.
        errno = 0;
        file.open(temporary, std::ios::binary | std::ios::out | std::ios::trunc);
        if (!file.is_open()) {
            const int code = errno != 0 ? errno : ENOENT;
            return fail(CadError::io(std::generic_category().message(code)));
        }
        Status written = write_dwg(file, document, version, shared, report);
        // Closing writes out what is left in the buffer, so it can fail even after a good write,
        // and that is checked next without hiding an earlier error. It also comes before the
        // removal, as Windows does not normally delete a file that is still open.
        file.close();
        if (written && file.fail()) written = fail(stream_error("close"));
        if (!written) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return written;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        // Some platforms refuse to rename over an existing file; a folder
        // that appeared meanwhile stays.
        std::error_code ignored;
        if (!std::filesystem::is_directory(target, ignored)) std::filesystem::remove(target, ignored);
        ec.clear();
        std::filesystem::rename(temporary, target, ec);
    }
    // `ec` now tells the outcome of the last rename tried. The removal uses an error code of its
    // own so that the message returned is still the rename's.
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return fail(CadError::io(ec.message()));
    }
    return {};
}

}  // namespace tessark
