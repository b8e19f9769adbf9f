#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/handle.hpp"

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

    bool operator==(const ModelerData&) const = default;
};

}  // namespace tessark
