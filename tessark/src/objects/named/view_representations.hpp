#pragma once
// The view-representation objects of model documentation views: source
// managers, standards, orientations, section definitions, selection sets and
// the view representations themselves. Their fields have no known meaning
// beyond their order and type, so they are named by position and held as
// stored.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "document/kept_value.hpp"

namespace tessark {

// A globally unique identifier as records store it: BL, BS, BS, eight bytes.
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};
    bool operator==(const Guid&) const = default;
};

struct ViewRepSourceManager {
    bool flag = false;
    Handle handle = 0;
    std::int32_t value = 0;
    bool operator==(const ViewRepSourceManager&) const = default;
};

struct ViewRepStandard {
    std::array<std::int32_t, 6> values{};
    bool operator==(const ViewRepStandard&) const = default;
};

struct ViewRepOrientationDefinition {
    bool operator==(const ViewRepOrientationDefinition&) const = default;
};

struct ViewRepOrientation {
    std::array<Vector3, 3> vectors{};
    bool operator==(const ViewRepOrientation&) const = default;
};

struct ViewRepSectionDefinition {
    std::int32_t value_1 = 0;
    double double_1 = 0.0;
    std::int32_t value_2 = 0;
    std::int32_t value_3 = 0;
    bool operator==(const ViewRepSectionDefinition&) const = default;
};

struct ModelSpaceViewSelectionSet {
    std::int32_t value = 0;
    std::vector<Handle> handles;
    bool operator==(const ModelSpaceViewSelectionSet&) const = default;
};

// One list of a curve geometry: its head of three BL as stored (the first
// is the number of entries) and the entries.
template <class T>
struct ViewRepCurveList {
    std::array<std::int32_t, 3> head{};
    std::vector<T> entries;
    bool operator==(const ViewRepCurveList&) const = default;
};

struct ViewRepCurve {
    bool flag_1 = false;
    bool flag_2 = false;
    std::int16_t short_1 = 0;
    double double_1 = 0.0;
    ViewRepCurveList<double> list_1;
    ViewRepCurveList<double> list_2;
    ViewRepCurveList<Vector3> points;
    bool operator==(const ViewRepCurve&) const = default;
};

// The geometry of a record by its kind number: 11 thirteen doubles, 19 and
// 23 six doubles, 42 a curve, any other number none.
using ViewRepGeometry = std::variant<std::monostate, std::array<double, 13>, std::array<double, 6>, ViewRepCurve>;

struct ViewRepHandleFlag {
    Handle handle = 0;
    bool flag = false;
    bool operator==(const ViewRepHandleFlag&) const = default;
};

struct ViewRepRecord {
    std::array<std::int32_t, 2> values{};
    std::vector<ViewRepHandleFlag> handle_flags;
    std::int32_t value = 0;
    bool flag = false;
    std::int32_t geometry_kind = 0;  // as stored, also where it names no geometry
    ViewRepGeometry geometry;
    bool flag_2 = false;
    bool operator==(const ViewRepRecord&) const = default;
};

// A named group of handles; a record stores the number of handles minus
// one, so a group holds at least one handle.
struct ViewRepHandleGroup {
    std::string name;
    std::vector<Handle> handles;
    KeptValue<std::int16_t> stored_count;  // a stored count below 0, which reads one handle as 0 does
    bool operator==(const ViewRepHandleGroup&) const = default;
};

struct ViewRepExtraEntry {
    std::uint8_t byte_1 = 0;
    std::uint8_t byte_2 = 0;
    Handle handle = 0;
    bool operator==(const ViewRepExtraEntry&) const = default;
};

struct ViewRepExtra {
    std::string text;
    std::int32_t value = 0;
    std::vector<ViewRepExtraEntry> entries;
    bool operator==(const ViewRepExtra&) const = default;
};

struct ViewRep {
    std::array<std::int32_t, 5> head_values{};
    std::string text_1;
    std::array<std::int32_t, 2> values_2{};
    std::string text_2;
    std::uint64_t long_1 = 0;
    bool flag_1 = false;
    std::int32_t value_3 = 0;
    std::uint64_t long_2 = 0;
    Guid guid;
    std::uint8_t byte_1 = 0;
    std::array<double, 16> doubles{};
    std::int32_t value_4 = 0;
    std::uint64_t long_3 = 0;
    std::int32_t value_5 = 0;
    std::int32_t value_6 = 0;
    std::vector<ViewRepRecord> records;
    std::array<Handle, 7> handles_1{};
    Vector2 raw_pair;
    double double_1 = 0.0;
    Handle handle_2 = 0;
    bool flag_2 = false;
    std::int16_t short_1 = 0;
    Handle handle_3 = 0;
    Handle handle_4 = 0;
    std::vector<ViewRepHandleGroup> handle_groups;
    std::int32_t link_flag = 0;  // not 0: the record holds `link_handle`
    Handle link_handle = 0;
    bool flag_3 = false;
    Handle handle_5 = 0;
    std::array<std::int32_t, 2> values_7{};
    std::uint64_t long_4 = 0;
    std::array<std::int32_t, 2> values_8{};
    std::uint64_t long_5 = 0;
    std::optional<ViewRepExtra> extra;
    Handle last_handle = 0;

    bool operator==(const ViewRep&) const = default;
};

struct ViewRepModelSpaceSource {
    bool flag = false;
    std::array<std::int32_t, 6> values_1{};
    std::array<double, 16> doubles{};
    std::int32_t value_2 = 0;
    std::int32_t value_3 = 0;
    Handle handle_1 = 0;  // stored in the main data
    Guid guid;
    Handle handle_2 = 0;
    Handle handle_3 = 0;
    std::int32_t value_4 = 0;
    std::int32_t value_5 = 0;
    Handle handle_4 = 0;
    bool operator==(const ViewRepModelSpaceSource&) const = default;
};

}  // namespace tessark
