#include "io/dwg/records/objects/named_objects.hpp"

#include <vector>

#include "io/dwg/records/kept_records.hpp"
#include "io/dwg/records/objects/object_families.hpp"
#include "io/dwg/records/record_type_codes.hpp"

namespace tessark {

namespace {


// The family's table: the family files' rows joined once, in a fixed order.
const std::vector<NamedObjectRow>& joined_rows() {
    static const std::vector<NamedObjectRow> rows = [] {
        std::vector<NamedObjectRow> all;
        for (const auto part : {data_object_rows(), section_view_rows(), sun_and_path_rows(), render_setting_rows(),
                                point_cloud_definition_rows(), view_representation_rows()})
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }();
    return rows;
}

// Reads the rest of the record by the row that names `upper_name` into a
// named object that keeps the name; none when no row reads the name or the
// record is not read exactly.
std::optional<NonGraphicalObject> read_named(ObjectReadArgs& a, std::string_view upper_name) {
    const NamedObjectRow* row = family_row_for_name(named_object_rows(), upper_name);
    if (!row || !row->read) return std::nullopt;
    // Files before AC1015 hold no VBA project record of this layout, under
    // either route: such a record is kept as it is.
    if (row->alternative == family_detail::AlternativeIndex<VbaProject, NamedObjectKind>::value &&
        a.c.ctx().version < DwgVersion::AC1015)
        return std::nullopt;
    ObjectFamilyReading reading{a};
    NamedObject o;
    row->read(a.c, reading, o.kind);
    if (!reading.exact || !record_read_exactly(a.c)) return std::nullopt;
    o.handle = a.entry.handle;
    o.owner_handle = a.common.owner;
    o.links.reactors = a.common.reactors;
    o.links.xdictionary = a.common.xdictionary;
    if (upper_name != row->class_name) o.class_name = std::string(upper_name);
    return NonGraphicalObject(std::move(o));
}

}  // namespace

std::span<const FamilyRow<NamedObjectFamily>> named_object_rows() { return joined_rows(); }

std::optional<NonGraphicalObject> read_named_object(ObjectReadArgs& a) {
    if (family_row_for_name(named_object_rows(), a.dxf_name)) return read_named(a, a.dxf_name);
    const std::string program_name = record_program_class_name(a);
    return read_named(a, program_name);
}

std::optional<NonGraphicalObject> read_vba_project_record(ObjectReadArgs& a) {
    return read_named(a, a.dxf_name.empty() ? std::string_view("VBA_PROJECT") : std::string_view(a.dxf_name));
}

const NamedObjectRow* named_object_row_of(const NamedObject& o) {
    return family_row_of(named_object_rows(), o.kind);
}

std::string_view named_object_class_name(const ObjectWriter& w, const NamedObject& o) {
    const NamedObjectRow* row = named_object_row_of(o);
    if (!row) return {};
    if (!o.class_name.empty() && object_class_number(w, o.class_name)) return o.class_name;
    return row->class_name;
}

namespace {

// The type a named object is written with: its class's number, or, for the
// VBA project of an output without the class, its fixed type.
std::optional<std::uint16_t> named_object_code(const ObjectWriter& w, const NamedObject& k) {
    if (const auto number = object_class_number(w, named_object_class_name(w, k))) return number;
    if (std::holds_alternative<VbaProject>(k.kind) && w.ctx.version >= DwgVersion::AC1015) return kVbaProjectCode;
    return std::nullopt;
}

}  // namespace

bool named_object_writable(const ObjectWriter& w, const NonGraphicalObject& o) {
    const NamedObject& k = *o.get_if<NamedObject>();
    const NamedObjectRow* row = named_object_row_of(k);
    if (!row) return false;
    if (w.ctx.version < row->first_version && w.ctx.source_version != w.ctx.version) return false;
    return named_object_code(w, k).has_value();
}

void visit_named_object(RecordHandleCodec& c, NonGraphicalObject& o) {
    NamedObject& k = *o.get_if<NamedObject>();
    visit_object_frame(c, k);
    if (const NamedObjectRow* row = named_object_row_of(k)) row->visit(c, k.kind);
}

void write_named_object(ObjectWriter& w, const NonGraphicalObject& o) {
    const NamedObject& k = *o.get_if<NamedObject>();
    const NamedObjectRow* row = named_object_row_of(k);
    const std::optional<std::uint16_t> code = row ? named_object_code(w, k) : std::nullopt;
    if (!code) return;
    // A document-options object read from a file of the target's version
    // is copied as read: only its version is described.
    if (const auto* d = std::get_if<DocumentOptions>(&k.kind);
        d && !d->source_bytes.empty() && source_bytes_fit(w, d->source_version) && !copy_refused(w, k.handle)) {
        copy_raw_record(w, k.handle, d->source_bytes, d->handle_stream_bits);
        return;
    }
    // A view representation names its owner relative to its own handle.
    const bool relative_owner = std::holds_alternative<ViewRep>(k.kind);
    write_common_object_data(w, *code, k.handle, k.owner_handle, k.links.reactors, k.links.xdictionary,
                             std::nullopt, relative_owner);
    RecordWriteCodec c = record_codec(w);
    row->write(c, w, k.kind);
    finish_object_record(w, k.handle);
}

}  // namespace tessark
