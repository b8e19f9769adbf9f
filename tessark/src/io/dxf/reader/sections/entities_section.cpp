// The ENTITIES and BLOCKS sections: each record is read by the reader its
// name selects, and the entity is added to the document.
#include "document/unicode_upper.hpp"
#include "entities/entity.hpp"
#include "platform/ordered_map.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "io/dxf/reader/entities/entity_readers.hpp"

namespace tessark {

namespace {

// A handle that another entity holds already is given up, so that the
// document gives the entity one of its own.
void drop_taken_handle(const Document& doc, EntityType& entity) {
    const Handle h = entity_common(entity).handle;
    if (h != 0 && doc.entity_index.contains(h)) as_entity(entity).set_handle(0);
}

// Column MTEXT as drawings before AC1032 store it: the first column is the
// MTEXT that holds the column settings; its "ACAD" extended data names the
// MTEXTs of the further columns between "ACAD_MTEXT_COLUMNS_BEGIN" and
// "ACAD_MTEXT_COLUMNS_END" (1005 handles). Those are parts of the one text,
// not entities of their own: the reader joins them to the first column.
constexpr std::string_view kColumnsBegin = "ACAD_MTEXT_COLUMNS_BEGIN";
constexpr std::string_view kColumnsEnd = "ACAD_MTEXT_COLUMNS_END";
constexpr std::string_view kColumnInfoBegin = "ACAD_MTEXT_COLUMN_INFO_BEGIN";
constexpr std::string_view kColumnInfoEnd = "ACAD_MTEXT_COLUMN_INFO_END";
// The text code that starts a new column.
constexpr std::string_view kColumnBreak = "\\N";

bool is_marker_text(const XDataValue& v, std::string_view marker) {
    const std::string* t = v.as_text();
    return v.tag == XDataValue::Tag::String && t && *t == marker;
}

// The column settings of the info run (a 1070 code, then its value), where
// the record gave none of its own.
void take_column_info(MText& m, const std::vector<XDataValue>& values, std::size_t begin, std::size_t end) {
    if (m.column_type != 0) return;
    const auto int_at = [&](std::size_t i) -> std::optional<std::int32_t> {
        if (i >= end) return std::nullopt;
        if (const auto* v = values[i].as_int16()) return *v;
        if (const auto* v = values[i].as_int32()) return *v;
        return std::nullopt;
    };
    const auto real_at = [&](std::size_t i) -> std::optional<double> {
        if (i >= end) return std::nullopt;
        if (const auto* v = values[i].as_real()) return *v;
        return std::nullopt;
    };
    for (std::size_t i = begin; i + 1 < end;) {
        const auto code = int_at(i);
        if (!code) {
            ++i;
            continue;
        }
        switch (*code) {
            case 75: m.column_type = static_cast<std::uint16_t>(int_at(i + 1).value_or(0)); break;
            case 76: m.column_count = int_at(i + 1).value_or(0); break;
            case 78: m.column_flow_reversed = int_at(i + 1).value_or(0) != 0; break;
            case 79: m.column_auto_height = int_at(i + 1).value_or(0) != 0; break;
            case 48: m.column_width = real_at(i + 1).value_or(0.0); break;
            case 49: m.column_gutter = real_at(i + 1).value_or(0.0); break;
            case 50: {
                const std::int32_t n = std::max(int_at(i + 1).value_or(0), 0);
                std::size_t j = i + 2;
                m.column_heights.clear();
                for (std::int32_t k = 0; k < n && j < end; ++k, ++j)
                    if (const auto h = real_at(j)) m.column_heights.push_back(*h);
                i = j;
                continue;
            }
            default: break;
        }
        i += 2;
    }
}

// The handles of the further columns, taken out of the extended data so
// that no reference to them is left; the column settings of the info run
// are applied.
std::vector<Handle> take_linked_columns(MText& m) {
    std::vector<Handle> parts;
    if (m.common.xdata().empty()) return parts;
    for (XDataRecord& r : m.common.edit_xdata()) {
        if (!equals_ignore_ascii_case(r.application, "ACAD")) continue;
        std::vector<XDataValue>& v = r.values;
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!is_marker_text(v[i], kColumnInfoBegin)) continue;
            std::size_t j = i + 1;
            while (j < v.size() && !is_marker_text(v[j], kColumnInfoEnd)) ++j;
            take_column_info(m, v, i + 1, j);
            break;
        }
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!is_marker_text(v[i], kColumnsBegin)) continue;
            std::size_t j = i + 1;
            while (j < v.size() && !is_marker_text(v[j], kColumnsEnd)) {
                if (const auto* h = v[j].as_handle(); h && v[j].tag == XDataValue::Tag::Handle && *h != 0)
                    parts.push_back(*h);
                ++j;
            }
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i),
                    v.begin() + static_cast<std::ptrdiff_t>(std::min(j + 1, v.size())));
            break;
        }
    }
    return parts;
}

// The column MTEXTs still awaited, by handle: the first column each belongs
// to, as the caller locates it.
using ColumnParts = platform::HashMap<Handle, std::size_t>;

// Whether the entity is a further column that `pending` awaits; its text is
// then joined to its first column, which `first` gives by locator.
template <typename First>
bool join_column_part(EntityType& entity, ColumnParts& pending, First&& first) {
    if (pending.empty()) return false;
    MText* part = entity.get_if<MText>();
    if (!part || part->common.handle == 0) return false;
    const auto it = pending.find(part->common.handle);
    if (it == pending.end()) return false;
    MText* main = first(it->second);
    pending.erase(it);
    if (!main) return false;
    main->contents += kColumnBreak;
    main->contents += part->contents;
    return true;
}

void saturating_increment(std::uint64_t& n) {
    if (n != std::numeric_limits<std::uint64_t>::max()) ++n;
}
void saturating_add_to(std::uint64_t& n, std::uint64_t d) {
    n = n > std::numeric_limits<std::uint64_t>::max() - d ? std::numeric_limits<std::uint64_t>::max() : n + d;
}

}  // namespace

Status read_entities_section(SectionReadContext& ctx, Document& doc) {
    DxfPairReader& reader = ctx.reader;
    ColumnParts column_parts;
    for (;;) {
        auto p = next_section_record(reader);
        if (!p) return fail(p.error());
        if (!*p) return {};
        if ((*p)->text == "SECTION") {
            // The section was not closed: the next one begins here.
            reader.push_back(std::move(**p));
            ctx.ended_by_next_section = true;
            return {};
        }
        if (ctx.stop_at_block && (*p)->text == "BLOCK") {
            reader.push_back(std::move(**p));
            ctx.ended_at_block = true;
            return {};
        }
        const std::string name = std::move((*p)->text);
        bool unknown = false;
        std::uint64_t dropped = 0;
        auto entity = read_named_entity(reader, name, false, unknown, &dropped);
        if (!entity) return fail(entity.error());
        if (dropped != 0) {
            saturating_increment(ctx.unknown_records_cut);
            saturating_add_to(ctx.unknown_pairs_dropped, dropped);
        }
        if (unknown)
            push_notification(doc.notifications, NotificationKind::NotSupported,
                              "Entity not supported, read as UnknownEntity: " + name);
        if (!*entity) continue;
        if (join_column_part(**entity, column_parts, [&](std::size_t position) -> MText* {
                return position < doc.entities.size() ? doc.entities[position]->get_if<MText>() : nullptr;
            }))
            continue;
        std::vector<Handle> parts;
        if (MText* m = (*entity)->get_if<MText>()) parts = take_linked_columns(*m);
        drop_taken_handle(doc, **entity);
        if (!parts.empty())
            for (Handle h : parts) column_parts.insert_or_assign(h, doc.entities.size());
        const bool drawn = !(*entity)->is<Block>() && !(*entity)->is<BlockEnd>();
        (void)add_entity(doc, std::move(**entity));
        if (drawn && ctx.records_read != std::numeric_limits<std::uint64_t>::max()) ++ctx.records_read;
    }
}

std::string space_block_name(std::string name, DwgVersion version) {
    if (version != DwgVersion::Unknown && version >= DwgVersion::AC1015) return name;
    if (equals_ignore_ascii_case(name, "$MODEL_SPACE")) return "*Model_Space";
    if (equals_ignore_ascii_case(name, "$PAPER_SPACE")) return "*Paper_Space";
    return name;
}

Result<bool> read_block_definition(DxfPairReader& reader, Document& doc) {
    BlockDefinitionState state;
    return read_block_definition(reader, doc, state);
}

Result<bool> read_block_definition(DxfPairReader& reader, Document& doc, BlockDefinitionState& state) {
    std::string name, xref_path;
    Handle block_handle = 0, end_handle = 0;
    std::int16_t flags = 0;
    PointAccumulator base;
    for (;;) {
        auto p = next_record_pair(reader);
        if (!p) return fail(p.error());
        if (!*p) break;
        const DxfPair& q = **p;
        switch (q.code) {
            case 2: name = q.text; break;
            case 3:
                if (name.empty()) name = q.text;
                break;
            case 1: xref_path = q.text; break;
            case 5:
                if (const auto h = parse_untrimmed_hex_handle(q.text)) block_handle = *h;
                break;
            case 70: take_i16(q, flags); break;
            case 10:
            case 20:
            case 30: add_coordinate(base, q); break;
            default: break;
        }
    }

    std::vector<EntityType> entities;
    ColumnParts column_parts;
    bool unclosed = false;
    for (;;) {
        auto p = reader.read_pair();
        if (!p) return fail(p.error());
        if (!*p) return false;
        if ((*p)->code != 0) continue;
        if ((*p)->text == "ENDSEC" || (*p)->text == "SECTION") {
            // The block was not closed: it ends where its section does.
            reader.push_back(std::move(**p));
            unclosed = true;
            saturating_increment(state.unclosed_blocks);
            break;
        }
        const std::string entity_name = std::move((*p)->text);
        if (entity_name == "ENDBLK") break;
        bool unknown = false;
        std::uint64_t dropped = 0;
        auto entity = read_named_entity(reader, entity_name, true, unknown, &dropped);
        if (!entity) return fail(entity.error());
        if (dropped != 0) {
            saturating_increment(state.unknown_records_cut);
            saturating_add_to(state.unknown_pairs_dropped, dropped);
        }
        if (!*entity) continue;
        if (join_column_part(**entity, column_parts, [&](std::size_t position) -> MText* {
                return position < entities.size() ? entities[position].get_if<MText>() : nullptr;
            }))
            continue;
        if (MText* m = (*entity)->get_if<MText>())
            for (Handle h : take_linked_columns(*m)) column_parts.insert_or_assign(h, entities.size());
        entities.push_back(std::move(**entity));
    }
    // The ENDBLK record: only its handle is kept.
    while (!unclosed) {
        auto p = next_record_pair(reader);
        if (!p) return fail(p.error());
        if (!*p) break;
        if ((*p)->code == 5)
            if (const auto h = parse_untrimmed_hex_handle((*p)->text)) end_handle = *h;
    }

    name = space_block_name(std::move(name), doc.version);
    std::vector<Handle> handles;
    handles.reserve(entities.size());
    for (EntityType& e : entities) {
        drop_taken_handle(doc, e);
        Handle h = entity_common(e).handle;
        if (h == 0) {
            h = give_out_handle(doc);
            as_entity(e).set_handle(h);
        } else if (h >= doc.next_handle && !is_damaged_handle(h)) {
            doc.next_handle = h + 1;
        }
        doc.entities.push_back(std::make_shared<EntityType>(std::move(e)));
        doc.entity_index.insert_or_assign(h, doc.entities.size() - 1);
        handles.push_back(h);
    }

    BlockRecord* record = doc.block_records.get(name);
    if (!record) {
        BlockRecord fresh;
        fresh.name = name;
        fresh.handle = give_out_handle(doc);
        (void)add_block_record(doc.block_records, std::move(fresh));
        record = doc.block_records.get(name);
        if (!record) return false;
    }
    // A record that holds entities already (model space read from the
    // ENTITIES section before, or a block defined a second time under
    // another spelling of its name) keeps them: the definition's entities
    // follow, so that none is left out of every block.
    if (!state.defined.insert(to_upper_full(name)).second)
        push_notification(doc.notifications, NotificationKind::Info,
                          "Block \"" + name + "\" is defined more than once: the entities of its definitions (" +
                              std::to_string(handles.size()) + " in this one) are kept together in one block");
    record->entities.insert(record->entities.end(), handles.begin(), handles.end());
    record->xref_path = xref_path;
    record->anonymous = flags & 1;
    record->has_attributes = flags & 2;
    record->is_xref = flags & 4;
    record->is_xref_overlaid = flags & 8;
    record->base_point = base.point_or(record->base_point);
    if (block_handle != 0) record->block_entity_handle = block_handle;
    if (end_handle != 0) record->end_block_handle = end_handle;
    return true;
}

}  // namespace tessark
