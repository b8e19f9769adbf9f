#include "io/dwg/records/codec/handle_codec.hpp"
#include "io/dwg/records/objects/dictionaries.hpp"

#include <algorithm>

#include "io/dwg/records/codec/record_codec.hpp"
#include "platform/encoding.hpp"

namespace tessark {

namespace {

constexpr std::size_t kMaxEntries = 100000;

// Names are cut when read; the writer writes what the document holds.
template <class C, class E>
void entry_fields(C& c, E& e) {
    c.t(e.name);
    if constexpr (C::kReading) e.name = cut_at_control_character(e.name);
    c.h(e.handle, 2);  // soft owner
}

template <class C, class D>
void entries(C& c, D& d, std::size_t n) {
    c.items(d.entries, n, [&](auto& e) { entry_fields(c, e); });
}

template <class C, class D>
void dictionary_fields(C& c, D& d) {
    // Every entry holds at least one handle reference of eight bits.
    const std::size_t n = capped<C>(c.count_bl_handles(d.entries.size()), kMaxEntries);
    if (c.ctx().version == DwgVersion::AC1014) {
        std::uint8_t owner = d.hard_owner ? 1 : 0;
        c.rc(owner);
        if constexpr (C::kReading) d.hard_owner = owner != 0;
    } else if (c.ctx().family != FormatFamily::AC12) {
        std::uint8_t owner = d.hard_owner ? 1 : 0;
        c.bs(d.cloning_flag);
        c.rc(owner);
        if constexpr (C::kReading) d.hard_owner = owner != 0;
    }
    entries(c, d, n);
}

// The dictionary with a default entry reads its flags in every version.
template <class C, class D>
void dictionary_with_default_fields(C& c, D& d) {
    const std::size_t n = capped<C>(c.count_bl_handles(d.entries.size()), kMaxEntries);
    std::uint8_t owner = d.hard_owner ? 1 : 0;
    c.bs(d.cloning_flag);
    c.rc(owner);
    if constexpr (C::kReading) d.hard_owner = owner != 0;
    entries(c, d, n);
    c.h(d.default_entry, 5);  // hard pointer
}

template <class C, class V>
void dictionary_variable_fields(C& c, V& v) {
    std::uint8_t schema = static_cast<std::uint8_t>(v.schema);
    c.rc(schema);
    if constexpr (C::kReading) v.schema = schema;
    c.t(v.value);
}

}  // namespace

std::string cut_at_control_character(std::string_view name) {
    std::size_t i = 0;
    while (i < name.size()) {
        char32_t cp = 0;
        std::size_t len = platform::read_utf8_sequence(name, i, cp);
        if (len == 0) {  // not UTF-8 here: the byte stands for itself
            cp = static_cast<unsigned char>(name[i]);
            len = 1;
        }
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F && len > 1) || cp == 0x7F) break;
        i += len;
    }
    return std::string(name.substr(0, i));
}

Dictionary decode_dictionary(ObjectReader& reader, FormatFamily family) {
    RecordContext ctx = make_record_context(reader.version, reader.main.encoding());
    ctx.family = family;
    RecordReadCodec c(reader, ctx);
    Dictionary d;
    dictionary_fields(c, d);
    return d;
}

void read_body(RecordReadCodec& c, Dictionary& d) { dictionary_fields(c, d); }
void write_body(RecordWriteCodec& c, const Dictionary& d) { dictionary_fields(c, d); }
void visit_body(RecordHandleCodec& c, Dictionary& d) { dictionary_fields(c, d); }
void read_body(RecordReadCodec& c, DictionaryWithDefault& d) { dictionary_with_default_fields(c, d); }
void write_body(RecordWriteCodec& c, const DictionaryWithDefault& d) { dictionary_with_default_fields(c, d); }
void visit_body(RecordHandleCodec& c, DictionaryWithDefault& d) { dictionary_with_default_fields(c, d); }
void read_body(RecordReadCodec& c, DictionaryVariable& v) { dictionary_variable_fields(c, v); }
void write_body(RecordWriteCodec& c, const DictionaryVariable& v) { dictionary_variable_fields(c, v); }
void visit_body(RecordHandleCodec& c, DictionaryVariable& v) { dictionary_variable_fields(c, v); }

namespace object_descriptors {

namespace {

// Root-dictionary names that an R13/R14 file written from another version
// does not take.
bool dropped_before_r2000(std::string_view name) {
    static constexpr std::string_view kNames[] = {"ACAD_COLOR",        "ACAD_LAYOUT",       "ACAD_MATERIAL",
                                                  "ACAD_VISUALSTYLE",  "ACAD_PLOTSETTINGS", "ACAD_PLOTSTYLENAME"};
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

template <class Entries>
void queue_entries(ObjectWriter& w, const Entries& entries) {
    for (const auto& e : entries) queue_record(w, e.handle);
}

}  // namespace

// An entry that names no record is written back in a file of the version
// it was read from, so that the record keeps its own bits: real drawings
// hold such entries (an AC1021 named-objects dictionary's
// ACAD_PARALLEL_BACKGROUND, say). Other targets leave it out, and an
// R13/R14 file written from another version also leaves out the names it
// does not know.
void DictionaryDescriptor::before_write(Dictionary& d, const ObjectWriter& w) {
    const bool own_version = w.ctx.source_version == w.ctx.version;
    const bool filter_names = !w.ctx.r2000_plus() && !own_version;
    std::erase_if(d.entries, [&](const DictionaryEntry& e) {
        if (e.handle == 0) return !own_version;
        return (filter_names && dropped_before_r2000(e.name)) || !is_object_writable(w, e.handle);
    });
}

void DictionaryDescriptor::after_write(ObjectWriter& w, const Dictionary& d) { queue_entries(w, d.entries); }

void DictionaryWithDefaultDescriptor::before_write(DictionaryWithDefault& d, const ObjectWriter& w) {
    std::erase_if(d.entries, [&](const DictionaryEntry& e) { return e.handle != 0 && !is_object_writable(w, e.handle); });
}

void DictionaryWithDefaultDescriptor::after_write(ObjectWriter& w, const DictionaryWithDefault& d) {
    queue_entries(w, d.entries);
}

}  // namespace object_descriptors

}  // namespace tessark
