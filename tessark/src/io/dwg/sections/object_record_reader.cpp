/*
 * Cuts one record out of the object section and decodes the data that precedes its body.
 * read_object_record takes the size prefix apart, reads the type and places separate main, handle
 * and string readers on the same bytes. The caller then passes that ObjectReader on, first to
 * read_handle_and_extended_data and then to decode_common_entity_data, or to read_object_common,
 * which does both steps for objects. The order matters because each step goes on from the bit
 * where the previous one left the reader.
 */
#include "io/dwg/sections/object_record_reader.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "io/dwg/records/codec/record_common.hpp"

namespace tessark {

// The bytes 05 80 01 00 give group 5 with the continuation bit set, then group 1 shifted by 15, so
// the value is 32773 and the length 4. Input that ends after a continued group returns what was
// gathered so far without setting `overflow`.
PrefixNumber read_ms_size(std::span<const std::uint8_t> bytes) {
    PrefixNumber n;
    unsigned shift = 0;
    while (n.length + 1 < bytes.size()) {
        const std::uint64_t low = bytes[n.length];
        const std::uint64_t high = bytes[n.length + 1];
        n.length += 2;
        const std::uint64_t group = low | ((high & 0x7Fu) << 8);
        // From shift 50 on, a 15-bit group can reach past bit 63. At shift 60 just the low 4 bits
        // still fit, so a larger group sets `overflow`. Groups of zero beyond that point change
        // nothing and are accepted.
        if (shift >= 64 || (shift > 49 && (group >> (64 - shift)) != 0))
            n.overflow = n.overflow || group != 0;
        else
            n.value |= group << shift;
        shift += 15;
        if ((high & 0x80u) == 0) break;
    }
    return n;
}

// Works like read_ms_size with single bytes: 85 01 gives 5 plus 1 shifted by 7, which is 133. The
// tenth group sits at shift 63 and has room for one bit.
PrefixNumber read_mc_size(std::span<const std::uint8_t> bytes) {
    PrefixNumber n;
    unsigned shift = 0;
    while (n.length < bytes.size()) {
        const std::uint64_t b = bytes[n.length++];
        const std::uint64_t group = b & 0x7Fu;
        if (shift >= 64 || (shift > 57 && (group >> (64 - shift)) != 0))
            n.overflow = n.overflow || group != 0;
        else
            n.value |= group << shift;
        shift += 7;
        if ((b & 0x80u) == 0) break;
    }
    return n;
}

Result<FramedRecord> read_object_record(const ObjectSectionContext& section, std::uint64_t offset, SectionHold hold) {
    const std::size_t len = section.data ? section.data->size() : 0;
    // Null section data counts as length 0, so even offset 0 fails here, before the pointer is
    // dereferenced below.
    if (offset >= len) return fail(CadError::parse(fmt::format("Object offset {} out of range (data len {})", offset, len)));
    const std::span<const std::uint8_t> all(*section.data);
    const std::span<const std::uint8_t> rest = all.subspan(static_cast<std::size_t>(offset));
    const PrefixNumber ms = read_ms_size(rest);
    std::size_t start = static_cast<std::size_t>(offset) + ms.length;
    PrefixNumber mc;
    if (section.family >= FormatFamily::AC24) {
        mc = read_mc_size(all.subspan(start));
        start += mc.length;
    }
    // The prefix readers stop at the end of their span, so `start` is at most `len` and the
    // subtraction cannot wrap. Comparing against the remainder also avoids adding an untested size
    // to `start`.
    if (ms.overflow || ms.value > len - start)
        return fail(CadError::parse(fmt::format("Object record extends past data: offset={}, size={}, data_len={}",
                                                offset, ms.value, len)));
    const auto size = static_cast<std::size_t>(ms.value);
    const std::uint64_t record_bits = static_cast<std::uint64_t>(size) * 8;

    // The readers read the record where it lies in the section, which the
    // reader holds on to unless the caller does.
    FramedRecord out;
    ObjectReader& r = out.reader;
    r.version = section.version;
    if (hold == SectionHold::Reader) r.bytes_owner = section.data;
    r.main = BitReader(all.subspan(start, size), section.version, section.encoding);
    std::uint64_t handles_start = 0;
    switch (section.family) {
        case FormatFamily::AC12:
            out.type = r.main.read_object_type();
            break;
        case FormatFamily::AC15:
        case FormatFamily::AC18: {
            // The bit size is read on a copy, so the main reader stays right after the type with
            // the size still ahead of it. The AC21 case differs: there the main reader itself
            // moves past the size.
            BitReader scratch = r.main;
            out.type = scratch.read_object_type();
            handles_start = std::min<std::uint64_t>(scratch.read_raw_long(), record_bits);
            r.main.read_object_type();
            break;
        }
        case FormatFamily::AC21:
            out.type = r.main.read_object_type();
            handles_start = std::min<std::uint64_t>(r.main.read_raw_long(), record_bits);
            break;
        case FormatFamily::AC24: {
            out.type = r.main.read_object_type();
            // The handle stream is measured back from the record's end: 100 bytes are 800 bits,
            // and an MC size of 120 puts the handles at bit 680. An overflowing size is taken as
            // the whole record, which gives start 0 and is then caught by the check below the
            // switch.
            const std::uint64_t handle_bits = mc.overflow ? record_bits : std::min(mc.value, record_bits);
            r.handle_stream_bits = handle_bits;
            handles_start = record_bits - handle_bits;
            break;
        }
    }
    // The main data never starts after the handle stream: a bit size that
    // points before the type is damage and leaves the handle stream empty
    // at the record's end rather than overlapping the type.
    if (section.family != FormatFamily::AC12 && handles_start < r.main.position()) handles_start = record_bits;
    r.handles = r.main;
    r.handles->set_position(handles_start);
    r.handles_start_bit = static_cast<std::int64_t>(handles_start);
    r.main_end_bit = r.handles_start_bit;
    if (section.family >= FormatFamily::AC21) {
        r.separate_strings = true;
        BitReader strings = r.main;
        // The flag that tells whether the record has string data is the last bit before the handle
        // stream, so `handles_start` must have its final value by now.
        const std::int64_t flag_bit = static_cast<std::int64_t>(handles_start) - 1;
        const std::int64_t located = strings.locate_string_stream(flag_bit);
        // String data that starts before the main data's own start is damage:
        // the texts then read as empty.
        if (!strings.no_string_stream() && located < static_cast<std::int64_t>(r.main.position())) {
            strings = r.main;
            // A flag position of -1 lies before the record, which leaves this reader without a
            // string stream. The main data then ends at the flag bit.
            strings.locate_string_stream(-1);
            r.main_end_bit = flag_bit;
        } else {
            r.main_end_bit = located;
        }
        r.strings = std::move(strings);
    }
    return out;
}

// The type must already have been read by the framing; `type_code` is just passed through. The
// fixed encoding has no effect on the result, which holds a handle and undecoded extended data
// bytes.
RecordStart read_handle_and_extended_data(FormatFamily family, ObjectReader& reader, std::uint16_t type_code) {
    RecordContext ctx = make_record_context(reader.version, Encoding::Windows1252);
    ctx.family = family;
    const UntracedSteps untraced;
    RecordReadCodec c(reader, ctx);
    RecordStartFields f;
    record_start_fields(c, f);
    // Kept on the reader too, so that later steps working on the same reader have the record's
    // handle at hand.
    reader.own_handle = f.handle;
    RecordStart s;
    s.type_code = type_code;
    s.handle = f.handle;
    s.extended_data = std::move(f.extended_data);
    return s;
}

ObjectCommonData read_object_common(FormatFamily family, DwgVersion version, ObjectReader& reader,
                                    std::uint16_t type_code) {
    // Must run first: the common object fields follow the extended data in the stream, and
    // `reader` is moved past it here.
    RecordStart start = read_handle_and_extended_data(family, reader, type_code);
    RecordContext ctx = make_record_context(version, Encoding::Windows1252);
    ctx.family = family;
    RecordReadCodec c(reader, ctx);
    ObjectCommonFields f;
    common_object_fields(c, f);
    ObjectCommonData d;
    d.handle = start.handle;
    d.extended_data = std::move(start.extended_data);
    d.type_code = type_code;
    d.owner = f.owner;
    d.reactors = std::move(f.reactors);
    d.xdictionary = f.xdictionary;
    return d;
}

namespace {

constexpr std::uint16_t kMultiLeaderCode = 65533;

}  // namespace

std::uint16_t read_entity_common(const RecordContext& ctx, const ObjectReader& reader, bool skip_one_bit) {
    // The tail of the common data read on copies of the streams, then the
    // first value of the body; a look-ahead, not steps of the record.
    UntracedSteps untraced;
    // The whole ObjectReader is copied because the tail takes values from more than one stream,
    // and all their positions have to stay put for the real read.
    ObjectReader probe = reader;
    if (skip_one_bit) probe.main.read_bit();
    RecordReadCodec c(probe, ctx);
    EntityCommonFields f;
    common_entity_tail(c, f);
    std::uint16_t value = 0;
    c.bs(value);
    return value;
}

bool multileader_stores_ds_bit(std::uint16_t a, std::uint16_t b) {
    const bool a2 = a == 2, b2 = b == 2;
    // Exactly one look-ahead hitting 2 settles it: A=2, B=513 means the bit is stored, A=300, B=2
    // means it is not. Otherwise it counts as stored just when A is below 11 and B is not, so A=1,
    // B=40 gives true, while 2 and 2 give false.
    if (a2 != b2) return a2;
    return a < 11 && b >= 11;
}

EntityCommon decode_common_entity_data(ObjectReader& reader, const RecordContext& ctx, std::uint16_t type_code,
                                       RecordStart start, const EntityCommonInputs& inputs) {
    RecordReadCodec c(reader, ctx);
    EntityCommonFields f;
    common_entity_head(c, f);
    // An AC1027 MULTILEADER may lack the data-store bit: look ahead.
    if (ctx.r2013_plus()) {
        f.ds_bit_stored = true;
        if (type_code == kMultiLeaderCode) {
            // Both look-aheads must start at the same place, after the head and before the
            // data-store bit, so they run before `c` reads anything more.
            const std::uint16_t a = read_entity_common(ctx, reader, true);
            const std::uint16_t b = read_entity_common(ctx, reader, false);
            f.ds_bit_stored = multileader_stores_ds_bit(a, b);
        }
        if (f.ds_bit_stored) c.b(f.has_ds_data);
    }
    common_entity_tail(c, f);

    EntityCommon e;
    e.handle = start.handle;
    e.set_raw_xdata(std::move(start.extended_data));
    e.set_graphics(std::move(f.graphics));
    e.entity_mode = f.entity_mode;
    // Just mode 0 stores an owner handle in the record. For modes 1 and 2 the owner is implied and
    // comes from the caller's block handles.
    switch (f.entity_mode) {
        case 0: e.owner_handle = f.owner; break;
        case 1: e.owner_handle = inputs.paper_space_block; break;
        case 2: e.owner_handle = inputs.model_space_block; break;
        default: e.owner_handle = 0; break;
    }
    e.reactors = std::move(f.reactors);
    e.xdictionary = f.xdictionary;
    e.has_ds_data = f.has_ds_data;
    // Layer "0" stays when there are no lookups or the handle is not among them, so the entity
    // never ends up without a layer name.
    e.layer = "0";
    if (inputs.lookups) {
        if (auto it = inputs.lookups->layer_names.find(f.layer); it != inputs.lookups->layer_names.end())
            e.layer = it->second;
    }
    switch (f.line_type_flags) {
        case 0: e.line_type.clear(); break;
        case 1: e.line_type = "ByBlock"; break;
        case 2: e.line_type = "Continuous"; break;
        default:
            e.line_type.clear();
            if (inputs.lookups) {
                if (auto it = inputs.lookups->line_type_names.find(f.line_type);
                    it != inputs.lookups->line_type_names.end())
                    e.line_type = it->second;
            }
            // Kept even when the name was found, and needed when it was not: prepare_line_type in
            // the writer can then store the reference again although the name is empty.
            if (f.line_type != 0) e.line_type_handle = f.line_type;
            break;
    }
    e.line_type_scale = f.line_type_scale;
    // Before R2000 the fields below are not taken from the record, so they get fixed values or
    // stay at their defaults.
    if (!ctx.r2000_plus()) {
        e.color = f.color;
        e.transparency = 0;
        e.invisible = f.invisible != 0;
        e.line_weight = lineweight_from_dwg_index(0);
        return e;
    }
    e.color = f.enc.color;
    e.transparency = f.enc.transparency;
    e.set_transparency_word(f.enc.transparency_word);
    if (ctx.r2004_plus() && f.enc.has_color_book) e.set_color_handle(f.color_handle);
    e.material_flags = f.material_flags;
    if (f.material_flags == 3) e.set_material_handle(f.material);
    e.shadow_flags = f.shadow_flags;
    e.plot_style_flags = f.plot_style_flags;
    if (f.plot_style_flags == 3) e.set_plot_style_handle(f.plot_style);
    e.set_full_visual_style(f.full_visual_style);
    e.set_face_visual_style(f.face_visual_style);
    e.set_edge_visual_style(f.edge_visual_style);
    e.invisible = f.invisible != 0;
    e.line_weight = lineweight_from_dwg_index(f.line_weight_index);
    // Several indexes can map to one weight. The raw index is kept just when converting the weight
    // back would give another one, so that writing can restore it.
    if (lineweight_to_dwg_index(e.line_weight) != f.line_weight_index) e.set_line_weight_index(f.line_weight_index);
    return e;
}

}  // namespace tessark
