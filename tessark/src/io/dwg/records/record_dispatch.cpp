/*
 * Routes DWG records between their type codes and the table rows that hold their read and write
 * functions. When reading, read_object sorts a catalog entry into entity or object, finds a row by
 * code or by class name, and hands over to its reader; a record left without a reader is kept as
 * unknown. When writing, the kind of the entity or object picks the row, and one that cannot be
 * written is noted instead. Both directions lean on lookup tables that are built from the rows at
 * first use and only read afterwards.
 */
#include "io/dwg/records/record_dispatch.hpp"

#include <array>
#include <memory>

#include "document/entity_arena.hpp"
#include "document/unicode_upper.hpp"
#include "entities/entity.hpp"
#include "io/dwg/records/entities/named_entities.hpp"
#include "io/dwg/records/kept_records.hpp"
#include "io/dwg/records/record_type_codes.hpp"

namespace tessark {

namespace {

// Row numbers are stored as 16-bit signed values, so a negative one can never be a real row.
constexpr std::int16_t kNoRow = -1;

// Indexes over the rows, built once: by type code and by kind.
struct RowIndex {
    // One slot for each value of a 16-bit code, so a lookup by code needs no range check.
    std::array<std::int16_t, 65536> entity_by_code;
    std::array<std::int16_t, 65536> object_by_code;
    // Kinds numbered 64 or higher get no slot; the lookups by kind test for that before they
    // index.
    std::array<std::int16_t, 64> entity_by_kind;
    std::array<std::int16_t, 64> object_by_kind;
    std::array<std::int16_t, 64> object_forms_by_kind;  // the first row of each kind

    // The first row that qualifies keeps the slot: if rows 3 and 7 share a code, the code leads to
    // row 3. The order of the row tables therefore matters.
    RowIndex() {
        entity_by_code.fill(kNoRow);
        object_by_code.fill(kNoRow);
        entity_by_kind.fill(kNoRow);
        object_by_kind.fill(kNoRow);
        object_forms_by_kind.fill(kNoRow);
        const auto entities = entity_rows();
        for (std::size_t i = 0; i < entities.size(); ++i) {
            const EntityRow& r = entities[i];
            // Rows without a reader, and rows with code 0, which have no code to be found by, stay
            // out of the code index.
            if (r.read && r.type_code != 0 && entity_by_code[r.type_code] == kNoRow)
                entity_by_code[r.type_code] = static_cast<std::int16_t>(i);
            const auto k = static_cast<std::size_t>(r.kind);
            // The kind index serves writing, so only rows with a writer enter it.
            if (r.write && k < entity_by_kind.size() && entity_by_kind[k] == kNoRow)
                entity_by_kind[k] = static_cast<std::int16_t>(i);
        }
        const auto objects = object_rows();
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const ObjectRow& r = objects[i];
            if (r.read && r.type_code != 0 && object_by_code[r.type_code] == kNoRow)
                object_by_code[r.type_code] = static_cast<std::int16_t>(i);
            const auto k = static_cast<std::size_t>(r.kind);
            if (r.write && k < object_by_kind.size() && object_by_kind[k] == kNoRow)
                object_by_kind[k] = static_cast<std::int16_t>(i);
            // Here rows count whether or not they can read or write, because object_form_row
            // reckons its offsets from the very first row of a kind.
            if (k < object_forms_by_kind.size() && object_forms_by_kind[k] == kNoRow)
                object_forms_by_kind[k] = static_cast<std::int16_t>(i);
        }
    }
};

const RowIndex& row_index() {
    // The tables take over 256 KB, so they live on the heap and are built once, at the first
    // lookup.
    static const std::unique_ptr<RowIndex> index = std::make_unique<RowIndex>();
    return *index;
}

template <class Row>
const Row* row_at(std::span<const Row> rows, std::int16_t i) {
    // The marker has to be caught before the cast, which would turn -1 into a huge index.
    return i == kNoRow ? nullptr : &rows[static_cast<std::size_t>(i)];
}

}  // namespace

const EntityRow* entity_row_for_code(std::uint16_t type_code) {
    return row_at(entity_rows(), row_index().entity_by_code[type_code]);
}

const EntityRow* entity_writer_row(EntityKind kind) {
    const auto k = static_cast<std::size_t>(kind);
    return k < 64 ? row_at(entity_rows(), row_index().entity_by_kind[k]) : nullptr;
}

// Compares the name exactly, case included, and also returns rows that have no reader.
const EntityRow* entity_row_named(std::string_view name) {
    for (const EntityRow& r : entity_rows())
        if (r.name == name) return &r;
    return nullptr;
}

const EntityRow* entity_form_row(EntityKind kind, std::uint8_t form) {
    for (const EntityRow& r : entity_rows())
        if (r.kind == kind && r.form == form) return &r;
    return nullptr;
}

const EntityRow* entity_row_for_program_class(std::string_view program_class) {
    // Rows without a program class hold an empty one, which an empty name would match.
    if (program_class.empty()) return nullptr;
    for (const EntityRow& r : entity_rows())
        if (r.read && r.program_class == program_class) return &r;
    return nullptr;
}

// Unlike entity_row_for_code, this also finds rows without a reader, so it can name the kind of a
// record that was merely kept. Code 0 is turned away because it would match a row that has no
// code.
const EntityRow* entity_row_of_stored_code(std::uint16_t type_code) {
    if (type_code == 0) return nullptr;
    for (const EntityRow& r : entity_rows())
        if (r.type_code == type_code) return &r;
    return nullptr;
}

// A row with a class name has no code of its own in the output: its number is the one that the
// output gives to that class.
std::optional<std::uint16_t> entity_code_in_output(const ObjectWriter& w, const EntityRow& row) {
    if (row.class_name.empty()) return row.type_code;
    return output_class_number(w, row.class_name);
}

const ObjectRow* object_row_for_code(std::uint16_t type_code) {
    return row_at(object_rows(), row_index().object_by_code[type_code]);
}

// The names are compared as they stand, so the caller has to pass the name in upper case, as
// read_object does.
const ObjectRow* object_row_for_name(std::string_view upper_dxf_name) {
    if (upper_dxf_name.empty()) return nullptr;
    for (const ObjectRow& r : object_rows())
        if (r.read && r.dxf_name == upper_dxf_name) return &r;
    return nullptr;
}

const ObjectRow* object_writer_row(ObjectKind kind) {
    const auto k = static_cast<std::size_t>(kind);
    return k < 64 ? row_at(object_rows(), row_index().object_by_kind[k]) : nullptr;
}

const ObjectRow* object_form_row(ObjectKind kind, std::size_t form) {
    const auto k = static_cast<std::size_t>(kind);
    if (k >= 64) return nullptr;
    const std::int16_t first = row_index().object_forms_by_kind[k];
    if (first == kNoRow) return nullptr;
    const auto rows = object_rows();
    // Relies on the rows of one kind standing together in the order of their forms: with the first
    // row at 20, form 2 is looked for at 22. The test below gives null when that row belongs to
    // another kind or form.
    const std::size_t at = static_cast<std::size_t>(first) + form;
    if (at >= rows.size() || rows[at].kind != kind || rows[at].form != form) return nullptr;
    return &rows[at];
}

std::optional<std::uint16_t> object_class_number(const ObjectWriter& w, std::string_view dxf_name) {
    if (dxf_name.empty()) return std::nullopt;
    return output_class_number(w, dxf_name);
}

std::optional<std::uint16_t> object_type_code(const ObjectWriter& w, const ObjectRow& row) {
    // The order of these tests sets the priority. With fixed code 79 and class numbers used before
    // AC15, output from AC15 on gets 79; earlier output gets its class number if there is one, and
    // 79 only as the fallback. A row with neither gives no code.
    if (row.fixed_code != 0 && w.ctx.family >= row.class_number_before) return row.fixed_code;
    if (const auto number = object_class_number(w, row.dxf_name)) return number;
    if (row.fixed_code != 0) return row.fixed_code;
    return std::nullopt;
}

namespace {

// Which type codes below the class numbers name entities: those of the
// entity rows and the catalogue's entity classes.
struct EntityCodes {
    // Starts out all false and is filled from both sources, so a code counts as an entity even
    // when no entity row covers it.
    std::array<bool, 65536> entity{};
    EntityCodes() {
        for (const EntityRow& r : entity_rows())
            if (r.type_code != 0) entity[r.type_code] = true;
        for (const ClassTypeCode& c : kClassTypeCodes)
            if (c.entity) entity[c.code] = true;
    }
};

const EntityCodes& entity_codes() {
    static const std::unique_ptr<EntityCodes> codes = std::make_unique<EntityCodes>();
    return *codes;
}

}  // namespace

bool is_entity_code(std::uint16_t c, const RecordClassMaps& classes) {
    const auto s = static_cast<std::int16_t>(c);
    // Numbers above 499 are class numbers, whose meaning each drawing sets for itself, so the
    // drawing's own set decides. The test is signed: codes from 0x8000 up are negative here and go
    // to the fixed table.
    if (s > 499) return classes.entity_class_numbers.contains(s);
    return entity_codes().entity[c];
}

std::string class_name_for_type(const RecordClassMaps& classes, std::uint16_t raw_type) {
    const auto n = static_cast<std::int16_t>(raw_type);
    // A number without a class gets a made-up name, such as DWG_OBJ_600 for 600.
    if (auto it = classes.class_dxf_names_by_number.find(n); it != classes.class_dxf_names_by_number.end())
        return it->second;
    return "DWG_OBJ_" + std::to_string(n);
}

void box_entity(DecodeOutput& out, EntityType entity) {
    out.entities.push_back(make_arena_entity(std::move(entity)));
}

void read_object(const RecordReadContext& context, const CatalogEntry& entry, ObjectReader reader, DecodeOutput& out) {
    static const RecordClassMaps kNoClasses;
    const ObjectSectionContext& section = *context.section;
    const RecordClassMaps& classes = context.classes ? *context.classes : kNoClasses;
    // The family and the photometric setting are filled in before the codec is made from the
    // context, so that it works with the complete values.
    RecordContext ctx = make_record_context(section.version, section.encoding);
    ctx.family = section.family;
    ctx.photometric = context.photometric;
    const std::uint16_t code = entry.type_code;
    RecordReadCodec c(reader, ctx);

    if (is_entity_code(code, classes)) {
        // The handle and extended data come before the common entity data in the record, so this
        // has to run first; its result is then moved into the next step.
        RecordStart start = read_handle_and_extended_data(section.family, reader, code);
        EntityCommonInputs inputs{context.lookups, out.model_space_block, out.paper_space_block};
        EntityReadArgs a{c, reader, decode_common_entity_data(reader, ctx, code, std::move(start), inputs), out,
                         context, entry};
        const EntityRow* row = entity_row_for_code(code);
        // A class-numbered record of a class without a code of its own is
        // routed by the class's program name; else it may be an inner kind
        // of the extended entity, named by its class.
        if ((!row || !row->read) && static_cast<std::int16_t>(code) > 499) {
            const auto& names = classes.class_names_by_number;
            if (auto it = names.find(static_cast<std::int16_t>(code)); it != names.end())
                row = entity_row_for_program_class(it->second);
        }
        // The readers are tried from the most specific to the most general, and the last step
        // keeps the record as unknown, so an entity without a reader is not dropped.
        if (row && row->read)
            row->read(a);
        else if (!read_named_entity_record(a))
            keep_unknown_entity(a);
        return;
    }
    if (code >= 48 && code <= 71) return;  // table records: read by the builder itself

    ObjectCommonData common = read_object_common(section.family, section.version, reader, code);
    const Handle handle = entry.handle;
    // These three lists are filled for known and unknown objects alike, keyed by handle. It has to
    // happen before the common data is moved into the arguments below.
    if (!common.extended_data.empty()) out.object_raw_xdata.emplace_back(handle, common.extended_data);
    if (common.xdictionary) out.object_xdictionaries.emplace_back(handle, *common.xdictionary);
    if (!common.reactors.empty()) out.object_reactors.emplace_back(handle, common.reactors);

    ObjectReadArgs a{c, reader, std::move(common), out, context, entry, {}};
    std::optional<NonGraphicalObject> object;
    const ObjectRow* row = nullptr;
    // Codes 48 to 71 have returned already, so the range in effect is 42 to 47 and 72 to 142, plus
    // 499.
    if ((code >= 42 && code <= 142) || code == 499) row = object_row_for_code(code);
    // Code 499 is never looked up by class name: without a row it goes straight to being kept as
    // unknown.
    if (!row && code != 499) {
        const auto& names = classes.class_dxf_names_by_number;
        if (auto it = names.find(static_cast<std::int16_t>(code)); it != names.end()) {
            a.dxf_name = to_upper_full(it->second);
            row = object_row_for_name(a.dxf_name);
            if (!row) {
                // The route readers are tried in turn until one returns an object. They work from
                // the arguments, so the class name has been set before this.
                for (ObjectReadFn reader_fn : class_route_readers()) {
                    if ((object = reader_fn(a))) break;
                }
            }
        }
    } else if (row) {
        // The row is already settled here; the class name is only passed along to its reader. It
        // is looked up by the raw type, not by the type code that found the row.
        const auto& names = classes.class_dxf_names_by_number;
        if (auto it = names.find(static_cast<std::int16_t>(entry.raw_type)); it != names.end())
            a.dxf_name = to_upper_full(it->second);
    }
    if (row && row->read) {
        // Set before the call, so the reader can tell which row chose it.
        a.row = row;
        object = row->read(a);
    }
    // A record that no reader takes, or whose reader declines, is kept with
    // its bytes so that nothing that refers to it dangles.
    if (!object) object = keep_unknown_object(a);
    object->set_handle(handle);
    out.objects.emplace_back(handle, std::move(*object));
}

bool entity_is_writable(const ObjectWriter& w, const EntityType& entity) {
    const EntityRow* row = entity_writer_row(entity.kind());
    // A row without a writable test accepts everything of its kind; the test is only asked when
    // there is one.
    return row && row->write && (!row->writable || row->writable(w, entity));
}

bool object_is_writable(const ObjectWriter& w, const NonGraphicalObject& object) {
    const ObjectRow* row = object_writer_row(object.kind());
    return row && row->write && (!row->writable || row->writable(w, object));
}

bool is_object_writable(const ObjectWriter& w, Handle handle) {
    // Once the set of written records exists, it alone decides, and the null handle is never kept.
    // Before that, the answer is a forecast from the rows.
    if (w.written) return handle != 0 && ReferenceFilter{w.written.get(), w.next_free_handle, nullptr}.keeps(handle);
    const Document& d = w.doc();
    if (auto it = d.objects.find(handle); it != d.objects.end()) return object_is_writable(w, it->second);
    // An index entry that points past the end of the entity list counts as not writable instead of
    // being followed.
    if (auto it = d.entity_index.find(handle); it != d.entity_index.end() && it->second < d.entities.size())
        return entity_is_writable(w, *d.entities[it->second]);
    return false;
}

std::string record_kind_label(const EntityType& e) {
    if (const auto* u = e.get_if<UnknownEntity>()) {
        // A class-numbered record is stored under the type code that its
        // class's DXF name maps to, not its class number, so no class names
        // it when it is kept: name it by that class, as the other kinds are;
        // a kind with a fixed type code by its DXF name.
        if (u->name.starts_with("DWG_TYPE_")) {
            if (const auto name = class_name_of_type_code(u->dwg_type)) return "UnknownEntity " + std::string(*name);
            // The lookup by stored code is used because the row of an entity kept as unknown may
            // have no reader.
            const EntityRow* row = entity_row_of_stored_code(u->dwg_type);
            if (row && !row->dxf_name.empty()) return "UnknownEntity " + std::string(row->dxf_name);
        }
        return "UnknownEntity " + u->name;
    }
    return std::string(as_entity(e).object_name());
}

std::string record_kind_label(const NonGraphicalObject& o) {
    if (const auto* u = o.get_if<UnknownObject>()) return "UnknownObject " + u->name;
    return std::string(object_kind_name(o.kind()));
}

void write_entity(ObjectWriter& w, const EntityType& entity) {
    if (entity.is<Block>() || entity.is<BlockEnd>()) return;  // written by the block loop
    // An entity that fails the test is reported by its label and skipped, so one such entity does
    // not stop the rest from being written.
    if (!entity_is_writable(w, entity)) {
        note_not_written(w, record_kind_label(entity));
        return;
    }
    // The test above has shown that this row and its write function exist, so neither is checked
    // again.
    entity_writer_row(entity.kind())->write(w, entity);
}

// Takes the same path as write_entity, but with no kinds set aside: each object is either written
// or noted.
void write_nongraphical_object(ObjectWriter& w, const NonGraphicalObject& object) {
    if (!object_is_writable(w, object)) {
        note_not_written(w, record_kind_label(object));
        return;
    }
    object_writer_row(object.kind())->write(w, object);
}

}  // namespace tessark
