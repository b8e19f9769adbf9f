#pragma once
// The fields of the indexes, layer filter, VBA project, data tables and
// links, and the document objects: one description per kind, run by the
// reading and the writing codec.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "compound_file/compound_file.hpp"
#include "io/dwg/records/codec/handle_codec.hpp"
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/objects/cad_value_fields.hpp"
#include "io/dwg/records/objects/object_families.hpp"
#include "objects/named_object.hpp"

namespace tessark {

// The most entries a list of these objects holds, and the most bytes of a
// VBA project.
inline constexpr std::int64_t kMaxDataObjectList = 100000;
inline constexpr std::size_t kMaxVbaProjectBytes = 100000;

// What one entry of a counted list takes at least: bits of the main stream,
// references (eight bits each, in the handle stream) and texts (in the
// main stream before R2007, in the string stream from R2007).
struct EntrySize {
    unsigned main_bits = 0;
    unsigned references = 0;
    unsigned texts = 0;
};

// A list's BL count. Reading: a count of 0 or less gives no entries; one
// above the list limit or above what the record has left for entries of
// `size` cannot be the record's, and keeps it unknown.
template <class C>
std::size_t data_object_count(C& c, std::size_t n, EntrySize size) {
    std::int32_t raw = static_cast<std::int32_t>(std::min<std::size_t>(n, INT32_MAX));
    c.bl(raw);
    if constexpr (C::kReading) {
        if (raw <= 0) return 0;
        ObjectReader& r = c.reader();
        std::uint64_t most = kMaxDataObjectList;
        unsigned main_bits = size.main_bits;
        const bool string_stream = c.ctx().r2007_plus() && r.strings && !r.strings->no_string_stream();
        if (size.texts != 0 && string_stream)
            most = std::min<std::uint64_t>(most, r.strings->remaining_bits() / (16u * size.texts));
        else
            main_bits += 2 * size.texts;
        if (main_bits != 0) most = std::min<std::uint64_t>(most, r.main.remaining_bits() / main_bits);
        if (size.references != 0)
            most = std::min<std::uint64_t>(most, r.handle_reader().remaining_bits() / (8u * size.references));
        if (static_cast<std::uint64_t>(raw) > most) {
            c.count_cannot_fit();
            return static_cast<std::size_t>(most);
        }
        return static_cast<std::size_t>(raw);
    }
    return n;
}

// A counted list: the count, then `item` for each entry.
template <class C, class Vec, class F>
void data_object_list(C& c, Vec& v, EntrySize size, F&& item) {
    c.items(v, data_object_count(c, v.size(), size), item);
}

// A reference stored in the record's data rather than among its references,
// relative to the record's own handle. Reading keeps the code the record
// stores; writing stores that code while it names a handle (2 to 5), else
// `code`, and a reference to a record the target does not receive as null.
template <class C, class H>
void data_reference(C& c, H& h, std::uint8_t& stored_code, std::uint8_t code) {
    if constexpr (C::kReading) {
        const HandleReference ref = c.reader().main.read_handle_reference_with_code(c.reader().own_handle);
        h = ref.handle;
        stored_code = ref.code;
    } else {
        const std::uint8_t out = stored_code >= 2 && stored_code <= 5 ? stored_code : code;
        if constexpr (visits_handles<C>)
            c.h(h, out);
        else
            c.data().write_handle_reference(out, c.reference(h));
    }
}

// Bytes stored after a BL count of them, at most `most`. Reading: a count
// above `most` or above the bytes the record has left keeps it unknown.
inline void counted_bytes(RecordReadCodec& c, std::vector<std::uint8_t>& bytes, std::size_t most) {
    std::int32_t raw = 0;
    c.bl(raw);
    const std::size_t left = c.reader().main.remaining_bits() / 8;
    const std::size_t n = raw <= 0 ? 0 : static_cast<std::size_t>(raw);
    if (n > most || n > left) c.count_cannot_fit();
    c.bytes(bytes, std::min({n, most, left}));
}
inline void counted_bytes(RecordWriteCodec& c, const std::vector<std::uint8_t>& bytes, std::size_t) {
    c.bl(static_cast<std::int32_t>(bytes.size()));
    c.bytes(bytes, bytes.size());
}
inline void counted_bytes(RecordHandleCodec&, const std::vector<std::uint8_t>&, std::size_t) {}

template <class C, class K>
void extents_fields(C& c, K& extents) {
    for (auto& v : extents) c.bd(v);
}

// Two time stamps, the extents, the entries (kept in the record's data) and
// the bytes after them.
template <class C, class K>
void spatial_index_fields(C& c, K& k) {
    c.bl(k.timestamp_1);
    c.bl(k.timestamp_2);
    extents_fields(c, k.extents);
    const std::size_t n = data_object_count(c, k.handles.size(), {.main_bits = 8});
    if constexpr (C::kReading) {
        k.handles.resize(n);
        std::vector<std::uint8_t> codes(n, 0);
        for (std::size_t i = 0; i < n; ++i) data_reference(c, k.handles[i], codes[i], 5);
        // Codes other than the usual one are kept to be written again.
        if (std::ranges::any_of(codes, [](std::uint8_t x) { return x != 5; }))
            k.handle_codes.stored = std::move(codes);
        else
            k.handle_codes.stored.reset();
        std::vector<std::uint8_t> bytes;
        counted_bytes(c, bytes, kMaxDataObjectList);
        k.trailing_bytes.stored = std::move(bytes);
    } else {
        const std::vector<std::uint8_t> none;
        const std::vector<std::uint8_t>& codes = k.handle_codes.stored ? *k.handle_codes.stored : none;
        for (std::size_t i = 0; i < n; ++i) {
            std::uint8_t code = i < codes.size() ? codes[i] : 5;
            data_reference(c, k.handles[i], code, 5);
        }
        counted_bytes(c, k.trailing_bytes.stored ? *k.trailing_bytes.stored : none, kMaxDataObjectList);
    }
}

template <class C, class K>
void layer_filter_fields(C& c, K& k) {
    data_object_list(c, k.names, {.texts = 1}, [&](auto& t) { c.t(t); });
}

// The entries; the flag only when there are some.
template <class C, class K>
void partial_viewing_index_fields(C& c, K& k) {
    const std::size_t n = data_object_count(c, k.entries.size(), {.main_bits = 12, .references = 1});
    if (n == 0) {
        if constexpr (C::kReading) {
            k.flag = false;
            k.entries.clear();
        }
        return;
    }
    c.b(k.flag);
    c.items(k.entries, n, [&](auto& e) {
        extents_fields(c, e.extents);
        c.h(e.handle, 5);
    });
}

// The project's compound file behind its byte count. The bytes read are
// kept and written again while the project is what they hold.
template <class C, class K>
void vba_project_fields(C& c, K& k) {
    if constexpr (C::kReading) {
        std::vector<std::uint8_t> bytes;
        counted_bytes(c, bytes, kMaxVbaProjectBytes);
        k.project = read_compound_file(bytes);
        k.source_bytes.stored = std::move(bytes);
    } else if constexpr (!visits_handles<C>) {
        if (k.source_bytes.stored && read_compound_file(*k.source_bytes.stored) == k.project)
            counted_bytes(c, *k.source_bytes.stored, kMaxVbaProjectBytes);
        else
            counted_bytes(c, write_compound_file(k.project), kMaxVbaProjectBytes);
    }
}

template <class C, class K>
void tv_device_properties_fields(C& c, K& k) {
    c.bl(k.class_version);
    c.bs(k.value_1);
    c.bl(k.value_2);
    for (auto& v : k.longs) c.bll(v);
    c.bl(k.value_3);
    c.bd(k.double_1);
    c.bd(k.double_2);
}

template <class C, class K>
void context_data_manager_fields(C& c, K& k) {
    c.h(k.handle, 5);
    data_object_list(c, k.entries, {.main_bits = 2, .references = 1}, [&](auto& e) {
        c.h(e.handle, 5);
        data_object_list(c, e.items, {.references = 1, .texts = 1}, [&](auto& i) {
            c.h(i.handle, 2);
            c.t(i.name);
        });
    });
}

// The rows every column holds as written: the stored row count, or the
// cells of the fullest column when a column holds more.
inline std::int32_t data_table_rows(const DataTable& t) {
    std::size_t most = 0;
    for (const DataTableColumn& col : t.columns) most = std::max(most, col.cells.size());
    if (most > static_cast<std::size_t>(std::max(0, t.row_count))) return static_cast<std::int32_t>(most);
    return t.row_count;
}

// Whether the cells of a column of this type are described.
constexpr bool data_table_value_known(std::int32_t type) {
    return type == static_cast<std::int32_t>(DataTableValue::Integer) ||
           type == static_cast<std::int32_t>(DataTableValue::Real) ||
           type == static_cast<std::int32_t>(DataTableValue::Text) ||
           type == static_cast<std::int32_t>(DataTableValue::Reference);
}

// One cell of a column of `type`: a BL, a BD, a text or a reference.
template <class C, class K>
void data_table_cell_fields(C& c, K& cell, std::int32_t type) {
    switch (static_cast<DataTableValue>(type)) {
        case DataTableValue::Integer: {
            std::int32_t n = 0;
            if constexpr (!C::kReading) n = cad_value_long(cell.number);
            c.bl(n);
            if constexpr (C::kReading) cell.number = n;
            break;
        }
        case DataTableValue::Real: c.bd(cell.number); break;
        case DataTableValue::Text: c.t(cell.text); break;
        case DataTableValue::Reference: c.h(cell.handle, 3); break;
    }
}

// The flags, the column count, one row count for every column, the name,
// then each column: its value type, its name and exactly that many cells,
// each a value of the column's type. A column of a type whose cells are
// not described, or more cells than the record can hold, keeps the record
// unknown.
template <class C, class K>
void data_table_fields(C& c, K& k) {
    c.bs(k.flags);
    const std::size_t columns = data_object_count(c, k.columns.size(), {.main_bits = 2, .texts = 1});
    std::int32_t rows = 0;
    if constexpr (!C::kReading) rows = data_table_rows(k);
    c.bl(rows);
    if constexpr (C::kReading) k.row_count = rows;
    std::size_t cells = rows > 0 ? static_cast<std::size_t>(rows) : 0;
    if constexpr (C::kReading) {
        // Every column takes at least its type and name, every cell two
        // bits of the data or a reference.
        if (cells > static_cast<std::size_t>(kMaxDataObjectList) ||
            columns * (2 + std::uint64_t{2} * cells) >
                c.reader().main.remaining_bits() + c.reader().handle_reader().remaining_bits() +
                    (c.reader().strings ? c.reader().strings->remaining_bits() : 0)) {
            c.count_cannot_fit();
            cells = 0;
        }
    }
    c.t(k.name);
    const DataTableCell empty;
    c.items(k.columns, columns, [&](auto& col) {
        c.bl(col.type);
        c.t(col.name);
        if (cells == 0) return;
        if (!data_table_value_known(col.type)) {
            if constexpr (C::kReading) c.count_cannot_fit();
            return;
        }
        if constexpr (C::kReading) {
            const std::uint64_t left = col.type == static_cast<std::int32_t>(DataTableValue::Reference)
                                           ? c.reader().handle_reader().remaining_bits() / 8
                                       : col.type == static_cast<std::int32_t>(DataTableValue::Text)
                                           ? c.reader().text_reader().remaining_bits() / 2
                                           : c.reader().main.remaining_bits() / 2;
            if (cells > left) {
                c.count_cannot_fit();
                return;
            }
            col.cells.resize(cells);
            for (auto& cell : col.cells) data_table_cell_fields(c, cell, col.type);
        } else {
            for (std::size_t i = 0; i < cells; ++i)
                data_table_cell_fields(c, i < col.cells.size() ? col.cells[i] : empty, col.type);
        }
    });
}

template <class C, class K>
void data_link_fields(C& c, K& k) {
    c.t(k.data_adapter);
    c.t(k.description);
    c.t(k.tooltip);
    c.t(k.connection_string);
    c.bl(k.option);
    c.bl(k.update_option);
    c.bl(k.flags);
    for (auto& v : k.update_time) c.bs(v);
    c.bl(k.update_status);
    c.t(k.update_message);
    data_object_list(c, k.custom_data, {.references = 1, .texts = 1}, [&](auto& d) {
        c.h(d.handle, 3);
        c.t(d.name);
    });
    c.h(k.last_handle, 3);
}

// --- the document objects of a mechanical add-on -----------------------------

template <class C, class T>
void command_history_text_fields(C& c, T& t) {
    c.rc(t.lead);
    c.t(t.text);
}

// The entries run to the end of the main data: no count is stored. Each
// takes at least its lead byte and the message count.
template <class C, class K>
void command_history_fields(C& c, K& k) {
    c.bs(k.class_version);
    const auto entry = [&](auto& e) {
        command_history_text_fields(c, e.command);
        data_object_list(c, e.messages, {.main_bits = 8, .texts = 1},
                         [&](auto& m) { command_history_text_fields(c, m); });
    };
    if constexpr (C::kReading) {
        k.entries.clear();
        while (c.main_bits_left() >= 10 && !c.count_was_bounded()) {
            if (k.entries.size() == static_cast<std::size_t>(kMaxDataObjectList)) {
                c.count_cannot_fit();
                break;
            }
            entry(k.entries.emplace_back());
        }
    } else {
        for (auto& e : k.entries) entry(e);
    }
}

// The version of the scope and the state manager: a BS that the add-on
// stores in its full form (code 0 and 16 bits) even where the short forms
// would hold it. Read in any form, written in that one.
template <class C, class V>
void full_form_version(C& c, V& v) {
    if constexpr (C::kReading) {
        c.bs(v);
    } else {
        c.bb(std::uint8_t{0});
        c.rs(v);
    }
}

template <class C, class K>
void scope_fields(C& c, K& k) {
    full_form_version(c, k.class_version);
    c.rc(k.lead);
    for (auto& b : k.header) c.rc(b);
    const std::size_t n = data_object_count(c, k.members.size(), {.main_bits = 8, .references = 1});
    c.bl(k.value_1);
    c.bl(k.value_2);
    c.items(k.members, n, [&](auto& m) {
        c.h(m.object, 3);
        c.rc(m.value);
    });
    // Numbers to the end of the main data (two bits each at least).
    if constexpr (C::kReading) {
        k.trailing.clear();
        while (c.main_bits_left() >= 2 && k.trailing.size() < static_cast<std::size_t>(kMaxDataObjectList))
            c.bl(k.trailing.emplace_back());
    } else {
        for (auto& v : k.trailing) c.bl(v);
    }
}

template <class C, class K>
void state_manager_fields(C& c, K& k) {
    full_form_version(c, k.class_version);
    c.rc(k.lead);
    c.rc(k.state);
    for (auto& v : k.values) c.bl(v);
}

}  // namespace tessark
