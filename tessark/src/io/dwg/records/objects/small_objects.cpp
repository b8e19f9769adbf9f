/*
 * Moves the bodies of the short object records between their models and a codec. Each non-empty
 * record has one field template, and its read, write and visit overloads at the bottom are
 * one-line forwards to it, so the order of calls in the template is the field order for every
 * pass. Code under `C::kReading` turns stored values into model values, and code under its
 * negation prepares what is written. Fields that need converting travel through locals, because
 * the model is const when writing. Underlay definitions also depend on the descriptor functions at
 * the end, which carry the kind outside the body.
 */
#include "io/dwg/records/codec/handle_codec.hpp"
#include "io/dwg/records/objects/small_objects.hpp"

#include <cmath>

#include "io/dwg/dwg_stream_readers/bit_reader.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

std::uint32_t pixel_count(double v) {
    // Not-a-number fails every ordered comparison, so without its own test it would reach the cast
    // below, where converting it is undefined.
    if (std::isnan(v) || v <= 0.0) return 0;
    // A double beyond the range of the target type is also undefined to convert, so the limit is
    // tested before the cast. 1024.7 passes both tests and gives 1024.
    if (v >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(v);
}

namespace {

template <class C, class O>
void image_definition_fields(C& c, O& o) {
    c.bl(o.class_version);
    // The record holds the sizes as doubles and the model as whole pixels. The locals start from
    // the model for writing and are converted back after a read.
    double w = o.pixel_width, h = o.pixel_height;
    c.rd(w);
    c.rd(h);
    c.t(o.file_path);
    c.b(o.is_loaded);
    std::uint8_t units = o.resolution_units;
    c.rc(units);
    c.rd(o.pixel_size.x);
    c.rd(o.pixel_size.y);
    if constexpr (C::kReading) {
        o.pixel_width = pixel_count(w);
        o.pixel_height = pixel_count(h);
        // Only the unit codes 2 and 5 survive a read. A stored 3, for example, becomes 0.
        o.resolution_units = units == 5 || units == 2 ? units : 0;
    }
}

template <class C, class O>
void scale_fields(C& c, O& o) {
    c.bs(o.flags);
    c.t(o.name);
    c.bd(o.paper_units);
    c.bd(o.drawing_units);
    c.b(o.is_unit_scale);
}

// The entries a record holds: none yet when reading; when writing, those
// whose entity the target receives (an entry whose entity is not written is
// left out whole).
template <class C, class O>
std::vector<SortEntry> stored_sort_entries(C& c, const O& o) {
    std::vector<SortEntry> out;
    if constexpr (!C::kReading) {
        out.reserve(o.entries.size());
        for (const auto& e : o.entries)
            if (e.entity != 0 && c.keeps(e.entity)) out.push_back(e);
    }
    return out;
}

// The sort handles in the data stream, then the block, then the entities in
// the same order.
template <class C, class O>
void sort_table_fields(C& c, O& o) {
    // The count, the sort handles and the entity handles must all come from one filtered list.
    // Counting `o.entries` when an entry is left out would announce more handles than follow.
    std::vector<SortEntry> stored = stored_sort_entries(c, o);
    // The visiting codec walks the model's own entries.
    auto& entries = [&]() -> auto& {
        if constexpr (C::kVisiting)
            return o.entries;
        else
            return stored;
    }();
    // Every entry has a sort handle of at least eight bits in the data stream.
    const std::size_t n = capped<C>(c.count_bl(entries.size(), 8), kMaxHandleList);
    // The list gets its full length first because the two loops below fill each entry in halves:
    // the sort handle in the first, the entity in the second, paired by `i`. Entries (A, 1) and
    // (B, 2) are stored as 1, 2, the block, A, B.
    if constexpr (C::kReading) entries.resize(n);
    for (std::size_t i = 0; i < n; ++i) main_stream_handle(c, entries[i].sort);
    c.h(o.block, 4, kNamesKeptRecord);
    for (std::size_t i = 0; i < n; ++i) c.h(entries[i].entity, 4, kNamesKeptRecord);
    if constexpr (C::kReading) {
        // When reading, `entries` is the local `stored`, so clearing the model does not drop the
        // handles just read. List and index are emptied together and refilled through
        // `set_sort_handle`.
        o.entries.clear();
        o.index.clear();
        for (const SortEntry& e : entries) o.set_sort_handle(e.entity, e.sort);
    }
}

template <class C, class O>
void image_definition_reactor_fields(C& c, O& o) {
    c.bl(o.class_version);
}

template <class C, class O>
void wipeout_variables_fields(C& c, O& o) {
    c.bs(o.display_frame);
}

// The body does not say which underlay kind it is. That comes from the record's form through
// `set_form`.
template <class C, class O>
void underlay_definition_fields(C& c, O& o) {
    c.t(o.file_path);
    c.t(o.name);
}

template <class C, class O>
void raster_variables_fields(C& c, O& o) {
    c.bl(o.class_version);
    c.bs(o.image_frame);
    c.bs(o.image_quality);
    c.bs(o.units);
}

// The CMC colour word of a colour (the index-colour flag in bit 24).
std::uint32_t color_word(const Color& color) {
    // The top byte tells the kind of colour and the low bits carry its value: index 7 gives
    // 0xC3000007, and red 255 with no green or blue gives 0xC2FF0000 when packed as 0xRRGGBB.
    switch (color.tag) {
        case Color::Tag::ByLayer: return 0xC0000000u;
        case Color::Tag::ByBlock: return 0xC1000000u;
        case Color::Tag::None: return 0xC8000000u;
        case Color::Tag::Index: return 0xC3000000u | color.v0;
        case Color::Tag::Rgb: return 0xC2000000u | color.rgb_value();
    }
    // Reached only by a tag outside the listed ones, which is then written like ByLayer.
    return 0xC0000000u;
}

template <class C, class O>
void db_color_fields(C& c, O& o) {
    // Before the 2004 format the body is a single 16-bit colour number. The stored index and both
    // names are neither read nor written there, hence the early return.
    if (!c.ctx().r2004_plus()) {
        std::int16_t number = 0;
        if constexpr (!C::kReading) number = color_number_for_writing(o.color);
        c.bs(number);
        if constexpr (C::kReading) o.color = color_from_index(number);
        return;
    }
    c.kept(o.stored_index, 0, [&](auto& v) { c.bs(v); });
    std::int32_t word = 0;
    if constexpr (!C::kReading) word = static_cast<std::int32_t>(color_word(o.color));
    c.bl(word);
    // Bit 0 announces a colour name and bit 1 a book name, so both together give 3. The byte goes
    // before the strings because a reader needs it to know which of them follow. An empty name is
    // not stored, and on reading a clear bit leaves the model's name as it was.
    std::uint8_t flags = 0;
    if constexpr (!C::kReading) flags = (o.color_name.empty() ? 0 : 1) | (o.book_name.empty() ? 0 : 2);
    c.rc(flags);
    if (flags & 1u) c.t(o.color_name);
    if (flags & 2u) c.t(o.book_name);
    if constexpr (C::kReading) o.color = color_from_cmc_word(static_cast<std::uint32_t>(word));
}

}  // namespace

// A placeholder has no body fields, but the three overloads still exist so that it can be handled
// like the other kinds.
void read_body(RecordReadCodec&, PlaceHolder&) {}
void write_body(RecordWriteCodec&, const PlaceHolder&) {}
void visit_body(RecordHandleCodec&, PlaceHolder&) {}
void read_body(RecordReadCodec& c, ImageDefinition& o) { image_definition_fields(c, o); }
void write_body(RecordWriteCodec& c, const ImageDefinition& o) { image_definition_fields(c, o); }
void visit_body(RecordHandleCodec& c, ImageDefinition& o) { image_definition_fields(c, o); }
void read_body(RecordReadCodec& c, ImageDefinitionReactor& o) { image_definition_reactor_fields(c, o); }
void write_body(RecordWriteCodec& c, const ImageDefinitionReactor& o) { image_definition_reactor_fields(c, o); }
void visit_body(RecordHandleCodec& c, ImageDefinitionReactor& o) { image_definition_reactor_fields(c, o); }
void read_body(RecordReadCodec& c, Scale& o) { scale_fields(c, o); }
void write_body(RecordWriteCodec& c, const Scale& o) { scale_fields(c, o); }
void visit_body(RecordHandleCodec& c, Scale& o) { scale_fields(c, o); }
void read_body(RecordReadCodec& c, SortEntitiesTable& o) { sort_table_fields(c, o); }
void write_body(RecordWriteCodec& c, const SortEntitiesTable& o) { sort_table_fields(c, o); }
void visit_body(RecordHandleCodec& c, SortEntitiesTable& o) { sort_table_fields(c, o); }
void read_body(RecordReadCodec& c, RasterVariables& o) { raster_variables_fields(c, o); }
void write_body(RecordWriteCodec& c, const RasterVariables& o) { raster_variables_fields(c, o); }
void visit_body(RecordHandleCodec& c, RasterVariables& o) { raster_variables_fields(c, o); }
void read_body(RecordReadCodec& c, DbColor& o) { db_color_fields(c, o); }
void write_body(RecordWriteCodec& c, const DbColor& o) { db_color_fields(c, o); }
void visit_body(RecordHandleCodec& c, DbColor& o) { db_color_fields(c, o); }
void read_body(RecordReadCodec& c, WipeoutVariables& o) { wipeout_variables_fields(c, o); }
void write_body(RecordWriteCodec& c, const WipeoutVariables& o) { wipeout_variables_fields(c, o); }
void visit_body(RecordHandleCodec& c, WipeoutVariables& o) { wipeout_variables_fields(c, o); }
void read_body(RecordReadCodec& c, UnderlayDefinition& o) { underlay_definition_fields(c, o); }
void write_body(RecordWriteCodec& c, const UnderlayDefinition& o) { underlay_definition_fields(c, o); }
void visit_body(RecordHandleCodec& c, UnderlayDefinition& o) { underlay_definition_fields(c, o); }

namespace object_descriptors {

void UnderlayDefinitionDescriptor::set_form(UnderlayDefinition& u, std::size_t form) {
    // `form` is the position in `forms`, so 0, 1 and 2 stand for the PDF, DWF and DGN definitions.
    u.kind = static_cast<std::uint8_t>(form);
}

std::optional<std::size_t> UnderlayDefinitionDescriptor::form_of(const UnderlayDefinition& u) {
    // A kind beyond the table falls back to form 0, so the result always holds a value. Kind 5,
    // for example, is written as PDFDEFINITION.
    return u.kind < std::size(forms) ? u.kind : 0;
}

}  // namespace object_descriptors

}  // namespace tessark
