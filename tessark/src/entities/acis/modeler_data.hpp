#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/handle.hpp"
#include "document/kept_value.hpp"

namespace tessark {

// An optional value held on the heap, copied deeply: lets a record own an
// optional value of its own type.
template <typename T>
class OwnedOptional {
public:
    OwnedOptional() = default;
    OwnedOptional(std::unique_ptr<T> value) : value_(std::move(value)) {}
    OwnedOptional(const OwnedOptional& o) : value_(o.value_ ? std::make_unique<T>(*o.value_) : nullptr) {}
    OwnedOptional(OwnedOptional&&) noexcept = default;
    OwnedOptional& operator=(const OwnedOptional& o) {
        if (this != &o) value_ = o.value_ ? std::make_unique<T>(*o.value_) : nullptr;
        return *this;
    }
    OwnedOptional& operator=(OwnedOptional&&) noexcept = default;
    ~OwnedOptional() = default;

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return value_.get(); }
    const T* operator->() const { return value_.get(); }
    T& emplace(T value = T{}) {
        value_ = std::make_unique<T>(std::move(value));
        return *value_;
    }
    void reset() { value_.reset(); }

    friend bool operator==(const OwnedOptional& a, const OwnedOptional& b) {
        if (!a.value_ || !b.value_) return !a.value_ && !b.value_;
        return *a.value_ == *b.value_;
    }

private:
    std::unique_ptr<T> value_;
};

// One material entry of a body's modeler data (DWG records from AC1021 on).
struct ModelerMaterial {
    std::optional<Handle> material_handle;
    std::uint32_t array_index = 0;
    std::uint32_t absolute_reference = 0;
    bool operator==(const ModelerMaterial&) const = default;
};

// One reference entry that DWG records from AC1021 on carry after the
// modeler data; the two integers are kept and written back as stored.
struct ModelerReference {
    std::optional<Handle> handle;
    std::int32_t value_1 = 0;
    std::int32_t value_2 = 0;
    bool operator==(const ModelerReference&) const = default;
};

// SAT text as a DWG record stored it: the blocks' bytes (in their stored,
// substituted form) and each block size as read, the one that ended the list
// last. Kept so that the record written back for its own version gives its
// own bits while the text is the one they decode to.
struct StoredSatBlocks {
    std::vector<std::uint8_t> bytes;
    std::vector<std::int32_t> sizes;
    bool operator==(const StoredSatBlocks&) const = default;
};

// The ACIS modeler data of a solid, region, body or surface as a file stored
// it: SAT text or SAB bytes, plus what a DWG record carries beside it. The
// data is never kept parsed; the ACIS functions parse it for one operation.
struct ModelerData {
    // SAT text, lines each ended by LF, never holding the end-marker line.
    std::string sat_text;
    // SAB bytes ("ACIS BinaryFile" or "ASM BinaryFile" ...).
    std::vector<std::uint8_t> sab_data;
    std::vector<ModelerMaterial> materials;
    std::uint32_t revision_major = 0;
    std::uint16_t revision_minor = 0;
    std::uint16_t revision_build = 0;
    std::array<std::uint8_t, 8> revision_bytes{};
    bool has_revision_guid = false;
    std::uint32_t end_marker = 0;
    // A second copy of ACIS data that some DWG records carry after the
    // wireframe data; only its texts, bytes, format version and binary flag
    // are used. Owned; copies of a ModelerData copy it deeply.
    OwnedOptional<ModelerData> nested_data;
    // Reference entries of DWG records from AC1021 on.
    std::vector<ModelerReference> references;
    std::uint32_t isoline_count = 0;
    // 1 = SAT text, 2 = SAB.
    std::uint8_t format_version = 1;
    // The body is held as SAB in `sab_data`; otherwise as SAT in `sat_text`.
    bool is_binary = false;
    bool wireframe_present = false;
    bool point_present = false;
    bool isolines_present = false;
    // The flag bit that precedes the optional second copy in a DWG record.
    bool acis_empty_flag = false;

    // What a DWG record stored beside the data, kept for the record's own
    // version (see KeptValue): the bit before the format version, the SAT
    // blocks, whether SAB bytes stood in the record itself, the stored
    // point (the model's point is derived from the body when it is zero),
    // the wire and silhouette counts when negative and the reference count
    // when no references followed it.
    KeptValue<bool> block_bit;
    KeptValue<StoredSatBlocks> sat_blocks;
    KeptValue<bool> sab_in_record;
    KeptValue<bool> stored_point_zero;
    KeptValue<std::int32_t> stored_wire_count;
    KeptValue<std::int32_t> stored_silhouette_count;
    KeptValue<std::int32_t> stored_reference_count;

    bool operator==(const ModelerData&) const = default;
};

}  // namespace tessark
