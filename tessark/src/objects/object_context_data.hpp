#pragma once
#include <cstdint>
#include <string>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"
#include <vector>

namespace tessark {

// Object kind ObjectContextData: the annotation-scale context data of an annotative object.
struct ObjectContextData {
    static constexpr ObjectKind kKind = ObjectKind::ObjectContextData;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    Handle annotation_scale = 0;
    // The handles of its context part (multileader context, block reference
    // and the other context kinds), present ones only.
    std::vector<Handle> context_handles;
    bool operator==(const ObjectContextData&) const = default;
};

}  // namespace tessark
