#pragma once
// The frame around a kind's fields: read into the kind and filed, or
// written between the common data and the close.
#include <utility>

#include "io/dwg/records/record_dispatch.hpp"
#include "io/dwg/sections/object_writer.hpp"

namespace tessark {

template <class K, class Fields>
void read_entity_kind(EntityReadArgs& a, K entity, Fields fields) {
    entity.common = std::move(a.common);
    fields(a.c, entity);
    box_entity(a.out, EntityType(std::move(entity)));
}

template <class K, class Fields>
void write_entity_kind(ObjectWriter& w, std::uint16_t type_code, const K& entity, Fields fields) {
    write_common_entity_data(w, type_code, entity.common);
    RecordWriteCodec c = record_codec(w);
    fields(c, entity);
    finish_object_record(w, entity.common.handle);
}

}  // namespace tessark
