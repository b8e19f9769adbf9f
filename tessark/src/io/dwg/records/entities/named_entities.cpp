#include "io/dwg/records/entities/named_entities.hpp"

#include <array>
#include <string_view>
#include <type_traits>

#include "document/unicode_upper.hpp"
#include "io/dwg/records/entities/named_entity_fields.hpp"
#include "io/dwg/records/entities/text_bodies.hpp"
#include "io/dwg/records/kept_records.hpp"
#include "io/dwg/records/record_type_codes.hpp"

namespace tessark {

namespace {

constexpr std::uint16_t kOleFrameCode = 43;

// The inner kinds have no version of their own: a target takes them while
// its drawing has their class.
constexpr DwgVersion kEveryVersion = DwgVersion::AC1012;

const RecordLookups& lookups_of(const EntityReadArgs& a) {
    static const RecordLookups kEmpty;
    return a.context.lookups ? *a.context.lookups : kEmpty;
}

Handle text_style_entry(const ObjectWriter& w, std::string_view name) {
    if (name.empty()) return 0;
    const TextStyle* s = w.doc().text_styles.get(name);
    return s ? s->handle : 0;
}

// --- the members -------------------------------------------------------------

struct CameraMember {
    using Model = Camera;
    static constexpr std::string_view class_name = "CAMERA";
    static constexpr DwgVersion first_version = kEveryVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        camera_fields(c, k);
    }
};

struct SectionObjectMember {
    using Model = SectionObject;
    static constexpr std::string_view class_name = "SECTIONOBJECT";
    static constexpr DwgVersion first_version = kEveryVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        section_object_fields(c, k);
    }
};

struct ArcAlignedTextMember {
    using Model = ArcAlignedText;
    static constexpr std::string_view class_name = "ARCALIGNEDTEXT";
    static constexpr DwgVersion first_version = kEveryVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        arc_aligned_text_fields(c, k);
    }
};

// The style: read as its handle with the name of that style ("Standard"
// for a handle that names none); written as the stored handle, else the
// entry of the stored name.
struct RTextMember {
    using Model = RText;
    static constexpr std::string_view class_name = "RTEXT";
    static constexpr DwgVersion first_version = kEveryVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env& env) {
        if constexpr (C::kReading) {
            rtext_fields(c, k, k.style_handle);
            const auto& names = lookups_of(env.args).text_style_names;
            const auto it = names.find(k.style_handle);
            k.style_name = it != names.end() ? it->second : std::string("Standard");
        } else if constexpr (visits_handles<C>) {
            rtext_fields(c, k, k.style_handle);
        } else {
            Handle style = k.style_handle != 0 ? k.style_handle : text_style_entry(env, k.style_name);
            rtext_fields(c, k, style);
        }
    }
};

// The multi-line text of a position marker as it is written: the stored
// one, or one made from the marker's text, position and size.
MTextFields position_marker_text(const ObjectWriter& w, const GeoPositionMarker& g) {
    MText m;
    if (g.mtext) {
        m = *g.mtext;
    } else {
        m = new_mtext();
        m.contents = g.notes;
        m.insertion_point = g.position;
        m.normal = {0, 0, 1};
        m.rotation = 0.0;
        m.text_height = g.radius;
        m.style_name = "STANDARD";
    }
    return mtext_to_fields(m, text_style_entry(w, m.style_name));
}

// The marker, then its multi-line text when the bit says one follows. The
// text is held as a whole multi-line text entity; a record whose text fields
// that entity does not give back (its reduced entity header, say) is not
// taken. A marker read under "GEOPOSITIONMARKER" keeps that class.
struct GeoPositionMarkerMember {
    using Model = GeoPositionMarker;
    static constexpr std::string_view class_name = "POSITIONMARKER";
    static constexpr std::array<std::string_view, 1> read_names = {"GEOPOSITIONMARKER"};
    static constexpr DwgVersion first_version = kEveryVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env& env) {
        const bool full_background = c.ctx().version >= DwgVersion::AC1032;
        if constexpr (C::kReading) {
            bool has_text = false;
            position_marker_fields(c, k, has_text);
            k.flag_2 = has_text;
            if (!has_text) return;
            MTextFields f;
            embedded_mtext_fields(c, f, full_background);
            k.mtext = build_embedded_mtext(lookups_of(env.args).text_style_names, f.text);
            if (!(mtext_to_fields(*k.mtext, f.text.style_handle) == f)) env.exact = false;
        } else if constexpr (visits_handles<C>) {
            // The text's style is written as the entry of its name: the
            // model holds no reference there.
            bool has_text = k.flag_2 || k.mtext.has_value();
            position_marker_fields(c, k, has_text);
        } else {
            bool has_text = k.flag_2 || k.mtext.has_value();
            position_marker_fields(c, k, has_text);
            if (has_text) {
                const MTextFields text = position_marker_text(env, k);
                embedded_mtext_fields(c, text, full_background);
            }
        }
    }
};

struct CoordinationModelMember {
    using Model = CoordinationModel;
    static constexpr std::string_view class_name = "COORDINATION_MODEL";
    static constexpr std::array<std::string_view, 1> read_names = {"NAVISWORKSMODEL"};
    static constexpr DwgVersion first_version = kEveryVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        coordination_model_fields(c, k);
    }
};

struct PointCloudMember {
    using Model = PointCloud;
    static constexpr std::string_view class_name = "ACDBPOINTCLOUD";
    static constexpr std::array<std::string_view, 1> read_names = {"POINTCLOUD"};
    static constexpr DwgVersion first_version = kEveryVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        point_cloud_fields(c, k);
    }
};

struct PointCloudExMember {
    using Model = PointCloudEx;
    static constexpr std::string_view class_name = "ACDBPOINTCLOUDEX";
    static constexpr std::array<std::string_view, 1> read_names = {"POINTCLOUDEX"};
    static constexpr DwgVersion first_version = kEveryVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        point_cloud_ex_fields(c, k);
    }
};

// Read with its source record, which is copied back into a target of its
// own version; other targets get its two values.
struct LayoutPrintConfigMember {
    using Model = LayoutPrintConfig;
    static constexpr std::string_view class_name = "LAYOUTPRINTCONFIG";
    static constexpr std::array<std::string_view, 1> read_names = {"CACLAYOUTPRINTCONFIG"};
    static constexpr DwgVersion first_version = kEveryVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env& env) {
        layout_print_config_fields(c, k);
        if constexpr (C::kReading) {
            k.record_bytes = env.args.reader.copy_record_bytes();
            k.handle_stream_bits = env.args.reader.handle_stream_bits;
            k.source_version = static_cast<std::uint8_t>(env.args.out.source_version);
        }
    }
};

// Only written by the row, with no body: what its records hold is not
// described, so a record is read whole (`read_wrapped_entity_record`) and
// copied back into its own version.
struct FormatRecordMember {
    using Model = FormatRecord;
    static constexpr std::string_view class_name = "FORMAT";
    static constexpr std::array<std::string_view, 1> read_names = {"MCSDBOBJECTFORMAT"};
    static constexpr DwgVersion first_version = kEveryVersion;
    static constexpr bool readable = false;
    template <class C, class K, class Env>
    static void fields(C&, K&, Env&) {}
};

// The class names of the parameter and grip entities, by sub-kind − 57.
constexpr std::array<std::string_view, 15> kBlockParameterEntityClasses = {
    "ALIGNMENTPARAMETERENTITY", "BASEPOINTPARAMETERENTITY", "FLIPPARAMETERENTITY",
    "LINEARPARAMETERENTITY",    "POINTPARAMETERENTITY",     "ROTATIONPARAMETERENTITY",
    "VISIBILITYPARAMETERENTITY", "XYPARAMETERENTITY",       "BLOCKANGULARCONSTRAINTPARAMETERENTITY",
    "FLIPGRIPENTITY",           "LINEARGRIPENTITY",         "POLARGRIPENTITY",
    "ROTATIONGRIPENTITY",       "VISIBILITYGRIPENTITY",     "XYGRIPENTITY"};

constexpr std::uint8_t kFirstBlockParameterEntity = 57;
constexpr std::uint8_t kAngularConstraintParameterEntity = 65;

// One parameter or grip entity class. The angular constraint parameter
// entity holds its parameter; the other kinds' bodies are not described:
// they are kept as read and written back into a target that stores texts
// as the source did (both before AC1021, or both from AC1021 on); another
// target gets the bare kind.
template <std::uint8_t Kind>
struct BlockParameterEntityMember {
    using Model = BlockParameterEntity;
    static constexpr std::string_view class_name = kBlockParameterEntityClasses[Kind - kFirstBlockParameterEntity];
    static constexpr DwgVersion first_version = kEveryVersion;
    static bool holds(const Model& k) { return k.kind == Kind; }
    static void start(Model& k) { k.kind = Kind; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env& env) {
        if constexpr (Kind == kAngularConstraintParameterEntity) {
            if constexpr (C::kReading) {
                angular_constraint_parameter_fields(c, k.angular_constraint.emplace());
            } else if constexpr (visits_handles<C>) {
                if (k.angular_constraint) angular_constraint_parameter_fields(c, *k.angular_constraint);
            } else {
                const BlockAngularConstraintParameter none;
                angular_constraint_parameter_fields(c, k.angular_constraint ? *k.angular_constraint : none);
            }
        } else if constexpr (C::kReading) {
            record_rest_fields(c, k.rest);
            k.source_version.stored = static_cast<std::uint8_t>(env.args.out.source_version);
        } else {
            const bool texts_alike =
                k.source_version.stored &&
                (static_cast<DwgVersion>(*k.source_version.stored) >= DwgVersion::AC1021) == c.ctx().r2007_plus();
            if (texts_alike) record_rest_fields(c, k.rest);
        }
    }
};

using F = ExtendedEntityFamily;

constexpr NamedEntityRow kNamedEntityRows[] = {
    family_row<F, CameraMember>(),
    family_row<F, SectionObjectMember>(),
    family_row<F, ArcAlignedTextMember>(),
    family_row<F, RTextMember>(),
    family_row<F, GeoPositionMarkerMember>(),
    family_row<F, CoordinationModelMember>(),
    family_row<F, PointCloudMember>(),
    family_row<F, PointCloudExMember>(),
    family_row<F, LayoutPrintConfigMember>(),
    family_row<F, FormatRecordMember>(),
    family_row<F, BlockParameterEntityMember<57>>(),
    family_row<F, BlockParameterEntityMember<58>>(),
    family_row<F, BlockParameterEntityMember<59>>(),
    family_row<F, BlockParameterEntityMember<60>>(),
    family_row<F, BlockParameterEntityMember<61>>(),
    family_row<F, BlockParameterEntityMember<62>>(),
    family_row<F, BlockParameterEntityMember<63>>(),
    family_row<F, BlockParameterEntityMember<64>>(),
    family_row<F, BlockParameterEntityMember<65>>(),
    family_row<F, BlockParameterEntityMember<66>>(),
    family_row<F, BlockParameterEntityMember<67>>(),
    family_row<F, BlockParameterEntityMember<68>>(),
    family_row<F, BlockParameterEntityMember<69>>(),
    family_row<F, BlockParameterEntityMember<70>>(),
    family_row<F, BlockParameterEntityMember<71>>(),
};

// The class names a class-numbered record is stored under: its class's DXF
// name and program class name, upper-cased.
std::pair<std::string, std::string> record_class_names(const EntityReadArgs& a) {
    if (!a.context.classes) return {};
    const auto number = static_cast<std::int16_t>(a.entry.raw_type);
    if (number < 500) return {};
    std::pair<std::string, std::string> out;
    const RecordClassMaps& classes = *a.context.classes;
    if (auto it = classes.class_dxf_names_by_number.find(number); it != classes.class_dxf_names_by_number.end())
        out.first = to_upper_full(it->second);
    if (auto it = classes.class_names_by_number.find(number); it != classes.class_names_by_number.end())
        out.second = to_upper_full(it->second);
    return out;
}

// The entity classes of other applications whose records are kept wrapped,
// by program class name (exact): their data bits and references go into
// every target, their whole record back into its own version.
constexpr std::string_view kWrappedEntityClasses[] = {"AcDbProxyEntityWrapper", "PtDbWall",
                                                      "mcsDbObject",            "mcsDbObjectLevelMark",
                                                      "mcsDbObjectNotePosition", "mcsDbObjectRelationMark"};
// The format record, kept as its whole record.
constexpr std::string_view kFormatRecordClass = "mcsDbObjectFormat";

bool is_wrapped_entity_class(std::string_view program_class) {
    for (std::string_view n : kWrappedEntityClasses)
        if (n == program_class) return true;
    return false;
}

// A record of a wrapped entity class or of the format record's class into
// an extended entity; false, with nothing added, for any other class.
bool read_wrapped_entity_record(EntityReadArgs& a) {
    const auto number = static_cast<std::int16_t>(a.entry.raw_type);
    if (!a.context.classes || number < 500) return false;
    const RecordClassMaps& classes = *a.context.classes;
    const auto program = classes.class_names_by_number.find(number);
    if (program == classes.class_names_by_number.end()) return false;
    const std::string& program_class = program->second;
    ExtendedEntity e;
    if (program_class == kFormatRecordClass) {
        FormatRecord k;
        k.record_bytes = a.reader.copy_record_bytes();
        k.handle_stream_bits = a.reader.handle_stream_bits;
        k.source_version = static_cast<std::uint8_t>(a.out.source_version);
        e.data.value = std::move(k);
    } else if (is_wrapped_entity_class(program_class)) {
        WrappedRecord k;
        const auto dxf = classes.class_dxf_names_by_number.find(number);
        k.dxf_name = dxf != classes.class_dxf_names_by_number.end() && !dxf->second.empty() ? dxf->second
                                                                                            : program_class;
        k.class_name = program_class;
        wrapped_record_fields(a.c, k.data, k.object_references);
        k.record_bytes = a.reader.copy_record_bytes();
        k.handle_stream_bits = a.reader.handle_stream_bits;
        k.source_version = static_cast<std::uint8_t>(a.out.source_version);
        e.data.value = std::move(k);
    } else {
        return false;
    }
    e.common = std::move(a.common);
    box_entity(a.out, EntityType(std::move(e)));
    return true;
}

}  // namespace

std::span<const NamedEntityRow> named_entity_rows() { return kNamedEntityRows; }

const NamedEntityRow* named_entity_row_for_class(std::string_view upper_dxf_name, std::string_view upper_class_name) {
    const std::span<const NamedEntityRow> rows = named_entity_rows();
    if (const NamedEntityRow* r = family_row_for_name(rows, upper_dxf_name)) return r;
    return family_row_for_name(rows, upper_class_name);
}

bool read_named_entity_record(EntityReadArgs& a) {
    if (read_wrapped_entity_record(a)) return true;
    const auto [dxf_name, class_name] = record_class_names(a);
    const NamedEntityRow* row = named_entity_row_for_class(dxf_name, class_name);
    if (!row || !row->read) return false;
    NamedEntityReading reading{a};
    ExtendedEntityData data;
    row->read(a.c, reading, data.value);
    if (!reading.exact || !record_read_exactly(a.c)) return false;
    ExtendedEntity e;
    e.common = std::move(a.common);
    e.data = std::move(data);
    // Written again under the class it was read under.
    if (row->reads_name(dxf_name) && dxf_name != row->class_name) e.class_name = dxf_name;
    box_entity(a.out, EntityType(std::move(e)));
    return true;
}

std::optional<std::uint16_t> named_entity_type_code(const ObjectWriter& w, const ExtendedEntity& e) {
    const ExtendedEntityData::Value& v = e.data.value;
    if (std::holds_alternative<ProxyEntity>(v)) return kProxyEntityCode;
    if (std::holds_alternative<OleFrame>(v)) return kOleFrameCode;
    if (const auto* k = std::get_if<WrappedRecord>(&v)) {
        // Pairs kept from a registered class go out as a proxy entity, whose
        // payload this writer does not build.
        if (!k->kept_pairs.empty() || k->dxf_name.empty()) return std::nullopt;
        return output_class_number(w, k->dxf_name);
    }
    // A point cloud's record goes on past its source files (an extended
    // one's past its croppings) with what the fields do not describe: the
    // record is complete only with that rest kept from its source record
    // (one read from DXF has none).
    if (const auto* k = std::get_if<PointCloud>(&v); k && !k->source_file_names.empty() && !k->rest.stored)
        return std::nullopt;
    if (const auto* k = std::get_if<PointCloudEx>(&v); k && !k->clip_boundaries.empty() && !k->rest.stored)
        return std::nullopt;
    const NamedEntityRow* row = family_row_of(named_entity_rows(), v);
    if (!row || w.version < row->first_version) return std::nullopt;
    if (!e.class_name.empty() && row->reads_name(e.class_name))
        if (const auto code = output_class_number(w, e.class_name)) return code;
    return output_class_number(w, row->class_name);
}

void write_named_entity(ObjectWriter& w, const ExtendedEntity& e) {
    const auto code = named_entity_type_code(w, e);
    if (!code) return;
    const ExtendedEntityData::Value& v = e.data.value;
    if (std::holds_alternative<ProxyEntity>(v)) {
        write_proxy_entity(w, e);
        return;
    }
    write_common_entity_data(w, *code, e.common);
    RecordWriteCodec c = record_codec(w);
    if (const auto* frame = std::get_if<OleFrame>(&v)) {
        ole_frame_fields(c, *frame);
    } else if (const auto* k = std::get_if<WrappedRecord>(&v)) {
        wrapped_record_fields(c, k->data, k->object_references);
    } else {
        family_row_of(named_entity_rows(), v)->write(c, w, v);
    }
    finish_object_record(w, e.common.handle);
}

void visit_named_entity(RecordHandleCodec& c, ExtendedEntity& e) {
    ExtendedEntityData::Value& v = e.data.value;
    if (auto* frame = std::get_if<OleFrame>(&v)) {
        ole_frame_fields(c, *frame);
    } else if (auto* k = std::get_if<WrappedRecord>(&v)) {
        wrapped_record_fields(c, k->data, k->object_references);
    } else if (const NamedEntityRow* row = family_row_of(named_entity_rows(), v)) {
        row->visit(c, v);
    }
}

void read_ole_frame(EntityReadArgs& a) {
    OleFrame frame;
    ole_frame_fields(a.c, frame);
    if (!record_read_exactly(a.c)) {
        keep_unknown_entity(a);
        return;
    }
    ExtendedEntity e;
    e.common = std::move(a.common);
    e.data.value = std::move(frame);
    box_entity(a.out, EntityType(std::move(e)));
}

}  // namespace tessark
