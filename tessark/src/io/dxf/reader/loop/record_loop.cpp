// The shared-code rules of the record loop.
#include "io/dxf/reader/loop/record_loop.hpp"

namespace tessark::record_loop_detail {

Status read_group(DxfPairReader& reader, const DxfPair& pair, RecordState& state) {
    const std::string_view t = trim_unicode_space(pair.text);
    if (t == "{ACAD_REACTORS") {
        auto r = read_reactors_group(reader);
        if (!r) return fail(r.error());
        // A later group of the same name replaces the earlier list.
        state.reactors = std::move(*r);
    } else if (t == "{ACAD_XDICTIONARY") {
        auto r = read_xdictionary_group(reader);
        if (!r) return fail(r.error());
        // This sets the outer optional even when the group held no handle, so "group read but
        // empty" stays distinct from "no group".
        state.xdictionary = *r;
    } else if (t.starts_with("{")) {
        return skip_application_group(reader);
    }
    return {};
}

Status read_xdata_run(DxfPairReader& reader, const DxfPair& pair, RecordState& state) {
    // `read_xdata` must meet the 1001 pair itself to open the first record.
    reader.push_back(pair);
    auto run = read_xdata(reader);
    if (!run) return fail(run.error());
    state.xdata = std::move(run->records);
    if (run->pending) reader.push_back(std::move(*run->pending));
    return {};
}

void take_handle_code(const DxfPair& pair, RecordState& state, HandleRule rule) {
    const auto h = try_parse_hex_handle(pair.text);
    if (!h) return;
    // For the handles 0, 2A, 3B this rule keeps 2A, while `Last` keeps 3B.
    if (rule == HandleRule::FirstNonZero && (*h == 0 || (state.handle && *state.handle != 0))) return;
    state.handle = *h;
}

void take_owner_code(const DxfPair& pair, RecordState& state, OwnerRule rule) {
    const auto h = try_parse_hex_handle(pair.text);
    if (!h) return;
    // A text that is no handle has already returned, so it does not count as the first owner.
    if (rule == OwnerRule::First && state.owner) return;
    state.owner = *h;
}

void take_color_code(const DxfPair& pair, RecordState& state, BadColorNumber rule) {
    // The true colour has its own field, so `RecordState::color` can prefer it whichever pair came
    // first.
    if (pair.code == 420) {
        if (const auto v = pair.value.as_i32()) state.true_color = true_color(*v);
        return;
    }
    if (const auto i = pair.value.as_i16()) state.color_number = color_from_index(*i);
    else if (rule == BadColorNumber::ByLayer) state.color_number = Color::by_layer();
}

}  // namespace tessark::record_loop_detail
