#pragma once
// The one loop that reads the pairs of a DXF record, entity or object, and
// the code tables that say per kind which group code goes to which field.
//
// A record runs from the pair after its 0/<name> pair up to the next code-0
// pair, which is pushed back for the record it starts. Per pair, in order:
//   1. a 102 pair opens a group (reactors, extension dictionary, or an
//      application group that is skipped); groups are always recognised, and
//      a code-0 pair ends the record even inside a group;
//   2. a 100 pair sets the current subclass marker (and still goes through
//      the steps below);
//   3. the kind's own take (its code table, points and runs);
//   4. the codes every record shares, held in `RecordState` by the loop's
//      rules: handle 5, owner 330, colour 62/420, extended data 1001;
//   5. the caller's common-code taker (an entity's layer, line type ...);
//   6. the caller's rule for a pair nobody took (dropped, kept raw ...).
// The policies that differ between kinds are the named options below, not
// copies of the loop.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/cad_error.hpp"
#include "document/color.hpp"
#include "document/handle.hpp"
#include "io/dxf/reader/pair_reader.hpp"
#include "io/dxf/reader/loop/record_codes.hpp"

namespace tessark {

// Which of several code-5 pairs gives the record's handle: the last that
// is a handle, or the first that is a handle other than 0.
enum class HandleRule : std::uint8_t { Last, FirstNonZero };
// Which of several 330 pairs outside 102 groups gives the owner.
enum class OwnerRule : std::uint8_t { Last, First };
// Whether 62 and 420 are the record's colour at all; when they are, a true
// colour (420) wins over a colour number (62) in either order.
enum class ColorRule : std::uint8_t { None, TrueColorWins };
// What a 62 pair whose value is no 16-bit integer does: nothing, or it
// sets the colour number to ByLayer.
enum class BadColorNumber : std::uint8_t { Ignored, ByLayer };

struct RecordLoopOptions {
    HandleRule handle = HandleRule::Last;
    OwnerRule owner = OwnerRule::Last;
    ColorRule color = ColorRule::TrueColorWins;
    BadColorNumber bad_color_number = BadColorNumber::Ignored;
    // 370 is the record's line weight (an entity option: the common-code
    // taker reads it).
    bool line_weight = true;
    // A code-table row names a subclass marker: with gating it applies only
    // while that marker is the current one (a row without a marker always).
    bool marker_gating = false;
    // When set, the shared codes (step 4 but the colour number, and step 5)
    // are taken only while no subclass marker other than this one was read;
    // later pairs go to the unknown-pair rule. Wrapped records keep their
    // own subclasses' pairs this way.
    std::string_view common_codes_marker = {};
};

// What the loop collects of the codes every record shares.
struct RecordState {
    std::optional<Handle> handle;
    std::optional<Handle> owner;
    std::optional<std::vector<Handle>> reactors;           // a reactors group was read
    std::optional<std::optional<Handle>> xdictionary;      // an extension-dictionary group was read
    std::optional<Color> color_number;                      // 62
    std::optional<Color> true_color;                        // 420
    std::optional<std::vector<XDataRecord>> xdata;          // extended data was read
    std::string marker;                                     // the current subclass marker, trimmed

    // The colour the record gives, when it gives one: the true colour over
    // the colour number.
    std::optional<Color> color() const { return true_color ? true_color : color_number; }
};

// A pair nobody takes is dropped.
struct DropPair {
    Result<bool> operator()(const DxfPair&) const { return true; }
};

namespace record_loop_detail {
Status read_group(DxfPairReader& reader, const DxfPair& pair, RecordState& state);
Status read_xdata_run(DxfPairReader& reader, const DxfPair& pair, RecordState& state);
void take_handle_code(const DxfPair& pair, RecordState& state, HandleRule rule);
void take_owner_code(const DxfPair& pair, RecordState& state, OwnerRule rule);
void take_color_code(const DxfPair& pair, RecordState& state, BadColorNumber rule);
}  // namespace record_loop_detail

// The record loop. `kind`, `common` and `rest` are callables
// Result<bool>(const DxfPair&): true when they took the pair.
template <typename Kind, typename Common, typename Rest = DropPair>
Status read_record(DxfPairReader& reader, const RecordLoopOptions& options, RecordState& state, Kind&& kind,
                   Common&& common, Rest&& rest = {}) {
    using namespace record_loop_detail;
    for (;;) {
        auto next = next_record_pair(reader);
        if (!next) return fail(next.error());
        if (!*next) return {};
        const DxfPair& p = **next;
        if (p.code == 102) {
            if (auto st = read_group(reader, p, state); !st) return st;
            continue;
        }
        if (p.code == 100) state.marker = std::string(trim_unicode_space(p.text));
        Result<bool> taken = kind(p);
        if (!taken) return fail(taken.error());
        if (*taken) continue;
        if (options.color != ColorRule::None && p.code == 62) {
            take_color_code(p, state, options.bad_color_number);
            continue;
        }
        const bool common_open = options.common_codes_marker.empty() || state.marker.empty() ||
                                 state.marker == options.common_codes_marker;
        if (common_open) {
            switch (p.code) {
                case 5: take_handle_code(p, state, options.handle); continue;
                case 330: take_owner_code(p, state, options.owner); continue;
                case 420:
                    if (options.color == ColorRule::None) break;
                    take_color_code(p, state, options.bad_color_number);
                    continue;
                case 1001:
                    if (auto st = read_xdata_run(reader, p, state); !st) return st;
                    continue;
                default: break;
            }
            Result<bool> c = common(p);
            if (!c) return fail(c.error());
            if (*c) continue;
        }
        Result<bool> r = rest(p);
        if (!r) return fail(r.error());
    }
}

// --- Code tables ----------------------------------------------------------------

// One row of a kind's code table: under the subclass marker (empty: any),
// the group code goes to a member by a taker. `take` is the member and its
// taker in one (see `Rows::at`); its result says whether the value was
// usable, the row takes the pair either way.
template <typename S>
struct CodeRow {
    std::string_view marker;
    std::int32_t code;
    bool (*take)(const DxfPair&, S&);
};

template <typename S>
struct Rows {
    // The member `M` set by the taker `T` (a bool(const DxfPair&, Field&)).
    template <auto M, auto T>
    static bool member(const DxfPair& p, S& s) {
        return T(p, s.*M);
    }
    template <auto M, auto T>
    static constexpr CodeRow<S> at(std::int32_t code, std::string_view marker = {}) {
        return CodeRow<S>{marker, code, &member<M, T>};
    }
    // A row whose taker works on the whole record.
    static constexpr CodeRow<S> with(std::int32_t code, bool (*take)(const DxfPair&, S&),
                                     std::string_view marker = {}) {
        return CodeRow<S>{marker, code, take};
    }
};

// The one interpreter of code tables: the first row of the pair's code
// whose marker applies takes the pair.
template <typename S>
bool take_by_table(std::span<const CodeRow<S>> table, const DxfPair& p, S& s, std::string_view marker,
                   bool gating) {
    for (const CodeRow<S>& row : table) {
        if (row.code != p.code) continue;
        if (gating && !row.marker.empty() && row.marker != marker) continue;
        row.take(p, s);
        return true;
    }
    return false;
}

}  // namespace tessark
