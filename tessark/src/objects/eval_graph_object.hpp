#pragma once
#include <cstdint>
#include <string>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// Object kind EvalGraphObject: an element of a dynamic block's evaluation graph or of a solid's history.
struct EvalGraphObject {
    static constexpr ObjectKind kKind = ObjectKind::EvalGraphObject;
    std::string dxf_name;
    std::string class_name;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    bool operator==(const EvalGraphObject&) const = default;
};

}  // namespace tessark
