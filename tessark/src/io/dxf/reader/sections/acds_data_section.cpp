// The ACDSDATA section: a data store whose "ASM_Data" records carry the
// modeler data of solids, regions, bodies and surfaces as SAB bytes in 310
// chunks, each record naming its entity by the handle of its 320 pair.
#include <optional>
#include <vector>

#include "entities/acis/queries.hpp"
#include "entities/entity.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "io/dxf/reader/loop/record_codes.hpp"

namespace tessark {

namespace {

struct AcdsRecordReading {
    std::vector<std::uint8_t> bytes;
    std::optional<Handle> handle;
    bool modeler_data = false;
    bool open = false;  // a pair other than code 0 came since the last 0 pair
};

void apply_modeler_bytes(ModelerGeometry& g, const std::vector<std::uint8_t>& bytes, bool wireframe_point) {
    ModelerData& md = g.modeler_data;
    md.sab_data = bytes;
    md.format_version = 2;
    md.is_binary = true;
    if (!wireframe_point) return;
    if (const auto centre = acis_bounding_box(md))
        g.point = *centre;
    else if (const auto moved = find_acis_transform(md))
        g.point = *moved;
}

}  // namespace

Status read_acds_data_section(DxfPairReader& reader, std::vector<AcdsModelerRecord>& collected) {
    std::vector<AcdsModelerRecord> records;
    AcdsRecordReading rec;
    for (;;) {
        auto next = reader.read_pair();
        if (!next) return fail(next.error());
        if (!*next) break;  // the record still open is not applied
        const DxfPair& p = **next;
        if (p.code == 0) {
            if (rec.open && rec.modeler_data && rec.handle && !rec.bytes.empty())
                records.push_back({*rec.handle, std::move(rec.bytes)});
            rec = {};
            if (trim_unicode_space(p.text) == "ENDSEC") {
                collected.insert(collected.end(), std::make_move_iterator(records.begin()),
                                 std::make_move_iterator(records.end()));
                return {};
            }
            continue;
        }
        rec.open = true;
        switch (p.code) {
            case 2: rec.modeler_data = p.text == "ASM_Data"; break;
            case 320:
                if (const auto h = try_parse_hex_handle(p.text)) rec.handle = *h;
                break;
            case 310:
                if (rec.modeler_data) append_hex_bytes(rec.bytes, p.text);
                break;
            default: break;
        }
    }
    collected.insert(collected.end(), std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()));
    return {};
}

void apply_acds_modeler_records(Document& doc, std::span<const AcdsModelerRecord> records) {
    for (const AcdsModelerRecord& r : records) {
        EntityType* e = get_entity_mut(doc, r.handle);
        if (!e) continue;
        if (auto* s = e->get_if<Solid3D>()) apply_modeler_bytes(*s, r.bytes, true);
        else if (auto* g = e->get_if<Region>()) apply_modeler_bytes(*g, r.bytes, true);
        else if (auto* b = e->get_if<Body>()) apply_modeler_bytes(*b, r.bytes, true);
        else if (auto* f = e->get_if<Surface>()) apply_modeler_bytes(*f, r.bytes, false);
    }
}

}  // namespace tessark
