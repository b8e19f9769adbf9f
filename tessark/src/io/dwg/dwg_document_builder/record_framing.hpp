#pragma once
// Framing of one record of the objects section and the common data of a
// record that is not an entity, as the builder's own passes need them.
#include <cstdint>
#include <optional>
#include <vector>

#include "document/cad_error.hpp"
#include "document/handle.hpp"
#include "entities/entity_common.hpp"
#include "io/dwg/dwg_stream_readers/object_reader.hpp"
#include "io/dwg/record_contract.hpp"

namespace tessark {

// Frames the record at `offset`: size (MS), from AC1024 the handle-stream
// size (MC), and the three readers positioned for the version. Stream
// boundaries are clamped to the record.
Result<ObjectReader> frame_object_record(const ObjectSectionContext& section, std::uint64_t offset);

struct ObjectCommon {
    Handle handle = 0;
    std::vector<RawXData> xdata;
    Handle owner = 0;
    std::vector<Handle> reactors;
    std::optional<Handle> xdictionary;
};

// The record start and the common object data; leaves the reader at the body.
ObjectCommon read_common_object_data(ObjectReader& reader);

}  // namespace tessark
