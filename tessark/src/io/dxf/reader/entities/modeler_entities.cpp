// The readers of the kinds that carry modeler (ACIS) data alone: 3DSOLID,
// REGION and BODY. The body arrives as SAT lines in codes 1 and 3 (see
// ModelerTextBuilder).
#include <cstdint>
#include <optional>
#include <vector>

#include "entities/kinds/body.hpp"
#include "entities/kinds/region.hpp"
#include "entities/kinds/solid3d.hpp"
#include "io/dxf/reader/loop/kind_records.hpp"

namespace tessark {

namespace {

// The modeler format version of code 70: the low byte of a 16-bit integer.
bool take_modeler_version(const DxfPair& p, int& version) {
    if (const auto v = p.value.as_i16()) return version = static_cast<std::uint8_t>(*v), true;
    return false;
}

template <typename K>
EntityResult read_modeler_entity(DxfPairReader& r) {
    K e;
    ModelerTextBuilder lines;
    int version = 1;
    PointSet<0> none{};
    constexpr CodeRow<K> kNoCodes[] = {Rows<K>::with(-1, [](const DxfPair&, K&) { return false; })};
    auto st = read_kind_record<K>(r, e.common, none, {}, kNoCodes, e, [&](const DxfPair& p) -> Result<bool> {
        switch (p.code) {
            case 1:
            case 3: lines.add(p.code, p.text); return true;
            case 2:
                // Only a solid keeps the text of group 2.
                if constexpr (std::is_same_v<K, Solid3D>) e.guid_text = p.text;
                return true;
            case 70: take_modeler_version(p, version); return true;
            case 350:
                // The solid's history (AcDb3dSolid).
                if (const auto h = try_parse_hex_handle(p.text)) e.history_handle = *h;
                return true;
            default: return false;
        }
    });
    set_sat_text(e.modeler_data, std::move(lines), version);
    return done(st, std::move(e));
}

}  // namespace

void set_sat_text(ModelerData& md, ModelerTextBuilder&& lines, int version) {
    if (lines.empty()) return;
    md.sat_text = std::move(lines).finish(version == 1);
    md.is_binary = false;
    md.format_version = 1;
}

EntityResult read_solid3d_record(DxfPairReader& r) { return read_modeler_entity<Solid3D>(r); }
EntityResult read_region_record(DxfPairReader& r) { return read_modeler_entity<Region>(r); }
EntityResult read_body_record(DxfPairReader& r) { return read_modeler_entity<Body>(r); }

}  // namespace tessark
