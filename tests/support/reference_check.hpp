#pragma once
// Whole-file reference check of a DWG read back: every handle that every
// record of the objects section stores in its handle stream, and every
// handle field of the header, must name a record of the file's object map
// (or be null); and the walk of each block record (its owned list from
// AC1018, its first entity and the next links before) must reach exactly
// the entities that name the block as their owner.
//
// The check reads the records' handle streams as they are stored, without
// a list of fields per kind, so that it covers kinds the library keeps only
// as their bytes as well as those it decodes. Any test program can include
// it (tests/ is on every test program's include path):
//
//     const auto back = read_dwg(reader);
//     const ReferenceCheck check = check_references(*back);
//     EXPECT_TRUE(check.ok()) << check.summary();
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "document/renumber_handles.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/records/codec/record_common.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dwg/records/tables/table_records.hpp"
#include "io/dwg/sections/object_record_reader.hpp"

namespace test_support {

using namespace tessark;

struct ReferenceCheck {
    std::size_t records = 0;     // framed records of the object map
    std::size_t references = 0;  // non-null handles checked
    std::size_t problem_count = 0;
    std::vector<std::string> problems;  // the first few, for the failure message
    // Per block record: the entities its walk reaches, in walk order, and
    // the number that name it as owner.
    std::map<Handle, std::vector<Handle>> walks;
    std::map<Handle, std::size_t> owned_by;

    bool ok() const { return problem_count == 0; }
    void problem(std::string text) {
        if (problems.size() < 20) problems.push_back(std::move(text));
        ++problem_count;
    }
    std::string summary() const {
        std::string s = fmt::format("{} problem(s) in {} records, {} references", problem_count, records, references);
        for (const std::string& p : problems) s += "\n  " + p;
        return s;
    }
};

namespace reference_check_detail {

inline RecordClassMaps class_maps(const Document& d) {
    RecordClassMaps m;
    for (const auto& [key, c] : d.classes) {
        m.class_dxf_names_by_number[c.class_number] = c.dxf_name;
        if (c.is_entity || c.item_class_id == 498) m.entity_class_numbers.insert(c.class_number);
    }
    return m;
}

// Entity records that a block's walk never lists: its own BLOCK and ENDBLK,
// and the SEQEND, attributes and vertices that their entity owns.
inline bool is_bracket_or_sub_record(std::uint16_t type) {
    return type == 2 || type == 4 || type == 5 || type == 6 || (type >= 10 && type <= 14);
}

struct EntityLinks {
    std::uint16_t type = 0;
    Handle owner = 0;  // the block record or entity it belongs to
    Handle next = 0;   // before AC1018
};

}  // namespace reference_check_detail

inline ReferenceCheck check_references(const DwgReadResult& read) {
    using namespace reference_check_detail;
    ReferenceCheck out;
    if (!read.object_section) {
        out.problem("no objects section");
        return out;
    }
    const ObjectSectionReader& s = *read.object_section;
    const Document& doc = read.document;
    ObjectSectionContext section;
    section.data = share_bytes(s.bytes);
    section.family = s.format_family;
    section.version = s.version;
    section.encoding = s.encoding;
    RecordContext ctx = make_record_context(s.version, s.encoding);
    ctx.family = s.format_family;
    const RecordClassMaps classes = class_maps(doc);

    std::vector<std::pair<Handle, std::int64_t>> entries;
    for (const auto& [h, offset] : s.handle_map) entries.emplace_back(h, offset);
    std::sort(entries.begin(), entries.end());
    auto in_file = [&](Handle h) {
        return std::binary_search(entries.begin(), entries.end(), std::pair<Handle, std::int64_t>{h, INT64_MIN},
                                  [](const auto& a, const auto& b) { return a.first < b.first; });
    };
    auto check = [&](Handle h, const std::string& where) {
        if (h == 0) return;
        ++out.references;
        if (!in_file(h)) out.problem(fmt::format("{} names {:X}, not in the file", where, h));
    };

    const Handle model = doc.header.model_space_block_handle;
    const Handle paper = doc.header.paper_space_block_handle;
    std::map<Handle, EntityLinks> entities;
    std::map<Handle, BlockHeaderRecord> blocks;
    for (const auto& [handle, offset] : entries) {
        auto framed = read_object_record(section, static_cast<std::uint64_t>(offset));
        if (!framed) {
            out.problem(fmt::format("record {:X} cannot be framed: {}", handle, framed.error().to_string()));
            continue;
        }
        ++out.records;
        const std::uint16_t type = framed->type;
        const std::string where = fmt::format("record {:X} (type {})", handle, type);
        // The whole handle stream, every reference as stored.
        {
            ObjectReader r = framed->reader;
            const RecordStart start = read_handle_and_extended_data(s.format_family, r, type);
            if (start.handle != handle) out.problem(fmt::format("{} holds handle {:X}", where, start.handle));
            BitReader& hs = r.handle_reader();
            while (hs.remaining_bits() > 7) check(hs.read_handle_reference_with_code(start.handle).handle, where);
        }
        ObjectReader r = framed->reader;
        if (is_entity_code(type, classes)) {
            const RecordStart start = read_handle_and_extended_data(s.format_family, r, type);
            RecordReadCodec c(r, ctx);
            EntityCommonFields f;
            if (ctx.r2004_plus())
                common_entity_head(c, f);
            else
                common_entity_fields(c, f);
            EntityLinks links;
            links.type = type;
            links.owner = f.entity_mode == 2 ? model : f.entity_mode == 1 ? paper : f.owner;
            if (!ctx.r2004_plus()) links.next = f.no_links ? start.handle + 1 : f.next_entity;
            entities[handle] = links;
        } else if (type == table_type::kBlockHeader) {
            (void)read_object_common(s.format_family, s.version, r, type);
            RecordReadCodec c(r, ctx);
            BlockHeaderRecord b;
            block_header_fields(c, b);
            blocks[handle] = std::move(b);
        }
    }
    for_each_header_handle(doc.header, [&](const Handle& h) { check(h, "the header"); });

    // Each block's walk against the entities that name it as owner.
    for (const auto& [handle, b] : blocks) {
        if (b.is_xref || b.is_xref_overlaid) continue;
        std::set<Handle> expected;
        for (const auto& [h, e] : entities)
            if (e.owner == handle && !is_bracket_or_sub_record(e.type)) expected.insert(h);
        std::set<Handle> reached;
        std::vector<Handle>& walk = out.walks[handle];
        if (ctx.r2004_plus()) {
            walk = b.owned;
            reached.insert(b.owned.begin(), b.owned.end());
            if (reached.size() != b.owned.size())
                out.problem(fmt::format("block {:X} '{}' lists an entity twice", handle, b.name));
        } else {
            Handle h = b.first_entity;
            while (h != 0 && reached.size() <= entities.size()) {
                if (!reached.insert(h).second) {
                    out.problem(fmt::format("block {:X} '{}': the entity chain runs in a loop", handle, b.name));
                    break;
                }
                walk.push_back(h);
                if (h == b.last_entity) break;
                const auto it = entities.find(h);
                if (it == entities.end()) {
                    out.problem(fmt::format("block {:X} '{}': the chain reaches {:X}, no entity", handle, b.name, h));
                    break;
                }
                h = it->second.next;
            }
            if (b.first_entity != 0 && !reached.contains(b.last_entity))
                out.problem(fmt::format("block {:X} '{}': the chain does not reach its last entity {:X}", handle,
                                        b.name, b.last_entity));
        }
        out.owned_by[handle] = expected.size();
        if (reached != expected) {
            std::size_t missing = 0, foreign = 0;
            std::string first_foreign;
            for (Handle h : expected) missing += reached.contains(h) ? 0 : 1;
            for (Handle h : reached)
                if (!expected.contains(h)) {
                    if (foreign++ > 0) continue;
                    const auto it = entities.find(h);
                    first_foreign = it == entities.end()
                                        ? fmt::format("; {:X}, no entity", h)
                                        : fmt::format("; {:X} of type {} names {:X}", h, it->second.type,
                                                      it->second.owner);
                }
            out.problem(fmt::format("block {:X} '{}': the walk reaches {} entities, {} name it as owner ({} missed, "
                                    "{} of other owners{})",
                                    handle, b.name, reached.size(), expected.size(), missing, foreign, first_foreign));
        }
    }
    return out;
}

}  // namespace test_support
