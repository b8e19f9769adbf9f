#pragma once
// Families of inner kinds: kinds that one model holds as an alternative of
// an inner variant, each stored under a class (DXF) name of its own (the
// extended entity's inner kinds; the class-named, associative,
// evaluation-graph and context-data objects).
//
// A family is one table of rows {class name, variant alternative, fields,
// first version}. Each row is made from one small member descriptor:
//
//     struct CameraMember {
//         using Model = Camera;                                  // the variant alternative
//         static constexpr std::string_view class_name = "CAMERA";  // written under (upper case)
//         static constexpr DwgVersion first_version = DwgVersion::AC1012;
//         template <class C, class K, class Env>
//         static void fields(C& c, K& k, Env& env) { camera_fields(c, k); }
//     };
//
// and, where the member needs them:
//   - `static constexpr std::array<std::string_view, N> read_names`: further
//     upper-case class names (DXF or program class names) read as the member;
//   - `static constexpr bool readable = false`: the member is only written;
//     its records stay kept as they are;
//   - `static bool holds(const Model&)` and `static void start(Model&)`: for
//     an alternative that several rows share, which values a row writes and
//     what it sets before reading its fields (a sub-kind number).
//
// The family itself names its variant and what a member's fields may
// consult besides the codec:
//
//     struct ExtendedEntityFamily {
//         using Value = ExtendedEntityData::Value;
//         using ReadEnv = EntityReadArgs;     // reading: the record's arguments
//         using WriteEnv = ObjectWriter;      // writing: the writer (read only)
//     };
//
// Reading a record of a family looks its class name up in the table; writing
// a value looks up the row of its alternative, and so does the walk over a
// value's references, which runs the member's fields with the
// handle-visiting codec and a `FamilyVisiting` environment (a member whose
// writing branch consults the writer takes the model's own fields there
// when `visits_handles<C>`). Adding a member is one
// descriptor and one `family_row<Family, Member>()` line in the table.
#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

#include "document/version.hpp"
#include "io/dwg/records/codec/handle_codec.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

// What a member's fields see while their references are visited: nothing
// besides the model.
struct FamilyVisiting {};

template <class Family>
struct FamilyRow {
    using Value = typename Family::Value;
    using ReadEnv = typename Family::ReadEnv;
    using WriteEnv = typename Family::WriteEnv;

    std::string_view class_name;                  // the class name written (upper case)
    std::span<const std::string_view> read_names;  // further class names read as this member
    std::size_t alternative = 0;                  // the index of the member in `Value`
    DwgVersion first_version = DwgVersion::AC1012;
    // Reads the member's fields into `value`, which then holds the member;
    // none: the member is not read (its records are kept as they are).
    void (*read)(RecordReadCodec&, ReadEnv&, Value&) = nullptr;
    void (*write)(RecordWriteCodec&, const WriteEnv&, const Value&) = nullptr;
    bool (*holds)(const Value&) = nullptr;  // whether a value is this row's member
    // The references of the member's fields, each where the model holds it.
    void (*visit)(RecordHandleCodec&, Value&) = nullptr;

    bool reads_name(std::string_view upper_name) const {
        if (upper_name.empty()) return false;
        if (upper_name == class_name) return true;
        for (std::string_view n : read_names)
            if (n == upper_name) return true;
        return false;
    }
};

namespace family_detail {

template <class T, class V>
struct AlternativeIndex;

template <class T, class... Ts>
struct AlternativeIndex<T, std::variant<Ts...>> {
    static constexpr std::size_t value = [] {
        constexpr bool matches[] = {std::is_same_v<T, Ts>...};
        std::size_t found = sizeof...(Ts), count = 0;
        for (std::size_t i = 0; i < sizeof...(Ts); ++i)
            if (matches[i]) {
                found = i;
                ++count;
            }
        return count == 1 ? found : sizeof...(Ts);
    }();
    static_assert(value < sizeof...(Ts), "a family member is exactly one alternative of the family's variant");
};

template <class M>
constexpr std::span<const std::string_view> read_names_of() {
    if constexpr (requires { M::read_names; })
        return std::span<const std::string_view>(M::read_names);
    else
        return {};
}

template <class M>
constexpr bool is_readable() {
    if constexpr (requires { M::readable; })
        return M::readable;
    else
        return true;
}

template <class Family, class M>
void read_member(RecordReadCodec& c, typename Family::ReadEnv& env, typename Family::Value& value) {
    typename M::Model k{};
    if constexpr (requires { M::start(k); }) M::start(k);
    M::fields(c, k, env);
    value = std::move(k);
}

template <class Family, class M>
void write_member(RecordWriteCodec& c, const typename Family::WriteEnv& env, const typename Family::Value& value) {
    const auto& k = std::get<typename M::Model>(value);
    M::fields(c, k, env);
}

template <class Family, class M>
void visit_member(RecordHandleCodec& c, typename Family::Value& value) {
    auto* k = std::get_if<typename M::Model>(&value);
    if (!k) return;
    FamilyVisiting env;
    M::fields(c, *k, env);
}

template <class Family, class M>
bool holds_member(const typename Family::Value& value) {
    const auto* k = std::get_if<typename M::Model>(&value);
    if (!k) return false;
    if constexpr (requires { M::holds(*k); })
        return M::holds(*k);
    else
        return true;
}

}  // namespace family_detail

// The row of member descriptor `M` of `Family`.
template <class Family, class M>
constexpr FamilyRow<Family> family_row() {
    FamilyRow<Family> r;
    r.class_name = M::class_name;
    r.read_names = family_detail::read_names_of<M>();
    r.alternative = family_detail::AlternativeIndex<typename M::Model, typename Family::Value>::value;
    r.first_version = M::first_version;
    if constexpr (family_detail::is_readable<M>()) r.read = &family_detail::read_member<Family, M>;
    r.write = &family_detail::write_member<Family, M>;
    r.holds = &family_detail::holds_member<Family, M>;
    r.visit = &family_detail::visit_member<Family, M>;
    return r;
}

// The row that reads records of the class with this upper-case name; none
// when no row names it.
template <class Family>
const FamilyRow<Family>* family_row_for_name(std::span<const FamilyRow<Family>> rows, std::string_view upper_name) {
    for (const FamilyRow<Family>& r : rows)
        if (r.reads_name(upper_name)) return &r;
    return nullptr;
}

// The row that writes this value; none when the value is no member of the
// table.
template <class Family>
const FamilyRow<Family>* family_row_of(std::span<const FamilyRow<Family>> rows, const typename Family::Value& value) {
    for (const FamilyRow<Family>& r : rows)
        if (r.alternative == value.index() && r.holds(value)) return &r;
    return nullptr;
}

// Whether the rest of a record was read exactly by its fields: no stream
// read past its end, the main data ends where the fields ended, the handle
// stream has only its padding left and no count had to be cut. A record that
// is not is kept as it is, so that nothing it holds is lost.
inline bool record_read_exactly(RecordReadCodec& c) {
    ObjectReader& r = c.reader();
    if (c.count_was_bounded() || r.main.is_past_end()) return false;
    if (r.strings && r.strings->is_past_end()) return false;
    const std::int64_t main_end = r.main_end_bit > 0 ? r.main_end_bit : r.handles_start_bit;
    if (static_cast<std::int64_t>(r.main.position()) != main_end) return false;
    if (r.handles) {
        if (r.handles->is_past_end() || r.handles->remaining_bits() > 7) return false;
    }
    return true;
}

}  // namespace tessark
