#pragma once
// Entity rows made from descriptors.
//
// A descriptor is a small struct that says everything the dispatch needs of
// one stored form of an entity kind:
//
//     struct LineDescriptor {
//         using Model = Line;
//         static constexpr std::uint16_t type_code = 19;
//         static constexpr std::string_view name = "LINE";      // the record's name
//         static constexpr std::string_view dxf_name = "LINE";  // what a DXF file calls it
//         static constexpr DwgVersion first_version = DwgVersion::AC1012;
//         static Line make() { return new_line(); }             // optional: the empty model
//         template <class C, class K> static void fields(C& c, K& k) { line_fields(c, k); }
//     };
//
// and, where the kind needs them, these members:
//   class_name                    class-numbered forms: the class DXF name (type_code is then the
//                                 catalogue's code of that class)
//   program_class                 class-numbered forms whose class has no code in the catalogue
//                                 (type_code 0): the class's program name, exact, that a record
//                                 is read by
//   kept_when_cut = true          a record with a count that cannot fit in the bits it has left
//                                 is kept as it is (an unknown entity), not read cut
//   kind                          rows whose model is not the kind (vertices, SEQEND)
//   form                          the number of this stored form among the kind's rows
//   form_of(model)                the writer's choice of form; the row of that form gives the code
//   after_read(model, args)       runs after the fields are read
//   before_write(model&, writer)  runs on a copy before the fields are written
//   writable(writer, model)       a target test besides the first version and the class
//   read(args)                    a whole reader, for records filed elsewhere than as entities
//   write(writer, row, code, model)  a whole writer, for records that write more than their fields
//   visit(codec, model)           with a whole writer: its fields run by the handle-visiting codec
//                                 over the model (the links the writer works out from it put back)
//   write(writer, entity), writable(writer, entity)
//                                 kinds kept without a model: the writer of the whole record and
//                                 the target test, over the entity
//
// `entity_row<D>()` makes the row; its functions are `read_described<D>`,
// `write_described<D>` and `writable_described<D>`. A descriptor writes
// when it has fields or a writer and is either the only form of its kind
// (no `form`) or the form that chooses (`form_of`); the other forms of a
// kind are read only and give their codes to the writer through their rows.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "io/dwg/records/codec/handle_codec.hpp"
#include "io/dwg/records/kept_records.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dwg/records/record_type_codes.hpp"
#include "io/dwg/sections/object_writer.hpp"

namespace tessark {

namespace descriptor_detail {

template <class D>
concept HasModel = requires { typename D::Model; };
template <class D>
concept HasFields = HasModel<D> && requires(RecordReadCodec& rc, RecordWriteCodec& wc, typename D::Model& m,
                                            const typename D::Model& cm) {
    D::fields(rc, m);
    D::fields(wc, cm);
};
template <class D>
concept HasRead = requires(EntityReadArgs& a) { D::read(a); };
template <class D>
concept HasWrite = HasModel<D> && requires(ObjectWriter& w, const EntityRow& r, const typename D::Model& m) {
    D::write(w, r, std::uint16_t{0}, m);
};
template <class D>
concept HasMake = requires { D::make(); };
template <class D>
concept HasAfterRead = HasModel<D> && requires(typename D::Model& m, EntityReadArgs& a) { D::after_read(m, a); };
template <class D>
concept HasBeforeWrite =
    HasModel<D> && requires(typename D::Model& m, const ObjectWriter& w) { D::before_write(m, w); };
template <class D>
concept HasWritable =
    HasModel<D> && requires(const ObjectWriter& w, const typename D::Model& m) { D::writable(w, m); };
template <class D>
concept HasVisit = HasModel<D> && requires(RecordHandleCodec& c, typename D::Model& m) { D::visit(c, m); };
template <class D>
concept HasFormOf = HasModel<D> && requires(const typename D::Model& m) { D::form_of(m); };
template <class D>
concept HasForm = requires { D::form; };
template <class D>
concept HasKind = requires { D::kind; };
template <class D>
concept HasClassName = requires { D::class_name; };
template <class D>
concept HasDxfName = requires { D::dxf_name; };
template <class D>
concept HasProgramClass = requires { D::program_class; };
template <class D>
concept KeptWhenCut = requires { requires D::kept_when_cut; };
// A kept kind (no model) with a writer and target test of its own.
template <class D>
concept HasKeptWrite = !HasModel<D> && requires(ObjectWriter& w, const EntityType& e) { D::write(w, e); };
template <class D>
concept HasKeptWritable = !HasModel<D> && requires(const ObjectWriter& w, const EntityType& e) { D::writable(w, e); };
template <class D>
concept HasKeptVisit = !HasModel<D> && requires(RecordHandleCodec& c, EntityType& e) { D::visit(c, e); };

template <class D>
constexpr bool reads = HasRead<D> || HasFields<D>;
template <class D>
constexpr bool writes = (HasWrite<D> || HasFields<D>) && (HasFormOf<D> || !HasForm<D>);

template <class D>
constexpr EntityKind kind_of() {
    if constexpr (HasKind<D>) return D::kind;
    else return D::Model::kKind;
}

template <class D>
constexpr std::string_view class_name_of() {
    if constexpr (HasClassName<D>) return D::class_name;
    else return {};
}

template <class D>
typename D::Model make_model() {
    if constexpr (HasMake<D>) return D::make();
    else return typename D::Model{};
}

// The row a record of the model is written as: the row of its form, or the
// descriptor's own.
template <class D>
const EntityRow* written_row(const typename D::Model& m);

}  // namespace descriptor_detail

// The row made from descriptor D in the entity table.
template <class D>
const EntityRow& entity_row_of() {
    static const EntityRow* const row = entity_row_named(D::name);
    return *row;
}

// The fixed type code of descriptor D's records, as its row gives it.
template <class D>
std::uint16_t stored_code_of() {
    static_assert(!descriptor_detail::HasClassName<D>, "a class-numbered form has no fixed code");
    return entity_row_of<D>().type_code;
}

template <class D>
const EntityRow* descriptor_detail::written_row(const typename D::Model& m) {
    if constexpr (HasFormOf<D>) return entity_form_row(kind_of<D>(), D::form_of(m));
    else return &entity_row_of<D>();
}

template <class D>
void read_described(EntityReadArgs& a) {
    using namespace descriptor_detail;
    if constexpr (HasRead<D>) {
        D::read(a);
    } else {
        typename D::Model k = make_model<D>();
        k.common = std::move(a.common);
        D::fields(a.c, k);
        if constexpr (KeptWhenCut<D>) {
            if (a.c.count_was_bounded()) {
                a.common = std::move(k.common);
                keep_unknown_entity(a);
                return;
            }
        }
        if constexpr (HasAfterRead<D>) D::after_read(k, a);
        box_entity(a.out, EntityType(std::move(k)));
    }
}

// The references of the model's fields: the description run by the
// handle-visiting codec.
template <class D>
void visit_described(RecordHandleCodec& c, EntityType& e) {
    using namespace descriptor_detail;
    auto* m = e.get_if<typename D::Model>();
    if (!m) return;
    if constexpr (HasVisit<D>)
        D::visit(c, *m);
    else
        D::fields(c, *m);
}

template <class D>
bool writable_described(const ObjectWriter& w, const EntityType& e) {
    using namespace descriptor_detail;
    const auto& m = *e.get_if<typename D::Model>();
    const EntityRow* row = written_row<D>(m);
    if (!row || w.version < row->first_version) return false;
    if (!row->class_name.empty() && !output_class_number(w, row->class_name)) return false;
    if constexpr (HasWritable<D>) return D::writable(w, m);
    return true;
}

// The record of an entity whose fields are the whole body: common data
// under `code`, the fields, the close.
template <class K, class Fields>
void write_entity_fields(ObjectWriter& w, std::uint16_t code, const K& entity, Fields&& fields) {
    write_common_entity_data(w, code, entity.common);
    RecordWriteCodec c = record_codec(w);
    fields(c, entity);
    finish_object_record(w, entity.common.handle);
}

template <class D>
void write_described(ObjectWriter& w, const EntityType& e) {
    using namespace descriptor_detail;
    const auto& m = *e.get_if<typename D::Model>();
    const EntityRow* row = written_row<D>(m);
    const std::optional<std::uint16_t> code = row ? entity_code_in_output(w, *row) : std::nullopt;
    if (!code) {
        note_not_written(w, row ? row->name : D::name);
        return;
    }
    auto body = [&](const typename D::Model& k) {
        if constexpr (HasWrite<D>)
            D::write(w, *row, *code, k);
        else
            write_entity_fields(w, *code, k, [](auto& c, const auto& x) { D::fields(c, x); });
    };
    if constexpr (HasBeforeWrite<D>) {
        typename D::Model copy = m;
        D::before_write(copy, w);
        body(copy);
    } else {
        body(m);
    }
}

// The row of descriptor D. Class-numbered forms agree with the catalogue
// of class codes: the code is the catalogue's code of the class, or 0 for a
// class the catalogue does not hold, whose records are read by its program
// class name.
template <class D>
constexpr EntityRow entity_row() {
    using namespace descriptor_detail;
    static_assert(class_name_of<D>().empty() ||
                      (HasProgramClass<D> && D::type_code == 0 && !class_type_code_entry(class_name_of<D>())) ||
                      (!HasProgramClass<D> && class_type_code_entry(class_name_of<D>()) &&
                       class_type_code_entry(class_name_of<D>())->code == D::type_code),
                  "a class-numbered row's code is the catalogue's code of its class");
    EntityRow r;
    r.type_code = D::type_code;
    r.name = D::name;
    if constexpr (HasDxfName<D>) r.dxf_name = D::dxf_name;
    else r.dxf_name = D::name;
    r.class_name = class_name_of<D>();
    if constexpr (HasProgramClass<D>) r.program_class = D::program_class;
    r.kind = kind_of<D>();
    r.first_version = D::first_version;
    if constexpr (HasForm<D>) r.form = D::form;
    if constexpr (reads<D>) r.read = &read_described<D>;
    if constexpr (writes<D>) {
        r.write = &write_described<D>;
        r.writable = &writable_described<D>;
        if constexpr (!HasKind<D> && (HasVisit<D> || HasFields<D>)) r.visit = &visit_described<D>;
    } else if constexpr (HasKeptWrite<D>) {
        r.write = D::write;
        if constexpr (HasKeptWritable<D>) r.writable = D::writable;
        if constexpr (HasKeptVisit<D>) r.visit = D::visit;
    }
    return r;
}

}  // namespace tessark
