#pragma once
// Entity records whose counts the record's bits bound: a record one of
// whose counts cannot fit in the bits it has left is not taken as its kind
// but kept as it is, with its bits, so that nothing it holds is lost.
#include <type_traits>
#include <utility>

#include "entities/entity_type.hpp"
#include "io/dwg/records/kept_records.hpp"
#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

// Reads `k` by `fields(codec, k)`; boxes it with the record's common data,
// or keeps the record when a count had to be cut or when `fields` returns
// false (the record is not one that they describe). Returns whether `k`
// was taken.
template <class K, class Fields>
bool read_entity_unless_bounded(EntityReadArgs& a, K k, Fields&& fields) {
    bool described = true;
    if constexpr (std::is_same_v<std::invoke_result_t<Fields&, RecordReadCodec&, K&>, bool>)
        described = fields(a.c, k);
    else
        fields(a.c, k);
    if (!described || a.c.count_was_bounded()) {
        keep_unknown_entity(a);
        return false;
    }
    k.common = std::move(a.common);
    box_entity(a.out, EntityType(std::move(k)));
    return true;
}

}  // namespace tessark
