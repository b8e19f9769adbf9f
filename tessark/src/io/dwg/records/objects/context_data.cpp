/*
 * Reads, writes and visits the references of object context data through one table of rows, each
 * built from a member struct that ties a model type to a class name and a field description.
 * Reading picks its row by the record's class name, while writing, visiting and the class name
 * query pick it from the model held in `kind`. In each direction the shared head fields are
 * handled before the row's body, and that order must stay the same for a record to survive a round
 * trip. Scale handles met while reading are also filed in the read output, even for records that
 * yield no object.
 */
#include "io/dwg/records/objects/context_data.hpp"

#include <array>
#include <optional>
#include <string_view>

#include "io/dwg/records/entities/multileader_bodies.hpp"
#include "io/dwg/records/objects/context_data_fields.hpp"
#include "io/dwg/records/objects/object_families.hpp"

namespace tessark {

namespace {

using ContextDataRow = FamilyRow<ObjectContextDataFamily>;

// The kinds have no version of their own: a target takes them while its
// drawing has their class.
constexpr DwgVersion kEveryContextVersion = DwgVersion::AC1012;

// --- the members -------------------------------------------------------------

struct AnnotationScaleMember {
    using Model = AnnotationScaleContext;
    // One string serves both directions: `family_row_for_name` matches it against the record's
    // class name, and the writer looks up the output's class number with it. A changed letter
    // would lose the kind both ways.
    static constexpr std::string_view class_name = "ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS";
    static constexpr DwgVersion first_version = kEveryContextVersion;
    // Empty because this kind stores nothing beyond the head fields, which the callers handle
    // before the row is used.
    template <class C, class K, class Env>
    static void fields(C&, K&, Env&) {}
};

struct BlockReferenceMember {
    using Model = BlockReferenceContext;
    static constexpr std::string_view class_name = "ACDB_BLKREFOBJECTCONTEXTDATA_CLASS";
    static constexpr DwgVersion first_version = kEveryContextVersion;
    // `K` is a template parameter because reading fills a mutable context while writing passes a
    // const one; a single body has to compile for both.
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env& env) {
        block_reference_context_fields(c, k, env);
    }
};

struct TextMember {
    using Model = TextContext;
    static constexpr std::string_view class_name = "ACDB_TEXTOBJECTCONTEXTDATA_CLASS";
    static constexpr DwgVersion first_version = kEveryContextVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env& env) {
        text_context_fields(c, k, env);
    }
};

struct MTextMember {
    using Model = MTextContext;
    static constexpr std::string_view class_name = "ACDB_MTEXTOBJECTCONTEXTDATA_CLASS";
    static constexpr DwgVersion first_version = kEveryContextVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env& env) {
        mtext_context_fields(c, k, env);
    }
};

// The six dimension classes, in the order of `DimensionContextClass`.
constexpr std::array<std::string_view, kDimensionContextClassCount> kDimensionContextClasses = {
    "ACDB_ALDIMOBJECTCONTEXTDATA_CLASS",  "ACDB_ANGDIMOBJECTCONTEXTDATA_CLASS",
    "ACDB_DMDIMOBJECTCONTEXTDATA_CLASS",  "ACDB_RADIMOBJECTCONTEXTDATA_CLASS",
    "ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS", "ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS"};

// One dimension class: the context keeps the class it was read under and
// is written under it again.
template <DimensionContextClass Class>
struct DimensionMember {
    using Model = DimensionContext;
    // The enumerator's value is the index into the name table, so reordering either the enum or
    // the table would pair a dimension class with another class's name without a compile error.
    static constexpr std::string_view class_name = kDimensionContextClasses[static_cast<std::size_t>(Class)];
    static constexpr DwgVersion first_version = kEveryContextVersion;
    // All six dimension rows share one model type, so the type alone can't tell them apart; this
    // test on the stored class does.
    static bool holds(const Model& k) { return k.dimension_class == Class; }
    // Stores the row's class in the context. The class comes from the record's class name and not
    // from its fields, so without this a context could later match another dimension row in
    // `holds`.
    static void start(Model& k) { k.dimension_class = Class; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env& env) {
        dimension_context_fields(c, k, env);
    }
};

// The multi-leader's annotation context, in the object form of the one
// description the multi-leader entity uses too.
struct MultiLeaderMember {
    using Model = MultiLeaderContext;
    static constexpr std::string_view class_name = "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS";
    static constexpr DwgVersion first_version = kEveryContextVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        multileader_context_fields(c, k, MultiLeaderContextForm::Object);
    }
};

struct MTextAttributeMember {
    using Model = MTextAttributeContext;
    static constexpr std::string_view class_name = "ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS";
    static constexpr DwgVersion first_version = kEveryContextVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env& env) {
        mtext_attribute_context_fields(c, k, env);
    }
};

struct LeaderMember {
    using Model = LeaderContext;
    static constexpr std::string_view class_name = "ACDB_LEADEROBJECTCONTEXTDATA_CLASS";
    static constexpr DwgVersion first_version = kEveryContextVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env& env) {
        leader_context_fields(c, k, env);
    }
};

struct ToleranceMember {
    using Model = ToleranceContext;
    // The class name says FCF where the model says tolerance; the string is what gets matched, so
    // the two are not to be aligned.
    static constexpr std::string_view class_name = "ACDB_FCFOBJECTCONTEXTDATA_CLASS";
    static constexpr DwgVersion first_version = kEveryContextVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env& env) {
        tolerance_context_fields(c, k, env);
    }
};

struct HatchScaleMember {
    using Model = HatchScaleContext;
    // This name and the hatch view one have no OBJECT before CONTEXTDATA, unlike the other rows.
    static constexpr std::string_view class_name = "ACDB_HATCHSCALECONTEXTDATA_CLASS";
    static constexpr DwgVersion first_version = kEveryContextVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env& env) {
        hatch_scale_context_fields(c, k, env);
    }
};

struct HatchViewMember {
    using Model = HatchViewContext;
    static constexpr std::string_view class_name = "ACDB_HATCHVIEWCONTEXTDATA_CLASS";
    static constexpr DwgVersion first_version = kEveryContextVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env& env) {
        hatch_view_context_fields(c, k, env);
    }
};

using ContextFamily = ObjectContextDataFamily;

// A kind is read and written only if it has a row here. Without one, reading keeps just the scale
// reference and returns no object, and writing emits nothing.
constexpr ContextDataRow kContextDataRows[] = {
    family_row<ContextFamily, AnnotationScaleMember>(),
    family_row<ContextFamily, BlockReferenceMember>(),
    family_row<ContextFamily, TextMember>(),
    family_row<ContextFamily, MTextMember>(),
    family_row<ContextFamily, DimensionMember<DimensionContextClass::Aligned>>(),
    family_row<ContextFamily, DimensionMember<DimensionContextClass::Angular>>(),
    family_row<ContextFamily, DimensionMember<DimensionContextClass::Diametric>>(),
    family_row<ContextFamily, DimensionMember<DimensionContextClass::Radial>>(),
    family_row<ContextFamily, DimensionMember<DimensionContextClass::RadialLarge>>(),
    family_row<ContextFamily, DimensionMember<DimensionContextClass::Ordinate>>(),
    family_row<ContextFamily, MultiLeaderMember>(),
    family_row<ContextFamily, MTextAttributeMember>(),
    family_row<ContextFamily, LeaderMember>(),
    family_row<ContextFamily, ToleranceMember>(),
    family_row<ContextFamily, HatchScaleMember>(),
    family_row<ContextFamily, HatchViewMember>(),
};

// Returns null when no row fits the context's kind; callers check for it.
const ContextDataRow* context_row_of(const ObjectContextData& o) {
    return family_row_of(object_context_data_rows(), o.kind);
}

// A context record that no row takes is kept as it is; its first reference
// after the common data, its scale, is filed all the same.
void file_first_context_reference(ObjectReadArgs& a) {
    // Works on a separate handle reader, so no body field has to be understood to reach the scale.
    BitReader h = a.reader.handle_reader();
    // Even a null reference takes 8 bits, a code and a length of 4 bits each, so fewer remaining
    // bits cannot hold one.
    if (h.remaining_bits() < 8) return;
    // The record's own handle is the base for references stored as offsets: with own handle 0x50,
    // a "next handle" code gives 0x51.
    const Handle scale = h.read_handle_reference(a.reader.own_handle);
    // A null scale, or one read past the end of the data, is not filed.
    if (scale != 0 && !h.is_past_end()) a.out.context_scale_handles.emplace_back(a.entry.handle, scale);
}

}  // namespace

std::span<const FamilyRow<ObjectContextDataFamily>> object_context_data_rows() { return kContextDataRows; }

// Returns no object for a name outside the family, for a family name without a readable row, and
// for a record that was not consumed exactly.
std::optional<NonGraphicalObject> read_object_context_data(ObjectReadArgs& a) {
    if (!is_object_context_data_name(a.dxf_name)) return std::nullopt;
    const ContextDataRow* row = family_row_for_name(object_context_data_rows(), a.dxf_name);
    if (!row || !row->read) {
        file_first_context_reference(a);
        return std::nullopt;
    }
    ObjectContextData o;
    context_data_head_fields(a.c, o);
    ObjectFamilyReading reading{a};
    row->read(a.c, reading, o.kind);
    // Filed before the exactness test, so a record rejected just below still leaves its scale in
    // the output.
    if (o.scale_handle != 0) a.out.context_scale_handles.emplace_back(a.entry.handle, o.scale_handle);
    // Both tests must hold: the body reported nothing inexact, and the codec ended where the
    // record does. Otherwise the partly filled object is dropped.
    if (!reading.exact || !record_read_exactly(a.c)) return std::nullopt;
    o.handle = a.entry.handle;
    o.owner_handle = a.common.owner;
    o.links.reactors = a.common.reactors;
    o.links.xdictionary = a.common.xdictionary;
    return NonGraphicalObject(std::move(o));
}

// Gives an empty name for a context without a row. For dimensions the result depends on the stored
// class, not just on the kind.
std::string_view context_data_class_name(const ObjectContextData& o) {
    const ContextDataRow* row = context_row_of(o);
    return row ? row->class_name : std::string_view();
}

// `o` must hold an `ObjectContextData`.
bool object_context_data_writable(const ObjectWriter& w, const NonGraphicalObject& o) {
    const ObjectContextData& k = *o.get_if<ObjectContextData>();
    const ContextDataRow* row = context_row_of(k);
    if (!row) return false;
    // The version limit applies only when converting; output in the source's own version passes
    // whatever the row says.
    if (w.ctx.version < row->first_version && w.ctx.source_version != w.ctx.version) return false;
    return object_class_number(w, row->class_name).has_value();
}

// A context without a row still has its frame and head references visited; only the body is
// skipped.
void visit_object_context_data(RecordHandleCodec& c, NonGraphicalObject& o) {
    ObjectContextData& k = *o.get_if<ObjectContextData>();
    visit_object_frame(c, k);
    context_data_head_fields(c, k);
    if (const ContextDataRow* row = context_row_of(k)) row->visit(c, k.kind);
}

// Writes nothing at all, not even common data, when there is no row or the output has no number
// for the class. The version limit is not tested here but in `object_context_data_writable`.
void write_object_context_data(ObjectWriter& w, const NonGraphicalObject& o) {
    const ObjectContextData& k = *o.get_if<ObjectContextData>();
    const ContextDataRow* row = context_row_of(k);
    const std::optional<std::uint16_t> code = row ? object_class_number(w, row->class_name) : std::nullopt;
    if (!code) return;
    write_common_object_data(w, *code, k.handle, k.owner_handle, k.links.reactors, k.links.xdictionary,
                             std::nullopt, false);
    RecordWriteCodec c = record_codec(w);
    context_data_head_fields(c, k);
    row->write(c, w, k.kind);
    finish_object_record(w, k.handle);
}

}  // namespace tessark
