#pragma once
// Framing of one record of "AcDb:AcDbObjects" and the data that every
// record starts with: the record start (own handle, extended data), the
// common object data and the common entity data.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "document/cad_error.hpp"
#include "entities/entity_common.hpp"
#include "io/dwg/dwg_stream_readers/object_reader.hpp"
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/codec/record_contract.hpp"

namespace tessark {

// A framed record and the type (OT) stored at its start.
struct FramedRecord {
    ObjectReader reader;
    std::uint16_t type = 0;
};

// The modular numbers of the record prefix. The MS size counts bytes in
// 15-bit groups, low group first, bit 15 of each 16-bit word marking one
// more; the MC size counts bits in 7-bit groups, bit 7 marking one more.
// Both stop at the end of `bytes`; `overflow` is set when the value does
// not fit 64 bits (more groups than that never shift by 64 or more).
struct PrefixNumber {
    std::uint64_t value = 0;
    std::size_t length = 0;  // bytes taken
    bool overflow = false;
};
PrefixNumber read_ms_size(std::span<const std::uint8_t> bytes);
PrefixNumber read_mc_size(std::span<const std::uint8_t> bytes);

// Frames the record at `offset` of the section. Fails (Parse) when the offset
// is not inside the section or the record runs past it. Every stream
// boundary taken from the record (the bit size, the R2010 handle-stream
// size, the R2007 string data) is clamped to the record here. The readers
// read the record in place: no bytes are copied. By default the reader holds
// on to the section's bytes; a caller that keeps the section alive as long
// as the reader (the document build, whose workers frame every record of
// one section) says so with `SectionHold::Caller`, and the readers do not
// share the section's count of holders across threads.
enum class SectionHold { Reader, Caller };
Result<FramedRecord> read_object_record(const ObjectSectionContext& section, std::uint64_t offset,
                                        SectionHold hold = SectionHold::Reader);

// The record start shared by entities and objects.
struct RecordStart {
    std::vector<RawXData> extended_data;
    Handle handle = 0;
    std::uint16_t type_code = 0;
};
RecordStart read_handle_and_extended_data(FormatFamily family, ObjectReader& reader, std::uint16_t type_code);

// The record start and the common object data of a record that is not an entity.
struct ObjectCommonData {
    Handle handle = 0;
    std::vector<RawXData> extended_data;
    std::uint16_t type_code = 0;
    Handle owner = 0;
    std::vector<Handle> reactors;
    std::optional<Handle> xdictionary;
};
ObjectCommonData read_object_common(FormatFamily family, DwgVersion version, ObjectReader& reader,
                                    std::uint16_t type_code);

// What the common entity data needs besides the record.
struct EntityCommonInputs {
    const RecordLookups* lookups = nullptr;  // none: every name lookup misses
    Handle model_space_block = 0;
    Handle paper_space_block = 0;
};

// The common entity data after the record start, into an EntityCommon whose
// handle and raw extended data come from `start`.
EntityCommon decode_common_entity_data(ObjectReader& reader, const RecordContext& ctx, std::uint16_t type_code,
                                       RecordStart start, const EntityCommonInputs& inputs);

// The MULTILEADER look-ahead: the 16-bit value after the common entity data
// that follows the data-store bit (read from the current position, one bit
// skipped first when asked), read on a copy: the reader does not move.
std::uint16_t read_entity_common(const RecordContext& ctx, const ObjectReader& reader, bool skip_one_bit);
// Whether an AC1027 MULTILEADER record stores its data-store bit, from the
// two look-ahead values (A with one bit skipped, B without).
bool multileader_stores_ds_bit(std::uint16_t a, std::uint16_t b);

}  // namespace tessark
