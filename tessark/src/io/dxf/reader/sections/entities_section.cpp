// The ENTITIES and BLOCKS sections: each record is read by the reader its
// name selects, and the entity is added to the document.
#include "document/unicode_upper.hpp"
#include "entities/entity.hpp"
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
// MTEXT that holds the column settings in its "ACAD" extended data (between
// "ACAD_MTEXT_COLUMN_INFO_BEGIN" and "ACAD_MTEXT_COLUMN_INFO_END"), and names
// the MTEXTs of the further columns there by handle (1005) between
// "ACAD_MTEXT_COLUMNS_BEGIN" and "ACAD_MTEXT_COLUMNS_END". The further
// columns are entities of their own in the same block: every MTEXT is kept
// with its extended data as read, so that those handles still name the
// column texts, and the first column also takes the settings as its fields.
constexpr std::string_view kColumnInfoBegin = "ACAD_MTEXT_COLUMN_INFO_BEGIN";
constexpr std::string_view kColumnInfoEnd = "ACAD_MTEXT_COLUMN_INFO_END";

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

// The column settings of the info run, where the record gave none of its own.
void take_column_settings(MText& m) {
    if (m.column_type != 0 || m.common.xdata().empty()) return;
    for (const XDataRecord& r : m.common.xdata()) {
        if (!equals_ignore_ascii_case(r.application, "ACAD")) continue;
        const std::vector<XDataValue>& v = r.values;
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!is_marker_text(v[i], kColumnInfoBegin)) continue;
            std::size_t j = i + 1;
            while (j < v.size() && !is_marker_text(v[j], kColumnInfoEnd)) ++j;
            take_column_info(m, v, i + 1, j);
            return;
        }
    }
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
        if (MText* m = (*entity)->get_if<MText>()) take_column_settings(*m);
        drop_taken_handle(doc, **entity);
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
        if (MText* m = (*entity)->get_if<MText>()) take_column_settings(*m);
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
