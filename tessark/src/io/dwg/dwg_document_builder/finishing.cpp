// The phases after ownership: handle seed, block-entity handles, the root
// dictionary, the build summary, annotative styles, entity extended data,
// the modeler-data order and the symbol-table repair.
#include <algorithm>
#include <cstring>
#include <fmt/format.h>

#include "document/root_dictionary.hpp"
#include "document/table.hpp"
#include "entities/entity.hpp"
#include "io/dwg/dwg_document_builder/builder_state.hpp"
#include "io/workers.hpp"
#include "platform/encoding.hpp"
#include "platform/thread_pool.hpp"

namespace tessark {

namespace {

// Every table's control handle and entry handles, in a fixed order.
template <class F>
void for_each_table_handle(const Document& doc, F&& f) {
    for_each_table(doc, [&](const auto& t, auto) {
        f(t.control_handle);
        for (const auto& [key, e] : t.entries) f(e.handle);
    });
}

// The handles that no recreated record may take: objects, entities, table
// controls and entries, block begin and end handles, the header's handles.
platform::HashSet<Handle> handles_in_use(const BuildState& s) {
    const Document& doc = s.doc;
    platform::HashSet<Handle> used;
    used.reserve(doc.entities.size() + s.handles.size() + doc.objects.size() + 64);
    for (const SharedEntity& e : doc.entities) used.insert(entity_common(*e).handle);
    for (Handle h : s.handles) used.insert(h);
    for (const auto& [h, o] : doc.objects) used.insert(h);
    for_each_table_handle(doc, [&](Handle h) { used.insert(h); });
    for (const auto& [key, b] : doc.block_records.entries) {
        used.insert(b.block_entity_handle);
        used.insert(b.end_block_handle);
    }
    const HeaderVariables& hv = doc.header;
    for (Handle h : {hv.named_objects_dictionary_handle, hv.model_space_block_handle, hv.paper_space_block_handle})
        used.insert(h);
    used.erase(0);
    return used;
}

// The handles that a block's begin or end handle may not take: those of
// handles_in_use except the block-begin and block-end entities' own, asked
// one at a time. The file's handles are searched in their sorted list and
// only the few handles no list answers for are gathered, so settling a
// drawing's block handles costs no set of every handle of the drawing.
class HandlesInUseBesideBrackets {
public:
    explicit HandlesInUseBesideBrackets(BuildState& s) : s_(s) {
        const Document& doc = s.doc;
        const std::vector<EntityBrief>& briefs = s.entity_briefs();
        const auto is_bracket = [](const EntityBrief& b) { return (b.flags & EntityBrief::kBracket) != 0; };
        for (const Handle h : gather_entity_handles(briefs, [&] { return is_bracket; })) brackets_.insert(h);
        // Each piece looks for its entities in the file's sorted list from
        // where the one before was found: they run in ascending handle order.
        const std::vector<Handle>& listed = s.handles;
        const auto make_pick = [&] {
            return [&, at = std::size_t{0}](const EntityBrief& b) mutable {
                if (is_bracket(b)) return false;
                const Handle h = b.handle;
                if (at < listed.size() && listed[at] <= h) {
                    for (int step = 0; step < 8 && at < listed.size() && listed[at] < h; ++step) ++at;
                    if (at < listed.size() && listed[at] < h)
                        at = static_cast<std::size_t>(
                            std::lower_bound(listed.begin() + static_cast<std::ptrdiff_t>(at), listed.end(), h) -
                            listed.begin());
                } else {
                    at = static_cast<std::size_t>(
                        std::lower_bound(listed.begin(), listed.begin() + static_cast<std::ptrdiff_t>(at), h) -
                        listed.begin());
                }
                const bool in_list = at < listed.size() && listed[at] == h;
                return brackets_.contains(h) || !in_list;
            };
        };
        for (const Handle h : gather_entity_handles(briefs, make_pick)) extra_.insert(h);
        // A table entry or control on the handle of a file's block-begin or
        // block-end record is not the file's (the record holds the handle):
        // a default entry, which moves to a fresh handle when the tables are
        // repaired, so the block keeps its own record. An AC1021 drawing
        // without AcadAnnotative has its paper space's ENDBLK on the handle
        // that the default application id takes.
        for_each_table_handle(doc, [&](Handle h) {
            if (!brackets_.contains(h)) extra_.insert(h);
        });
        const HeaderVariables& hv = doc.header;
        for (Handle h : {hv.named_objects_dictionary_handle, hv.model_space_block_handle, hv.paper_space_block_handle})
            extra_.insert(h);
    }
    bool contains(Handle h) const {
        if (h == 0) return false;
        if (extra_.contains(h) || s_.doc.objects.contains(h)) return true;
        return std::binary_search(s_.handles.begin(), s_.handles.end(), h) && !brackets_.contains(h);
    }
    void insert(Handle h) { extra_.insert(h); }

private:
    const BuildState& s_;
    platform::HashSet<Handle> brackets_;  // block-begin and block-end entities
    platform::HashSet<Handle> extra_;
};

// True when a record of the document other than a block record holds the
// handle: an object, an entity, any table's control or entry, a block's
// begin or end entity, or the root dictionary. A space recreated under such
// a handle would give one handle to two records.
bool held_by_a_record(const Document& doc, Handle h) {
    if (doc.objects.contains(h) || doc.entity_index.contains(h) || h == doc.header.named_objects_dictionary_handle)
        return true;
    bool held = false;
    for_each_table_handle(doc, [&](Handle x) { held = held || x == h; });
    for (const auto& [key, b] : doc.block_records.entries)
        held = held || b.block_entity_handle == h || b.end_block_handle == h;
    return held;
}

void repair_root_dictionary(BuildState& s) {
    std::optional<platform::HashSet<Handle>> used;
    tessark::repair_root_dictionary(s.doc, [&]() -> platform::HashSet<Handle>& {
        if (!used) used = handles_in_use(s);
        return *used;
    });
}

}  // namespace

void run_handle_and_root_repair(BuildState& s) {
    Document& doc = s.doc;
    // 1. The seed above every handle of the file.
    const Handle candidate = s.handles.empty() ? 1 : s.handles.back() + 1;
    if (doc.header.HANDSEED < candidate) doc.header.HANDSEED = candidate;

    // 2. Block-begin and block-end handles that are usable and unique. A
    // damaged one (a damaged record's, at or past the map's limit) is not: a
    // file written with it would hold a record that no reader keeps.
    {
        // Fresh ones come from the seed up, and once that reaches the map's
        // limit from the lowest unused handle up.
        HandlesInUseBesideBrackets used(s);
        Handle counter = doc.header.HANDSEED == 0 ? 1 : doc.header.HANDSEED;
        bool below_seed = false;
        auto settle = [&](Handle& h) {
            if (h != 0 && !is_damaged_handle(h) && !used.contains(h)) {
                used.insert(h);
                return;
            }
            for (;; ++counter) {
                if (!below_seed && is_damaged_handle(counter)) {
                    below_seed = true;
                    counter = 1;
                }
                if (!used.contains(counter)) break;
            }
            h = counter;
            used.insert(counter);
            ++counter;
        };
        for (auto& [key, b] : doc.block_records.entries) {
            settle(b.block_entity_handle);
            settle(b.end_block_handle);
        }
        if (!below_seed) doc.header.HANDSEED = std::max(doc.header.HANDSEED, counter);
        doc.next_handle = std::max(doc.next_handle, doc.header.HANDSEED);
    }

    // 3. The root dictionary.
    repair_root_dictionary(s);

    // 4. The summary.
    const std::uint64_t skipped =
        add_saturating_u64(add_saturating_u64(s.catalog_failures, s.table_failures), s.record_failures);
    if (skipped != 0) {
        const std::uint64_t total = s.handles.size();
        push_notification(s.input.notifications, NotificationKind::Info,
                          fmt::format("DWG build summary: {} of {} handles processed, {} records skipped ({} table, "
                                      "{} entity/object)",
                                      total > skipped ? total - skipped : 0, total, skipped, s.table_failures,
                                      s.record_failures));
    }
}

// ---------------------------------------------------------------------------
// Annotative styles

namespace {

// The length of the extended-data item at `pos`, or none when it cannot be told.
std::optional<std::size_t> xdata_item_length(const std::vector<std::uint8_t>& b, std::size_t pos, bool utf16) {
    const std::size_t left = b.size() - pos;
    switch (b[pos]) {
        case 0:
            if (utf16) {
                if (left < 3) return std::nullopt;
                return 3 + 2 * static_cast<std::size_t>(b[pos + 1] | (b[pos + 2] << 8));
            }
            if (left < 2) return std::nullopt;
            return 4 + static_cast<std::size_t>(b[pos + 1]);
        case 2: return 2;
        case 3: case 5: return 9;
        case 4:
            if (left < 2) return std::nullopt;
            return 2 + static_cast<std::size_t>(b[pos + 1]);
        case 10: case 11: case 12: case 13: return 25;
        case 40: case 41: case 42: return 9;
        case 70: return 3;
        case 71: return 5;
        default: return std::nullopt;
    }
}

}  // namespace

void run_annotative_phase(BuildState& s) {
    Document& doc = s.doc;
    const AppId* app = doc.app_ids.get("AcadAnnotative");
    if (!app) return;
    const bool utf16 = s.section.family >= FormatFamily::AC21;
    HandleMap<bool> flags;
    for (const auto& [h, items] : doc.object_extended_data) {
        const auto item = std::find_if(items.begin(), items.end(),
                                       [&](const RawXData& x) { return x.application == app->handle; });
        if (item == items.end()) continue;
        const auto& b = item->bytes;
        std::size_t pos = 0;
        std::optional<std::int16_t> last70;
        bool ok = true;
        while (pos < b.size()) {
            const auto len = xdata_item_length(b, pos, utf16);
            if (!len || *len > b.size() - pos) {
                ok = false;
                break;
            }
            if (b[pos] == 70 && *len == 3 && pos + 2 < b.size())
                last70 = static_cast<std::int16_t>(b[pos + 1] | (b[pos + 2] << 8));
            pos += *len;
        }
        if (ok && pos == b.size() && last70) flags[h] = *last70 != 0;
    }
    for (auto& [key, t] : doc.text_styles.entries)
        if (const auto f = flags.find(t.handle); f != flags.end()) t.annotative = f->second;
    for (auto& [key, d] : doc.dim_styles.entries)
        if (const auto f = flags.find(d.handle); f != flags.end()) d.annotative = f->second;
}

// ---------------------------------------------------------------------------
// Extended data of entities

std::optional<XDataRecord> decode_extended_data_item(const std::vector<std::uint8_t>& b, std::string application,
                                                     bool utf16, const HandleMap<std::string>& layer_names) {
    XDataRecord record;
    record.application = std::move(application);
    std::size_t pos = 0;
    auto fits = [&](std::size_t n) { return n <= b.size() - pos; };
    auto u64 = [&](std::size_t at) {
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | b[at + i];
        return v;
    };
    auto f64 = [&](std::size_t at) {
        const std::uint64_t v = u64(at);
        double d;
        std::memcpy(&d, &v, 8);
        return d;
    };
    while (pos < b.size()) {
        const std::uint8_t code = b[pos];
        using T = XDataValue::Tag;
        switch (code) {
            case 0: {
                if (utf16) {
                    if (!fits(3)) return std::nullopt;
                    const std::size_t n = b[pos + 1] | (b[pos + 2] << 8);
                    if (!fits(3 + 2 * n)) return std::nullopt;
                    std::u16string units;
                    for (std::size_t i = 0; i < n; ++i)
                        units.push_back(static_cast<char16_t>(b[pos + 3 + 2 * i] | (b[pos + 4 + 2 * i] << 8)));
                    record.values.push_back(XDataValue::string(platform::utf16_to_utf8(units)));
                    pos += 3 + 2 * n;
                } else {
                    if (!fits(4)) return std::nullopt;
                    const std::size_t n = b[pos + 1];
                    // The item's code page, high byte first as real files hold it.
                    const auto page = static_cast<std::uint16_t>((b[pos + 2] << 8) | b[pos + 3]);
                    if (!fits(4 + n)) return std::nullopt;
                    record.values.push_back(XDataValue::string(decode_text_bytes(
                        encoding_for_code_page(page), std::span(b.data() + pos + 4, n))));
                    pos += 4 + n;
                }
                break;
            }
            case 2:
                if (!fits(2)) return std::nullopt;
                record.values.push_back(XDataValue::text(T::ControlString, b[pos + 1] == 1 ? "}" : "{"));
                pos += 2;
                break;
            case 3: {
                if (!fits(9)) return std::nullopt;
                const auto l = layer_names.find(u64(pos + 1));
                record.values.push_back(XDataValue::text(T::LayerName, l != layer_names.end() ? l->second : ""));
                pos += 9;
                break;
            }
            case 4: {
                if (!fits(2)) return std::nullopt;
                const std::size_t n = b[pos + 1];
                if (!fits(2 + n)) return std::nullopt;
                record.values.push_back(XDataValue::binary({b.begin() + static_cast<std::ptrdiff_t>(pos + 2),
                                                            b.begin() + static_cast<std::ptrdiff_t>(pos + 2 + n)}));
                pos += 2 + n;
                break;
            }
            case 5:
                if (!fits(9)) return std::nullopt;
                record.values.push_back(XDataValue::handle(u64(pos + 1)));
                pos += 9;
                break;
            case 10: case 11: case 12: case 13: {
                if (!fits(25)) return std::nullopt;
                static constexpr T kinds[] = {T::Point, T::WorldPosition, T::WorldDisplacement, T::WorldDirection};
                record.values.push_back(
                    XDataValue::point(kinds[code - 10], Vector3{f64(pos + 1), f64(pos + 9), f64(pos + 17)}));
                pos += 25;
                break;
            }
            case 40: case 41: case 42: {
                if (!fits(9)) return std::nullopt;
                static constexpr T kinds[] = {T::Real, T::Distance, T::ScaleFactor};
                record.values.push_back(XDataValue::real(kinds[code - 40], f64(pos + 1)));
                pos += 9;
                break;
            }
            case 70:
                if (!fits(3)) return std::nullopt;
                record.values.push_back(XDataValue::int16(static_cast<std::int16_t>(b[pos + 1] | (b[pos + 2] << 8))));
                pos += 3;
                break;
            case 71:
                if (!fits(5)) return std::nullopt;
                record.values.push_back(XDataValue::int32(static_cast<std::int32_t>(
                    b[pos + 1] | (b[pos + 2] << 8) | (b[pos + 3] << 16) | (static_cast<std::uint32_t>(b[pos + 4]) << 24))));
                pos += 5;
                break;
            default: return std::nullopt;
        }
    }
    return record;
}

void run_extended_data_phase(BuildState& s) {
    Document& doc = s.doc;
    if (doc.app_ids.size() == 0) return;
    HandleMap<std::string> apps, layers;
    for (const auto& [key, a] : doc.app_ids.entries) apps[a.handle] = a.name;
    for (const auto& [key, l] : doc.layers.entries) layers[l.handle] = l.name;
    const bool utf16 = s.section.family >= FormatFamily::AC21;
    constexpr std::size_t kPiece = 1024;
    const std::size_t count = doc.entities.size();
    const std::vector<EntityBrief>& briefs = s.entity_briefs();
    // A piece may run twice (its first job failed part-way): an application
    // whose record an entity already holds is not decoded again.
    const auto failed = run_pieces((count + kPiece - 1) / kPiece, count < kParallelRecords, [&](std::size_t p) {
        const std::size_t end = std::min(count, (p + 1) * kPiece);
        for (std::size_t i = p * kPiece; i < end; ++i) {
            if (!(briefs[i].flags & EntityBrief::kRawXData)) continue;
            SharedEntity& slot = doc.entities[i];
            const EntityCommon& common = entity_common(*slot);
            if (common.raw_xdata().empty()) continue;
            std::vector<XDataRecord> records;
            for (const RawXData& item : common.raw_xdata()) {
                const auto app = apps.find(item.application);
                if (app == apps.end()) continue;
                if (std::any_of(common.xdata().begin(), common.xdata().end(),
                                [&](const XDataRecord& r) { return r.application == app->second; }))
                    continue;
                if (auto r = decode_extended_data_item(item.bytes, app->second, utf16, layers))
                    records.push_back(std::move(*r));
            }
            if (records.empty()) continue;
            if (slot.use_count() > 1) slot = std::make_shared<EntityType>(*slot);
            auto& xdata = entity_common_mut(*slot).edit_xdata();
            for (auto& r : records) xdata.push_back(std::move(r));
        }
    });
    if (!failed.empty()) {
        std::size_t entities = 0;
        for (const std::size_t p : failed) entities += std::min(count, (p + 1) * kPiece) - p * kPiece;
        s.job_failed(fmt::format("Extended data: the job for {} entities failed; their extended data stay undecoded",
                                 entities));
    }
}

// ---------------------------------------------------------------------------
// Symbol-table repair

namespace {

// The handles in use, gathered when a step first needs a fresh handle: most
// drawings need none, and gathering passes over every record.
class HandlesInUse {
public:
    explicit HandlesInUse(const BuildState& s) : s_(s) {}
    platform::HashSet<Handle>& get() {
        if (!set_) set_ = handles_in_use(s_);
        return *set_;
    }

private:
    const BuildState& s_;
    std::optional<platform::HashSet<Handle>> set_;
};

// A fresh handle that no record has.
Handle fresh_handle(Document& doc, HandlesInUse& used) { return give_out_unused_handle(doc, used.get()); }

// The catalogue is in ascending handle order.
bool in_catalogue(const std::vector<CatalogEntry>& catalogue, Handle h) {
    const auto at = std::lower_bound(catalogue.begin(), catalogue.end(), h,
                                     [](const CatalogEntry& e, Handle x) { return e.handle < x; });
    return at != catalogue.end() && at->handle == h;
}

// The entries of a table that the file gave: each handle of the file's
// records of that table with the name the record carries.
using ReadEntries = HandleMap<std::string>;

// Entries that did not come from the file but carry a handle the file uses
// take fresh handles. An entry came from the file when a record of the table
// holds its handle and its name; a default entry may share its handle with a
// file record of the same table (a default application id with the file's
// "ACAD"), and then only the default moves, the header's handles staying with
// the file's record.
template <class E>
void renumber_defaults(Document& doc, Table<E>& table, const std::vector<CatalogEntry>& catalogue,
                       const ReadEntries& read, HandlesInUse& used, std::initializer_list<Handle*> followers) {
    std::vector<std::string> picked;
    for (const auto& [key, e] : table.entries) {
        if (e.handle == 0 || !in_catalogue(catalogue, e.handle)) continue;
        const auto it = read.find(e.handle);
        if (it == read.end() || it->second != e.name) picked.push_back(key);
    }
    for (const std::string& key : picked) {
        E* e = table.entries.get(key);
        const Handle old = e->handle;
        const Handle fresh = fresh_handle(doc, used);
        e->handle = fresh;
        if (read.contains(old)) continue;
        for (Handle* f : followers)
            if (*f == old) *f = fresh;
    }
}

}  // namespace

void run_symbol_table_repair(BuildState& s) {
    Document& doc = s.doc;
    HeaderVariables& hv = doc.header;
    const std::vector<CatalogEntry>& catalogue = s.catalog.entries;
    ReadEntries views, ucss, vports, apps;
    for (const auto& p : s.parsed) {
        if (const auto* v = std::get_if<Parsed<View>>(&p)) views[v->handle] = v->record.name;
        if (const auto* u = std::get_if<Parsed<Ucs>>(&p)) ucss[u->handle] = u->record.name;
        if (const auto* v = std::get_if<Parsed<VPortRecord>>(&p)) vports[v->handle] = v->record.port.name;
        if (const auto* a = std::get_if<Parsed<AppIdRecord>>(&p)) apps[a->handle] = a->record.name;
    }
    HandlesInUse used(s);

    // 1. Entries that did not come from the file but carry a handle the file
    // uses. They move first: a control of the file whose handle a default
    // entry holds (the default "AcCmTransparency" and a file's dimension
    // style control) keeps its handle.
    renumber_defaults(doc, doc.layers, catalogue, s.layer_names, used, {&hv.clayer_handle});
    renumber_defaults(doc, doc.line_types, catalogue, s.line_type_names, used,
                      {&hv.celtype_handle, &hv.continuous_linetype_handle, &hv.bylayer_linetype_handle,
                       &hv.byblock_linetype_handle, &hv.dimltype_handle, &hv.dimltex1_handle, &hv.dimltex2_handle});
    renumber_defaults(doc, doc.text_styles, catalogue, s.text_style_names, used,
                      {&hv.textstyle_handle, &hv.dimtxsty_handle});
    renumber_defaults(doc, doc.dim_styles, catalogue, s.dim_style_names, used, {&hv.dimstyle_handle});
    renumber_defaults(doc, doc.views, catalogue, views, used, {});
    renumber_defaults(doc, doc.ucss, catalogue, ucss, used, {});
    renumber_defaults(doc, doc.vports, catalogue, vports, used, {});
    renumber_defaults(doc, doc.app_ids, catalogue, apps, used, {});

    // 1b. Table controls whose handle another record holds: a header that
    // was damaged or missing leaves the default control handles, which the
    // file's own records may use. The control takes a fresh handle, and the
    // header follows; otherwise the writer would give one handle to two
    // records and drop the second. A control handle at or past the map's
    // limit (a damaged header's) takes a fresh one too: no written file
    // keeps a record there.
    {
        platform::HashSet<Handle> held;
        for_each_table(doc, [&](const auto& t, auto) {
            for (const auto& [key, e] : t.entries) held.insert(e.handle);
        });
        for (const auto& [key, b] : doc.block_records.entries) {
            held.insert(b.block_entity_handle);
            held.insert(b.end_block_handle);
        }
        for_each_table(doc, [&](auto& t, Handle HeaderVariables::*field) {
            const Handle h = t.control_handle;
            if (h == 0 || !(is_damaged_handle(h) || held.contains(h) || doc.objects.contains(h) ||
                            doc.entity_index.contains(h)))
                return;
            const Handle fresh = fresh_handle(doc, used);
            t.control_handle = fresh;
            if (hv.*field == h) hv.*field = fresh;
        });
    }

    // 2. Dimension styles that share a handle with a block record.
    platform::HashSet<Handle> blocks;
    for (const auto& [key, b] : doc.block_records.entries) blocks.insert(b.handle);
    if (!blocks.empty()) {
        std::vector<Handle> picked;
        for (const auto& [key, d] : doc.dim_styles.entries)
            if (blocks.contains(d.handle)) picked.push_back(d.handle);
        for (Handle old : picked) {
            const Handle fresh = fresh_handle(doc, used);
            for (auto& [key, d] : doc.dim_styles.entries)
                if (d.handle == old) d.handle = fresh;
            if (hv.dimstyle_handle == old) hv.dimstyle_handle = fresh;
        }
    }

    // 3. The current layer's name.
    hv.CLAYER.clear();
    for (const auto& [key, l] : doc.layers.entries)
        if (l.handle == hv.clayer_handle) {
            hv.CLAYER = l.name;
            break;
        }

    // 4. Model and paper space that the table lacks. A drawing always has
    // both. When no block record carries the space's name but the header's
    // space handle names a block record that is neither space, that record is
    // the space with a damaged name: it is renamed, so the entities it lists
    // (which name it as their owner) stay in the space. Otherwise, when the
    // header names none, names a handle that another record holds, or one
    // at or past the map's limit (a damaged one: no written file keeps a
    // record there), the space is made under a fresh handle.
    bool created = false;
    for (auto [slot, name] : {std::pair{&hv.model_space_block_handle, "*Model_Space"},
                              std::pair{&hv.paper_space_block_handle, "*Paper_Space"}}) {
        if (const BlockRecord* found = doc.block_records.get(name)) {
            *slot = found->handle;
            continue;
        }
        Handle h = *slot;
        std::optional<std::string> holder_key;
        for (const auto& [key, b] : doc.block_records.entries)
            if (h != 0 && b.handle == h) holder_key = key;
        if (holder_key && !equals_ignore_ascii_case(*holder_key, "*MODEL_SPACE") &&
            !equals_ignore_ascii_case(*holder_key, "*PAPER_SPACE")) {
            if (const auto old_name = rename_table_entry(doc.block_records, *holder_key, name)) {
                push_notification(s.input.notifications, NotificationKind::Info,
                                  fmt::format("The header's {} block record (handle 0x{:X}) is named '{}': renamed {}",
                                              name, h, *old_name, name));
                continue;
            }
        }
        const bool block_holds = holder_key.has_value();
        if (h == 0 || is_damaged_handle(h) || block_holds || held_by_a_record(doc, h)) {
            const Handle fresh = fresh_handle(doc, used);
            // The layouts and entities that name the header's handle move to
            // the new space, unless a block record (the other space) holds
            // that handle: they are that block's then, and stay in it.
            if (!block_holds) {
                for (auto& [oh, o] : doc.objects)
                    if (auto* layout = o.get_if<Layout>(); layout && layout->block_record == h)
                        layout->block_record = fresh;
                std::vector<EntityBrief>& briefs = s.entity_briefs();
                for (std::size_t i = 0; i < doc.entities.size(); ++i) {
                    SharedEntity& e = doc.entities[i];
                    if (entity_common(*e).owner_handle != h) continue;
                    if (e.use_count() > 1) e = std::make_shared<EntityType>(*e);
                    entity_common_mut(*e).owner_handle = fresh;
                    briefs[i].owner = fresh;
                }
            }
            h = fresh;
            *slot = h;
        }
        BlockRecord b;
        b.name = name;
        b.handle = h;
        used.get().insert(h);
        b.block_entity_handle = fresh_handle(doc, used);
        b.end_block_handle = fresh_handle(doc, used);
        Handle layout_handle = 0;
        for (const auto& [oh, o] : doc.objects)
            if (const auto* layout = o.get_if<Layout>();
                layout && layout->block_record == h && (layout_handle == 0 || oh < layout_handle))
                layout_handle = oh;
        b.layout_handle = layout_handle;
        b.explodable = true;
        if (add_block_record(doc.block_records, std::move(b))) created = true;
    }
    if (created) assign_entity_owners_noted(s, nullptr, nullptr);

    // 5. The current annotation scale, from the first "CANNOSCALE" entry in
    // ascending dictionary handle.
    std::vector<Handle> dictionaries;
    for (const auto& [h, o] : doc.objects)
        if (o.is<Dictionary>()) dictionaries.push_back(h);
    std::sort(dictionaries.begin(), dictionaries.end());
    for (Handle d : dictionaries) {
        const auto& entries = doc.objects.find(d)->second.get_if<Dictionary>()->entries;
        const auto e = std::find_if(entries.begin(), entries.end(),
                                    [](const DictionaryEntry& x) { return equals_ignore_ascii_case(x.name, "CANNOSCALE"); });
        if (e == entries.end()) continue;
        const auto v = doc.objects.find(e->handle);
        const auto* var = v != doc.objects.end() ? v->second.get_if<DictionaryVariable>() : nullptr;
        if (var && var->value.find_first_not_of(" \t\r\n\f\v") != std::string::npos) {
            std::vector<Handle> scales;
            for (const auto& [h, o] : doc.objects)
                if (o.is<Scale>()) scales.push_back(h);
            std::sort(scales.begin(), scales.end());
            hv.CANNOSCALE = var->value;
            for (Handle sh : scales) {
                const Scale& sc = *doc.objects.find(sh)->second.get_if<Scale>();
                if (equals_ignore_ascii_case(sc.name, var->value) && sc.drawing_units != 0) {
                    hv.CANNOSCALEVALUE = sc.paper_units / sc.drawing_units;
                    break;
                }
            }
        }
        break;
    }
}

}  // namespace tessark
