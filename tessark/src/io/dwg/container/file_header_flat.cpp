#include "io/dwg/container/file_header_flat.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <limits>

#include "io/dwg/container/file_header_ac18.hpp"

namespace tessark {

namespace {

constexpr std::uint64_t kFlatFieldsOffset = 6;
// Version code, five zero bytes, maintenance byte, one byte, preview address,
// two bytes, code page, locator count.
constexpr std::size_t kFlatFieldsSize = 0x19 - kFlatFieldsOffset;
constexpr std::size_t kLocatorSize = 9;
constexpr std::int64_t kFlatHeaderSizeAc15 = 97;

std::int32_t load_i32_le(const std::uint8_t* p) { return static_cast<std::int32_t>(load_u32_le(p)); }

// a + b without signed overflow: the values are file words widened from 32
// bits, so the sum of two always fits; sums of many are clamped.
std::int64_t add_clamped(std::int64_t a, std::int64_t b) {
    if (b > 0 && a > std::numeric_limits<std::int64_t>::max() - b) return std::numeric_limits<std::int64_t>::max();
    if (b < 0 && a < std::numeric_limits<std::int64_t>::min() - b) return std::numeric_limits<std::int64_t>::min();
    return a + b;
}

}  // namespace

std::string_view flat_locator_name(std::uint8_t number) {
    static constexpr std::array<std::string_view, 6> kNames = {"AcDb:Header",       "AcDb:Classes",
                                                               "AcDb:Handles",      "AcDb:ObjFreeSpace",
                                                               "AcDb:Template",     "AcDb:AuxHeader"};
    return number < kNames.size() ? kNames[number] : std::string_view("Unknown");
}

std::int64_t flat_objects_start(const DwgFileHeader& header, std::int64_t end5, std::int64_t start2) {
    if (end5 != 0) return end5;
    std::int64_t best = 0;
    bool found = false;
    for (const auto& [name, loc] : header.locators) {
        if (name == "AcDb:Handles" || loc.offset < 0 || loc.size <= 0) continue;
        const std::int64_t end = add_clamped(loc.offset, loc.size);
        if (end <= start2 && end > best) {
            best = end;
            found = true;
        }
    }
    if (found) return best;
    std::int64_t start = kFlatHeaderSizeAc15;
    for (std::string_view name :
         {"AcDb:Header", "AcDb:Classes", "AcDb:ObjFreeSpace", "AcDb:Template", "AcDb:AuxHeader"}) {
        const auto it = header.locators.find(std::string(name));
        if (it != header.locators.end()) start = add_clamped(start, it->second.size);
    }
    return start;
}

Status read_file_header_flat(DwgReader& reader, DwgFileHeader& header) {
    auto fields = read_exact_at(reader, kFlatFieldsOffset, kFlatFieldsSize);
    if (!fields) return fail(fields.error());
    const std::uint8_t* f = fields->data() - kFlatFieldsOffset;  // index by file offset
    header.maintenance_version = f[0x0B];
    header.preview_address = load_u32_le(f + 0x0D);
    header.code_page = static_cast<std::uint16_t>(f[0x13] | (f[0x14] << 8));
    const std::int32_t count = load_i32_le(f + 0x15);

    std::int64_t end5 = 0, start2 = 0;
    const std::int32_t records = std::clamp(count, 0, kFlatMaxLocators);
    if (records > 0) {
        auto bytes = read_exact_at(reader, 0x19, static_cast<std::size_t>(records) * kLocatorSize);
        if (!bytes) return fail(bytes.error());
        for (std::int32_t i = 0; i < records; ++i) {
            const std::uint8_t* r = bytes->data() + static_cast<std::size_t>(i) * kLocatorSize;
            const std::uint8_t number = r[0];
            const SectionLocation loc{load_i32_le(r + 1), load_i32_le(r + 5)};
            header.locators.insert_or_assign(std::string(flat_locator_name(number)), loc);
            if (number == 5) end5 = add_clamped(loc.offset, loc.size);
            if (number == 2) start2 = loc.offset;
        }
    }

    const std::int64_t start = flat_objects_start(header, end5, start2);
    const std::int64_t size = start2 - start;
    if (size > 0) {
        header.locators.insert_or_assign("AcDb:AcDbObjects", SectionLocation{start, size});
        header.objects_offset = start;
    }
    push_notification(reader.notifications, NotificationKind::Info,
                      fmt::format("AC15 file header: {} locator records, objects at offset {}, size {}", count,
                                  start, size));
    return {};
}

}  // namespace tessark
