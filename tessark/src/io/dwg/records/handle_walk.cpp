#include "io/dwg/records/handle_walk.hpp"

#include <array>
#include <cstdint>

#include "io/dwg/records/codec/handle_codec.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "platform/ordered_map.hpp"

namespace tessark {

namespace {

// A description takes branches by version: it is run for each version a
// record may be written for, and every reference met is visited once.
constexpr std::array kWalkedVersions = {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018,
                                        DwgVersion::AC1021, DwgVersion::AC1024, DwgVersion::AC1027,
                                        DwgVersion::AC1032};

template <class Run>
void visit_once(HandleVisitor visit, Run&& run) {
    // A field is visited where it is met (a reference a description works
    // out into a local lives only as long as its step), once: the second
    // time a version's branch names it, it is passed over.
    platform::HashSet<std::uintptr_t> seen;  // only asked, never iterated
    auto once = [&](Handle& h, std::uint8_t code, ReferenceTarget target) {
        if (seen.insert(reinterpret_cast<std::uintptr_t>(&h)).second) visit(h, code, target);
    };
    for (const DwgVersion v : kWalkedVersions) {
        RecordContext ctx = make_record_context(v, Encoding::Windows1252);
        ctx.source_version = v;
        RecordHandleCodec c(ctx, HandleVisitor(once));
        run(c);
    }
}

}  // namespace

void for_each_entity_reference(EntityType& entity, HandleVisitor visit) {
    const EntityRow* row = entity_writer_row(entity.kind());
    if (!row || !row->visit) return;
    visit_once(visit, [&](RecordHandleCodec& c) { row->visit(c, entity); });
}

void for_each_object_reference(NonGraphicalObject& object, HandleVisitor visit) {
    const ObjectRow* row = object_writer_row(object.kind());
    if (!row || !row->visit) return;
    visit_once(visit, [&](RecordHandleCodec& c) { row->visit(c, object); });
}

const RecordHandleWalk& record_handle_walk() {
    static constexpr RecordHandleWalk walk{&for_each_entity_reference, &for_each_object_reference};
    return walk;
}

}  // namespace tessark
