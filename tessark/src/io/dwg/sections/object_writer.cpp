/*
 * Builds the object section in memory, one record at a time. An ObjectWriter collects a record in
 * its streams, starting with write_common_object_data or write_common_entity_data, and
 * finish_object_record joins the streams onto the output between a size prefix and a CRC and notes
 * handle and offset for the map. Before that, object_writer_base scans the document for the first
 * free handle and for indexes that the chunk writers share. Extended data travels as raw items and
 * is recoded when source and target store text differently. Objects that a record refers to are
 * put on the writer's queue while its common data is written.
 */
#include "io/dwg/sections/object_writer.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "document/renumber_handles.hpp"
#include "document/root_dictionary.hpp"
#include "document/table.hpp"
#include "document/version.hpp"
#include "entities/entity.hpp"
#include "io/dwg/container/crc.hpp"
#include "io/dwg/dwg_stream_readers/bit_reader.hpp"
#include "io/dwg/records/codec/record_common.hpp"
#include "io/dwg/records/kept_records.hpp"
#include "io/dwg/sections/sub_records.hpp"
#include "platform/encoding.hpp"

namespace tessark {

namespace {

// Keeps `next` one above the highest handle seen. With next at 0x50, handle 0x80 moves it to 0x81,
// while 0x4F leaves it alone. Handle 0 means unset and is ignored.
void raise(Handle& next, Handle h) {
    if (h != 0 && h + 1 > next) next = h + 1;
}

template <class T>
void raise_past_table(Handle& next, const Table<T>& table) {
    for (const auto& [key, e] : table.entries) raise(next, e.handle);
}

// 2 for "*Model_Space", 1 for the current paper-space block "*Paper_Space"
// (ASCII case ignored), 0 for every other block.
std::uint8_t entity_mode_of_block(std::string_view name) {
    // The whole name has to match, so a further paper-space block such as "*Paper_Space0" gets 0
    // and its entities store their owner handle.
    if (equals_ignore_ascii_case(name, "*Model_Space")) return 2;
    if (equals_ignore_ascii_case(name, "*Paper_Space")) return 1;
    return 0;
}

// Where the writer's fresh handles start, for a drawing whose handles reach
// near the map's limit: from `next` (the first handle above the drawing's
// own) while all of them fit below the limit, else from the lowest run of
// unused handles long enough for them. None when no run is long enough.
std::optional<Handle> fresh_handles_start(const Document& document, Handle next) {
    std::uint64_t need = 0;
    for (const auto& e : document.entities) need += fresh_handles_of(*e);
    // Written as a subtraction so that a large `next` cannot overflow a sum; the first test keeps
    // the difference from wrapping.
    if (next <= kMapHandleLimit && need <= kMapHandleLimit - next) return next;
    platform::HashSet<Handle> used = document_handles_in_use(document);
    const auto hold = [&](Handle h) {
        if (h != 0) used.insert(h);
    };
    // Handles of sub-records and those named in the header count as taken too. A run that covered
    // one of them would give the same handle to two things.
    for (const auto& e : document.entities) for_each_sub_record(*e, hold);
    for_each_header_handle(document.header, hold);
    std::vector<Handle> held(used.begin(), used.end());
    std::sort(held.begin(), held.end());
    Handle start = 1;
    // Walks the sorted handles and stops at the first gap of at least `need`. With 1, 2 and 7 held
    // and a need of 4, start moves to 2, then 3, and 7 - 3 = 4 ends the search with the run 3 to
    // 6.
    for (const Handle h : held) {
        if (h >= start && h - start >= need) break;
        if (h >= start) start = h + 1;
    }
    // Also covers the case where no gap was found and the run would begin after the highest held
    // handle, as well as a gap that reaches over the limit.
    if (start >= kMapHandleLimit || need > kMapHandleLimit - start) return std::nullopt;
    return start;
}

std::size_t count_unset(auto&& range, auto&& handle_of) {
    std::size_t n = 0;
    for (const auto& item : range) n += handle_of(item) == 0;
    return n;
}

}  // namespace

// Counts the handles that writing this entity takes from the writer's free range.
// fresh_handles_start sizes its run by the sum, so a count lower than what the record writers take
// would let them run into used handles. Change the two together.
std::size_t fresh_handles_of(const EntityType& e) {
    // These two kinds count a new handle for each vertex whether or not it has one, plus one for
    // the end record; the kinds below count just the sub-records whose handle is 0.
    if (const auto* p = e.get_if<Polyline2D>()) return p->vertices.size() + 1;
    if (const auto* p = e.get_if<Polyline>()) return p->vertices.size() + 1;
    if (const auto* p = e.get_if<Polyline3D>()) return count_unset(p->vertices, [](const auto& v) { return v.handle; }) + 1;
    if (const auto* in = e.get_if<Insert>()) {
        // Without attributes there is no sequence to end, so no end record is counted. Three
        // attributes, one of them without a handle, and no end handle give 1 + 1 = 2.
        if (in->attributes.empty()) return 0;
        return count_unset(in->attributes, [](const auto& a) { return a.common.handle; }) +
               (in->seqend_handle.value_or(0) == 0 ? 1 : 0);
    }
    if (const auto* m = e.get_if<PolyfaceMesh>())
        return count_unset(m->vertices, [](const auto& v) { return v.common.handle; }) +
               count_unset(m->faces, [](const auto& f) { return f.common.handle; }) +
               (m->seqend_handle.value_or(0) == 0 ? 1 : 0);
    if (const auto* m = e.get_if<PolygonMesh>())
        return count_unset(m->vertices, [](const auto& v) { return v.common.handle; }) + 1;
    return 0;
}

// Writes in the version the document itself carries.
Result<ObjectWriter> new_object_writer(const Document& document) {
    return new_object_writer(document, document.version);
}

ObjectWriterBase object_writer_base(const Document& document) {
    auto indexes = std::make_shared<ObjectWriter::Indexes>();
    // The header's seed is just the starting point; every handle found below can push it up, so a
    // seed that lies too low does not lead to a handle being given out twice.
    Handle next = document.header.HANDSEED;
    for (const auto& e : document.entities) {
        // Stores plain pointers into the document, so its entities must neither move nor be
        // destroyed while a writer uses these indexes.
        if (may_copy_source_record(*e)) indexes->copy_candidates.push_back(e.get());
        // Block begin and end entities are left out here because their handles are taken from the
        // block records further down.
        if (e->is<Block>() || e->is<BlockEnd>()) continue;
        raise(next, entity_common(*e).handle);
    }
    // Marks the list as complete, which tells an empty list of candidates from one that was not
    // made.
    indexes->copy_candidates_listed = true;
    for (const auto& [h, o] : document.objects) raise(next, h);
    for (const auto& [key, b] : document.block_records.entries) {
        raise(next, b.handle);
        raise(next, b.block_entity_handle);
        raise(next, b.end_block_handle);
        // Ordinary blocks are entered as well, with mode 0. mode_of_owner can thus tell a known
        // block from an owner that is no block at all.
        indexes->entity_mode_by_owner[b.handle] = entity_mode_of_block(b.name);
    }
    for_each_table(document, [&](const auto& t, auto) { raise_past_table(next, t); });

    for (const auto& [h, o] : document.objects) {
        const auto* d = o.get_if<Dictionary>();
        if (!d || d->owner_handle == 0 || h == 0) continue;
        auto [it, inserted] = indexes->dictionary_by_owner.try_emplace(d->owner_handle, h);
        // When several dictionaries name the same owner, the lowest handle wins, so the choice
        // does not depend on the order of the objects: 0x2A and 0x1F give 0x1F.
        if (!inserted && h < it->second) it->second = h;
    }
    ObjectWriterBase base;
    // The handles of a drawing far below the limit leave room above them
    // for any count of fresh ones; the count is taken only when they do not.
    const std::optional<Handle> fresh = next < kMapHandleLimit / 2 ? next : fresh_handles_start(document, next);
    // Without a fitting run the base still gets a value, but `handles_exhausted` makes
    // new_object_writer fail before that value is used.
    base.next_free_handle = fresh.value_or(next);
    base.handles_exhausted = !fresh;
    base.indexes = std::move(indexes);
    return base;
}

// Pass `given` to make several writers from one scan of the document; it must come from
// object_writer_base on this same document. Fails for an unknown version and when no run of free
// handles was found.
Result<ObjectWriter> new_object_writer(const Document& document, DwgVersion version, const ObjectWriterBase* given) {
    if (version == DwgVersion::Unknown) return fail(CadError::unsupported_version("Unknown"));
    std::optional<ObjectWriterBase> own;
    if (!given) own = object_writer_base(document);
    const ObjectWriterBase& base = given ? *given : *own;
    if (base.handles_exhausted)
        return fail(CadError::other(fmt::format(
            "Handle space exhausted: no run of unused handles below 0x{:X} holds the records the writer makes",
            kMapHandleLimit)));
    const FormatFamily family = stream_format_family(version);
    // The encoding that the header's code-page label names (the writer top
    // stores the same choice's number).
    const CodePageForWriting code_page = code_page_for_writing(document.header.DWGCODEPAGE);
    const Encoding encoding = code_page.encoding;
    ObjectWriter w(MergedStreamWriter(family, version, encoding));
    // The writer keeps a pointer, not a copy, so the document must outlive it.
    w.document = &document;
    w.family = family;
    w.version = version;
    w.ctx = make_record_context(version, encoding);
    // Decides later whether extended data needs recoding. A document without a source version
    // leaves the context's own value in place.
    if (document.source_version != kNoDwgVersion) w.ctx.source_version = static_cast<DwgVersion>(document.source_version);
    w.code_page = code_page.number;
    w.output.reserve(65536);
    w.map_entries.reserve(1024);
    w.next_free_handle = base.next_free_handle;
    if (base.indexes) w.indexes = base.indexes;
    w.block_entities = base.block_entities;
    // Looked up once here; the field keeps its default when the document has no such application.
    if (const AppId* app = document.app_ids.get("AcadAnnotative")) w.acad_annotative_app = app->handle;
    return w;
}

// An estimate and not a bound. With 100 entities, 40 objects, 2 block records and 9 table entries
// it gives 200 + 40 + 10 + 6 + 9 = 265.
std::size_t expected_records(const Document& d) {
    // Each entity is counted twice: as a rule about as many records come
    // along with the entities (attributes, vertices, their ends) as there
    // are entities.
    std::size_t n = 2 * d.entities.size() + d.objects.size() + 10 + 3 * d.block_records.entries.size();
    n += d.layers.entries.size() + d.line_types.entries.size() + d.text_styles.entries.size() +
         d.dim_styles.entries.size() + d.app_ids.entries.size() + d.views.entries.size() + d.vports.entries.size() +
         d.ucss.entries.size() + d.vp_ent_headers.entries.size();
    return n;
}

// Makes a writer for one share of the entities with the settings and indexes of `main`. Its map
// offsets count from the start of its own output, so whoever joins the chunks has to shift them.
// The caller must also give each chunk its own range of free handles, or two chunks would hand out
// the same one.
ObjectWriter new_chunk_writer(const ObjectWriter& main, Handle next_free_handle, std::size_t entities,
                              std::size_t bytes_per_entity, std::vector<std::uint8_t> output,
                              std::vector<ObjectOffset> map_entries) {
    ObjectWriter w(MergedStreamWriter(main.family, main.version, main.ctx.encoding));
    w.document = main.document;
    w.family = main.family;
    w.version = main.version;
    w.ctx = main.ctx;
    w.code_page = main.code_page;
    w.next_free_handle = next_free_handle;
    w.output = std::move(output);
    // The passed-in vectors are taken over for their capacity; clearing drops the old contents but
    // keeps the memory for reuse.
    w.output.clear();
    w.output.reserve(bytes_per_entity * entities);
    w.map_entries = std::move(map_entries);
    w.map_entries.clear();
    w.map_entries.reserve(entities);
    w.indexes = main.indexes;
    // The set of written handles is not taken over, so the duplicate check in finish_object_record
    // sees just this chunk's records.
    w.written = main.written;
    w.refused_copies = main.refused_copies;
    w.acad_annotative_app = main.acad_annotative_app;
    return w;
}

// The inverse of read_ms_size: 32773 is written as 05 80 01 00. The loop tests at its end so that
// size 0 still gives one word, 00 00.
void append_ms_size(std::vector<std::uint8_t>& out, std::uint64_t bytes) {
    do {
        std::uint64_t group = bytes & 0x7FFFu;
        bytes >>= 15;
        if (bytes != 0) group |= 0x8000u;
        out.push_back(static_cast<std::uint8_t>(group));
        out.push_back(static_cast<std::uint8_t>(group >> 8));
    } while (bytes != 0);
}

// The inverse of read_mc_size: 300 becomes AC 02, the low 7 bits (0x2C) with the continuation bit
// first, then 2. A count of 0 gives one zero byte.
void append_mc_size(std::vector<std::uint8_t>& out, std::uint64_t bits) {
    do {
        std::uint8_t b = static_cast<std::uint8_t>(bits & 0x7Fu);
        bits >>= 7;
        if (bits != 0) b |= 0x80u;
        out.push_back(b);
    } while (bits != 0);
}

namespace {

// Room for `more` bytes at the end of `out`, the capacity at least doubled
// when it grows, so that appending records moves the section's bytes only
// a bounded number of times.
void make_room(std::vector<std::uint8_t>& out, std::size_t more) {
    const std::size_t need = out.size() + more;
    // Reserving just `need` could move the whole section at each record. With a capacity of 65536,
    // 65000 bytes used and 1000 more wanted, the capacity goes to 131072 instead of 66000.
    if (need > out.capacity()) out.reserve(std::max(need, 2 * out.capacity()));
}

// The longest record prefix: an MS size of a 64-bit length and an MC size
// of a 64-bit bit count.
constexpr std::size_t kMaxPrefix = 10 + 10;

// Appends the record's CRC over what follows `start` and its map entry.
void close_record_at(ObjectWriter& w, Handle handle, std::size_t start) {
    // `start` is the offset before the size prefix, so the CRC covers the prefix as well as the
    // record. It must be computed before its own two bytes are added, which follow low byte first.
    const std::uint16_t crc =
        crc16(kCrc16Seed, std::span<const std::uint8_t>(w.output.data() + start, w.output.size() - start));
    w.output.push_back(static_cast<std::uint8_t>(crc));
    w.output.push_back(static_cast<std::uint8_t>(crc >> 8));
    // The map entry points at the size prefix, which is where read_object_record expects its
    // offset to lead. A record with handle 0 is written but cannot be found through the map.
    if (handle != 0) w.map_entries.push_back({handle, start});
}

void close_record(ObjectWriter& w, Handle handle, std::span<const std::uint8_t> record, std::uint64_t handle_bits) {
    // The extra 2 bytes are for the CRC. In the prefix, 64 bits need five 16-bit words for the MS
    // size and ten 7-bit groups for the MC size.
    make_room(w.output, kMaxPrefix + record.size() + 2);
    const std::size_t start = w.output.size();
    append_ms_size(w.output, record.size());
    // The MC size comes after the MS size and is not counted in it; the reader takes both off
    // before it measures the record.
    if (w.family >= FormatFamily::AC24) append_mc_size(w.output, handle_bits);
    w.output.insert(w.output.end(), record.begin(), record.end());
    close_record_at(w, handle, start);
}

}  // namespace

// Ends the record that the streams hold. The first record of a handle wins: a second one is thrown
// away, with the streams cleared so that its data does not run into the next record.
void finish_object_record(ObjectWriter& w, Handle handle) {
    if (handle != 0 && !w.written_handles.insert(handle)) {
        w.streams.clear();
        return;
    }
    // The streams are joined straight into the section after the size
    // prefix, and the CRC is taken over the bytes where they lie.
    const std::size_t length = w.streams.close_streams();
    // A negative position is taken as 0, which makes the whole record count as handle stream in
    // the size below.
    const std::uint64_t p = static_cast<std::uint64_t>(std::max<std::int64_t>(0, w.streams.handle_stream_bit));
    const std::uint64_t total = static_cast<std::uint64_t>(length) * 8;
    make_room(w.output, kMaxPrefix + length + 2);
    const std::size_t start = w.output.size();
    append_ms_size(w.output, length);
    // Handle bits are what follows the start of the handle stream: 100 bytes with the handles at
    // bit 680 give 800 - 680 = 120, from which the reader gets back to 680. The comparison keeps
    // the unsigned difference from wrapping.
    if (w.family >= FormatFamily::AC24) append_mc_size(w.output, total > p ? total - p : 0);
    w.streams.append_joined(w.output);
    close_record_at(w, handle, start);
    w.streams.clear();
}

// Takes the bare record without size prefix and CRC, both of which are made anew here. The
// duplicate rule is that of finish_object_record, and `handle_stream_bits` matters just from AC24
// on.
void copy_raw_record(ObjectWriter& w, Handle handle, std::span<const std::uint8_t> bytes,
                     std::uint64_t handle_stream_bits) {
    if (handle != 0 && !w.written_handles.insert(handle)) return;
    close_record(w, handle, bytes, handle_stream_bits);
}

std::optional<std::uint16_t> output_class_number(const ObjectWriter& w, std::string_view dxf_name) {
    const ClassRecord* c = find_class(w.doc().classes, dxf_name);
    // A class with a number below 500 is treated like one that is not there, so the caller gets no
    // type code for it.
    if (!c || c->class_number < 500) return std::nullopt;
    return static_cast<std::uint16_t>(c->class_number);
}

void note_not_written(ObjectWriter& w, std::string_view kind) { ++w.not_written[std::string(kind)]; }

// The raw bits go first and the references after them; the references are copied because the codec
// takes a vector.
void write_proxy_data(ObjectWriter& w, const BinaryChunks& data, std::span<const ObjectReference> references) {
    RecordWriteCodec c = record_codec(w);
    c.rest_bits(data);
    c.references(std::vector<ObjectReference>(references.begin(), references.end()));
}

// --- extended data ------------------------------------------------------------------

namespace {

// The code page of a narrow text item: real files store it high byte first,
// unlike every other number of the extended data.
void put_code_page(std::vector<std::uint8_t>& out, std::uint16_t code_page) {
    // Code page 1252 is 0x04E4 and comes out as 04 E4, where put_u16 would give E4 04.
    // recode_xdata_item reads it back in the same order.
    out.push_back(static_cast<std::uint8_t>(code_page >> 8));
    out.push_back(static_cast<std::uint8_t>(code_page));
}

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_u64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    // Shifting fixes the order as low byte first, whatever the byte order of the machine.
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put_double(std::vector<std::uint8_t>& out, double d) {
    std::uint64_t v;
    // Copies the bit pattern, so negative zero and NaN payloads come through unchanged; a
    // conversion would alter the value.
    std::memcpy(&v, &d, sizeof v);
    put_u64(out, v);
}

// The text in the code page, at most `most` bytes, cut after the last whole
// character that fits (a character is never split, whatever the code page).
std::vector<std::uint8_t> encode_cut(std::string_view utf8, std::size_t most, Encoding encoding) {
    // A character the code page lacks becomes an escape of several bytes. The loop below treats
    // that escape as one unit, so it is kept whole or left out.
    std::vector<std::uint8_t> bytes = platform::encode(encoding, utf8, platform::Unencodable::UnicodeEscape);
    if (bytes.size() <= most) return bytes;
    bytes.clear();
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        // At least one byte is consumed even when no valid sequence is found, or the loop would
        // never end on damaged text.
        const std::size_t n = std::max<std::size_t>(1, platform::read_utf8_sequence(utf8, i, cp));
        const std::vector<std::uint8_t> one =
            platform::encode(encoding, utf8.substr(i, n), platform::Unencodable::UnicodeEscape);
        // Stops instead of trying shorter characters, so the result is a true beginning of the
        // text. With 254 of 255 bytes used, a two-byte character ends it at 254.
        if (bytes.size() + one.size() > most) break;
        bytes.insert(bytes.end(), one.begin(), one.end());
        i += n;
    }
    return bytes;
}

// A text item in the target's form: before R2007 RC length, the code page,
// bytes (cut at a character boundary to 255 bytes); from R2007 RS units and
// UTF-16LE units.
void put_text_item(std::vector<std::uint8_t>& out, std::string_view utf8, bool unicode, Encoding encoding,
                   std::uint16_t code_page) {
    if (unicode) {
        std::u16string units = platform::utf8_to_utf16(utf8);
        if (units.size() > 0x7FFF) units.resize(0x7FFF);
        put_u16(out, static_cast<std::uint16_t>(units.size()));
        for (char16_t u : units) put_u16(out, static_cast<std::uint16_t>(u));
        return;
    }
    // The length field of the narrow form is a single byte, hence the cut at 255 before the size
    // is narrowed.
    const std::vector<std::uint8_t> bytes = encode_cut(utf8, 255, encoding);
    out.push_back(static_cast<std::uint8_t>(bytes.size()));
    put_code_page(out, code_page);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

bool source_side_unicode(const ObjectWriter& w) { return w.ctx.source_version >= DwgVersion::AC1021; }
bool target_unicode(const ObjectWriter& w) { return w.family >= FormatFamily::AC21; }

}  // namespace

// Walks the items of one application and rewrites the texts, copying everything else byte for
// byte. Gives nothing when an item is cut short or has an unknown code, because the place of the
// next item is then not known.
std::optional<std::vector<std::uint8_t>> recode_xdata_item(std::span<const std::uint8_t> bytes, bool source_unicode,
                                                           bool target_unicode_form, Encoding encoding,
                                                           std::uint16_t code_page) {
    // Equal forms are copied without being walked, so unknown or damaged items pass through here
    // unchanged.
    if (source_unicode == target_unicode_form) return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    std::vector<std::uint8_t> out;
    out.reserve(bytes.size() + bytes.size() / 2);
    std::size_t i = 0;
    // Written as a remainder because `i` never passes the end: each step forward is checked first,
    // so the subtraction cannot wrap.
    auto need = [&](std::size_t n) { return bytes.size() - i >= n; };
    while (i < bytes.size()) {
        const std::uint8_t code = bytes[i++];
        out.push_back(code);
        switch (code) {
            case 0: {
                std::string text;
                if (source_unicode) {
                    if (!need(2)) return std::nullopt;
                    const std::size_t units = bytes[i] | (bytes[i + 1] << 8);
                    i += 2;
                    // The count is in UTF-16 units of two bytes, so a count of 5 needs 10 more
                    // bytes.
                    if (!need(units * 2)) return std::nullopt;
                    std::u16string s(units, u'\0');
                    for (std::size_t k = 0; k < units; ++k)
                        s[k] = static_cast<char16_t>(bytes[i + 2 * k] | (bytes[i + 2 * k + 1] << 8));
                    i += units * 2;
                    text = platform::utf16_to_utf8(s);
                } else {
                    if (!need(3)) return std::nullopt;
                    const std::size_t n = bytes[i];
                    // The item's own code page, high byte first.
                    const auto page = static_cast<std::uint16_t>((bytes[i + 1] << 8) | bytes[i + 2]);
                    i += 3;  // length and code page
                    if (!need(n)) return std::nullopt;
                    // Decoded with the page stored in the item, which may differ from the code
                    // page of the drawing; put_text_item then stores the target's page.
                    text = decode_text_bytes(encoding_for_code_page(page), bytes.subspan(i, n));
                    i += n;
                }
                out.pop_back();
                out.push_back(0);
                put_text_item(out, text, target_unicode_form, encoding, code_page);
                break;
            }
            case 2:
                if (!need(1)) return std::nullopt;
                out.push_back(bytes[i++]);
                break;
            // The length byte is copied along with the data: a length of 3 moves 4 bytes.
            case 4: {
                if (!need(1)) return std::nullopt;
                const std::size_t n = bytes[i];
                if (!need(1 + n)) return std::nullopt;
                out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i),
                           bytes.begin() + static_cast<std::ptrdiff_t>(i + 1 + n));
                i += 1 + n;
                break;
            }
            // Fixed-size values: 8 bytes for a handle or a double, 24 for a point of three
            // doubles, 2 and 4 for the integers. These hold no text, so both forms store them
            // alike.
            default: {
                std::size_t n = 0;
                if (code == 3 || code == 5 || (code >= 40 && code <= 42)) n = 8;
                else if (code >= 10 && code <= 13) n = 24;
                else if (code == 70) n = 2;
                else if (code == 71) n = 4;
                else return std::nullopt;
                if (!need(n)) return std::nullopt;
                out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i),
                           bytes.begin() + static_cast<std::ptrdiff_t>(i + n));
                i += n;
                break;
            }
        }
    }
    return out;
}

// Turns decoded values into the same byte form that recode_xdata_item walks. A value whose content
// does not match its tag is written as empty or zero, so that the items after it stay readable.
std::optional<std::vector<std::uint8_t>> encode_xdata_items(const ObjectWriter& w, std::span<const XDataValue> values) {
    std::vector<std::uint8_t> out;
    const bool unicode = target_unicode(w);
    for (const XDataValue& v : values) {
        using T = XDataValue::Tag;
        switch (v.tag) {
            case T::String:
                out.push_back(0);
                put_text_item(out, v.as_text() ? *v.as_text() : std::string(), unicode, w.ctx.encoding, w.code_page);
                break;
            case T::ControlString:
                out.push_back(2);
                // A closing brace gives 1; any other text, or none, counts as the opening brace.
                out.push_back(v.as_text() && *v.as_text() == "}" ? 1 : 0);
                break;
            case T::LayerName: {
                out.push_back(3);
                // Layers are stored by handle, not by name. A name that the document does not have
                // gives handle 0.
                const Layer* layer = v.as_text() ? w.doc().layers.get(*v.as_text()) : nullptr;
                put_u64(out, layer ? layer->handle : 0);
                break;
            }
            case T::BinaryData: {
                const std::vector<std::uint8_t> empty;
                const auto& b = v.as_bytes() ? *v.as_bytes() : empty;
                // The length field holds one byte, so longer data is split over several items: 600
                // bytes become 255, 255 and 90. Empty data writes no item.
                for (std::size_t at = 0; at < b.size(); at += 255) {
                    const std::size_t n = std::min<std::size_t>(255, b.size() - at);
                    out.push_back(4);
                    out.push_back(static_cast<std::uint8_t>(n));
                    out.insert(out.end(), b.begin() + static_cast<std::ptrdiff_t>(at),
                               b.begin() + static_cast<std::ptrdiff_t>(at + n));
                }
                break;
            }
            case T::Handle:
                out.push_back(5);
                put_u64(out, v.as_handle() ? *v.as_handle() : 0);
                break;
            case T::Point:
            case T::WorldPosition:
            case T::WorldDisplacement:
            case T::WorldDirection: {
                // Relies on the four point tags standing next to each other in the enum in the
                // order of codes 10 to 13. The real values below do the same for 40 to 42, so
                // reordering the enum would change the written codes.
                out.push_back(static_cast<std::uint8_t>(10 + (static_cast<int>(v.tag) - static_cast<int>(T::Point))));
                const Vector3 p = v.as_point() ? *v.as_point() : Vector3{};
                put_double(out, p.x);
                put_double(out, p.y);
                put_double(out, p.z);
                break;
            }
            case T::Real:
            case T::Distance:
            case T::ScaleFactor:
                out.push_back(static_cast<std::uint8_t>(40 + (static_cast<int>(v.tag) - static_cast<int>(T::Real))));
                put_double(out, v.as_real() ? *v.as_real() : 0.0);
                break;
            case T::Integer16:
                out.push_back(70);
                put_u16(out, static_cast<std::uint16_t>(v.as_int16() ? *v.as_int16() : 0));
                break;
            case T::Integer32: {
                out.push_back(71);
                // Goes through an unsigned type so that the split into halves is plain for
                // negative values too: -2 is written as FE FF FF FF.
                const auto x = static_cast<std::uint32_t>(v.as_int32() ? *v.as_int32() : 0);
                put_u16(out, static_cast<std::uint16_t>(x));
                put_u16(out, static_cast<std::uint16_t>(x >> 16));
                break;
            }
        }
    }
    // Past this size the whole set is refused, not cut, and with_decoded_records then leaves the
    // application out.
    if (out.size() > 32767) return std::nullopt;
    return out;
}

namespace {

// The source items in the target's text form; an item that cannot be walked
// or grows past what its size field holds is left out rather than written
// broken.
std::vector<RawXData> items_in_target_form(const ObjectWriter& w, std::span<const RawXData> items) {
    const bool src_unicode = source_side_unicode(w);
    // An unknown source version is treated as already having the target's form, since there is
    // nothing to tell how its texts are stored.
    const bool same_side = w.ctx.source_version == DwgVersion::Unknown || src_unicode == target_unicode(w);
    std::vector<RawXData> out;
    out.reserve(items.size());
    for (const RawXData& item : items) {
        if (same_side) {
            out.push_back(item);
            continue;
        }
        auto bytes = recode_xdata_item(item.bytes, src_unicode, target_unicode(w), w.ctx.encoding, w.code_page);
        if (bytes && bytes->size() <= 32767) out.push_back({item.application, std::move(*bytes)});
    }
    return out;
}

// Items already in the target's form, then the decoded records of
// applications that no item covers.
std::vector<RawXData> with_decoded_records(const ObjectWriter& w, std::span<const XDataRecord> records,
                                           std::vector<RawXData> out) {
    // Fixed before the loop so that decoded records are compared with the source items alone. Two
    // decoded records of one application therefore both go in when no source item covers it.
    const std::size_t sources = out.size();
    for (const XDataRecord& r : records) {
        const AppId* app = w.doc().app_ids.get(r.application);
        // Items are keyed by the handle of the application, so a record whose application is not
        // in the table cannot be stored.
        if (!app) continue;
        const Handle h = app->handle;
        if (std::any_of(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(sources),
                        [&](const RawXData& x) { return x.application == h; }))
            continue;
        if (auto bytes = encode_xdata_items(w, r.values)) out.push_back({h, std::move(*bytes)});
    }
    return out;
}

// The extended data with its end marker.
void emit_extended_data(ObjectWriter& w, std::vector<RawXData> items) {
    const UntracedSteps untraced;
    RecordWriteCodec c = record_codec(w);
    extended_data_fields(c, items);
}

// The record start: type, the size field (R2000 to R2007), the handle and
// the extended data.
void write_record_start(ObjectWriter& w, std::uint16_t type_code, Handle handle, std::vector<RawXData> items) {
    // The type goes straight to the data stream and must be first, as the reader takes it off
    // while framing, before it reads the record start fields.
    w.streams.data.write_object_type(type_code);
    const UntracedSteps untraced;
    RecordWriteCodec c = record_codec(w);
    RecordStartFields f{handle, std::move(items)};
    record_start_fields(c, f);
}

}  // namespace

void write_extended_data(ObjectWriter& w, std::span<const XDataRecord> records, std::span<const RawXData> items) {
    // Source items come first and win over decoded records of the same application, which keeps
    // their bytes as they were read wherever the text form allows.
    emit_extended_data(w, with_decoded_records(w, records, items_in_target_form(w, items)));
}

RawXData layer_transparency_xdata(std::uint8_t transparency, Handle application) {
    RawXData x;
    x.application = application;
    // The low byte is stored inverted: transparency 127 gives 255 - 127 = 128, so the value is
    // 0x02000080 and the bytes after the 71 are 80 00 00 02. Transparency 0 is written as plain 0,
    // without the high byte.
    const std::uint32_t v = transparency == 0 ? 0u : 0x02000000u + (255u - transparency);
    x.bytes = {71, static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
               static_cast<std::uint8_t>(v >> 24)};
    return x;
}

std::optional<RawXData> annotative_xdata(const Document& doc, FormatFamily family, bool annotative,
                                        std::uint16_t code_page) {
    if (!annotative) return std::nullopt;
    const AppId* app = doc.app_ids.get("AcadAnnotative");
    // No item can be made without the application's table entry, as its handle is the key of the
    // item.
    if (!app) return std::nullopt;
    RawXData x;
    x.application = app->handle;
    constexpr std::string_view kText = "AnnotativeData";
    x.bytes.push_back(0);
    // Same layout as put_text_item, written out here because the text is plain ASCII: each
    // character is one UTF-16 unit or one byte, and no encoding step is needed.
    if (family >= FormatFamily::AC21) {
        put_u16(x.bytes, static_cast<std::uint16_t>(kText.size()));
        for (char ch : kText) put_u16(x.bytes, static_cast<std::uint8_t>(ch));
    } else {
        x.bytes.push_back(static_cast<std::uint8_t>(kText.size()));
        put_code_page(x.bytes, code_page);
        x.bytes.insert(x.bytes.end(), kText.begin(), kText.end());
    }
    const std::uint8_t tail[] = {0x02, 0x00, 0x46, 0x01, 0x00, 0x46, 0x01, 0x00, 0x02, 0x01};
    x.bytes.insert(x.bytes.end(), std::begin(tail), std::end(tail));
    return x;
}

// --- common data ----------------------------------------------------------------------

namespace {

// The owner as a reference relative to the record's own handle.
HandleReference relative_owner_reference(Handle handle, Handle owner) {
    // Codes 6 and 8 mean one above and one below and need no offset; 0xA and 0xC add or subtract
    // the stored one. For record 0x50, owner 0x51 gives code 6, owner 0x58 gives 0xA with 8, and
    // owner 0x4A gives 0xC with 6.
    if (owner == handle + 1) return {6, 0};
    if (owner == handle - 1) return {8, 0};
    if (owner > handle) return {0xA, owner - handle};
    return {0xC, handle - owner};
}

std::optional<Handle> object_own_xdictionary(const NonGraphicalObject& o) {
    return std::visit(
        [](const auto& k) -> std::optional<Handle> {
            using K = std::remove_cvref_t<decltype(k)>;
            // Just these kinds carry links with a dictionary handle of their own. For the others,
            // and for a handle of 0, the search in find_object_xdictionary goes on.
            if constexpr (std::is_same_v<K, Layout> || std::is_same_v<K, XRecord> || std::is_same_v<K, VisualStyle> ||
                          std::is_same_v<K, Material> || std::is_same_v<K, ProxyObject>) {
                if (k.links.xdictionary && *k.links.xdictionary != 0) return k.links.xdictionary;
            }
            return std::nullopt;
        },
        o.value);
}

// Asks the sources in order of how directly they state the link: the entity itself, the handles
// kept for objects, the object's own links, and last a dictionary that names this record as its
// owner.
std::optional<Handle> find_object_xdictionary(const ObjectWriter& w, Handle handle) {
    const Document& d = w.doc();
    std::optional<Handle> x;
    bool decided = false;
    // The index is checked against the entity list, so an entry left from a longer list does not
    // lead outside it.
    if (auto it = d.entity_index.find(handle); it != d.entity_index.end() && it->second < d.entities.size()) {
        const auto& c = entity_common(*d.entities[it->second]);
        if (c.xdictionary) {
            // A stored 0 is an answer too: it says that there is no dictionary and stops the
            // weaker sources from finding one.
            decided = true;
            if (*c.xdictionary != 0) x = c.xdictionary;
        }
    }
    if (!decided) {
        if (auto it = d.object_xdictionaries.find(handle); it != d.object_xdictionaries.end()) {
            decided = true;
            if (it->second != 0) x = it->second;
        }
    }
    const auto obj = d.objects.find(handle);
    if (!decided && obj != d.objects.end()) {
        if (auto own = object_own_xdictionary(obj->second)) {
            decided = true;
            x = own;
        }
    }
    // Dictionaries are left out of this fallback because a dictionary they own is usually an
    // ordinary nested one, not an extension dictionary.
    if (!decided && !(obj != d.objects.end() && obj->second.is<Dictionary>())) {
        if (auto it = w.indexes->dictionary_by_owner.find(handle); it != w.indexes->dictionary_by_owner.end())
            x = it->second;
    }
    // A reference to an object that will not be written would point nowhere, so it is dropped here
    // for all sources.
    if (x && !is_object_writable(w, *x)) x.reset();
    return x;
}

}  // namespace

void write_common_object_data(ObjectWriter& w, std::uint16_t type_code, Handle handle, Handle owner,
                              std::span<const Handle> reactors, std::optional<Handle> xdictionary,
                              const std::optional<RawXData>& extra, bool relative_owner) {
    const Document& d = w.doc();
    std::vector<RawXData> items;
    if (auto it = d.object_extended_data.find(handle); it != d.object_extended_data.end())
        items = items_in_target_form(w, it->second);
    if (auto it = d.object_xdata.find(handle); it != d.object_xdata.end())
        items = with_decoded_records(w, it->second, std::move(items));
    if (extra) {
        // The prepared item is already in the target's form; it takes the
        // place of the record's own item of that application, so that the
        // other items keep their order.
        const auto same_app = [&](const RawXData& x) { return x.application == extra->application; };
        const auto first = std::find_if(items.begin(), items.end(), same_app);
        if (first == items.end()) {
            items.push_back(*extra);
        } else {
            *first = *extra;
            // Further items of the same application are removed, so that the prepared one is the
            // single item left for it.
            items.erase(std::remove_if(first + 1, items.end(), same_app), items.end());
        }
    }
    write_record_start(w, type_code, handle, std::move(items));

    RecordWriteCodec c = record_codec(w);
    ObjectCommonFields f;
    // The override replaces the caller's owner first, so that both the test for being written and
    // the offset below work on the final owner.
    if (auto it = w.owner_overrides.find(handle); it != w.owner_overrides.end()) owner = it->second;
    // A relative owner is stored as an offset, which the codec cannot test.
    if (relative_owner && w.written && !is_object_writable(w, owner)) owner = 0;
    f.owner = owner;
    // Owner 0 is stored as it is, since an offset from the record's handle would turn it into a
    // real reference.
    if (relative_owner && owner != 0) {
        const HandleReference r = relative_owner_reference(handle, owner);
        f.owner_code = r.code;
        f.owner = r.handle;
    }
    // Reactors from the caller take precedence; those kept in the document are used just when the
    // caller passes none.
    if (!reactors.empty()) {
        f.reactors.assign(reactors.begin(), reactors.end());
    } else if (auto it = d.object_reactors.find(handle); it != d.object_reactors.end()) {
        f.reactors = it->second;
    }
    f.xdictionary = xdictionary ? xdictionary : find_object_xdictionary(w, handle);
    // Before R2004 the record cannot say that the dictionary is missing, so an explicit 0 stands
    // for none.
    if (!w.ctx.r2004_plus() && !f.xdictionary) f.xdictionary = Handle{0};
    common_object_fields(c, f);
    // Queued so that the referenced dictionary gets written too; without it the handle just stored
    // could stay without a record.
    if (f.xdictionary && *f.xdictionary != 0) w.object_queue.push_back(*f.xdictionary);
}

namespace {

bool writable_reference(const ObjectWriter& w, const std::optional<Handle>& h) {
    return h && *h != 0 && is_object_writable(w, *h);
}

// The table entry of a name, through the writer's memo of the names met so
// far: a table lookup upper-cases the name, which would cost every entity
// record a fresh text.
template <class E>
const E* entry_named(platform::HashMap<std::string, const E*>& memo, const Table<E>& table, std::string_view name) {
    if (auto it = memo.find(name); it != memo.end()) return it->second;
    const E* entry = table.get(name);
    // Misses are remembered as null as well. The memo is keyed by exact spelling, so "Walls" and
    // "WALLS" take two entries that lead to the same table entry. The stored pointers need the
    // table to stay unchanged while the writer is in use.
    memo.emplace(std::string(name), entry);
    return entry;
}

// The entity mode that the owner block gives its entities, if it is one of
// the blocks with a mode of their own.
std::optional<std::uint8_t> mode_of_owner(ObjectWriter& w, Handle owner) {
    // Remembers the answer for the last owner, which pays off when entities of one block follow
    // each other. An owner that is no block is remembered as well, as an empty value.
    if (w.last_mode_owner != owner) {
        const auto& modes = w.indexes->entity_mode_by_owner;
        const auto it = modes.find(owner);
        w.last_owner_mode = it != modes.end() ? std::optional<std::uint8_t>(it->second) : std::nullopt;
        w.last_mode_owner = owner;
    }
    return w.last_owner_mode;
}

const Layer* layer_named(ObjectWriter& w, std::string_view name) {
    return entry_named(w.layer_by_name, w.doc().layers, name);
}

const LineType* line_type_named(ObjectWriter& w, std::string_view name) {
    return entry_named(w.line_type_by_name, w.doc().line_types, name);
}

// The stored form of the line type: flags and handle.
void prepare_line_type(ObjectWriter& w, const EntityCommon& e, EntityCommonFields& f) {
    const LineType* entry = e.line_type.empty() ? nullptr : line_type_named(w, e.line_type);
    const bool own = e.line_type_handle && *e.line_type_handle != 0;
    // The table entry found by name goes before the handle kept from reading, which may be out of
    // date once the name has been changed.
    const Handle h = entry ? entry->handle : (own ? *e.line_type_handle : 0);
    const bool usable = h != 0;
    const std::string_view name = e.line_type;
    if (name.empty() || equals_ignore_ascii_case(name, "ByLayer") || equals_ignore_ascii_case(name, "ByBlock") ||
        equals_ignore_ascii_case(name, "Continuous")) {
        // These names have short codes that need no handle, but a handle kept on the entity forces
        // the explicit form. An empty name with handle 0x2F, as decoding leaves it after a failed
        // lookup, is thus written with flags 3 and 0x2F.
        if (usable && own) {
            f.line_type_flags = 3;
            f.line_type = h;
        } else if (equals_ignore_ascii_case(name, "ByBlock")) {
            f.line_type_flags = 1;
        } else if (equals_ignore_ascii_case(name, "Continuous")) {
            f.line_type_flags = 2;
        } else {
            f.line_type_flags = 0;
        }
        return;
    }
    f.line_type_flags = 3;
    f.line_type = h;
}

}  // namespace

void write_common_entity_data(ObjectWriter& w, std::uint16_t type_code, Handle handle, Handle owner,
                              const EntityCommon& e) {
    // Has to be the first thing written for the record, as it puts the type, handle and extended
    // data into the streams.
    write_record_start(w, type_code, handle, with_decoded_records(w, e.xdata(), items_in_target_form(w, e.raw_xdata())));

    EntityCommonFields f;
    f.graphics = e.graphics();
    // The mode follows from the owner: model space 2, the current paper-space
    // block 1, any other block 0 with the owner handle.
    std::uint8_t mode = 0;
    // The block's mode wins over the one the entity was read with, so an entity moved to another
    // block gets the right mode. The entity's own mode is used just when it has no owner, masked
    // to two bits.
    if (const auto owner_mode = mode_of_owner(w, owner))
        mode = *owner_mode;
    else if (owner == 0 && e.entity_mode) mode = *e.entity_mode & 3u;
    f.entity_mode = mode;
    f.owner = owner;
    f.reactors = e.reactors;
    if (writable_reference(w, e.xdictionary)) f.xdictionary = e.xdictionary;
    if (!w.ctx.r2004_plus() && !f.xdictionary) f.xdictionary = Handle{0};
    // Every entity record of these versions stores the data-store bit; the
    // multi-leaders that real files hold do too (the reader also takes one
    // that lacks it).
    f.ds_bit_stored = w.ctx.r2013_plus();
    f.has_ds_data = w.modeler_data_flag;
    // The flag holds for one entity; left set, it would mark the next record as having data-store
    // content too.
    w.modeler_data_flag = false;
    const Layer* layer = layer_named(w, e.layer);
    f.layer = layer ? layer->handle : 0;
    if (!w.ctx.r2000_plus()) {
        const LineType* entry = e.line_type.empty() ? nullptr : line_type_named(w, e.line_type);
        const Handle h = entry ? entry->handle : e.line_type_handle.value_or(0);
        const bool by_layer = e.line_type.empty() || equals_ignore_ascii_case(e.line_type, "ByLayer");
        const bool own = e.line_type_handle && *e.line_type_handle != 0;
        // In these versions a line type is either by layer or given by handle, so "ByBlock" and
        // "Continuous" also go through their table entries. By layer needs an empty or "ByLayer"
        // name and no handle kept on the entity.
        f.line_type_flags = by_layer && !own ? 0 : 3;
        f.line_type = h;
    } else {
        prepare_line_type(w, e, f);
    }
    // The links can be left out when the neighbours have the adjacent handles: record 0x51 between
    // 0x50 and 0x52. If either neighbour is unknown, the links are stored, with 0 for the missing
    // one.
    f.no_links = w.previous_entity && w.next_entity && *w.previous_entity == handle - 1 && *w.next_entity == handle + 1;
    f.previous_entity = w.previous_entity.value_or(0);
    f.next_entity = w.next_entity.value_or(0);
    f.color = e.color;
    f.enc = {e.color, e.transparency, false, e.transparency_word()};
    // The flag and the handle are set together, so the color never announces a color book entry
    // that is not going to be written.
    if (w.ctx.r2004_plus() && writable_reference(w, e.color_handle())) {
        f.enc.has_color_book = true;
        f.color_handle = *e.color_handle();
    }
    f.line_type_scale = e.line_type_scale;
    f.invisible = e.invisible ? 1 : 0;
    f.material_flags = e.material_flags & 3u;
    if (f.material_flags == 3) {
        if (writable_reference(w, e.material_handle())) f.material = *e.material_handle();
        else f.material_flags = 0;
    }
    f.shadow_flags = e.shadow_flags;
    f.plot_style_flags = e.plot_style_flags & 3u;
    f.plot_style = e.plot_style_handle().value_or(0);
    if (writable_reference(w, e.full_visual_style())) f.full_visual_style = e.full_visual_style();
    if (writable_reference(w, e.face_visual_style())) f.face_visual_style = e.face_visual_style();
    if (writable_reference(w, e.edge_visual_style())) f.edge_visual_style = e.edge_visual_style();
    // Counterpart of the index kept by decode_common_entity_data. If the weight was changed after
    // reading, the kept index no longer gives it and the computed one is used.
    f.line_weight_index = lineweight_to_dwg_index(e.line_weight);
    // An index read that gives the same weight is written back as read.
    if (const auto& kept = e.line_weight_index(); kept && lineweight_from_dwg_index(*kept) == e.line_weight)
        f.line_weight_index = *kept;

    RecordWriteCodec c = record_codec(w);
    common_entity_fields(c, f);

    // Everything referred to above is queued so that it gets its own record. This comes after the
    // writing and tests the prepared fields, so references dropped earlier are not queued.
    if (f.xdictionary && *f.xdictionary != 0) w.object_queue.push_back(*f.xdictionary);
    if (f.enc.has_color_book) w.object_queue.push_back(f.color_handle);
    // Visual styles are queued just from R2010 on, even if the entity holds some when writing for
    // an older version.
    if (w.ctx.r2010_plus()) {
        for (const auto& vs : {f.full_visual_style, f.face_visual_style, f.edge_visual_style})
            if (vs) w.object_queue.push_back(*vs);
    }
    if (f.material_flags == 3 && f.material != 0) w.object_queue.push_back(f.material);
}

}  // namespace tessark
