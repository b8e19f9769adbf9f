#pragma once
// What the object readers of this folder share: each file's readers by
// kind, the readers of the families, the index of the record names that
// reach them (object_rows.cpp), and the small readers and takers several
// files use.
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

// The readers of the kinds of each file, by kind.
std::span<const DxfKindReader> dictionary_readers();                  // dictionaries.cpp
std::span<const DxfKindReader> xrecord_readers();                     // xrecord.cpp
std::span<const DxfKindReader> layout_readers();                      // layouts.cpp
std::span<const DxfKindReader> style_readers();                       // styles.cpp
std::span<const DxfKindReader> small_object_readers();                // small_objects.cpp
std::span<const DxfKindReader> render_object_readers();               // render_objects.cpp
std::span<const DxfKindReader> table_style_readers();                 // table_styles.cpp
std::span<const DxfKindReader> field_readers();                       // fields.cpp
std::span<const DxfKindReader> stub_readers();                        // line_styles_and_stubs.cpp
std::span<const DxfKindReader> line_style_readers();                  // line_styles_and_stubs.cpp
std::span<const DxfKindReader> table_content_readers();               // table_contents.cpp
std::span<const DxfKindReader> geo_object_readers();                  // geo_objects.cpp
std::span<const DxfKindReader> kept_record_readers();                 // kept_records.cpp
std::span<const DxfKindReader> block_visibility_parameter_readers();  // eval_graph_objects.cpp

// The readers of the families of class-named objects: each reads the
// records of its family's rows (the call's `member` is the row its name
// found).
DxfObjectReaderFn named_object_reader();   // named_objects.cpp
DxfObjectReaderFn assoc_object_reader();   // assoc_objects.cpp
DxfObjectReaderFn context_data_reader();   // context_data.cpp

// The reader of a DXF record name in the OBJECTS section, with the object
// row or family row the name found; none for a name without a reader.
struct DxfObjectReading {
    DxfObjectReaderFn read = nullptr;
    const ObjectRow* row = nullptr;
    std::size_t member = 0;
};
DxfObjectReading dxf_object_reader(std::string_view name);

// DXF record names that no row carries, and the row they stand for.
struct DxfObjectAlias {
    std::string_view dxf_name;
    ObjectKind kind;
    std::uint8_t form = 0;
};
std::span<const DxfObjectAlias> dxf_object_aliases();

// Whether the DXF reader reads the records of a kind's object rows.
bool has_dxf_object_reader(ObjectKind kind);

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
