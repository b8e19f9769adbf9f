#pragma once
// The data every object record and every entity record carries after its
// record start, described once for both directions.
//
// The fields are held in their stored form (handles, flag codes, the line
// weight index); the reader maps them into an `EntityCommon` afterwards and
// the writer prepares them from one beforehand (see the reader and writer
// of the record frame).
#include <cstdint>
#include <optional>
#include <vector>

#include "document/color.hpp"
#include "document/handle.hpp"
#include "entities/entity_common.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

// The record start after the type: the R2000 to R2007 size field, the
// record's own handle and the extended data.
//
// Each extended-data item is its byte count (BS), its application's handle
// (main stream, written with code 5) and its bytes; a count of 0 ends the
// list. An item that the record ends inside is the last one read; an item
// without bytes cannot be stored and is never written.
template <class C, class Items>
void extended_data_fields(C& c, Items& items) {
    std::size_t i = 0;
    for (;;) {
        std::int16_t size = 0;
        if constexpr (!C::kReading) {
            while (i < items.size() && items[i].bytes.empty()) ++i;
            size = i < items.size() ? static_cast<std::int16_t>(items[i].bytes.size()) : 0;
        }
        c.bs(size);
        if (size <= 0) break;
        if constexpr (C::kReading) items.emplace_back();
        auto& item = items[i++];
        c.h_main(item.application, 5);
        c.bytes(item.bytes, static_cast<std::size_t>(size));
        if constexpr (C::kReading) {
            if (item.bytes.size() < static_cast<std::size_t>(size)) break;
        }
    }
}

struct RecordStartFields {
    Handle handle = 0;
    std::vector<RawXData> extended_data;
};

template <class C, class F>
void record_start_fields(C& c, F& f) {
    c.record_size_field();
    c.h_main(f.handle);
    extended_data_fields(c, f.extended_data);
}

// The extension dictionary: a handle before R2004 (present when not 0);
// from R2004 a "missing" bit and the handle when it is clear (present also
// when the handle read is 0).
template <class C, class X>
void xdictionary_field(C& c, X& xdictionary) {
    if (!c.ctx().r2004_plus()) {
        Handle h = xdictionary.value_or(0);
        c.h(h, 3);
        if constexpr (C::kReading) xdictionary = h != 0 ? std::optional<Handle>(h) : std::nullopt;
        return;
    }
    bool missing = !xdictionary.has_value();
    c.b(missing);
    if (missing) {
        if constexpr (C::kReading) xdictionary.reset();
        return;
    }
    if constexpr (C::kReading) {
        Handle h = 0;
        c.h(h, 3);
        xdictionary = h;
    } else {
        c.h(*xdictionary, 3);
    }
}

// The common object data after the record start.
struct ObjectCommonFields {
    Handle owner = 0;
    std::uint8_t owner_code = 4;  // writing: 4, or a relative code with `owner` its offset
    std::vector<Handle> reactors;
    std::optional<Handle> xdictionary;
    bool has_ds_data = false;  // AC1027 and later
};

template <class C, class F>
void common_object_fields(C& c, F& f) {
    const RecordContext& ctx = c.ctx();
    if (ctx.family == FormatFamily::AC12) c.object_bit_size();
    if constexpr (C::kReading) {
        c.h(f.owner, 4);
    } else {
        c.h(HandleReference{f.owner_code, f.owner});
    }
    auto&& reactors = c.live(f.reactors);
    c.items(reactors, c.count_bl_handles(reactors.size()), [&](auto& h) { c.h(h, 4); });
    xdictionary_field(c, f.xdictionary);
    if (ctx.r2013_plus()) c.b(f.has_ds_data);
}

// The common entity data after the record start, in stored form.
struct EntityCommonFields {
    std::optional<std::vector<std::uint8_t>> graphics;
    std::uint8_t entity_mode = 0;
    Handle owner = 0;  // entity mode 0 only
    std::vector<Handle> reactors;
    std::optional<Handle> xdictionary;
    bool ds_bit_stored = false;  // AC1027 and later, except where the record has none
    bool has_ds_data = false;
    Handle layer = 0;
    std::uint8_t line_type_flags = 0;  // 0 by layer, 1 by block, 2 continuous, 3 by handle
    Handle line_type = 0;
    bool no_links = true;  // R13 to R2000
    Handle previous_entity = 0;
    Handle next_entity = 0;
    Color color;      // R13/R14 (CMC)
    EncColor enc;     // R2000 and later
    Handle color_handle = 0;  // R2004 and later, when the ENC says so
    double line_type_scale = 1.0;
    std::int16_t invisible = 0;
    std::uint8_t material_flags = 0;
    Handle material = 0;
    std::uint8_t shadow_flags = 0;
    std::uint8_t plot_style_flags = 0;
    Handle plot_style = 0;
    std::optional<Handle> full_visual_style;
    std::optional<Handle> face_visual_style;
    std::optional<Handle> edge_visual_style;
    std::uint8_t line_weight_index = 0;
};

// Graphics, entity mode, owner, reactors and extension dictionary: the part
// before the data-store bit.
template <class C, class F>
void common_entity_head(C& c, F& f) {
    const RecordContext& ctx = c.ctx();
    bool has_graphics = f.graphics.has_value();
    c.b(has_graphics);
    if (has_graphics) {
        if constexpr (C::kReading) {
            f.graphics.emplace();
            c.bytes(*f.graphics, c.count_bytes_rl_or_bll(0));
        } else {
            c.bytes(*f.graphics, c.count_bytes_rl_or_bll(f.graphics->size()));
        }
    } else if constexpr (C::kReading) {
        f.graphics.reset();
    }
    if (ctx.family == FormatFamily::AC12) c.object_bit_size();
    c.bb(f.entity_mode);
    if (f.entity_mode == 0) c.h(f.owner, 4);
    auto&& reactors = c.live(f.reactors);
    c.items(reactors, c.count_bl_handles(reactors.size()), [&](auto& h) { c.h(h, 4); });
    xdictionary_field(c, f.xdictionary);
}

// Layer, line type, links, colour and the rest: the part after the
// data-store bit.
template <class C, class F>
void common_entity_tail(C& c, F& f) {
    const RecordContext& ctx = c.ctx();
    if (!ctx.r2000_plus()) {
        c.h(f.layer, 5);
        bool by_layer = f.line_type_flags != 3;
        c.b(by_layer);
        if constexpr (C::kReading) f.line_type_flags = by_layer ? 0 : 3;
        if (!by_layer) c.h(f.line_type, 5);
    }
    if (ctx.family <= FormatFamily::AC15) {
        c.b(f.no_links);
        if (!f.no_links) {
            c.h(f.previous_entity, 4);
            c.h(f.next_entity, 4);
        }
    }
    if (!ctx.r2000_plus()) {
        c.cmc(f.color);
    } else {
        c.enc(f.enc);
        if (ctx.r2004_plus() && f.enc.has_color_book) c.h(f.color_handle, 5);
    }
    c.bd(f.line_type_scale);
    if (!ctx.r2000_plus()) {
        c.bs(f.invisible);
        return;
    }
    c.h(f.layer, 5);
    c.bb(f.line_type_flags);
    if (f.line_type_flags == 3) c.h(f.line_type, 5);
    if (ctx.r2007_plus()) {
        c.bb(f.material_flags);
        if (f.material_flags == 3) c.h(f.material, 5);
        c.rc(f.shadow_flags);
    }
    c.bb(f.plot_style_flags);
    if (f.plot_style_flags == 3) c.h(f.plot_style, 5);
    if (ctx.r2010_plus()) {
        for (auto* vs : {&f.full_visual_style, &f.face_visual_style, &f.edge_visual_style}) {
            bool present = vs->has_value();
            c.b(present);
            if (!present) continue;
            if constexpr (C::kReading) {
                Handle h = 0;
                c.h(h, 5);
                *vs = h;
            } else {
                c.h(**vs, 5);
            }
        }
    }
    c.bs(f.invisible);
    c.rc(f.line_weight_index);
}

template <class C, class F>
void common_entity_fields(C& c, F& f) {
    common_entity_head(c, f);
    if (c.ctx().r2013_plus() && f.ds_bit_stored) c.b(f.has_ds_data);
    common_entity_tail(c, f);
}

}  // namespace tessark
