// The reader of OLE2FRAME records: the frame's corners and settings, and
// its OLE data as 310 lines of hexadecimal text, which the compound-file
// reader takes apart once the record is read.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "compound_file/ole2frame_data.hpp"
#include "entities/kinds/ole2frame.hpp"
#include "io/dxf/reader/loop/kind_records.hpp"

namespace tessark {

namespace {

int ole_hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One piece of a 310 line (two characters, or the odd last one): an
// optional "+", then hexadecimal digits. None when it holds anything else.
std::optional<std::uint8_t> ole_piece(std::string_view piece) {
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    if (piece.empty()) return std::nullopt;
    unsigned v = 0;
    for (const char c : piece) {
        const int d = ole_hex_digit(c);
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<unsigned>(d);
    }
    return static_cast<std::uint8_t>(v);
}

}  // namespace

// The bytes of one 310 line, or none when any piece of it is bad (the whole
// line is then dropped).
std::optional<std::vector<std::uint8_t>> ole_line_bytes(std::string_view text) {
    const std::string_view t = trim_unicode_space(text);
    std::vector<std::uint8_t> out;
    out.reserve((t.size() + 1) / 2);
    for (std::size_t i = 0; i < t.size(); i += 2) {
        const auto b = ole_piece(t.substr(i, 2));
        if (!b) return std::nullopt;
        out.push_back(*b);
    }
    return out;
}

EntityResult read_ole2frame_record(DxfPairReader& r) {
    Ole2Frame e = new_ole2frame();
    std::vector<std::uint8_t> data;
    constexpr CodeRow<Ole2Frame> kNoCodes[] = {
        Rows<Ole2Frame>::with(-1, [](const DxfPair&, Ole2Frame&) { return false; })};
    PointSet<0> none{};
    auto st = read_kind_record<Ole2Frame>(r, e.common, none, {}, kNoCodes, e, [&](const DxfPair& p) -> Result<bool> {
        switch (p.code) {
            case 3: e.description = p.text; return true;
            // Each coordinate on its own: a corner given in part keeps the
            // rest of its default.
            case 10: take_real(p, e.upper_left_corner.x); return true;
            case 20: take_real(p, e.upper_left_corner.y); return true;
            case 30: take_real(p, e.upper_left_corner.z); return true;
            case 11: take_real(p, e.lower_right_corner.x); return true;
            case 21: take_real(p, e.lower_right_corner.y); return true;
            case 31: take_real(p, e.lower_right_corner.z); return true;
            case 70: take_i16(p, e.ole_version); return true;
            case 71:
                if (const auto v = p.value.as_i16()) e.object_type = (*v == 1 || *v == 3) ? *v : 2;
                return true;
            case 72:
                if (const auto v = p.value.as_i16()) {
                    e.tile_mode = *v != 0 ? 1 : 0;
                    e.in_paper_space = *v != 0;
                }
                return true;
            case 73:
                if (const auto v = p.value.as_i16()) e.trailing_byte = static_cast<std::uint8_t>(std::clamp<int>(*v, 0, 255));
                return true;
            case 310:
                if (auto bytes = ole_line_bytes(p.text)) data.insert(data.end(), bytes->begin(), bytes->end());
                return true;
            case 1:
            case 90: return true;  // the data's length is neither kept nor checked
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    Ole2FrameData parsed = parse_ole2frame_data(data);
    e.compound_file = std::move(parsed.compound_file);
    e.frame_header = std::move(parsed.header);
    return std::optional<EntityType>(EntityType(std::move(e)));
}

}  // namespace tessark
