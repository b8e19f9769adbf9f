// Dictionaries: DICTIONARY, ACDBDICTIONARYWDFLT and DICTIONARYVAR records,
// their entries in file order.
#include <array>
#include <optional>
#include <string>

#include "io/dxf/reader/objects/object_readers.hpp"

namespace tessark {

namespace dxf_dictionaries {
namespace {

using ObjectResult = Result<NonGraphicalObject>;

// The entry name a 3 pair leaves for the 350 or 360 pair that follows.
struct PendingEntry {
    // Optional, so an empty name from a 3 pair still counts as pending and yields an entry.
    std::optional<std::string> name;
};

ObjectResult read_dictionary(DxfPairReader& reader, RecordState& state) {
    Dictionary d;
    // Set before the loop, so a record without a 281 pair keeps 1.
    d.cloning_flag = 1;
    PendingEntry pending;
    // True marks a pair as consumed, even when its value was dropped; false tells
    // read_object_record that this lambda has no use for it.
    auto st = read_object_record(reader, state, [&](const DxfPair& p) -> Result<bool> {
        switch (p.code) {
            // A second 3 before any handle replaces the first name.
            case 3: pending.name = p.text; return true;
            case 280: take_flag16(p, d.hard_owner); return true;
            case 281: take_i16(p, d.cloning_flag); return true;
            case 350:
            case 360:
                // An extension dictionary (360 before any name) is the
                // loop's 102 group; a bare one here is dropped.
                if (!pending.name) return true;
                // Entries are appended unchecked, so duplicate names all stay, in file order.
                if (const auto h = try_parse_hex_handle(p.text)) d.entries.push_back({*pending.name, *h});
                // Cleared even when the handle did not parse, so a name serves one handle pair at
                // most: 3 "A", 350 "1F", 360 "20" gives A with 0x1F, and 20 is dropped.
                pending.name.reset();
                return true;
            default: return false;
        }
    });
    // An error discards the entries gathered so far.
    if (!st) return fail(st.error());
    return NonGraphicalObject(std::move(d));
}

ObjectResult read_dictionary_with_default(DxfPairReader& reader, RecordState& state) {
    DictionaryWithDefault d;
    d.cloning_flag = 1;
    PendingEntry pending;
    auto st = read_object_record(reader, state, [&](const DxfPair& p) -> Result<bool> {
        switch (p.code) {
            case 3: pending.name = p.text; return true;
            case 280: take_flag16(p, d.hard_owner); return true;
            case 281: take_i16(p, d.cloning_flag); return true;
            case 340:
                // The first nonzero 340 outside a name and handle pair wins. One that arrives
                // while a name is pending is ignored, and the name keeps waiting for its 350 or
                // 360.
                if (!pending.name && d.default_entry == 0)
                    if (const auto h = try_parse_hex_handle(p.text)) d.default_entry = *h;
                return true;
            case 350:
            case 360:
                if (!pending.name) return true;
                if (const auto h = try_parse_hex_handle(p.text)) d.entries.push_back({*pending.name, *h});
                pending.name.reset();
                return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    return NonGraphicalObject(std::move(d));
}

// Each row ties a group code to a member and its converter, so a new field needs only a row.
constexpr std::array kDictionaryVariableRows{
    Rows<DictionaryVariable>::at<&DictionaryVariable::value, take_text>(1),
    Rows<DictionaryVariable>::at<&DictionaryVariable::schema, take_i16<std::uint16_t>>(280),
};

ObjectResult read_dictionary_variable(DxfPairReader& reader, RecordState& state) {
    return read_by_rows(reader, state, kDictionaryVariableRows);
}

constexpr DxfKindReader kDictionaryReaders[] = {
    {ObjectKind::Dictionary, read_with_pairs<read_dictionary>},
    {ObjectKind::DictionaryWithDefault, read_with_pairs<read_dictionary_with_default>},
    {ObjectKind::DictionaryVariable, read_with_pairs<read_dictionary_variable>},
};

}  // namespace
}  // namespace dxf_dictionaries

// The span views a namespace-level constexpr array, so it stays valid after the call.
std::span<const DxfKindReader> dictionary_readers() { return dxf_dictionaries::kDictionaryReaders; }

}  // namespace tessark
