#include "io/dwg/records/kept_records.hpp"

#include "io/dwg/sections/object_record_reader.hpp"

#include "io/dwg/records/codec/handle_codec.hpp"
#include "io/dwg/records/codec/record_common.hpp"
#include "io/dwg/records/entities/entity_descriptor.hpp"
#include "io/dwg/records/entities/named_entities.hpp"
#include "io/dwg/records/handle_walk.hpp"
#include "io/dwg/records/record_type_codes.hpp"
#include "io/dwg/registered_class.hpp"

namespace tessark {

namespace {

constexpr std::uint16_t kProxyObjectCode = 499;

// The fields of a proxy entity or proxy object after the common data:
// class id, the class text (from AC1018), the version words, the DXF flag
// (from R2000), the data bits, the string bits and the references.
template <class C, class Id, class Text, class Word, class Flag, class Bits, class Refs>
void proxy_fields(C& c, Id& class_id, Text& text, Word& version, Word& maintenance, Flag& from_dxf, Bits& data,
                  Bits& strings, Refs& references) {
    const RecordContext& ctx = c.ctx();
    c.bl(class_id);
    if (ctx.r2004_plus()) c.t(text);
    if (ctx.version >= DwgVersion::AC1032) {
        c.bl(version);
        c.bl(maintenance);
    } else {
        std::uint32_t word = 0;
        if constexpr (!C::kReading) word = (version & 0xFFFFu) + (maintenance << 16);
        c.bl(word);
        if constexpr (C::kReading) {
            version = word & 0xFFFFu;
            maintenance = static_cast<std::uint32_t>(static_cast<std::int32_t>(word) >> 16);
        }
    }
    if (ctx.r2000_plus()) c.b(from_dxf);
    c.rest_bits(data);
    c.string_bits(strings);
    c.references(references);
}

}  // namespace

bool source_bytes_fit(const ObjectWriter& w, std::uint8_t source_version) {
    return source_version == kNoDwgVersion || source_version == static_cast<std::uint8_t>(w.version);
}

void keep_unknown_entity(EntityReadArgs& a) {
    const std::uint16_t code = a.entry.type_code;
    std::string name;
    if (a.context.classes) {
        const auto& names = a.context.classes->class_dxf_names_by_number;
        if (auto it = names.find(static_cast<std::int16_t>(code)); it != names.end()) name = it->second;
    }
    if (name.empty()) name = "DWG_TYPE_" + std::to_string(static_cast<std::int16_t>(code));
    UnknownEntity e = new_unknown_entity(std::move(name));
    e.common = std::move(a.common);
    e.dwg_type = code;
    e.raw_record = a.reader.copy_record_bytes();
    e.handle_stream_bits = a.reader.handle_stream_bits;
    e.source_version = static_cast<std::uint8_t>(a.out.source_version);
    box_entity(a.out, EntityType(std::move(e)));
}

NonGraphicalObject keep_unknown_object(ObjectReadArgs& a) {
    UnknownObject o;
    o.name = a.context.classes ? class_name_for_type(*a.context.classes, a.entry.raw_type)
                               : "DWG_OBJ_" + std::to_string(static_cast<std::int16_t>(a.entry.raw_type));
    o.source.source_bytes = a.reader.copy_record_bytes();
    o.source.handle_stream_bits = a.reader.handle_stream_bits;
    o.source.source_version = static_cast<std::uint8_t>(a.out.source_version);
    o.handle = a.entry.handle;
    o.owner_handle = a.common.owner;
    return o;
}

// A proxy entity whose data carries a registered-class payload is that
// class's entity (the wrapped form); any other stays a proxy entity.
void visit_extended_entity(RecordHandleCodec& c, EntityType& e) {
    ExtendedEntity* x = e.get_if<ExtendedEntity>();
    if (!x) return;
    if (auto* q = std::get_if<ProxyEntity>(&x->data.value)) {
        proxy_fields(c, q->proxy_class_id, q->proxy_text, q->drawing_format, q->maintenance_version,
                     q->original_data_is_dxf, q->proxy_data, q->string_data, q->object_references);
        return;
    }
    visit_named_entity(c, *x);
}

void visit_proxy_object(RecordHandleCodec& c, NonGraphicalObject& o) {
    ProxyObject& p = *o.get_if<ProxyObject>();
    visit_object_frame(c, p);
    proxy_fields(c, p.class_id, p.proxy_text, p.version, p.maintenance_version, p.from_dxf, p.data, p.string_data,
                 p.object_references);
}

void visit_wrapped_object(RecordHandleCodec& c, NonGraphicalObject& o) {
    WrappedObject& x = *o.get_if<WrappedObject>();
    visit_object_frame(c, x);
    wrapped_record_fields(c, x.data, x.object_references);
}

void visit_unknown_object(RecordHandleCodec& c, NonGraphicalObject& o) { visit_object_frame(c, *o.get_if<UnknownObject>()); }

void read_proxy_entity(EntityReadArgs& a) {
    ProxyEntity p;
    proxy_fields(a.c, p.proxy_class_id, p.proxy_text, p.drawing_format, p.maintenance_version,
                 p.original_data_is_dxf, p.proxy_data, p.string_data, p.object_references);
    ExtendedEntity e;
    e.common = std::move(a.common);
    if (std::optional<RegisteredClass> r = find_registered_class(p.proxy_data)) {
        WrappedRecord w;
        w.dxf_name = std::move(r->dxf_name);
        w.class_name = std::move(r->class_name);
        w.values = std::move(r->values);
        w.data = std::move(r->data);
        w.object_references = std::move(p.object_references);
        e.data.value = std::move(w);
    } else {
        e.data.value = std::move(p);
    }
    box_entity(a.out, EntityType(std::move(e)));
}

// A proxy object whose data carries a registered-class payload becomes a
// WrappedObject of that class; its text, versions, flag and string bits
// belonged to the proxy and are dropped.
std::optional<NonGraphicalObject> read_proxy_object(ObjectReadArgs& a) {
    ProxyObject p;
    proxy_fields(a.c, p.class_id, p.proxy_text, p.version, p.maintenance_version, p.from_dxf, p.data, p.string_data,
                 p.object_references);
    p.handle = a.entry.handle;
    p.owner_handle = a.common.owner;
    p.links.reactors = a.common.reactors;
    p.links.xdictionary = a.common.xdictionary;
    if (std::optional<RegisteredClass> r = find_registered_class(p.data)) {
        WrappedObject w;
        w.dxf_name = std::move(r->dxf_name);
        w.class_name = std::move(r->class_name);
        w.values = std::move(r->values);
        w.data = std::move(r->data);
        w.object_references = std::move(p.object_references);
        w.handle = p.handle;
        w.owner_handle = p.owner_handle;
        w.links = std::move(p.links);
        return NonGraphicalObject(std::move(w));
    }
    return NonGraphicalObject(std::move(p));
}

namespace {

// The object classes of other applications whose records are kept wrapped,
// by upper-cased DXF name.
constexpr std::string_view kWrapperObjectClasses[] = {"NPOCOLLECTION",   "MCDBCONTAINER2",
                                                      "XREFPANELOBJECT", "EXACXREFPANELOBJECT",
                                                      "ACAD_PROXY_OBJECT_WRAPPER", "AEC_REFEDIT_STATUS_TRACKER"};

}  // namespace

std::span<const std::string_view> wrapper_object_classes() { return kWrapperObjectClasses; }

namespace {

bool is_wrapper_object_class(std::string_view upper_dxf_name) {
    for (std::string_view n : kWrapperObjectClasses)
        if (n == upper_dxf_name) return true;
    return false;
}

}  // namespace

// The record is kept whole for its own version; other targets get its data
// bits and references under the same class.
std::optional<NonGraphicalObject> read_wrapper_class_object(ObjectReadArgs& a) {
    if (!is_wrapper_object_class(a.dxf_name)) return std::nullopt;
    WrappedObject w;
    w.dxf_name = a.dxf_name;
    if (a.context.classes) {
        const auto& names = a.context.classes->class_names_by_number;
        if (auto it = names.find(static_cast<std::int16_t>(a.entry.type_code)); it != names.end())
            w.class_name = it->second;
    }
    wrapped_record_fields(a.c, w.data, w.object_references);
    w.source.source_bytes = a.reader.copy_record_bytes();
    w.source.handle_stream_bits = a.reader.handle_stream_bits;
    w.source.source_version = static_cast<std::uint8_t>(a.out.source_version);
    w.handle = a.entry.handle;
    w.owner_handle = a.common.owner;
    w.links.reactors = a.common.reactors;
    w.links.xdictionary = a.common.xdictionary;
    return NonGraphicalObject(std::move(w));
}

// --- writing ---------------------------------------------------------------------

bool unknown_entity_writable(const ObjectWriter& w, const EntityType& e) {
    const UnknownEntity& u = *e.get_if<UnknownEntity>();
    return u.raw_record && !u.raw_record->empty() && source_bytes_fit(w, u.source_version) &&
           !copy_refused(w, u.common.handle);
}

void write_unknown_entity(ObjectWriter& w, const EntityType& e) {
    const UnknownEntity& u = *e.get_if<UnknownEntity>();
    copy_raw_record(w, u.common.handle, *u.raw_record, u.handle_stream_bits);
}

namespace {

// Inner kinds 84 and 85 keep their whole source record: it is copied back
// unchanged into a target of the version it came from.
template <class K>
bool kept_record_fits(const ObjectWriter& w, const K& k) {
    return !k.record_bytes.empty() && source_bytes_fit(w, k.source_version);
}

// The source record to copy for this target, or none.
const std::vector<std::uint8_t>* record_to_copy(const ObjectWriter& w, const ExtendedEntity& x,
                                                std::uint64_t& handle_stream_bits) {
    return std::visit(
        [&](const auto& k) -> const std::vector<std::uint8_t>* {
            using K = std::remove_cvref_t<decltype(k)>;
            // Records of another application's class are copied alike while
            // they carry nothing that was added after reading.
            if constexpr (std::is_same_v<K, LayoutPrintConfig> || std::is_same_v<K, FormatRecord> ||
                          std::is_same_v<K, WrappedRecord>) {
                if constexpr (std::is_same_v<K, WrappedRecord>)
                    if (!k.kept_pairs.empty()) return nullptr;
                if (!kept_record_fits(w, k) || copy_refused(w, x.common.handle)) return nullptr;
                handle_stream_bits = k.handle_stream_bits;
                return &k.record_bytes;
            }
            return nullptr;
        },
        x.data.value);
}

// A wrapped entity with named values of its registered class goes out as a
// proxy entity carrying them, its class and its data in a payload.
const WrappedRecord* carried_registered_class(const ExtendedEntity& x) {
    const auto* k = std::get_if<WrappedRecord>(&x.data.value);
    return k && !k->values.empty() ? k : nullptr;
}

// A record whose DXF-only references go into a payload of the writer's own
// making, with those references the target does not receive made null, as
// the record codec writes every other reference.
template <class Record>
Record with_received_references(ObjectWriter& w, Record record) {
    RecordWriteCodec c = record_codec(w);
    auto keep = [&](Handle& h, std::uint8_t, ReferenceTarget) { h = c.reference(h); };
    for_each_dxf_only_reference(record, HandleVisitor(keep));
    return record;
}

ExtendedEntity carrying_proxy_entity(const ExtendedEntity& x, const WrappedRecord& k) {
    ProxyEntity p;
    p.proxy_class_id = kProxyEntityCode;
    p.proxy_text = k.dxf_name;
    p.original_data_is_dxf = true;
    p.proxy_data = write_registered_class_payload(k.dxf_name, k.class_name, k.values, k.data);
    p.object_references = k.object_references;
    ExtendedEntity carrier;
    carrier.common = x.common;
    carrier.data.value = std::move(p);
    return carrier;
}

}  // namespace

bool extended_entity_writable(const ObjectWriter& w, const EntityType& e) {
    const ExtendedEntity& x = *e.get_if<ExtendedEntity>();
    if (carried_registered_class(x)) return true;
    std::uint64_t bits = 0;
    return record_to_copy(w, x, bits) != nullptr || named_entity_type_code(w, x).has_value();
}

void write_extended_entity(ObjectWriter& w, const EntityType& e) {
    const ExtendedEntity& x = *e.get_if<ExtendedEntity>();
    if (const WrappedRecord* k = carried_registered_class(x)) {
        const EntityType received = with_received_references(w, e);
        const ExtendedEntity& r = *received.get_if<ExtendedEntity>();
        write_proxy_entity(w, carrying_proxy_entity(r, std::get<WrappedRecord>(r.data.value)));
        return;
    }
    std::uint64_t bits = 0;
    if (const auto* bytes = record_to_copy(w, x, bits)) {
        copy_raw_record(w, x.common.handle, *bytes, bits);
        return;
    }
    write_named_entity(w, x);
}

void write_proxy_entity(ObjectWriter& w, const ExtendedEntity& x) {
    ProxyEntity q = std::get<ProxyEntity>(x.data.value);
    if (w.ctx.r2004_plus() && q.proxy_text.empty())
        if (const ClassRecord* c = find_class_by_number(w.doc().classes, static_cast<std::int16_t>(q.proxy_class_id)))
            q.proxy_text = c->dxf_name;
    write_entity_fields(w, kProxyEntityCode, x, [&](auto& c, const auto&) {
        proxy_fields(c, q.proxy_class_id, q.proxy_text, q.drawing_format, q.maintenance_version,
                     q.original_data_is_dxf, q.proxy_data, q.string_data, q.object_references);
    });
}

bool unknown_object_writable(const ObjectWriter& w, const NonGraphicalObject& o) {
    const UnknownObject& u = *o.get_if<UnknownObject>();
    if (u.name.starts_with("DWG_OBJ_106") || u.name.starts_with("DWG_OBJ_105")) return false;
    return !u.source.source_bytes.empty() && source_bytes_fit(w, u.source.source_version) &&
           !copy_refused(w, u.handle);
}

void write_unknown_object(ObjectWriter& w, const NonGraphicalObject& o) {
    const UnknownObject& u = *o.get_if<UnknownObject>();
    copy_raw_record(w, u.handle, u.source.source_bytes, u.source.handle_stream_bits);
}

void write_proxy_object(ObjectWriter& w, const NonGraphicalObject& o) {
    ProxyObject p = *o.get_if<ProxyObject>();
    if (w.ctx.r2004_plus() && p.proxy_text.empty()) {
        for (const auto& [key, c] : w.doc().classes)
            if (c.class_number == static_cast<std::int16_t>(p.class_id)) {
                p.proxy_text = c.dxf_name;
                break;
            }
    }
    write_common_object_data(w, kProxyObjectCode, p.handle, p.owner_handle, p.links.reactors, p.links.xdictionary,
                             std::nullopt, false);
    RecordWriteCodec c = record_codec(w);
    proxy_fields(c, p.class_id, p.proxy_text, p.version, p.maintenance_version, p.from_dxf, p.data, p.string_data,
                 p.object_references);
    finish_object_record(w, p.handle);
}

namespace {

bool copies_source_bytes(const ObjectWriter& w, const WrappedObject& x) {
    return x.values.empty() && x.kept_pairs.empty() && !x.source.source_bytes.empty() &&
           source_bytes_fit(w, x.source.source_version) && !copy_refused(w, x.handle);
}

}  // namespace

// A wrapped object goes back as its source record where that fits; as a
// proxy object carrying its class in a registered-class payload when it
// has named values or when the drawing has no class to write it under;
// otherwise under its class's number with its own data bits.
bool wrapped_object_writable(const ObjectWriter& w, const NonGraphicalObject& o) {
    const WrappedObject& x = *o.get_if<WrappedObject>();
    if (copies_source_bytes(w, x)) return true;
    // Pairs kept from a DXF file have no DWG form yet.
    return x.kept_pairs.empty();
}

void write_wrapped_object(ObjectWriter& w, const NonGraphicalObject& o) {
    const WrappedObject& x = *o.get_if<WrappedObject>();
    if (copies_source_bytes(w, x)) {
        copy_raw_record(w, x.handle, x.source.source_bytes, x.source.handle_stream_bits);
        return;
    }
    const std::optional<std::uint16_t> class_code = output_class_number(w, x.dxf_name);
    if (x.values.empty() && class_code) {
        write_common_object_data(w, *class_code, x.handle, x.owner_handle, x.links.reactors, x.links.xdictionary,
                                 std::nullopt, false);
        RecordWriteCodec c = record_codec(w);
        wrapped_record_fields(c, x.data, x.object_references);
        finish_object_record(w, x.handle);
        return;
    }
    ProxyObject p;
    p.handle = x.handle;
    p.owner_handle = x.owner_handle;
    p.links = x.links;
    p.class_id = kProxyObjectCode;
    p.proxy_text = x.dxf_name;
    p.from_dxf = true;
    const NonGraphicalObject received = with_received_references(w, o);
    p.data = write_registered_class_payload(x.dxf_name, x.class_name, received.get_if<WrappedObject>()->values, x.data);
    p.object_references = x.object_references;
    write_proxy_object(w, NonGraphicalObject(std::move(p)));
}

// --- copied records -----------------------------------------------------------------

std::optional<CopiedRecord> copied_source_record(const ObjectWriter& w, const EntityType& e) {
    if (const auto* u = e.get_if<UnknownEntity>()) {
        if (!unknown_entity_writable(w, e)) return std::nullopt;
        return CopiedRecord{u->common.handle, *u->raw_record, u->handle_stream_bits};
    }
    if (const auto* x = e.get_if<ExtendedEntity>()) {
        if (carried_registered_class(*x)) return std::nullopt;
        std::uint64_t bits = 0;
        if (const auto* bytes = record_to_copy(w, *x, bits)) return CopiedRecord{x->common.handle, *bytes, bits};
    }
    return std::nullopt;
}

bool may_copy_source_record(const EntityType& e) { return e.is<UnknownEntity>() || e.is<ExtendedEntity>(); }

std::optional<CopiedRecord> copied_source_record(const ObjectWriter& w, const NonGraphicalObject& o) {
    if (const auto* u = o.get_if<UnknownObject>()) {
        if (!unknown_object_writable(w, o)) return std::nullopt;
        return CopiedRecord{u->handle, u->source.source_bytes, u->source.handle_stream_bits};
    }
    if (const auto* x = o.get_if<WrappedObject>()) {
        if (!copies_source_bytes(w, *x)) return std::nullopt;
        return CopiedRecord{x->handle, x->source.source_bytes, x->source.handle_stream_bits};
    }
    if (const auto* x = o.get_if<XRecord>()) {
        if (x->changed || x->source.source_bytes.empty() || !source_bytes_fit(w, x->source.source_version) ||
            copy_refused(w, x->handle))
            return std::nullopt;
        return CopiedRecord{x->handle, x->source.source_bytes, x->source.handle_stream_bits};
    }
    if (const auto* k = o.get_if<NamedObject>()) {
        const auto* d = std::get_if<DocumentOptions>(&k->kind);
        if (!d || d->source_bytes.empty() || !source_bytes_fit(w, d->source_version) || copy_refused(w, k->handle) ||
            !object_is_writable(w, o))
            return std::nullopt;
        return CopiedRecord{k->handle, d->source_bytes, d->handle_stream_bits};
    }
    return std::nullopt;
}

namespace {

// The bytes of a copied record framed as the one record of a section, as
// the writer will frame them, and read as a record of the writer's format.
Result<FramedRecord> frame_copied_record(const ObjectWriter& w, const CopiedRecord& r) {
    std::vector<std::uint8_t> framed;
    framed.reserve(r.bytes.size() + 12);
    append_ms_size(framed, r.bytes.size());
    if (w.family >= FormatFamily::AC24) append_mc_size(framed, r.handle_stream_bits);
    framed.insert(framed.end(), r.bytes.begin(), r.bytes.end());
    framed.resize(framed.size() + 2, 0);  // the CRC, not read
    ObjectSectionContext section;
    section.data = share_bytes(std::move(framed));
    section.family = w.family;
    section.version = w.version;
    section.encoding = w.ctx.encoding;
    return read_object_record(section, 0);
}

// The handles a framed copy's handle stream stores (see
// `copied_record_references`).
std::vector<Handle> framed_record_references(const ObjectWriter& w, const FramedRecord& record) {
    std::vector<Handle> out;
    ObjectReader reader = record.reader;
    const RecordStart start = read_handle_and_extended_data(w.family, reader, record.type);
    BitReader& handles = reader.handle_reader();
    // A reference takes at least one byte: the stream's last bits, fewer
    // than eight, are padding.
    while (handles.remaining_bits() > 7) {
        const std::uint64_t before = handles.remaining_bits();
        const Handle h = handles.read_handle_reference_with_code(start.handle).handle;
        if (handles.remaining_bits() >= before) break;
        if (h != 0) out.push_back(h);
    }
    return out;
}

// The owner a framed entity copy stores (see `copied_entity_owner`).
std::optional<Handle> framed_entity_owner(const ObjectWriter& w, const FramedRecord& record) {
    ObjectReader reader = record.reader;
    (void)read_handle_and_extended_data(w.family, reader, record.type);
    RecordReadCodec c(reader, w.ctx);
    EntityCommonFields f;
    common_entity_head(c, f);
    if (reader.main.is_past_end() || reader.handle_reader().is_past_end()) return std::nullopt;
    const HeaderVariables& h = w.doc().header;
    return f.entity_mode == 2 ? h.model_space_block_handle : f.entity_mode == 1 ? h.paper_space_block_handle : f.owner;
}

}  // namespace

std::vector<Handle> copied_record_references(const ObjectWriter& w, const CopiedRecord& r) {
    // The oldest layout keeps no handle stream of its own: its references
    // lie among the data, where only the kind's fields find them.
    if (w.family == FormatFamily::AC12) return {};
    const auto record = frame_copied_record(w, r);
    return record ? framed_record_references(w, *record) : std::vector<Handle>{};
}

std::optional<Handle> copied_entity_owner(const ObjectWriter& w, const CopiedRecord& r) {
    if (w.family == FormatFamily::AC12) return std::nullopt;
    const auto record = frame_copied_record(w, r);
    return record ? framed_entity_owner(w, *record) : std::nullopt;
}

CopiedEntityFacts copied_entity_facts(const ObjectWriter& w, const CopiedRecord& r) {
    if (w.family == FormatFamily::AC12) return {};
    const auto record = frame_copied_record(w, r);
    if (!record) return {};
    return {framed_record_references(w, *record), framed_entity_owner(w, *record)};
}

}  // namespace tessark
