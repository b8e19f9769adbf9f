#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/handle.hpp"

namespace tessark {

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
    std::unique_ptr<ModelerData> nested_data;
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

    ModelerData() = default;
    ModelerData(ModelerData&&) noexcept = default;
    ModelerData& operator=(ModelerData&&) noexcept = default;
    ~ModelerData() = default;

    ModelerData(const ModelerData& o)
        : sat_text(o.sat_text),
          sab_data(o.sab_data),
          materials(o.materials),
          revision_major(o.revision_major),
          revision_minor(o.revision_minor),
          revision_build(o.revision_build),
          revision_bytes(o.revision_bytes),
          has_revision_guid(o.has_revision_guid),
          end_marker(o.end_marker),
          nested_data(o.nested_data ? std::make_unique<ModelerData>(*o.nested_data) : nullptr),
          references(o.references),
          isoline_count(o.isoline_count),
          format_version(o.format_version),
          is_binary(o.is_binary),
          wireframe_present(o.wireframe_present),
          point_present(o.point_present),
          isolines_present(o.isolines_present),
          acis_empty_flag(o.acis_empty_flag) {}

    ModelerData& operator=(const ModelerData& o) {
        if (this != &o) {
            ModelerData copy(o);
            *this = std::move(copy);
        }
        return *this;
    }

    bool operator==(const ModelerData& o) const {
        const bool nested_equal = (!nested_data && !o.nested_data) ||
                                  (nested_data && o.nested_data && *nested_data == *o.nested_data);
        return nested_equal && sat_text == o.sat_text && sab_data == o.sab_data && materials == o.materials &&
               revision_major == o.revision_major && revision_minor == o.revision_minor &&
               revision_build == o.revision_build && revision_bytes == o.revision_bytes &&
               has_revision_guid == o.has_revision_guid && end_marker == o.end_marker &&
               references == o.references && isoline_count == o.isoline_count &&
               format_version == o.format_version && is_binary == o.is_binary &&
               wireframe_present == o.wireframe_present && point_present == o.point_present &&
               isolines_present == o.isolines_present && acis_empty_flag == o.acis_empty_flag;
    }
};

}  // namespace tessark
