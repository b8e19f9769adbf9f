/*
 * Writes a document in memory as each target version, reads the bytes back and compares the two
 * sides. A target passes through write, read and checks in that order. A refused write ends it
 * silently, while an unreadable output or one without an objects section ends it with a finding,
 * because the later checks need both. The stages share no state, so one target's result does not
 * affect the next.
 */
#include "conversion_check.hpp"

#include <array>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "entities/entity.hpp"
#include "harness.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "support/reference_check.hpp"

namespace tessark_fuzz {

namespace {

using namespace tessark;

constexpr std::array<DwgVersion, 5> kTargets = {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021,
                                                DwgVersion::AC1024, DwgVersion::AC1027};

std::string_view name_of(DwgVersion v) {
    switch (v) {
        case DwgVersion::AC1015: return "AC1015";
        case DwgVersion::AC1018: return "AC1018";
        case DwgVersion::AC1021: return "AC1021";
        case DwgVersion::AC1024: return "AC1024";
        case DwgVersion::AC1027: return "AC1027";
        default: return "?";
    }
}

// The drawn entities (neither block-begin nor block-end) among the records
// a write of the target gives it.
std::uint64_t drawn_entities_written(const Document& doc, DwgVersion target) {
    // Runs the object writing a second time for this target and counts from its offsets, not from
    // doc.entities, so an entity that was given no record for this version is not expected back.
    const WrittenObjects written = write_objects_section(doc, target);
    std::uint64_t n = 0;
    for (const auto& [handle, offset] : written.object_offsets) {
        const auto at = doc.entity_index.find(handle);
        // Written handles that are not in the entity index belong to other records and are not
        // counted. The bound check must come before doc.entities is indexed.
        if (at == doc.entity_index.end() || at->second >= doc.entities.size()) continue;
        const SharedEntity& e = doc.entities[at->second];
        if (e && !e->is<Block>() && !e->is<BlockEnd>()) ++n;
    }
    return n;
}

void check_target(const char* harness, const Document& doc, DwgVersion target) {
    std::ostringstream out(std::ios::binary);
    // A document the writer refuses gives no output, as the converter then
    // logs a failed target; only outputs that were written are checked.
    if (!write_dwg(out, doc, target)) return;
    const std::string bytes = std::move(out).str();
    std::istringstream in(bytes, std::ios::binary);
    DwgReader reader;
    // The reader holds only a pointer to the stream, so `in` has to outlive the read_dwg call.
    reader.file = &in;
    reader.workers = 1;
    auto back = read_dwg(reader);
    const std::string_view version = name_of(target);
    if (!back) {
        finding(harness, fmt::format("the {} output cannot be read: {}", version, back.error().to_string()));
        return;
    }
    if (!back->object_section) {
        finding(harness, fmt::format("the {} output has no objects section", version));
        return;
    }
    // From here the checks are independent: where finding() returns, one output can produce
    // several findings.
    const test_support::ReferenceCheck refs = test_support::check_references(*back);
    if (!refs.ok()) finding(harness, fmt::format("the {} output: {}", version, refs.summary()));
    // Starting from 0 means an empty handle map still reports a HANDSEED of 0. With a largest
    // handle of 0x2F, a seed of 0x2F is reported and 0x30 passes.
    Handle largest = 0;
    for (const auto& [handle, offset] : back->object_section->handle_map)
        if (handle > largest) largest = handle;
    if (back->document.header.HANDSEED <= largest)
        finding(harness, fmt::format("the {} output: HANDSEED 0x{:X} is not above its handle 0x{:X}", version,
                                     back->document.header.HANDSEED, largest));
    for (const char* space : {"*Model_Space", "*Paper_Space"})
        if (back->document.block_records.get(space) == nullptr)
            finding(harness, fmt::format("the {} output has no {} block", version, space));
    const std::uint64_t written = drawn_entities_written(doc, target);
    const std::uint64_t read = count_drawn_entities(back->document);
    if (written != read)
        finding(harness, fmt::format("the {} output: {} drawn entities written, {} read back", version, written,
                                     read));
}

}  // namespace

void check_conversion(const char* harness, const Document& doc) {
    for (const DwgVersion target : kTargets) check_target(harness, doc, target);
}

}  // namespace tessark_fuzz
