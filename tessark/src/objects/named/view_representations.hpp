#pragma once
// The view-representation objects of model documentation views: source
// managers, standards, orientations, section definitions, selection sets and
// the view representations themselves.
#include <cstdint>
#include <string>
#include <vector>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"

namespace tessark {

struct ViewRepSourceManager {
    bool operator==(const ViewRepSourceManager&) const = default;
};

struct ViewRepStandard {
    bool operator==(const ViewRepStandard&) const = default;
};

struct ViewRepOrientationDefinition {
    bool operator==(const ViewRepOrientationDefinition&) const = default;
};

struct ViewRepOrientation {
    bool operator==(const ViewRepOrientation&) const = default;
};

struct ViewRepSectionDefinition {
    bool operator==(const ViewRepSectionDefinition&) const = default;
};

struct ModelSpaceViewSelectionSet {
    bool operator==(const ModelSpaceViewSelectionSet&) const = default;
};

struct ViewRep {
    bool operator==(const ViewRep&) const = default;
};

struct ViewRepModelSpaceSource {
    bool operator==(const ViewRepModelSpaceSource&) const = default;
};

}  // namespace tessark
