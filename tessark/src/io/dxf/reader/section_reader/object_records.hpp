#pragma once
// The object side of the DXF record loop: the loop's options that every
// object record shares, the typed values of extended-record items, and
// the storing of a finished object in the document.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/document.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "io/dxf/reader/section_reader/record_loop.hpp"

namespace tessark {

// Objects take their handle from the first non-zero code 5 and their owner
// from the first 330 outside the 102 groups (the reactors group holds the
// other 330 pairs); an object has no colour and no line weight of its own.
inline constexpr RecordLoopOptions kObjectRecordOptions{
    HandleRule::FirstNonZero, OwnerRule::First, ColorRule::None, BadColorNumber::Ignored, false, true, {}};

// Nothing of the shared entity codes applies to an object.
struct NoCommonCodes {
    Result<bool> operator()(const DxfPair&) const { return false; }
};

// Reads the pairs of one object record after its 0/<name> pair with the
// object options; `kind` takes the kind's own codes.
template <typename Kind>
Status read_object_record(DxfPairReader& reader, RecordState& state, Kind&& kind,
                          const RecordLoopOptions& options = kObjectRecordOptions) {
    return read_record(reader, options, state, std::forward<Kind>(kind), NoCommonCodes{});
}

// The code table of a kind run over one pair, with the loop's marker
// gating: true when a row took the pair.
template <typename S>
Result<bool> take_by_rows(std::span<const CodeRow<S>> rows, const DxfPair& p, S& s, const RecordState& state) {
    return take_by_table(rows, p, s, state.marker, kObjectRecordOptions.marker_gating);
}

// The reference kind (1 soft owner, 2 hard owner, 3 soft pointer, 4 hard
// pointer, 0 none) of a DXF pointer group code: 330-339 soft pointer,
// 340-349 hard pointer, 350-359 soft owner, 360-369 hard owner. It goes
// through the DWG reference code, so both readers use one mapping.
std::uint8_t reference_kind_of_group_code(std::int32_t code);

// One extended-record item of a pair, typed by its group code (the value
// text trimmed for numbers and handles; a text that does not parse as its
// kind keeps the text as read). A point takes the pairs of its y and z
// codes that follow it from the reader.
Result<GroupPair> read_typed_item(DxfPairReader& reader, const DxfPair& pair);

// What one object reader is given: it is called right after the record's
// 0/<name> pair and reads up to the next 0-pair, which it leaves in the
// reader. `name` is the record name as read.
struct DxfObjectCall {
    DxfPairReader& reader;
    RecordState& state;
    SectionReadContext& ctx;
    Document& doc;
    std::string_view name;
};
using DxfObjectReaderFn = Result<NonGraphicalObject> (*)(DxfObjectCall& call);

// The readers of the object families, each family in its own file: the
// reader of a record name, nullptr when the name is not the family's. The
// section tries them in this order after its own kinds (dictionaries,
// records, layouts and the other core objects of objects_section.cpp).
DxfObjectReaderFn table_content_reader_of(std::string_view name);
DxfObjectReaderFn evaluation_graph_reader_of(std::string_view name);
DxfObjectReaderFn assoc_object_reader_of(std::string_view name);
DxfObjectReaderFn misc_object_reader_of(std::string_view name);
DxfObjectReaderFn core_object_reader_of(std::string_view name);

// What one section read collects besides the objects.
struct ObjectSectionState {
    // Objects that came without a usable handle, or with one that another
    // record holds already: they take a fresh handle once the section is in.
    std::vector<NonGraphicalObject> without_handle;
    std::uint64_t missing_handles = 0;
    std::uint64_t repeated_handles = 0;
    // The first owner-less dictionary of the file: its root.
    Handle root_dictionary = 0;
};

// Stores a finished object under the handle its record gave; the reactors
// and extension dictionary of the record go with it.
void store_object(Document& doc, SectionReadContext& ctx, ObjectSectionState& section, NonGraphicalObject object,
                  const RecordState& state);

// After the section: the objects without a handle take fresh ones, and a
// notice tells how many.
void settle_object_handles(Document& doc, SectionReadContext& ctx, ObjectSectionState& section);

// A drawing whose objects hold no layout (one before AC1015) gets the
// layouts of its two spaces, in the root's layout dictionary.
void add_missing_layouts(Document& doc);

// Gives each layout the viewports that its block record lists, in the
// record's order.
void attach_layout_viewports(Document& doc);

}  // namespace tessark
