// The rows of the DXF object readers: which record names reach which
// reader. A name finds the reader of its object row's kind, or the reader of
// its family with the family row it names. The names come from the object
// rows and the family rows (io/dwg/records/objects/) and from the few
// aliases below; each part of the index compares them by its own rule, the
// parts tried in order.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "classes/class_collection.hpp"
#include "document/table.hpp"
#include "document/unicode_upper.hpp"
#include "io/dwg/records/kept_records.hpp"
#include "io/dwg/records/objects/object_families.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dxf/reader/objects/object_readers.hpp"

namespace tessark {

namespace {

using OK = ObjectKind;

// DXF record names that no row carries but that name a row of a kind.
constexpr DxfObjectAlias kAliases[] = {
    {"ACDBFIELD", OK::Field},              // the class spelling of fields
    {"ACDBFIELDLIST", OK::FieldList},      // and of field lists
    {"DUMMY", OK::StubObject, 5},          // the stub of type 75, whose row has no class name
    {"SPATIALFILTER", OK::SpatialFilter},  // an older spelling
};

// The DXF reader of each kind, by kind.
const std::array<DxfObjectReaderFn, kObjectKindCount>& kind_readers() {
    static const auto table = [] {
        std::array<DxfObjectReaderFn, kObjectKindCount> out{};
        for (const auto part : {dictionary_readers(), xrecord_readers(), layout_readers(), style_readers(),
                                small_object_readers(), render_object_readers(), table_style_readers(),
                                field_readers(), stub_readers(), line_style_readers(), table_content_readers(),
                                geo_object_readers(), kept_record_readers(), block_visibility_parameter_readers()})
            for (const DxfKindReader& e : part) out[static_cast<std::size_t>(e.kind)] = e.read;
        return out;
    }();
    return table;
}

DxfObjectReaderFn reader_of_kind(ObjectKind kind) {
    const auto i = static_cast<std::size_t>(kind);
    return i < kind_readers().size() ? kind_readers()[i] : nullptr;
}

// How a part compares a record name with its names.
enum class NameRule : std::uint8_t {
    Exact,       // as written
    UpperAscii,  // ASCII letters folded
    UpperFull,   // all letters folded
    ClassName,   // the spelling class names are compared in
};

std::string key_of(std::string_view name, NameRule rule) {
    switch (rule) {
        case NameRule::Exact: return std::string(name);
        case NameRule::UpperAscii: return to_upper_ascii(name);
        case NameRule::UpperFull: return to_upper_full(name);
        case NameRule::ClassName: return canonical_class_name(name);
    }
    return std::string(name);
}

struct IndexEntry {
    std::string key;
    DxfObjectReading reading;
};

struct IndexPart {
    NameRule rule = NameRule::Exact;
    std::vector<IndexEntry> entries;  // sorted by key; of equal keys the first given

    void add(std::string_view name, DxfObjectReading reading) {
        if (!name.empty() && reading.read) entries.push_back({key_of(name, rule), reading});
    }
    template <class Rows>
    void add_family(Rows rows, DxfObjectReaderFn read) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            add(rows[i].class_name, {read, nullptr, i});
            for (const std::string_view n : rows[i].read_names) add(n, {read, nullptr, i});
        }
    }
    void settle() {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const IndexEntry& a, const IndexEntry& b) { return a.key < b.key; });
        entries.erase(std::unique(entries.begin(), entries.end(),
                                  [](const IndexEntry& a, const IndexEntry& b) { return a.key == b.key; }),
                      entries.end());
    }
    const DxfObjectReading* find(std::string_view name) const {
        const std::string key = key_of(name, rule);
        const auto it = std::lower_bound(entries.begin(), entries.end(), key,
                                         [](const IndexEntry& e, const std::string& k) { return e.key < k; });
        return it != entries.end() && it->key == key ? &it->reading : nullptr;
    }
};

const ObjectRow* row_of_form(ObjectKind kind, std::uint8_t form) {
    for (const ObjectRow& row : object_rows())
        if (row.kind == kind && row.form == form) return &row;
    return nullptr;
}

// The index, built once. The kinds' own names come first (exactly), then
// the evaluation-graph objects (by their file's names), the associative
// objects (as class names), the class-named objects (ASCII letters folded),
// and, in any case, the line styles, the wrapped records and the context
// data.
struct DxfObjectIndex {
    IndexPart kinds, assoc, named, line_styles, wrapped, context;

    DxfObjectIndex() {
        kinds.rule = NameRule::Exact;
        assoc.rule = NameRule::ClassName;
        named.rule = NameRule::UpperAscii;
        line_styles.rule = wrapped.rule = context.rule = NameRule::UpperFull;
        for (const ObjectRow& row : object_rows()) {
            if (row.kind == OK::WrappedObject) continue;
            IndexPart& part = row.kind == OK::LineStyleObject ? line_styles : kinds;
            part.add(row.dxf_name, {reader_of_kind(row.kind), &row, 0});
        }
        for (const DxfObjectAlias& a : kAliases)
            if (const ObjectRow* row = row_of_form(a.kind, a.form)) kinds.add(a.dxf_name, {reader_of_kind(a.kind), row, 0});
        const ObjectRow* wrapped_row = row_of_form(OK::WrappedObject, 0);
        for (const std::string_view n : wrapper_object_classes())
            wrapped.add(n, {reader_of_kind(OK::WrappedObject), wrapped_row, 0});
        assoc.add_family(assoc_object_rows(), assoc_object_reader());
        named.add_family(named_object_rows(), named_object_reader());
        context.add_family(object_context_data_rows(), context_data_reader());
        for (IndexPart* p : {&kinds, &assoc, &named, &line_styles, &wrapped, &context}) p->settle();
    }

    DxfObjectReading find(std::string_view name) const {
        if (const DxfObjectReading* r = kinds.find(name)) return *r;
        if (const DxfObjectReaderFn read = evaluation_graph_reader_of(name)) return {read, nullptr, 0};
        for (const IndexPart* p : {&assoc, &named, &line_styles, &wrapped, &context})
            if (const DxfObjectReading* r = p->find(name)) return *r;
        return {};
    }
};

const DxfObjectIndex& dxf_object_index() {
    static const DxfObjectIndex index;
    return index;
}

}  // namespace

DxfObjectReading dxf_object_reader(std::string_view name) { return dxf_object_index().find(name); }

std::span<const DxfObjectAlias> dxf_object_aliases() { return kAliases; }

bool has_dxf_object_reader(ObjectKind kind) { return reader_of_kind(kind) != nullptr; }

}  // namespace tessark
