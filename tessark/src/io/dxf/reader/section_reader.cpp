// The entry of the DXF reader: the section loop, the CLASSES section, the
// loop over the BLOCKS section and the steps that finish the document.
#include "io/dxf/reader/section_reader.hpp"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "document/renumber_handles.hpp"
#include "entities/entity.hpp"
#include "io/dwg/post_read_fixups.hpp"
#include "io/dwg/records/handle_walk.hpp"
#include "io/dxf/reader/entities/entity_readers.hpp"
#include "io/dxf/reader/loop/record_codes.hpp"
#include "platform/ordered_map.hpp"

namespace tessark {

namespace {

// The test subtracts from the maximum rather than adding first, so the check itself cannot
// overflow. With a at the maximum and b = 1, a is greater than maximum - 1 and the sum stays at
// the maximum. A plain sum would wrap to 0, and the tests on zero further down would take that for
// nothing read.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Both the group code and the exact text must match: "EOF" as the value of some other group code
// is ordinary data, and "eof" under code 0 is not the marker either.
bool is_marker(const DxfPair& p, std::string_view text) { return p.code == 0 && p.text == text; }

// The position is the reader's at the moment of the call, so a diagnostic has to be made before
// the reader moves on. The failed-section path of read_dxf_sections builds its diagnostic before
// it skips the rest of the section for this reason.
ReadDiagnostic located_diagnostic(const DxfPairReader& reader, std::string code, DiagnosticArea area,
                                  std::string message) {
    ReadDiagnostic d = new_read_diagnostic(std::move(code), area, std::move(message));
    const PairLocation loc = reader.location();
    d.position = loc.byte_offset;
    d.line = loc.line;
    d.handle = loc.handle;
    d.record_name = loc.record_type;
    d.location_kind = "file-byte";
    return d;
}

// One CLASS record, after its 0/CLASS pair.
Status read_class_record(DxfPairReader& reader, Document& doc) {
    ClassRecord rec;
    // 499 stands for a class of objects and holds unless group 281 is present and nonzero, which
    // makes it 498, an entity class.
    rec.item_class_id = 499;
    bool has_app_name = false;
    bool has_proxy_flags = false;
    for (;;) {
        auto p = next_record_pair(reader);
        if (!p) return fail(p.error());
        // An empty result is the end of this record, not an error; the fields whose groups never
        // came keep their defaults.
        if (!*p) break;
        const DxfPair& pair = **p;
        switch (pair.code) {
            case 1: rec.dxf_name = pair.text; break;
            case 2: rec.class_name = pair.text; break;
            case 3:
                rec.app_name = pair.text;
                // The flag tells a name the file gave, even an empty one, from a name it left out;
                // only a given name may replace the one in a known row.
                has_app_name = true;
                break;
            case 90:
                if (const auto v = pair.value.as_i32()) {
                    // The cast keeps the low 16 bits: 1152 stays 1152, while 66688 (65536 + 1152)
                    // also becomes 1152. A value that does not read as an integer leaves the flag
                    // below unset, so it cannot overwrite a known row with 0.
                    rec.proxy_flags = static_cast<std::uint16_t>(*v);
                    has_proxy_flags = true;
                }
                break;
            case 91:
                if (const auto v = pair.value.as_i32()) rec.instance_count = static_cast<std::uint32_t>(*v);
                break;
            case 280:
                if (const auto v = pair.value.as_i16()) rec.was_a_zombie = *v != 0;
                break;
            case 281:
                if (const auto v = pair.value.as_i16()) {
                    rec.is_entity = *v != 0;
                    rec.item_class_id = *v != 0 ? 498 : 499;
                }
                break;
            default: break;
        }
    }
    // Rows are looked up by the DXF name, so a record without one cannot be placed. It is passed
    // over with a success status, and the section goes on to its next record.
    if (rec.dxf_name.empty()) return {};
    // A class the document already holds (a default row, or an earlier
    // record of this file) takes the application name and proxy flags that
    // the file gives it: the default rows differ from what real drawings
    // store (TABLECONTENT, TABLEGEOMETRY and CELLSTYLEMAP are 1152 in real
    // files, not 1025), and other readers go by the row they find.
    if (ClassRecord* known = doc.classes.find_name(rec.dxf_name)) {
        if (has_app_name) known->app_name = rec.app_name;
        if (has_proxy_flags) known->proxy_flags = rec.proxy_flags;
    }
    // This has to come after the update of the known row, because the record is moved from here
    // and its application name would no longer be there to copy.
    add_or_update_class(doc.classes, std::move(rec));
    return {};
}

// The records that a BLOCKS section holds outside its block definitions.
// When the section opened inside an ENTITIES section, cutting it off, they
// are that section's entities and are read as such (their stretches of the
// entity list are added to `entity_stretches`); otherwise they are dropped.
struct LooseBlockRecords {
    // Set anew by the section loop before each BLOCKS section, while the two counts below run on
    // over all of them.
    bool read_as_entities = false;
    // Points to the section loop's own list and is followed without a null check, so it must be
    // set whenever read_as_entities is true.
    std::vector<std::pair<std::size_t, std::size_t>>* entity_stretches = nullptr;
    std::uint64_t read = 0;
    std::uint64_t dropped = 0;
};

// Takes the section record by record: a block definition goes to read_block_definition, any other
// record is dropped or, with read_as_entities, starts a stretch of loose entities. The counts and
// flags go out through the reference parameters, so they hold what was read up to a failure as
// well. `state` is the caller's and carries over from one BLOCKS section to the next.
Status read_blocks_section(DxfPairReader& reader, Document& doc, BlockDefinitionState& state,
                           std::uint64_t& blocks_read, bool& ended_by_next_section, LooseBlockRecords& loose) {
    for (;;) {
        auto p = next_section_record(reader);
        if (!p) return fail(p.error());
        if (!*p) return {};
        if ((*p)->text == "SECTION") {
            // The section was not closed: the next one begins here.
            reader.push_back(std::move(**p));
            // With the marker back in the reader, the section loop meets it as its next pair. If
            // it were consumed here, the loop would see the section's name pair first, take it for
            // a stray pair and pass over the whole section.
            ended_by_next_section = true;
            return {};
        }
        if ((*p)->text != "BLOCK") {
            if (!loose.read_as_entities) {
                // Just the marker has been taken; the loop goes on to the next record, and this
                // one is known from here on by the count alone.
                loose.dropped = saturating_add(loose.dropped, 1);
                continue;
            }
            // The entities up to the next block definition.
            reader.push_back(std::move(**p));
            // A new context for each stretch starts its record count at zero, so adding
            // ctx.records_read below counts no stretch twice.
            SectionReadContext ctx{reader};
            ctx.stop_at_block = true;
            // Taken before the read, since the stretch is the half-open range from the old size to
            // the new one: with 40 entities before and 43 after, (40, 43) covers entities 40, 41
            // and 42.
            const std::size_t first = doc.entities.size();
            const Status read = read_entities_section(ctx, doc);
            // The stretch and its count are stored before the status is looked at. When a failsafe
            // read goes on after a failure, the entities read so far are still settled into their
            // space.
            loose.entity_stretches->emplace_back(first, doc.entities.size());
            loose.read = saturating_add(loose.read, ctx.records_read);
            if (!read) return read;
            if (ctx.ended_by_next_section) ended_by_next_section = true;
            // Unless the entities stopped at a BLOCK record, the section itself is over, by its
            // end or by the next SECTION. Otherwise the loop goes round and expects that BLOCK as
            // its next record.
            if (!ctx.ended_at_block) return {};
            continue;
        }
        auto stored = read_block_definition(reader, doc, state);
        if (!stored) return fail(stored.error());
        // A definition can be read without error and still not be stored; such a one is not
        // counted.
        if (*stored) blocks_read = saturating_add(blocks_read, 1);
    }
}

// Sums the same ten tables that for_each_named_table visits, so a table added to one belongs in
// the other as well.
std::uint64_t table_entry_count(const Document& d) {
    return d.layers.size() + d.line_types.size() + d.text_styles.size() + d.block_records.size() +
           d.dim_styles.size() + d.app_ids.size() + d.views.size() + d.vports.size() + d.ucss.size() +
           d.vp_ent_headers.size();
}

// The char8_t pointer makes std::filesystem take the bytes as UTF-8 on every platform. From a
// plain char pointer, Windows would read them in the active code page and miss files with names
// outside ASCII. The path ends at the first NUL in the string.
std::filesystem::path native_path(const std::string& utf8) {
    return std::filesystem::path(reinterpret_cast<const char8_t*>(utf8.c_str()));
}

// The handles the new document gave its two space block records, before the
// file was read.
struct DefaultSpaces {
    // Zero stays when the new document has no such record.
    Handle model = 0;
    Handle paper = 0;
};

// Case does not matter. Model space must match in full, while paper space matches by its
// beginning, so "*Paper_Space0" is a space name and "*Model_Space1" is not.
bool is_space_name(std::string_view name) {
    const std::string upper = to_upper_full(name);
    return upper == "*MODEL_SPACE" || upper.starts_with("*PAPER_SPACE");
}

// The ENTITIES section is model space, and paper space for the entities it
// marks with 67 = 1, whatever block record their owner handles name. The
// section's entities sit at `positions` of the entity list.
//
// When the space's record is the new document's own (the file neither gave
// it a handle nor defined its block) and the section's entities of that space
// name one other block record as their owner, that record is the space under
// another name (an R14 program saves model space as "*U" this way): it is
// renamed, so that its entities, its definition and the layout that names it
// stay together. Otherwise the entities that name another owner move to the
// space.
void settle_entities_section_spaces(Document& doc, const std::vector<std::pair<std::size_t, std::size_t>>& positions,
                                    const DefaultSpaces& defaults, const std::set<std::string>& defined_blocks) {
    // One pass for model space, then one for paper space. The second pass sees what the first
    // renamed or moved, which is why the records are looked up inside the loop.
    for (const auto& [space, default_handle, paper] :
         {std::tuple{"*Model_Space", defaults.model, false}, std::tuple{"*Paper_Space", defaults.paper, true}}) {
        BlockRecord* target = doc.block_records.get(space);
        if (!target) continue;
        const std::string other_key = paper ? "*MODEL_SPACE" : "*PAPER_SPACE";
        const BlockRecord* other = doc.block_records.entries.get(other_key);

        // The section's entities of this space that name another owner.
        std::vector<std::size_t> strays;
        // Takes in the handles of both spaces' entities, since it is filled before the test on the
        // mode. It serves file_named_target below, which asks whether the space's record holds
        // anything that did not come from this section.
        platform::HashSet<Handle> section_handles;
        for (const auto& [begin, end] : positions)
            for (std::size_t i = begin; i < end && i < doc.entities.size(); ++i) {
                const EntityType& e = *doc.entities[i];
                // These kinds take no part: they are neither moved nor counted among the section's
                // handles.
                if (e.is<Block>() || e.is<BlockEnd>() || e.is<Attribute>()) continue;
                const EntityCommon& c = entity_common(e);
                section_handles.insert(c.handle);
                // A mode of 1 is paper space and any other value counts as model space. In the
                // model pass an entity with mode 1 gives true != false and is passed over; in the
                // paper pass it goes on to the owner test.
                if ((c.entity_mode == 1) != paper || c.owner_handle == target->handle) continue;
                strays.push_back(i);
            }
        if (strays.empty()) continue;

        // The one block record that the strays name, when they name one (of
        // records sharing a handle, the last in table order).
        platform::HashMap<Handle, std::string> record_keys;
        // Records without a handle are left out, so an entity whose owner handle is 0 finds no
        // holder, and the strays are then moved rather than a record renamed.
        for (const auto& [k, record] : doc.block_records.entries)
            if (record.handle != 0) record_keys.insert_or_assign(record.handle, k);
        std::optional<std::string> holder_key;
        bool one_holder = true;
        for (std::size_t i : strays) {
            const auto key = record_keys.find(entity_common(*doc.entities[i]).owner_handle);
            // The first stray sets the holder and the others must agree with it. Owners 0x70, 0x70
            // give one holder; 0x70, 0x71 give none, and neither does an owner that is no block
            // record.
            if (key == record_keys.end() || (holder_key && *holder_key != key->second)) {
                one_holder = false;
                break;
            }
            holder_key = key->second;
        }
        const auto file_named_target = [&] {
            // Any of three signs makes the space's record the file's own: a handle other than the
            // default, a block definition under its name, or an entity from outside this section.
            // Such a record must not be replaced by another one.
            if (target->handle != default_handle || defined_blocks.contains(to_upper_full(space))) return true;
            for (Handle h : target->entities)
                if (!section_handles.contains(h)) return true;
            return false;
        };
        // A block that some INSERT draws is used as a block, and renaming it would leave that
        // INSERT naming a block that no longer exists. The search covers the whole entity list,
        // not just the section, and so stands last in the condition below.
        const auto inserted = [&](const std::string& name) {
            for (const SharedEntity& e : doc.entities)
                if (const Insert* ins = e->get_if<Insert>(); ins && equals_ignore_ascii_case(ins->block_name, name))
                    return true;
            return false;
        };
        BlockRecord* holder = one_holder && holder_key ? doc.block_records.entries.get(*holder_key) : nullptr;
        // The holder must not be the other space or carry any space name, or one space would
        // swallow the other.
        if (holder && holder != other && !is_space_name(holder->name) && !file_named_target() &&
            !inserted(holder->name)) {
            // The space's own record holds only the section's entities that
            // name it (or none): they join the renamed record.
            const Handle old = target->handle;
            // The list and the handle are taken out first, because the erase below destroys the
            // record that `target` points to.
            std::vector<Handle> joining = std::move(target->entities);
            // Frees the name, which the holder can take only when no other record has it.
            doc.block_records.entries.erase(to_upper_full(space));
            const auto old_name = rename_table_entry(doc.block_records, *holder_key, space);
            // Looked up afresh under its new name, as the table has changed since `holder` was
            // fetched.
            BlockRecord* renamed = doc.block_records.get(space);
            if (!old_name || !renamed) continue;
            push_notification(doc.notifications, NotificationKind::Info,
                              fmt::format("The ENTITIES section's {} entities name block record 0x{:X}, named '{}', "
                                          "as their owner: renamed {}",
                                          paper ? "paper-space" : "model-space", renamed->handle, *old_name, space));
            renamed->anonymous = false;
            for (Handle h : joining) {
                // Both sides of the link change together: the entity's owner handle here and the
                // record's entity list below. The joining entities follow those the record already
                // had.
                if (EntityType* e = get_entity_mut(doc, h)) entity_common_mut(*e).owner_handle = renamed->handle;
                renamed->entities.push_back(h);
            }
            // A layout that named the erased record would point to nothing. If the default record
            // was 0x1F and the renamed one is 0x70, a layout with 0x1F now gets 0x70.
            for (auto& [key, object] : doc.objects)
                if (auto* layout = object.get_if<Layout>(); layout && layout->block_record == old)
                    layout->block_record = renamed->handle;
            continue;
        }

        // The strays move to the space, in the order the section gave them.
        platform::HashSet<Handle> moved;
        std::vector<Handle> order;
        const Handle space_handle = target->handle;
        for (std::size_t i : strays) {
            SharedEntity& e = doc.entities[i];
            // The entity may be shared with another holder, so it is copied before its owner is
            // changed; otherwise the change would show through the other pointer too.
            if (e.use_count() > 1) e = std::make_shared<EntityType>(*e);
            EntityCommon& c = entity_common_mut(*e);
            c.owner_handle = space_handle;
            moved.insert(c.handle);
            order.push_back(c.handle);
        }
        // Takes the moved handles out of every record, the space's own included, so that the
        // append below does not list an entity a second time.
        for (auto& [key, record] : doc.block_records.entries)
            std::erase_if(record.entities, [&](Handle h) { return moved.contains(h); });
        target = doc.block_records.get(space);
        target->entities.insert(target->entities.end(), order.begin(), order.end());
        push_notification(doc.notifications, NotificationKind::Info,
                          fmt::format("{} entit{} of the ENTITIES section named another owner than {}: moved to it",
                                      order.size(), order.size() == 1 ? "y" : "ies", space));
    }
}

}  // namespace

// Reads records and drops them until the section ends. It serves the sections that have no reader
// here and also gets past the rest of a section whose reader failed.
Status skip_section(DxfPairReader& reader) {
    for (;;) {
        auto p = next_section_record(reader);
        if (!p) return fail(p.error());
        if (!*p) return {};
    }
}

// Records other than CLASS are passed over. The first failure ends the section, and the classes
// stored before it stay in the document.
Status read_classes_section(DxfPairReader& reader, Document& doc) {
    for (;;) {
        auto p = next_section_record(reader);
        if (!p) return fail(p.error());
        if (!*p) return {};
        if ((*p)->text == "CLASS")
            if (auto st = read_class_record(reader, doc); !st) return st;
    }
}

// Works in three stages: it sets up a new document, dispatches each section by name into it, then
// runs the finishing steps and fills the report. `options` is taken by value and owns the reader,
// so the reference to it stays good to the end. An error return gives back no document at all.
Result<std::pair<Document, ReadReport>> read_dxf_sections(DxfReadOptions options) {
    if (!options.reader) return fail(CadError::io("no input"));
    DxfPairReader& reader = *options.reader;
    // A code page name that is not recognised is ignored, and the reader keeps the encoding it
    // has.
    if (options.code_page)
        if (const auto enc = encoding_for_code_page_name(*options.code_page)) reader.set_encoding(*enc);

    Document doc = new_document();
    // Noted before any section can change them: settle_entities_section_spaces later compares
    // against these to tell whether the file gave the space records handles of its own.
    DefaultSpaces default_spaces;
    if (const BlockRecord* m = doc.block_records.get("*Model_Space")) default_spaces.model = m->handle;
    if (const BlockRecord* p = doc.block_records.get("*Paper_Space")) default_spaces.paper = p->handle;
    // The stretches of the entity list that ENTITIES sections added.
    std::vector<std::pair<std::size_t, std::size_t>> section_entities;
    // The hint is an estimate from the file length; it is capped so that a
    // wrong hint cannot reserve without bound.
    const std::uint64_t reserve = std::min<std::uint64_t>(options.capacity_hint, 1u << 22);
    // The cap is 1 << 22, or 4194304 entries. It bounds just this first allocation; a drawing with
    // more entities still grows the containers as it is read.
    doc.entities.reserve(static_cast<std::size_t>(reserve));
    doc.entity_index.reserve(static_cast<std::size_t>(reserve));

    DiagnosticList diagnostics;
    std::uint64_t records_read = 0, sections_read = 0, failed_sections = 0;
    bool any_section = false, reached_end = false;
    // Shared by all BLOCKS sections of the file, so its counts are totals, and its set of defined
    // names is complete once the loop ends.
    BlockDefinitionState block_state;
    // Gathered during the loop and applied after it, when the entities have been read wherever the
    // ACDSDATA section stands.
    std::vector<AcdsModelerRecord> acds_records;
    std::uint64_t unclosed_sections = 0, unknown_records_cut = 0, unknown_pairs_dropped = 0;
    // The last section read was an ENTITIES section cut off by the next
    // SECTION; the entities that BLOCKS sections hold outside their blocks.
    bool entities_cut_off = false;
    LooseBlockRecords loose_block_records{.entity_stretches = &section_entities};

    // Stream-level failures are forgiven only with failsafe and some record read.
    const auto stream_failure = [&](CadError error, std::string note, std::string code,
                                    DiagnosticArea area) -> std::optional<CadError> {
        // A returned error tells the caller to give up; nullopt tells it to leave the loop and
        // finish with what was read. A file that breaks off after its HEADER and CLASSES fails
        // even with failsafe, because those two sections add nothing to records_read.
        if (!options.failsafe || records_read == 0) return error;
        push_notification(doc.notifications, NotificationKind::Error, note);
        push_diagnostic(diagnostics, located_diagnostic(reader, std::move(code), area, std::move(note)));
        return std::nullopt;
    };

    for (;;) {
        auto p = reader.read_pair();
        if (!p) {
            const std::string text = p.error().to_string();
            if (auto e = stream_failure(p.error(), "Error reading drawing stream: " + text, "stream-read-failed",
                                        DiagnosticArea::Records))
                return fail(*e);
            break;
        }
        // The stream running out is a failure of its own here: a complete drawing leaves the loop
        // through the EOF marker.
        if (!*p) {
            if (auto e = stream_failure(CadError::parse("drawing stream ended before the EOF marker"),
                                        "Drawing stream ended before the EOF marker", "stream-ended-early",
                                        DiagnosticArea::Records))
                return fail(*e);
            break;
        }
        if (is_marker(**p, "EOF")) {
            reached_end = true;
            break;
        }
        // Pairs between sections are ignored. This also brings the loop back into step after a
        // section that left pairs behind, since it simply reads on to the next SECTION.
        if (!is_marker(**p, "SECTION")) continue;

        auto name_pair = reader.read_pair();
        if (!name_pair) {
            const std::string text = name_pair.error().to_string();
            if (auto e = stream_failure(name_pair.error(), "Error reading section name: " + text,
                                        "section-name-read-failed", DiagnosticArea::DxfSections))
                return fail(*e);
            break;
        }
        if (!*name_pair) {
            if (auto e = stream_failure(CadError::parse("drawing stream ended before the section name"),
                                        "Drawing stream ended before the section name", "section-name-missing",
                                        DiagnosticArea::DxfSections))
                return fail(*e);
            break;
        }
        // Without a name there is no telling which reader to use, so the section is not opened and
        // its pairs go by as strays.
        if ((*name_pair)->code != 2) continue;
        // A copy, because the name is still needed after the section's reader has moved on.
        const std::string name = (*name_pair)->text;

        Status result;
        // Sections that are not counted leave sections_read, records_read and any_section as they
        // are. ACDSDATA counts as a section but adds no records.
        bool counted = true, unclosed = false;
        std::uint64_t section_records = 0;
        if (name == "HEADER") {
            counted = false;
            result = read_dxf_header(reader, doc);
        } else if (name == "CLASSES") {
            counted = false;
            result = read_classes_section(reader, doc);
        } else if (name == "TABLES" || name == "ENTITIES") {
            SectionReadContext ctx{reader};
            const std::size_t first = doc.entities.size();
            result = name == "TABLES" ? read_tables_section(ctx, doc) : read_entities_section(ctx, doc);
            // Stored whether or not the read succeeded, so the entities that came before a failure
            // are settled too.
            if (name == "ENTITIES") section_entities.emplace_back(first, doc.entities.size());
            section_records = ctx.records_read;
            unclosed = ctx.ended_by_next_section;
            unknown_records_cut = saturating_add(unknown_records_cut, ctx.unknown_records_cut);
            unknown_pairs_dropped = saturating_add(unknown_pairs_dropped, ctx.unknown_pairs_dropped);
        } else if (name == "BLOCKS") {
            // Loose records count as entities when the ENTITIES section before this one was cut
            // off by the next SECTION marker.
            loose_block_records.read_as_entities = entities_cut_off;
            const std::uint64_t loose_before = loose_block_records.read;
            result = read_blocks_section(reader, doc, block_state, section_records, unclosed, loose_block_records);
            // loose_block_records.read runs on over all BLOCKS sections, so just the growth
            // belongs to this one: from 5 before to 8 after adds 3.
            section_records = saturating_add(section_records, loose_block_records.read - loose_before);
        } else if (name == "OBJECTS") {
            SectionReadContext ctx{reader};
            result = read_objects_section(ctx, doc);
            section_records = ctx.records_read;
            unclosed = ctx.ended_by_next_section;
            unknown_records_cut = saturating_add(unknown_records_cut, ctx.unknown_records_cut);
            unknown_pairs_dropped = saturating_add(unknown_pairs_dropped, ctx.unknown_pairs_dropped);
        } else if (name == "ACDSDATA") {
            result = read_acds_data_section(reader, acds_records);
        } else {
            counted = false;
            if (name == "THUMBNAILIMAGE")
                push_notification(doc.notifications, NotificationKind::NotSupported, "THUMBNAILIMAGE section skipped");
            result = skip_section(reader);
        }
        if (unclosed) unclosed_sections = saturating_add(unclosed_sections, 1);
        // A BLOCKS section leaves the flag alone, so a second one straight after it is treated the
        // same way. Any other section sets it again, and only an ENTITIES section that was cut off
        // sets it to true.
        if (name != "BLOCKS") entities_cut_off = name == "ENTITIES" && unclosed;
        // Done before the result is looked at, so the records of a section that then failed still
        // count, and can let a later stream failure be forgiven.
        if (counted) {
            sections_read = saturating_add(sections_read, 1);
            records_read = saturating_add(records_read, section_records);
            any_section = true;
        }
        if (result) continue;
        if (!options.failsafe) return fail(result.error());
        failed_sections = saturating_add(failed_sections, 1);
        const std::string note = "Error reading " + name + " section: " + result.error().to_string();
        push_notification(doc.notifications, NotificationKind::Error, note);
        // Made before the skip below moves the reader, so it names the place of the failure and
        // not the end of the section.
        ReadDiagnostic d = located_diagnostic(reader, "section-read-failed", DiagnosticArea::DxfSections, note);
        d.section = name;
        push_diagnostic(diagnostics, std::move(d));
        (void)skip_section(reader);
    }

    // Added once, after the loop, because block_state already holds the totals of all BLOCKS
    // sections; adding them per section would count the earlier ones again.
    unknown_records_cut = saturating_add(unknown_records_cut, block_state.unknown_records_cut);
    unknown_pairs_dropped = saturating_add(unknown_pairs_dropped, block_state.unknown_pairs_dropped);
    // The notes from here on are of kind Error and must be pushed before the report is filled, as
    // its error count is taken from the notification list.
    if (const auto cut = reader.texts_cut_note()) push_notification(doc.notifications, NotificationKind::Error, *cut);
    if (unclosed_sections != 0)
        push_notification(doc.notifications, NotificationKind::Error,
                          std::to_string(unclosed_sections) +
                              " section(s) not closed by ENDSEC: each ends where the next SECTION begins");
    if (block_state.unclosed_blocks != 0)
        push_notification(doc.notifications, NotificationKind::Error,
                          std::to_string(block_state.unclosed_blocks) +
                              " block definition(s) not closed by ENDBLK: each ends where its section does");
    if (loose_block_records.read != 0)
        push_notification(doc.notifications, NotificationKind::Error,
                          std::to_string(loose_block_records.read) +
                              " entit(ies) outside any block definition of a BLOCKS section that opened inside the "
                              "ENTITIES section: read as entities of that section");
    if (loose_block_records.dropped != 0)
        push_notification(doc.notifications, NotificationKind::Error,
                          std::to_string(loose_block_records.dropped) +
                              " record(s) outside any block definition of the BLOCKS section dropped");
    if (unknown_records_cut != 0)
        push_notification(doc.notifications, NotificationKind::Error,
                          std::to_string(unknown_records_cut) + " record(s) without a reader kept only their first " +
                              std::to_string(kUnknownRecordPairLimit) + " pairs (" +
                              std::to_string(kUnknownRecordByteLimit / 1024) + " KiB of text); " +
                              std::to_string(unknown_pairs_dropped) + " pair(s) dropped");
    // The order of the finishing steps matters. Settling the spaces compares the handles of the
    // file and the defaults, so it comes before the steps that change handles; linking the layouts
    // compares and stores record handles, so it comes after them.
    apply_acds_modeler_records(doc, acds_records);
    settle_entities_section_spaces(doc, section_entities, default_spaces, block_state.defined);
    if (const HandlesMoved moved = move_handles_below_map_limit(doc, record_handle_walk()); moved.count != 0)
        push_notification(doc.notifications, NotificationKind::Error,
                          fmt::format("{} record handle(s) at or past 0x{:X}, which a DWG file cannot hold, given "
                                      "new handles below it (0x{:X} became 0x{:X})",
                                      moved.count, kMapHandleLimit, moved.first_old, moved.first_new));
    give_records_unique_handles(doc);
    // Every handle lies below the map's limit by now, so fresh handles cannot
    // run out; should they, the document is not finished and is not given
    // back as if it were.
    if (auto renumbered = renumber_handles(doc, record_handle_walk()); !renumbered) return fail(renumbered.error());
    link_spaces_to_layouts(doc);
    resolve_cell_text_styles(doc);
    // An unknown version is treated like one before AC1018; it is named separately so that the
    // outcome does not hang on where Unknown stands in the enumeration.
    if (doc.version == DwgVersion::Unknown || doc.version < DwgVersion::AC1018) {
        fix_hatch_gradient_colors(doc);
        fix_mtext_background(doc);
    }

    ReadReport report;
    report.version = std::string(display_dwg_version(doc.version));
    report.diagnostics = std::move(diagnostics);
    report.sections_extracted = sections_read;
    // Counts each failed section as one more item: 200 records read and 2 failed sections give 202
    // here, with 2 of them reported as skipped.
    report.handle_count = saturating_add(records_read, failed_sections);
    report.records_read = records_read;
    report.records_skipped = failed_sections;
    report.entity_count = count_drawn_entities(doc);
    report.object_count = doc.objects.size();
    report.table_entry_count = table_entry_count(doc);
    // Starts from the errors that the list did not keep, then adds those it holds, so the total is
    // not limited by the length of the list.
    std::uint64_t errors = doc.notifications.dropped_errors;
    for (const Notification& n : doc.notifications.entries)
        if (n.kind == NotificationKind::Error) errors = saturating_add(errors, 1);
    report.error_count = errors;
    report.failsafe = options.failsafe;
    // True only when the loop ended at the EOF marker, not when a broken-off stream was forgiven.
    report.file_header_read = reached_end;
    report.objects_built = any_section;
    report.maintenance_version = doc.maintenance_version;
    return std::pair{std::move(doc), std::move(report)};
}

// Gives up the report and keeps the document; the notifications stay available, as they are part
// of it.
Result<Document> read_dxf_document(DxfReadOptions options) {
    auto r = read_dxf_sections(std::move(options));
    if (!r) return fail(r.error());
    return std::move(r->first);
}

// Has three outcomes. A head that is short of 18 bytes or does not begin with the sentinel's text
// is taken as text DXF, without an error. One that begins with it but is cut short or goes on
// differently is an error. A full sentinel with two more bytes is binary.
Result<DxfForm> probe_dxf_form(std::span<const std::uint8_t> head) {
    constexpr std::size_t kTextLength = 18;
    DxfForm form;
    if (head.size() < kTextLength || std::memcmp(head.data(), kBinaryDxfSentinel.data(), kTextLength) != 0)
        return form;
    if (head.size() < kBinaryDxfSentinel.size())
        return fail(CadError::io("unexpected end of file in the binary DXF sentinel"));
    if (std::memcmp(head.data(), kBinaryDxfSentinel.data(), kBinaryDxfSentinel.size()) != 0)
        return fail(CadError::parse("Invalid binary DXF sentinel"));
    if (head.size() < kBinaryDxfSentinel.size() + 2)
        return fail(CadError::io("unexpected end of file after the binary DXF sentinel"));
    form.binary = true;
    // The sentinel takes bytes 0 to 21, so these two begin the first pair, whose group code is 0.
    // With one-byte codes the text follows at once: 00 then 'S' (83) of SECTION, which is
    // printable. With two-byte codes the second byte is the high half of the code, 0, and fails
    // the range test.
    form.one_byte_group_codes = head[22] == 0x00 && head[23] >= 32 && head[23] <= 126;
    return form;
}

// The stream passes into the reader, which owns it from then on. The width of the group codes
// matters to the binary form alone.
std::unique_ptr<DxfPairReader> make_pair_reader(std::unique_ptr<std::istream> in, const DxfForm& form) {
    if (form.binary) return std::make_unique<BinaryPairReader>(std::move(in), form.one_byte_group_codes);
    return std::make_unique<AsciiPairReader>(std::move(in));
}

Result<Document> read_dxf_file(const std::string& path) {
    auto in = std::make_unique<std::ifstream>(native_path(path), std::ios::binary);
    if (!in->is_open()) return fail(CadError::io(std::generic_category().message(ENOENT)));
    in->seekg(0, std::ios::end);
    // When the stream cannot tell its length this is -1. The clear below lets reading go on, and
    // the capacity hint falls back to its minimum.
    const std::streamoff length = in->tellg();
    in->clear();
    in->seekg(0, std::ios::beg);
    // Room for the 22 bytes of the sentinel and the two after it that probe_dxf_form looks at.
    std::uint8_t head[24] = {};
    in->read(reinterpret_cast<char*>(head), sizeof head);
    const auto got = static_cast<std::size_t>(in->gcount());
    if (in->bad()) return fail(CadError::io("cannot read the input"));
    // A file shorter than 24 bytes sets the end and fail bits without being a read error. Unless
    // they are cleared the seek below would fail, and the reader has to start at byte 0 with the
    // sentinel still ahead of it.
    in->clear();
    in->seekg(0, std::ios::beg);
    auto form = probe_dxf_form(std::span<const std::uint8_t>(head, got));
    if (!form) return fail(form.error());
    DxfReadOptions options;
    options.reader = make_pair_reader(std::move(in), *form);
    // Guesses one entity per 300 bytes, with at least 16: 3000000 bytes give 10000, 900 bytes give
    // 3 and so 16, and an unknown length also gives 16.
    options.capacity_hint = std::max<std::uint64_t>(length > 0 ? static_cast<std::uint64_t>(length) / 300 : 0, 16);
    return read_dxf_document(std::move(options));
}

// ---------------------------------------------------------------------------

namespace {

using HandleSet = platform::HashSet<Handle>;

// The order is part of the result: in give_records_unique_handles the table visited first keeps a
// handle that two tables claim. The tables have different entry types, so the callable must be
// generic.
template <class F>
void for_each_named_table(Document& doc, F&& f) {
    f(doc.layers);
    f(doc.line_types);
    f(doc.text_styles);
    f(doc.block_records);
    f(doc.dim_styles);
    f(doc.app_ids);
    f(doc.views);
    f(doc.vports);
    f(doc.ucss);
    f(doc.vp_ent_headers);
}

// Returns 0 for a name the table does not have, which the callers use as "none" when they pick a
// fallback.
template <typename E>
Handle handle_of(const Table<E>& table, std::string_view name) {
    const E* e = table.get(name);
    return e ? e->handle : 0;
}

}  // namespace

// Makes the links between the two space records and their layouts agree in both directions, then
// clears links of other records that their layout does not return. The record pointers stay good
// throughout, since no block record is added or removed here.
void link_spaces_to_layouts(Document& doc) {
    BlockRecord* model = doc.block_records.get("*Model_Space");
    BlockRecord* paper = doc.block_records.get("*Paper_Space");
    // The layout of a space: the one that names the space's record, else
    // the one of the default name that names no record at all (its record
    // took a new handle), else none.
    const auto record_exists = [&](Handle h) {
        for (const auto& [key, record] : doc.block_records.entries)
            if (record.handle == h) return true;
        return false;
    };
    const auto find_layout = [&](const BlockRecord* record, std::string_view default_name,
                                 Handle taken) -> Handle {
        if (!record) return 0;
        // The smallest handle of each kind of match, whatever the order of
        // the object map.
        Handle by_record = 0, by_name = 0;
        for (const auto& [key, object] : doc.objects) {
            const Layout* layout = object.get_if<Layout>();
            // `taken` keeps paper space from picking the layout that model space already has;
            // model space is matched first and passes 0.
            if (!layout || key == taken) continue;
            if (layout->block_record == record->handle) {
                // With matches at 0x5A and 0x22 the layout at 0x22 wins, in whatever order the map
                // yields them.
                if (by_record == 0 || key < by_record) by_record = key;
            } else if (equals_ignore_ascii_case(layout->name, default_name) && !record_exists(layout->block_record)) {
                // A match by name counts only if the layout's own record handle leads nowhere; a
                // layout called "Layout1" that shows another existing record is left with it.
                if (by_name == 0 || key < by_name) by_name = key;
            }
        }
        if (by_record != 0) return by_record;
        return by_name;
    };
    const Handle model_layout = find_layout(model, "Model", 0);
    const Handle paper_layout = find_layout(paper, "Layout1", model_layout);
    for (auto [record, layout_handle] : {std::pair{model, model_layout}, std::pair{paper, paper_layout}}) {
        if (!record) continue;
        // Written even when no layout was found, so a stale link from the file is reset to 0.
        record->layout_handle = layout_handle;
        if (layout_handle == 0) continue;
        // The handle was taken from this same map just before, so the lookup finds it. Writing the
        // record's handle back repairs a layout that was matched by name.
        if (Layout* layout = doc.objects.find(layout_handle)->second.get_if<Layout>())
            layout->block_record = record->handle;
    }
    // Every other block record keeps a link only to a layout that shows it.
    for (auto& [key, record] : doc.block_records.entries) {
        if (&record == model || &record == paper || record.layout_handle == 0) continue;
        const auto it = doc.objects.find(record.layout_handle);
        const Layout* layout = it == doc.objects.end() ? nullptr : it->second.get_if<Layout>();
        // A link stays only if the layout exists and names this record in return.
        if (!layout || layout->block_record != record.handle) record.layout_handle = 0;
    }
}

// Works in three steps: it raises the handle counter past what is in use, hands new handles to
// records that have none or share one, then sets the header's handles from the names. The counter
// must come first, or a new handle could equal one that a record further on still holds.
void give_records_unique_handles(Document& doc) {
    // The counters pass every handle in use.
    std::uint64_t next = std::max<std::uint64_t>(doc.next_handle, doc.header.HANDSEED);
    const auto raise = [&](Handle h) {
        // A damaged handle is left out, as it would push the counter up to its own value. For the
        // others the counter ends one past the largest: 0x8F gives 0x90.
        if (!is_damaged_handle(h)) next = std::max<std::uint64_t>(next, h + 1);
    };
    for (const SharedEntity& e : doc.entities) raise(entity_common(*e).handle);
    for (const auto& [key, object] : doc.objects) raise(key);
    for_each_named_table(doc, [&](auto& table) {
        raise(table.control_handle);
        for (const auto& [key, entry] : table.entries) raise(entry.handle);
    });
    for (const auto& [key, record] : doc.block_records.entries) {
        raise(record.block_entity_handle);
        raise(record.end_block_handle);
    }
    // Both counters get the same value before the first new handle is given out below.
    doc.next_handle = next;
    doc.header.HANDSEED = next;

    // Entities keep their handles; table entries and block records take theirs
    // when free, in table order, and otherwise a new one.
    HandleSet claimed;
    for (const SharedEntity& e : doc.entities)
        if (const Handle h = entity_common(*e).handle; h != 0) claimed.insert(h);
    for_each_named_table(doc, [&](auto& table) {
        for (auto& [key, entry] : table.entries) {
            // insert reports false in `second` when the handle is already there. If an entity and
            // a layer both have 0x2A, the entity claimed it first and the layer gets a new one. A
            // handle of 0 is replaced without being claimed.
            if (entry.handle == 0 || !claimed.insert(entry.handle).second) {
                entry.handle = give_out_handle(doc);
                claimed.insert(entry.handle);
            }
        }
    });
    // The records that entities hold inside them (attributes, vertices,
    // faces) are written as records of their own.
    const auto own_handle = [&](Handle& h) {
        // The same rule as for the table entries, applied through a reference so that the new
        // handle lands in the held record itself.
        if (h == 0 || !claimed.insert(h).second) {
            h = give_out_handle(doc);
            claimed.insert(h);
        }
    };
    for (SharedEntity& e : doc.entities) for_each_held_record_handle(*e, own_handle);
    for (auto& [key, record] : doc.block_records.entries) {
        // The records that open and close a block have handles of their own, apart from the block
        // record's, and come last in the claiming.
        for (Handle* h : {&record.block_entity_handle, &record.end_block_handle}) {
            if (*h == 0 || !claimed.insert(*h).second) {
                *h = give_out_handle(doc);
                claimed.insert(*h);
            }
        }
    }

    // The header designates records by name; its handles follow the names.
    HeaderVariables& h = doc.header;
    // Has to follow the claiming above, which may have given these very records new handles.
    h.model_space_block_handle = handle_of(doc.block_records, "*Model_Space");
    h.paper_space_block_handle = handle_of(doc.block_records, "*Paper_Space");
    // If CLAYER names a layer that does not exist, the handle falls back to that of layer "0"; the
    // text and dimension styles fall back to "Standard" in the same way.
    if (const Handle l = handle_of(doc.layers, h.CLAYER)) h.clayer_handle = l;
    else h.clayer_handle = handle_of(doc.layers, "0");
    if (const Handle s = handle_of(doc.text_styles, h.TEXTSTYLE)) h.textstyle_handle = s;
    else h.textstyle_handle = handle_of(doc.text_styles, "Standard");
    if (const Handle d = handle_of(doc.dim_styles, h.DIMSTYLE)) h.dimstyle_handle = d;
    else h.dimstyle_handle = handle_of(doc.dim_styles, "Standard");
    h.bylayer_linetype_handle = handle_of(doc.line_types, "ByLayer");
    h.byblock_linetype_handle = handle_of(doc.line_types, "ByBlock");
    h.continuous_linetype_handle = handle_of(doc.line_types, "Continuous");
    // The fallback reads the ByLayer handle, so that one must be set before this.
    if (const Handle t = handle_of(doc.line_types, h.CELTYPE)) h.celtype_handle = t;
    else h.celtype_handle = h.bylayer_linetype_handle;
    // The text style comes from the current dimension style when it names one, else from the
    // current text style, whose handle was settled above.
    if (const DimStyle* d = doc.dim_styles.get(h.DIMSTYLE); d && d->DIMTXSTY != 0) h.dimtxsty_handle = d->DIMTXSTY;
    else h.dimtxsty_handle = h.textstyle_handle;
    // A handle that no entity, table entry or held record has claimed leads to no line type, so it
    // is replaced by ByBlock, as a missing one is.
    for (Handle* lt : {&h.dimltype_handle, &h.dimltex1_handle, &h.dimltex2_handle})
        if (*lt == 0 || !claimed.contains(*lt)) *lt = h.byblock_linetype_handle;
}

}  // namespace tessark
