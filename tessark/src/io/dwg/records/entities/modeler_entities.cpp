#include "io/dwg/records/entities/modeler_entities.hpp"

#include <utility>

#include "entities/acis/writer.hpp"
#include "io/dwg/sections/object_writer.hpp"

namespace tessark {

namespace {

// Appends the UTF-8 sequence at `bytes[i]` when it is one, else U+FFFD;
// gives the bytes taken.
std::size_t append_utf8_or_replacement(std::string& out, std::span<const std::uint8_t> bytes, std::size_t i) {
    const std::uint8_t b = bytes[i];
    std::size_t n = 0;
    std::uint32_t least = 0;
    if (b < 0x80) {
        out.push_back(static_cast<char>(b));
        return 1;
    }
    if (b >= 0xC2 && b <= 0xDF) n = 2, least = 0x80;
    else if (b >= 0xE0 && b <= 0xEF) n = 3, least = 0x800;
    else if (b >= 0xF0 && b <= 0xF4) n = 4, least = 0x10000;
    bool ok = n != 0 && bytes.size() - i >= n;
    std::uint32_t cp = n == 2 ? (b & 0x1Fu) : n == 3 ? (b & 0x0Fu) : (b & 0x07u);
    for (std::size_t k = 1; ok && k < n; ++k) {
        const std::uint8_t t = bytes[i + k];
        if ((t & 0xC0u) != 0x80u) ok = false;
        cp = (cp << 6) | (t & 0x3Fu);
    }
    if (ok && (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
        out += "\xEF\xBF\xBD";
        return 1;
    }
    out.append(reinterpret_cast<const char*>(bytes.data() + i), n);
    return n;
}

}  // namespace

std::string cut_at_end_marker(std::string text) {
    // A line that begins with "End-of" ends the data ("End-of-ACIS-data",
    // "End-of-ASM-data"); a text without one stays as it is.
    std::size_t at = 0;
    while (at < text.size()) {
        if (std::string_view(text).substr(at).starts_with("End-of")) {
            text.resize(at);
            return text;
        }
        const std::size_t lf = text.find('\n', at);
        if (lf == std::string::npos) break;
        at = lf + 1;
    }
    return text;
}

std::string sat_text_of_stored(std::span<const std::uint8_t> stored) {
    std::vector<std::uint8_t> plain(stored.begin(), stored.end());
    for (std::uint8_t& b : plain) b = sat_substituted(b);
    std::string text;
    text.reserve(plain.size());
    for (std::size_t i = 0; i < plain.size();) i += append_utf8_or_replacement(text, plain, i);
    return cut_at_end_marker(text);
}

std::vector<std::uint8_t> stored_sat_bytes(std::string_view text) {
    std::vector<std::uint8_t> out(text.begin(), text.end());
    for (std::uint8_t& b : out) b = sat_substituted(b);
    return out;
}

void prepare_modeler_write(ObjectWriter& w, ModelerGeometry& g, EntityCommon& common) {
    ModelerData& md = g.modeler_data;
    common.has_ds_data = false;
    w.modeler_data_flag = false;
    if (w.ctx.r2013_plus()) {
        // The body goes into the data store; the record holds none.
        if (md.sat_text.empty() && md.sab_data.empty()) return;
        if (auto bytes = sab_bytes_for(md)) {
            w.data_store_entries.push_back({common.handle, std::move(*bytes)});
            common.has_ds_data = true;
            w.modeler_data_flag = true;
        } else {
            w.notes.push_back("A modeler entity's body could not be converted to SAB; written without it");
        }
        return;
    }
    if (!md.is_binary || md.sab_data.empty()) return;
    // SAB bytes that stood in a record of the target's own version stay.
    if (md.sab_in_record.stored && w.version == w.ctx.source_version) return;
    if (auto model = parse_acis_data(md)) {
        md.sat_text = cut_at_end_marker(write_sat(*model));
        md.sab_data.clear();
        md.is_binary = false;
        md.format_version = 1;
        md.sat_blocks.stored.reset();
        return;
    }
    // Bytes that do not parse go out as they are, with nothing after them:
    // a reader takes every byte of the record that follows for the body.
    md.sab_in_record.stored = false;
    w.notes.push_back("A modeler entity's SAB body could not be converted to SAT; written as SAB");
}

void derive_modeler_point(ModelerGeometry& g) {
    if (g.point.x != 0.0 || g.point.y != 0.0 || g.point.z != 0.0) return;
    if (auto centre = acis_bounding_box(g.modeler_data))
        g.point = *centre;
    else if (auto moved = find_acis_transform(g.modeler_data))
        g.point = *moved;
}

void write_modeler_entity(ObjectWriter& w, std::uint16_t code, const Solid3DData& k, ModelerEntityForm form) {
    Solid3DData copy = k;
    prepare_modeler_write(w, copy, copy.common);
    write_common_entity_data(w, code, copy.common);
    RecordWriteCodec c = record_codec(w);
    const Solid3DData& out = copy;
    modeler_entity_fields(c, out, form);
    finish_object_record(w, copy.common.handle);
}

}  // namespace tessark
