#pragma once
// What the object readers of this folder share: each file's table of the
// record names it reads, the lookups of the files that match names by rules
// of their own, and the small readers and takers several files use.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "io/dxf/reader/entities/entity_readers.hpp"
#include "io/dxf/reader/loop/object_records.hpp"
#include "io/dxf/reader/objects/table_content_fields.hpp"
#include "objects/cell_style.hpp"

namespace tessark {

// Line-style definitions and components, proxy objects and the records
// kept wrapped with their pairs (names compared upper-cased where the
// kinds allow any case).
DxfObjectReaderFn line_style_or_wrapped_reader_of(std::string_view name);
// Line-style definitions and components alone (names in any case).
DxfObjectReaderFn line_style_object_reader_of(std::string_view name);
// Geographic data and spatial filters.
DxfObjectReaderFn geo_object_reader_of(std::string_view name);
// The annotation-scale context data kinds.
DxfObjectReaderFn context_data_reader_of(std::string_view name);

// One record name and the reader of its records.
struct DxfObjectReaderEntry {
    std::string_view name;
    DxfObjectReaderFn read;
};

// The names read by each file's readers (compared exactly in their case).
std::span<const DxfObjectReaderEntry> dictionary_readers();     // dictionaries.cpp
std::span<const DxfObjectReaderEntry> xrecord_readers();        // xrecord.cpp
std::span<const DxfObjectReaderEntry> layout_readers();         // layouts.cpp
std::span<const DxfObjectReaderEntry> style_readers();          // styles.cpp
std::span<const DxfObjectReaderEntry> small_object_readers();   // small_objects.cpp
std::span<const DxfObjectReaderEntry> render_object_readers();  // render_objects.cpp
std::span<const DxfObjectReaderEntry> table_style_readers();    // table_styles.cpp
std::span<const DxfObjectReaderEntry> field_readers();          // fields.cpp
std::span<const DxfObjectReaderEntry> stub_readers();           // line_styles_and_stubs.cpp

// A record without a reader, kept with its pairs (as many as the limits
// allow; the pairs dropped are counted in the context).
Result<NonGraphicalObject> read_unknown_object(DxfPairReader& reader, RecordState& state, std::string name,
                                               SectionReadContext& ctx);

// A reader of the record's pairs alone, as an object reader.
template <Result<NonGraphicalObject> (*F)(DxfPairReader&, RecordState&)>
Result<NonGraphicalObject> read_with_pairs(DxfObjectCall& call) {
    return F(call.reader, call.state);
}

// A taker of a member of a member.
template <auto Member, auto Sub, auto Taker, typename S>
bool nested(const DxfPair& p, S& s) {
    return Taker(p, (s.*Member).*Sub);
}

// A record read by one code table over its pairs, into `s`.
template <typename S, std::size_t N>
Result<NonGraphicalObject> read_by_rows(DxfPairReader& reader, RecordState& state,
                                        const std::array<CodeRow<S>, N>& rows, S s = {}) {
    auto st = read_object_record(reader, state, [&](const DxfPair& p) -> Result<bool> {
        return take_by_rows(std::span<const CodeRow<S>>(rows), p, s, state);
    });
    if (!st) return fail(st.error());
    return NonGraphicalObject(std::move(s));
}

}  // namespace tessark
