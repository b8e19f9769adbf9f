#pragma once
// The object side of the DXF record loop: the loop's options that every
// object record shares, the typed values of extended-record items, and
// the storing of a finished object in the document.
#include <cstdint>
#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/document.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "objects/assoc_object.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "io/dxf/reader/loop/counted_lists.hpp"
#include "io/dxf/reader/loop/record_loop.hpp"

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
    // The object row the name found (its form tells a kind's stored forms
    // apart); none for the readers of the families of class-named objects.
    const ObjectRow* row = nullptr;
    // The family row the name found, by its place in the family's table.
    std::size_t member = 0;
};
using DxfObjectReaderFn = Result<NonGraphicalObject> (*)(DxfObjectCall& call);

// The DXF reader of one object kind. Which record names reach it comes from
// the kind's object rows (objects/object_rows.cpp).
struct DxfKindReader {
    ObjectKind kind;
    DxfObjectReaderFn read;
};

// The reader of a record name of the evaluation-graph family, nullptr when
// the name is not the family's.
DxfObjectReaderFn evaluation_graph_reader_of(std::string_view name);


// --- the pairs of one object, kept by subclass marker ----------------------------

// One kept pair: its group code and its text as read.
struct CachedPair {
    std::int32_t code = 0;
    std::string text;
};

// The pairs of one object of the class-named families (dynamic blocks,
// solid histories, the associative framework), each under the subclass
// marker that was current when it was read, in file order; pairs before the
// first marker stand under the empty marker, and a marker that comes twice
// continues its one list. The record loop takes the handle (before the first
// marker), the owner (the first 330 outside the 102 groups before the first
// marker), the reactors and the extension dictionary.
struct CollectedObject {
    std::vector<std::pair<std::string, std::vector<CachedPair>>> markers;  // in order of first appearance
    // The list of a marker (compared exactly), or null.
    const std::vector<CachedPair>* pairs_of(std::string_view marker) const;
};

// Reads the object's pairs up to the next 0-pair, which stays in the reader.
Result<CollectedObject> collect_object_pairs(DxfObjectCall& call);

// The most entries a counted list of these objects keeps; a list is built
// from the pairs present, so a large count costs nothing by itself.
inline constexpr std::size_t kCountedListLimit = 100000;
// The entries a count asks for: none below 1, at most the limit.
inline std::size_t counted_entries(std::int64_t count) {
    return count < 1 ? 0 : static_cast<std::size_t>(std::min<std::int64_t>(count, kCountedListLimit));
}


// Numbers of these objects: the text trimmed, then read whole; 0 when it is
// none or does not fit.
std::int32_t i32_of_text(std::string_view text);
std::int64_t i64_of_text(std::string_view text);
double f64_of_text(std::string_view text);

// A forward read position over the pairs of one marker. A search walks from
// the position and uses up every pair it looks at: after a find the position
// stands behind the pair found, after a failed one at the end.
class PairCursor {
public:
    PairCursor() = default;
    explicit PairCursor(const std::vector<CachedPair>* pairs) {
        if (pairs) pairs_ = *pairs;
    }
    bool at_end() const { return pos_ >= pairs_.size(); }
    // The pair at the position, not used up; null at the end.
    const CachedPair* peek() const { return at_end() ? nullptr : &pairs_[pos_]; }
    // The pair after the one at the position; null when there is none.
    const CachedPair* peek_second() const { return pos_ + 1 < pairs_.size() ? &pairs_[pos_ + 1] : nullptr; }
    // The next pair whose code satisfies `pred`, used up; null when none.
    template <typename Pred>
    const CachedPair* next_where(Pred&& pred) {
        while (pos_ < pairs_.size()) {
            const CachedPair& p = pairs_[pos_++];
            if (pred(p.code)) return &p;
        }
        return nullptr;
    }
    const CachedPair* next_with_code(std::int32_t code) {
        return next_where([code](std::int32_t c) { return c == code; });
    }
    std::int32_t next_int_with_code(std::int32_t code);
    std::int64_t next_int64_with_code(std::int32_t code);
    double next_double_with_code(std::int32_t code);
    Handle next_handle_with_code(std::int32_t code);
    // The text of the next pair with the code, as read; empty when none.
    std::string next_text_with_code(std::int32_t code);
    // One typed value: a 70 pair naming the code of the pair after it is a
    // type marker and is used up with it; every code uses up its pair.
    AssocTypedValue next_typed_value();
    // The texts of the run of pairs with the code that starts at the position.
    std::vector<std::string> text_run(std::int32_t code);
    std::vector<Handle> handle_run(std::int32_t code);

private:
    std::span<const CachedPair> pairs_;
    std::size_t pos_ = 0;
};

inline PairCursor pairs_of(const CollectedObject& o, std::string_view marker) { return PairCursor(o.pairs_of(marker)); }

// Lookups by marker, code and place that move no cursor; numbers trimmed.
std::vector<std::string_view> texts_with_code(const CollectedObject& o, std::string_view marker, std::int32_t code);
std::int32_t int_at(const CollectedObject& o, std::string_view marker, std::int32_t code, std::size_t index);
Handle handle_at(const CollectedObject& o, std::string_view marker, std::int32_t code, std::size_t index);
double double_at(const CollectedObject& o, std::string_view marker, std::int32_t code, std::size_t index);
// The text of the first code-1 pair of the marker, as read.
std::string first_text(const CollectedObject& o, std::string_view marker);
Vector3 first_point(const CollectedObject& o, std::string_view marker, std::int32_t code);
std::int32_t last_i32_of(const CollectedObject& o, std::string_view marker, std::int32_t code);
double last_f64_of(const CollectedObject& o, std::string_view marker, std::int32_t code);
std::string last_text_of(const CollectedObject& o, std::string_view marker, std::int32_t code);
Handle last_handle_of(const CollectedObject& o, std::string_view marker, std::int32_t code);
Vector3 last_point3_of(const CollectedObject& o, std::string_view marker, std::int32_t code);
bool has_code(const CollectedObject& o, std::string_view marker, std::int32_t code);
// Every text of the list read as a number (trimmed); 0 for one that is none.
std::vector<std::int32_t> texts_to_ints(std::span<const std::string_view> texts);

// The common part of a family object from the record: handle, owner and links.
template <typename O>
void take_record_common(O& o, const RecordState& state) {
    o.handle = state.handle.value_or(0);
    o.owner_handle = state.owner.value_or(0);
    if (state.reactors) o.links.reactors = *state.reactors;
    if (state.xdictionary && *state.xdictionary) o.links.xdictionary = **state.xdictionary;
}

// What one section read collects besides the objects.
struct ObjectSectionState {
    // Objects that came without a usable handle, or with one that another
    // record holds already: they take a fresh handle once the section is in.
    std::vector<NonGraphicalObject> without_handle;
    // Their extended data, one entry per object of `without_handle`.
    std::vector<std::vector<XDataRecord>> without_handle_xdata;
    std::uint64_t missing_handles = 0;
    std::uint64_t repeated_handles = 0;
    // The first owner-less dictionary of the file: its root.
    Handle root_dictionary = 0;
};

// Stores a finished object under the handle its record gave; the reactors,
// extension dictionary and extended data of the record go with it.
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

// Whether a bag-collecting reader leaves the pair to the record loop: the
// first handle other than 0 (later code-5 values are values of the kind), the
// first owner, and extended data.
inline bool left_to_record_loop(const DxfPair& p, const RecordState& state) {
    switch (p.code) {
        case 5: return !state.handle || *state.handle == 0;
        case 330: return !state.owner;
        case 1001: return true;
        default: return false;
    }
}

}  // namespace tessark
