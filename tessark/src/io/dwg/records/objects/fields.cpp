#include "io/dwg/records/codec/handle_codec.hpp"
#include "io/dwg/records/objects/fields.hpp"

#include <cstdint>

#include "io/dwg/records/objects/cad_value_fields.hpp"

namespace tessark {

namespace {

// A count of references that the record stores ahead of them, as a BL: a
// negative count means none and is kept, and written again while the list
// is still empty. Reading bounds it by the bits the handle stream has left
// beyond `reserved_bits` (taken by references counted before it), at
// least eight bits a reference.
template <class C, class K>
std::size_t reference_count(C& c, std::size_t n, K& kept, std::uint64_t reserved_bits) {
    std::int32_t raw = 0;
    if constexpr (!C::kReading) raw = n == 0 && kept.stored ? *kept.stored : static_cast<std::int32_t>(n);
    c.bl(raw);
    if constexpr (C::kReading) {
        if (raw < 0)
            kept.stored = raw;
        else
            kept.stored.reset();
        if (raw <= 0) return 0;
        const std::uint64_t left = c.reader().handle_reader().remaining_bits();
        const std::uint64_t most = left > reserved_bits ? (left - reserved_bits) / 8 : 0;
        if (static_cast<std::uint64_t>(raw) > most) {
            c.count_cannot_fit();
            return static_cast<std::size_t>(most);
        }
        return static_cast<std::size_t>(raw);
    }
    return n;
}

template <class C, class F>
void field_fields(C& c, F& f) {
    const bool keep_general = c.ctx().r2007_plus();
    c.t(f.evaluator_id);
    c.t(f.field_code);
    // Writing: the references to records the target receives.
    auto&& children = c.live(f.child_fields);
    auto&& objects = c.live(f.objects);
    const std::size_t child_count = reference_count(c, children.size(), f.stored_child_count, 0);
    const std::size_t object_count =
        reference_count(c, objects.size(), f.stored_object_count, std::uint64_t{8} * child_count);
    if (!c.ctx().r2007_plus()) c.t(f.format_string);
    c.bl(f.evaluation_options);
    c.bl(f.filing_options);
    c.bl(f.field_state);
    c.bl(f.evaluation_status);
    c.bl(f.error_code);
    c.t(f.error_message);
    cad_value_fields(c, f.value, keep_general);
    c.t(f.value_string);
    c.bl(f.value_string_length);
    c.list_bl(f.child_data, field_child_data_min_bits(c.ctx()), [&](auto& item) {
        c.t(item.key);
        cad_value_fields(c, item.value, keep_general);
    });
    c.items(children, child_count, [&](auto& h) { c.h(h, 3); });
    c.items(objects, object_count, [&](auto& h) { c.h(h, 5); });
}

template <class C, class L>
void field_list_fields(C& c, L& l) {
    auto&& fields = c.live(l.fields);
    const std::size_t n = reference_count(c, fields.size(), l.stored_count, 0);
    c.b(l.list_flag);
    c.items(fields, n, [&](auto& h) { c.h(h, 4); });
}

}  // namespace

void read_body(RecordReadCodec& c, Field& f) { field_fields(c, f); }
void write_body(RecordWriteCodec& c, const Field& f) { field_fields(c, f); }
void visit_body(RecordHandleCodec& c, Field& f) { field_fields(c, f); }
void read_body(RecordReadCodec& c, FieldList& l) { field_list_fields(c, l); }
void write_body(RecordWriteCodec& c, const FieldList& l) { field_list_fields(c, l); }
void visit_body(RecordHandleCodec& c, FieldList& l) { field_list_fields(c, l); }

namespace object_descriptors {

bool FieldDescriptor::read_fields(ObjectReadArgs& a, Field& f) {
    read_body(a.c, f);
    return !a.c.count_was_bounded();
}

bool FieldListDescriptor::read_fields(ObjectReadArgs& a, FieldList& l) {
    read_body(a.c, l);
    return !a.c.count_was_bounded();
}

}  // namespace object_descriptors

}  // namespace tessark
