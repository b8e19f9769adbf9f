#pragma once
// Class-named objects written through the object writer and read back
// through the object dispatch, and their fields run on bits spelled out.
#include <algorithm>
#include <string>
#include <utility>

#include "classes/class_collection.hpp"
#include "io/dwg/records/objects/named_objects.hpp"
#include "objects/named_object.hpp"
#include "records/support/record_harness.hpp"

namespace tessark::test {

// What the fields of a class-named kind see besides the codec: whether the
// record can be written back as it was read.
struct NamedFieldsEnv {
    bool exact = true;
};

// A drawing of version `v` whose classes hold `dxf_name` (as given: the
// reader upper-cases it) among its own.
inline Document document_with_class(DwgVersion v, const std::string& dxf_name) {
    Document d = document_for(v);
    ClassRecord c;
    c.dxf_name = dxf_name;
    c.class_name = "AcDbTestClass";
    c.class_number = static_cast<std::int16_t>(std::max<int>(500, d.classes.largest_number() + 1));
    d.classes.insert(c);
    return d;
}

// The named object of `kind` written into `d` and read back through the
// dispatch: a NamedObject, or the object the dispatch kept instead.
inline NonGraphicalObject named_round_trip(const Document& d, NamedObjectKind kind, std::string class_name = {}) {
    NamedObject o;
    o.handle = 0x300;
    o.owner_handle = 0x0C;
    o.kind = std::move(kind);
    o.class_name = std::move(class_name);
    ObjectWriter w = writer_for(d);
    const NonGraphicalObject object(o);
    EXPECT_TRUE(object_is_writable(w, object));
    write_nongraphical_object(w, object);
    EXPECT_EQ(w.map_entries.size(), 1u);
    const DecodeOutput out = read_back(d, w, class_maps(d));
    EXPECT_EQ(out.objects.size(), 1u);
    if (out.objects.empty()) return NonGraphicalObject(UnknownObject{});
    return out.objects.front().second;
}

// The kind a round trip gives back; monostate when the record was kept.
inline NamedObjectKind kind_back(const NonGraphicalObject& o) {
    const NamedObject* n = o.get_if<NamedObject>();
    return n ? n->kind : NamedObjectKind{};
}

// `fields(codec, k, env)` run over streams holding known bits.
template <class K, class Fields>
K read_known_fields(DwgVersion v, const KnownBits& main, const KnownBits& handles, Fields&& fields,
                    NamedFieldsEnv& env, bool* bounded = nullptr) {
    const RecordContext ctx = context_for(v);
    const WrittenBody body = body_of(main, handles);
    ObjectReader r = reader_over(body, ctx);
    RecordReadCodec c(r, ctx);
    K out{};
    fields(c, out, env);
    if (bounded) *bounded = c.count_was_bounded();
    return out;
}

}  // namespace tessark::test
