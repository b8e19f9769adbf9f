#pragma once
// Indexes, layer filters, the embedded VBA project, data links and data
// tables, and the document-level objects of add-on programs.
#include <cstdint>
#include <string>
#include <vector>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"

namespace tessark {

struct SpatialIndex {
    bool operator==(const SpatialIndex&) const = default;
};

struct LayerFilter {
    bool operator==(const LayerFilter&) const = default;
};

struct PartialViewingIndex {
    bool operator==(const PartialViewingIndex&) const = default;
};

struct VbaProject {
    bool operator==(const VbaProject&) const = default;
};

struct TvDeviceProperties {
    bool operator==(const TvDeviceProperties&) const = default;
};

struct ContextDataManager {
    bool operator==(const ContextDataManager&) const = default;
};

struct DataTable {
    bool operator==(const DataTable&) const = default;
};

struct DataLink {
    bool operator==(const DataLink&) const = default;
};

struct PersistentSubentityManager {
    bool operator==(const PersistentSubentityManager&) const = default;
};

struct CommandHistory {
    bool operator==(const CommandHistory&) const = default;
};

struct Scope {
    bool operator==(const Scope&) const = default;
};

struct StateManager {
    bool operator==(const StateManager&) const = default;
};

struct DocumentOptions {
    bool operator==(const DocumentOptions&) const = default;
};

}  // namespace tessark
