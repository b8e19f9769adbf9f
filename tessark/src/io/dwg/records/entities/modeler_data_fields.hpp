#pragma once
// The modeler-data block of the records that carry an ACIS body (REGION,
// 3DSOLID, BODY, the surfaces, and the objects that hold a body), described
// once for both codecs: the body as SAT text blocks or SAB bytes, the
// wireframe (point, isolines, wires, silhouettes), the surfaces' second
// block, and the references and trailer of the later versions.
//
// From AC1027 the record holds no body: the body's SAB bytes lie in the
// file's data store under the record's handle, and the common entity data's
// data-store bit says so. Reading takes that bit as `in_data_store`;
// writing sets it with `prepare_modeler_write` before the common data is
// written, and passes it on the same way.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "entities/acis/modeler_data.hpp"
#include "entities/acis/queries.hpp"
#include "entities/acis/sab.hpp"
#include "entities/entity_common.hpp"
#include "entities/kinds/solid3d.hpp"
#include "io/dwg/records/codec/kept_steps.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

struct ObjectWriter;

// What the block depends on besides its own fields.
struct ModelerFieldsContext {
    // The common entity data's data-store bit (AC1027 and later): the body
    // lies in the data store. Objects that hold a body pass false.
    bool in_data_store = false;
    // The record is a surface: a second modeler block may follow the
    // wireframe (kept in `ModelerData::nested_data`).
    bool surface = false;
    // The body of a solid-history node: the empty bit, the version and the
    // block, in every version, and nothing after the block (no data-store
    // bit, wireframe, references or trailer).
    bool body_only = false;
};

// The most wires, silhouettes, references and points per wire a block holds.
inline constexpr std::size_t kMaxModelerList = 100000;
// The most bytes one SAT block holds.
inline constexpr std::int32_t kMaxSatBlock = 50000000;

// The byte substitution of SAT text in DWG records, its own inverse: the
// printable bytes 33 to 126 are mirrored (159 minus the byte), every other
// byte (controls, blanks, the bytes of UTF-8 sequences) is kept.
constexpr std::uint8_t sat_substituted(std::uint8_t b) {
    return b >= 33 && b <= 126 ? static_cast<std::uint8_t>(159 - b) : b;
}

// The text before its first line that begins with an end marker
// ("End-of-ACIS-data", "End-of-ASM-data"); a text without one as it is.
std::string cut_at_end_marker(std::string text);
// The text that stored SAT bytes give: substituted back, each invalid UTF-8
// sequence replaced by U+FFFD, cut before the end-marker line.
std::string sat_text_of_stored(std::span<const std::uint8_t> stored);
// The stored bytes of a SAT text (substituted).
std::vector<std::uint8_t> stored_sat_bytes(std::string_view text);

// Writing: the modeler data of `g` (a copy the caller writes) as the
// target takes it, and the data-store bit of `common` set to match. Before
// AC1027, SAB bytes become SAT text (bytes that do not convert stay SAB,
// with nothing after them in the record, and a note); a record of the
// target's own version read with SAB inside keeps it. From AC1027 the SAB
// bytes (converted from SAT text where needed) go into the writer's
// data-store entries under `common.handle`, and the bit is set only then.
void prepare_modeler_write(ObjectWriter& w, ModelerGeometry& g, EntityCommon& common);

// Whether modeler data holds a body (SAT text, SAB bytes or stored SAT
// blocks).
inline bool modeler_body_present(const ModelerData& md) {
    return !md.sat_text.empty() || !md.sab_data.empty() || md.sat_blocks.stored.has_value();
}

namespace modeler_detail {

// A count of items of at least `min_bits` bits each: negative counts are
// kept (and mean none); a count past the bits left or past the list
// ceiling marks the record as one that cannot be read exactly.
template <class C, class K>
std::size_t count(C& c, std::size_t n, unsigned min_bits, K& kept) {
    const std::size_t got = signed_count_bl(c, n, min_bits, kept);
    if constexpr (C::kReading) {
        if (got > kMaxModelerList) {
            c.count_cannot_fit();
            return 0;
        }
    }
    return got;
}

// The colour of a stored wire colour number, and the number of a colour
// (colours that are neither an index nor by block are stored as by layer).
inline Color wire_color_of(std::int32_t code) {
    if (code == 0) return Color::by_block();
    if (code == 256) return Color::by_layer();
    return Color::index(static_cast<std::uint8_t>(code & 0xFF));
}
inline std::int32_t wire_color_code(const Color& color) {
    if (color.tag == Color::Tag::ByBlock) return 0;
    if (color.is_index()) return color.index_value();
    return 256;
}

template <class C, class W>
void wire(C& c, W& w) {
    // Type: 5 and above are taken as 0.
    mapped_code<std::uint8_t>(c, w.wire_type, w.stored_type, [](std::uint8_t t) -> std::uint8_t { return t < 5 ? t : 0; },
                              [&](std::uint8_t& v) { c.rc(v); });
    c.bl(w.selection_marker);
    // Colour: 0 by block, 256 by layer, else an index of the low 8 bits;
    // a stored number that the colour does not give back is kept. A BS up
    // to AC1018 (AC1018 records store by layer in the BS short form, code
    // 3, which no BL has), a BL from AC1021.
    {
        std::int32_t code = 0;
        if constexpr (!C::kReading) {
            code = wire_color_code(w.wire_color);
            if (w.stored_color.stored && wire_color_of(*w.stored_color.stored) == w.wire_color)
                code = *w.stored_color.stored;
        }
        if (c.ctx().r2007_plus()) {
            c.bl(code);
        } else {
            std::int16_t s = static_cast<std::int16_t>(code);
            c.bs(s);
            code = s;
        }
        if constexpr (C::kReading) {
            w.wire_color = wire_color_of(code);
            if (wire_color_code(w.wire_color) != code)
                w.stored_color.stored = code;
            else
                w.stored_color.stored.reset();
        }
    }
    c.bl(w.acis_index);
    const std::size_t n = count(c, w.points.size(), 6, w.stored_point_count);
    c.items(w.points, n, [&](auto& p) { c.bd3(p); });
    c.b(w.has_transform);
    if (w.has_transform) {
        c.bd3(w.axis_x);
        c.bd3(w.axis_y);
        c.bd3(w.axis_z);
        c.bd3(w.translation);
        c.bd3(w.wire_scale);
        c.b(w.has_rotation);
        c.b(w.has_reflection);
        c.b(w.has_shear);
    }
}

// The SAT blocks: the stored form while the text is still the one it gives,
// else the text as one block. `zero_ends`: only a size of 0 ends the list
// and a size past the bytes left abandons it (the surfaces' block); else
// any size outside 1 .. the bytes left ends it. Reading gives false when
// the block is abandoned.
template <class C, class M>
bool sat_blocks(C& c, M& md, bool zero_ends) {
    if constexpr (C::kReading) {
        StoredSatBlocks sb;
        while (true) {
            std::int32_t size = 0;
            c.bl(size);
            sb.sizes.push_back(size);
            const std::uint64_t left = c.reader().main.remaining_bits() / 8;
            if (zero_ends) {
                if (size == 0) break;
                if (size < 0 || static_cast<std::uint64_t>(size) > left) return false;
            } else if (size < 1 || size > kMaxSatBlock || static_cast<std::uint64_t>(size) > left) {
                break;
            }
            std::vector<std::uint8_t> part;
            c.bytes(part, static_cast<std::size_t>(size));
            sb.bytes.insert(sb.bytes.end(), part.begin(), part.end());
        }
        if (zero_ends && sb.bytes.empty()) return false;
        md.sat_text = sat_text_of_stored(sb.bytes);
        md.sat_blocks.stored = std::move(sb);
        return true;
    } else {
        if (md.sat_blocks.stored && sat_text_of_stored(md.sat_blocks.stored->bytes) == md.sat_text) {
            const StoredSatBlocks& sb = *md.sat_blocks.stored;
            std::size_t at = 0;
            for (const std::int32_t size : sb.sizes) {
                c.bl(size);
                if (size < 1 || at + static_cast<std::size_t>(size) > sb.bytes.size()) continue;
                const std::vector<std::uint8_t> part(sb.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                                     sb.bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
                c.bytes(part, part.size());
                at += static_cast<std::size_t>(size);
            }
            return true;
        }
        const std::vector<std::uint8_t> bytes = stored_sat_bytes(cut_at_end_marker(md.sat_text));
        if (!bytes.empty()) {
            c.bl(static_cast<std::int32_t>(bytes.size()));
            c.bytes(bytes, bytes.size());
        }
        c.bl(std::int32_t{0});
        return true;
    }
}

// SAB bytes inside the record, from the current position. Reading: before
// AC1021 the bytes to the end of the record, from AC1021 those before the
// has-strings bit; the parser tells where they end. Gives whether the
// fields after the block follow.
template <class C, class M>
bool sab_block(C& c, M& md) {
    if constexpr (C::kReading) {
        md.is_binary = true;
        ObjectReader& r = c.reader();
        const std::uint64_t p = r.main.position();
        std::size_t n = 0;
        if (!c.ctx().r2007_plus()) {
            n = static_cast<std::size_t>(r.main.remaining_bits() / 8);
        } else {
            const std::int64_t e = r.handles_start_bit - static_cast<std::int64_t>(p) - 1;
            n = e > 0 ? static_cast<std::size_t>(e / 8) : 0;
        }
        std::vector<std::uint8_t> bytes;
        c.bytes(bytes, n);
        n = bytes.size();
        const std::optional<SabParse> parse = parse_sab(bytes);
        std::size_t kept = n;
        if (parse) kept = std::min(parse->consumed_length, n);
        bytes.resize(kept);
        md.sab_data = std::move(bytes);
        r.main.set_position(p + 8 * static_cast<std::uint64_t>(kept));
        const bool rest = parse && (!c.ctx().r2007_plus() || parse->consumed_length < n);
        md.sab_in_record.stored = rest;
        return rest;
    } else {
        c.bytes(md.sab_data, md.sab_data.size());
        return md.sab_in_record.stored.value_or(false);
    }
}

// The surfaces' second block: kept whole or not at all.
template <class C, class G>
void surface_block(C& c, G& g) {
    auto& md = g.modeler_data;
    if constexpr (C::kReading) {
        ObjectReader& r = c.reader();
        const std::uint64_t s = r.main.position();
        ModelerData nested;
        bool bit = false;
        c.b(bit);
        nested.block_bit.stored = bit;
        std::int16_t version = 0;
        c.bs(version);
        bool ok = false;
        if (version == 1) {
            nested.format_version = 1;
            ok = sat_blocks(c, nested, true);
        } else if (version == 2) {
            const std::int64_t e = r.handles_start_bit - static_cast<std::int64_t>(r.main.position());
            const std::size_t n = e > 0 ? static_cast<std::size_t>(e / 8) : 0;
            const std::uint64_t at = r.main.position();
            std::vector<std::uint8_t> bytes;
            c.bytes(bytes, n);
            constexpr std::string_view kHead = "ACIS BinaryFile";
            if (bytes.size() >= kHead.size() && std::equal(kHead.begin(), kHead.end(), bytes.begin())) {
                if (auto parse = parse_sab(bytes); parse && parse->consumed_length <= bytes.size()) {
                    bytes.resize(parse->consumed_length);
                    r.main.set_position(at + 8 * static_cast<std::uint64_t>(bytes.size()));
                    nested.sab_data = std::move(bytes);
                    nested.format_version = 2;
                    nested.is_binary = true;
                    ok = true;
                }
            }
        }
        if (ok) {
            md.nested_data.emplace(std::move(nested));
        } else {
            md.nested_data.reset();
            r.main.set_position(s);
        }
    } else {
        if (!md.nested_data) return;
        const ModelerData& nested = *md.nested_data;
        c.b(nested.block_bit.stored.value_or(false));
        if (nested.is_binary && !nested.sab_data.empty()) {
            c.bs(std::int16_t{2});
            c.bytes(nested.sab_data, nested.sab_data.size());
        } else {
            c.bs(std::int16_t{1});
            sat_blocks(c, nested, true);
        }
    }
}

}  // namespace modeler_detail

// The modeler-data block, right after the common entity data. `g` is the
// model (const when writing); what the reader derives (the representative
// point) is left to the caller.
template <class C, class G>
void modeler_data_fields(C& c, G& g, const ModelerFieldsContext& x) {
    using namespace modeler_detail;
    auto& md = g.modeler_data;
    const bool r2013 = c.ctx().r2013_plus() && !x.body_only;
    // 1, 2: the empty bit (before AC1027), else the data-store bit decides.
    bool empty = false;
    if (!r2013) {
        if constexpr (!C::kReading)
            empty = md.sat_text.empty() && md.sab_data.empty() && !md.sat_blocks.stored;
        c.b(empty);
    } else {
        empty = !x.in_data_store;
    }
    std::int16_t version = 0;
    bool rest = true;
    if (x.in_data_store || empty) {
        if constexpr (C::kReading) {
            md.sat_text.clear();
            md.sab_data.clear();
            md.is_binary = r2013 && x.in_data_store;
            md.format_version = md.is_binary ? 2 : 1;
        }
        version = r2013 && x.in_data_store ? 2 : 0;
    } else {
        // 3, 4: the bit before the version, the version, the block.
        c.kept(md.block_bit, false, [&](bool& v) { c.b(v); });
        if constexpr (!C::kReading)
            version = md.is_binary && !md.sab_data.empty()
                          ? static_cast<std::int16_t>(md.format_version == 1 ? 2 : md.format_version)
                          : std::int16_t{1};
        c.bs(version);
        if (version == 1) {
            if constexpr (C::kReading) {
                md.format_version = 1;
                md.is_binary = false;
            }
            sat_blocks(c, md, false);
        } else {
            if constexpr (C::kReading) md.format_version = static_cast<std::uint8_t>(version);
            rest = sab_block(c, md);
        }
    }
    if (!rest || x.body_only) return;

    // 5, 6: the wireframe.
    bool wireframe = false;
    if constexpr (!C::kReading) wireframe = md.wireframe_present || !g.wires.empty() || !g.silhouettes.empty();
    c.b(wireframe);
    if constexpr (C::kReading) md.wireframe_present = wireframe;
    if (wireframe) {
        c.b(md.point_present);
        if (md.point_present) {
            Vector3 p;
            if constexpr (!C::kReading) p = md.stored_point_zero.stored.value_or(false) ? Vector3{} : g.point;
            c.bd3(p);
            if constexpr (C::kReading) {
                g.point = p;
                md.stored_point_zero.stored = p.x == 0.0 && p.y == 0.0 && p.z == 0.0;
            }
        }
        c.bl(md.isoline_count);
        bool has_wires = false;
        if constexpr (!C::kReading) has_wires = md.isolines_present || !g.wires.empty();
        c.b(has_wires);
        if constexpr (C::kReading) md.isolines_present = has_wires;
        if (has_wires) {
            const std::size_t n = count(c, g.wires.size(), 17, md.stored_wire_count);
            c.items(g.wires, n, [&](auto& w) { wire(c, w); });
        }
        const std::size_t n = count(c, g.silhouettes.size(), 23, md.stored_silhouette_count);
        c.items(g.silhouettes, n, [&](auto& s) {
            c.bll(s.viewport_id);
            c.bd3(s.target);
            c.bd3(s.view_direction);
            c.bd3(s.up_direction);
            c.b(s.is_perspective);
            bool with_wires = s.has_wires;
            if constexpr (!C::kReading) with_wires = s.has_wires || !s.wires.empty();
            c.b(with_wires);
            if constexpr (C::kReading) s.has_wires = with_wires;
            if (with_wires) {
                const std::size_t k = count(c, s.wires.size(), 17, s.stored_wire_count);
                c.items(s.wires, k, [&](auto& w) { wire(c, w); });
            }
        });
        c.b(md.acis_empty_flag);
    } else if (!r2013) {
        c.b(md.acis_empty_flag);
    } else if constexpr (C::kReading) {
        md.acis_empty_flag = false;
    }

    // 7: the surfaces' second block.
    if (x.surface && !md.acis_empty_flag) surface_block(c, g);

    // 8: the references (AC1021 and later), only after SAB in the record.
    if (c.ctx().r2007_plus()) {
        if (!x.in_data_store && version >= 2) {
            std::size_t n = 0;
            if constexpr (C::kReading) {
                std::int32_t raw = 0;
                c.bl(raw);
                n = c.bounded(raw, 4);
                if (n > kMaxModelerList) {
                    c.count_cannot_fit();
                    n = 0;
                }
            } else {
                c.bl(static_cast<std::int32_t>(md.references.size()));
                n = md.references.size();
            }
            c.items(md.references, n, [&](auto& ref) {
                c.bl(ref.value_1);
                c.bl(ref.value_2);
                if constexpr (C::kReading) {
                    Handle h = 0;
                    c.h(h, 5);
                    ref.handle = h != 0 ? std::optional<Handle>(h) : std::nullopt;
                } else {
                    c.h(ref.handle, 5);
                }
            });
        } else {
            c.kept(md.stored_reference_count, 0, [&](std::int32_t& v) { c.bl(v); });
        }
    }

    // 9: the trailer (AC1027 and later).
    if (r2013) {
        c.b(md.has_revision_guid);
        c.bl(md.revision_major);
        c.bs(md.revision_minor);
        c.bs(md.revision_build);
        std::vector<std::uint8_t> raw(md.revision_bytes.begin(), md.revision_bytes.end());
        c.bytes(raw, 8);
        if constexpr (C::kReading) {
            raw.resize(8, 0);
            std::copy(raw.begin(), raw.end(), md.revision_bytes.begin());
        }
        c.bl(md.end_marker);
    }
}

}  // namespace tessark
