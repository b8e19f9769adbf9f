// Pass 1: every table control and table record, read and committed into the
// document's ten tables, with the block records' owner links.
#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <map>
#include <set>

#include "document/table.hpp"
#include "document/unicode_upper.hpp"
#include "io/dwg/dwg_document_builder/builder_state.hpp"
#include "io/dwg/sections/object_record_reader.hpp"

namespace tessark {

namespace {

using namespace table_type;

// Maps a control's type code to its slot in the header. Returning a pointer lets one switch serve
// both reading, for the snapshot in run_table_pass, and writing, in set_table_control. The null
// for other codes also tells run_table_pass that an object is not a control.
Handle* header_control_handle(HeaderVariables& h, std::uint16_t code) {
    switch (code) {
        case kBlockControl: return &h.block_control_handle;
        case kLayerControl: return &h.layer_control_handle;
        case kStyleControl: return &h.style_control_handle;
        case kLineTypeControl: return &h.linetype_control_handle;
        case kViewControl: return &h.view_control_handle;
        case kUcsControl: return &h.ucs_control_handle;
        case kVPortControl: return &h.vport_control_handle;
        case kAppIdControl: return &h.appid_control_handle;
        case kDimStyleControl: return &h.dimstyle_control_handle;
        case kVpEntHdrControl: return &h.vp_ent_hdr_control_handle;
        default: return nullptr;
    }
}

// Keeps two copies of a control's handle in step, one in the table and one in the header. A code
// that is not a control changes neither.
void set_table_control(Document& doc, std::uint16_t code, Handle h) {
    switch (code) {
        case kBlockControl: doc.block_records.control_handle = h; break;
        case kLayerControl: doc.layers.control_handle = h; break;
        case kStyleControl: doc.text_styles.control_handle = h; break;
        case kLineTypeControl: doc.line_types.control_handle = h; break;
        case kViewControl: doc.views.control_handle = h; break;
        case kUcsControl: doc.ucss.control_handle = h; break;
        case kVPortControl: doc.vports.control_handle = h; break;
        case kAppIdControl: doc.app_ids.control_handle = h; break;
        case kDimStyleControl: doc.dim_styles.control_handle = h; break;
        case kVpEntHdrControl: doc.vp_ent_headers.control_handle = h; break;
        default: break;
    }
    // This overwrites the value the header section gave, so run_table_pass copies the header's
    // handles before it reads the first control.
    if (Handle* slot = header_control_handle(doc.header, code)) *slot = h;
}

// Fills a record that begins as start, so a caller can supply prepared initial values. The codec
// lives only for this call, but it reads through r, so the reader's position moves on for the
// caller.
template <class R, class F>
Parsed<R> read_body(ObjectReader& r, const RecordContext& ctx, Handle h, R start, F fields) {
    RecordReadCodec c(r, ctx);
    Parsed<R> p{h, std::move(start)};
    fields(c, p.record);
    return p;
}

// The body of one table object, by its type code; none for the codes of the
// range that carry nothing more.
std::optional<ParsedTableRecord> read_table_body(ObjectReader& r, const RecordContext& ctx, std::uint16_t code,
                                                 Handle h) {
    // The explicit return type turns each Parsed<R> into the common variant, so every case below
    // can return directly. The reader, context and handle are captured by reference, which holds
    // because the lambda does not outlive the call.
    auto with = [&](auto start, auto fields) -> ParsedTableRecord { return read_body(r, ctx, h, start, fields); };
    switch (code) {
        // Only these three controls yield a parsed value. The other controls fall to the default
        // and give nullopt, and run_table_pass then stores just their handle and common data.
        case kBlockControl:
        case kDimStyleControl:
        case kVpEntHdrControl: {
            TableControlRecord control;
            // The code is put in before the read, so that table_control_fields can see which of
            // the three controls it is handling.
            control.type_code = code;
            RecordReadCodec c(r, ctx);
            table_control_fields(c, control);
            if (code == kBlockControl) return BlockControlParsed{control.extra_first, control.extra_second};
            if (code == kDimStyleControl) return DimStyleControlParsed{std::move(control.counted_extras)};
            return VpEntHdrControlParsed{std::move(control.entries)};
        }
        case kLayer: return with(LayerRecord{}, [](auto& c, auto& k) { layer_fields(c, k); });
        case kBlockHeader: return with(BlockHeaderRecord{}, [](auto& c, auto& k) { block_header_fields(c, k); });
        case kStyle: return with(TextStyleRecord{}, [](auto& c, auto& k) { text_style_fields(c, k); });
        case kLineType: return with(LineTypeRecord{}, [](auto& c, auto& k) { line_type_fields(c, k); });
        case kDimStyle:
            // Dimension styles, like viewports below, start from a prepared record instead of an
            // empty one, and this start also depends on the reading context.
            return with(dim_style_reading_start(ctx), [](auto& c, auto& k) { dim_style_fields(c, k); });
        case kView: return with(View{}, [](auto& c, auto& k) { view_fields(c, k); });
        case kUcs: return with(Ucs{}, [](auto& c, auto& k) { ucs_fields(c, k); });
        case kVPort: return with(vport_reading_start(), [](auto& c, auto& k) { vport_fields(c, k); });
        case kAppId: return with(AppIdRecord{}, [](auto& c, auto& k) { app_id_fields(c, k); });
        case kVpEntHdr: return with(ViewportEntityHeader{}, [](auto& c, auto& k) { vp_ent_hdr_fields(c, k); });
        default: return std::nullopt;
    }
}

// A table record whose name is empty is damaged: every table but the text
// styles (whose shape-file entries carry no name) and the viewports (numbered
// apart when their names repeat) keys its entries by name.
bool lacks_required_name(const ParsedTableRecord& p) {
    return std::visit(
        [](const auto& r) {
            using T = std::decay_t<decltype(r)>;
            // The check is made on the type at compile time, as the name sits in a different place
            // for dimension styles. Viewport entity headers and the parsed controls end in the
            // last branch and are accepted as they are.
            if constexpr (std::is_same_v<T, Parsed<LayerRecord>> || std::is_same_v<T, Parsed<BlockHeaderRecord>> ||
                          std::is_same_v<T, Parsed<LineTypeRecord>> || std::is_same_v<T, Parsed<AppIdRecord>> ||
                          std::is_same_v<T, Parsed<View>> || std::is_same_v<T, Parsed<Ucs>>)
                return r.record.name.empty();
            else if constexpr (std::is_same_v<T, Parsed<DimStyleRecord>>)
                return r.record.style.name.empty();
            else
                return false;
        },
        p);
}

// A table record left out as damaged: noted and counted as a table failure.
void damaged_table_record(BuildState& s, const CatalogEntry& e, std::string message, std::string code) {
    // The counter stops at its maximum instead of wrapping to 0, which would make a file full of
    // damage look as if it had no failures.
    s.table_failures = s.table_failures == UINT32_MAX ? UINT32_MAX : s.table_failures + 1;
    s.record_failure(std::move(code), std::move(message), e.handle, e.offset, std::to_string(e.type_code));
}

// Step A: the bookkeeping right after a record is read.
void note_parsed(BuildState& s, ParsedTableRecord p) {
    // Runs before p is moved into s.parsed below, so the names are copied while the record is
    // still whole. The maps are keyed by handle because records refer to each other by handle, and
    // commit_tables turns those handles into names.
    std::visit(
        [&](auto& r) {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, Parsed<LayerRecord>>) {
                s.layer_names[r.handle] = r.record.name;
            } else if constexpr (std::is_same_v<T, Parsed<TextStyleRecord>>) {
                s.text_style_names[r.handle] = r.record.name;
            } else if constexpr (std::is_same_v<T, Parsed<LineTypeRecord>>) {
                s.line_type_names[r.handle] = r.record.name;
                const std::string& n = r.record.name;
                // The two names stay in the map by handle but are kept out of the ordered list, so
                // positions in the list count only the remaining line types. Reading ByBlock,
                // ByLayer, Continuous and Dashed leaves Continuous at 0 and Dashed at 1.
                if (!(equals_ignore_ascii_case(n, "ByBlock") || equals_ignore_ascii_case(n, "ByLayer")))
                    s.line_type_name_list.push_back(n);
            } else if constexpr (std::is_same_v<T, Parsed<DimStyleRecord>>) {
                s.dim_style_names[r.handle] = r.record.style.name;
            } else if constexpr (std::is_same_v<T, BlockControlParsed>) {
                // A zero handle means the control names no such block, and the header then keeps
                // the value it has. commit_tables may still replace it when it meets the block
                // record itself.
                if (r.model_space != 0) s.doc.header.model_space_block_handle = r.model_space;
                if (r.paper_space != 0) s.doc.header.paper_space_block_handle = r.paper_space;
            } else if constexpr (std::is_same_v<T, VpEntHdrControlParsed>) {
                s.doc.vp_ent_header_control_entries = r.entries;
            } else if constexpr (std::is_same_v<T, DimStyleControlParsed>) {
                s.doc.dim_style_control_extras = r.extras;
            }
        },
        p);
    // Control values are used up above, so s.parsed holds table records only, in catalog order.
    // The count in tables_read and the order in which commit_tables replaces entries both depend
    // on that.
    if (!std::holds_alternative<BlockControlParsed>(p) && !std::holds_alternative<VpEntHdrControlParsed>(p) &&
        !std::holds_alternative<DimStyleControlParsed>(p))
        s.parsed.push_back(std::move(p));
}

// Block records of equal names: one keeps the name, the others are numbered,
// skipping every number whose name another block record already has.
void number_equal_block_names(BuildState& s) {
    // These pointers lead into s.parsed, so nothing may be added to or removed from that vector
    // while this function runs. Renaming through them changes the parsed records in place.
    std::vector<Parsed<BlockHeaderRecord>*> blocks;
    for (auto& p : s.parsed)
        if (auto* b = std::get_if<Parsed<BlockHeaderRecord>>(&p)) blocks.push_back(b);
    // Holds upper-case names, the form in which the table is keyed. It is filled from all blocks
    // before any is renamed, so a new name cannot take that of a block read later.
    std::set<std::string> keys_in_use;
    std::map<std::string, std::vector<std::size_t>> groups;  // name as read -> members in read order
    // The map iterates in sorted order, so the order of first appearance is kept apart. It matters
    // because each name given out is closed to the groups that follow.
    std::vector<std::string> group_order;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        keys_in_use.insert(to_upper_full(blocks[i]->record.name));
        auto [it, fresh] = groups.try_emplace(blocks[i]->record.name);
        if (fresh) group_order.push_back(blocks[i]->record.name);
        it->second.push_back(i);
    }
    for (const std::string& name : group_order) {
        const std::vector<std::size_t>& members = groups[name];
        if (members.size() < 2) continue;
        // For the two layout blocks the header's handle decides who keeps the plain name;
        // note_parsed has already put the control's handles there. If no member has that handle,
        // or the name is another one, the first member read keeps it.
        Handle preferred = 0;
        if (equals_ignore_ascii_case(name, "*Model_Space")) preferred = s.doc.header.model_space_block_handle;
        if (equals_ignore_ascii_case(name, "*Paper_Space")) preferred = s.doc.header.paper_space_block_handle;
        std::size_t keeper = members.front();
        for (std::size_t m : members)
            if (preferred != 0 && blocks[m]->handle == preferred) {
                keeper = m;
                break;
            }
        // The counter runs on through the whole group and is not reset per member. With three
        // blocks named A and one named A0, the first A keeps its name, the second finds A0 taken
        // and becomes A1, and the third becomes A2.
        std::uint64_t counter = 0;
        for (std::size_t m : members) {
            if (m == keeper) continue;
            std::string candidate;
            do {
                candidate = name + std::to_string(counter++);
            } while (keys_in_use.contains(to_upper_full(candidate)));
            keys_in_use.insert(to_upper_full(candidate));
            blocks[m]->record.name = std::move(candidate);
        }
    }
}

template <class E>
void replace_then_add(Table<E>& table, E entry) {
    // Freeing the key first makes the newest entry win, both over the document's default content
    // and over an earlier record whose name differs at most in case.
    table.entries.erase(to_upper_full(entry.name));
    (void)add_table_entry(table, std::move(entry));
}

// Looks up the layer's extended data for one application and returns 0 whenever there is no usable
// value. Only the first item of that application counts: each path after the match returns. It
// relies on run_table_pass having stored the extended data already.
std::uint8_t layer_transparency(const Document& doc, Handle layer, std::optional<Handle> app) {
    if (!app) return 0;
    const auto found = doc.object_extended_data.find(layer);
    if (found == doc.object_extended_data.end()) return 0;
    for (const RawXData& item : found->second) {
        if (item.application != *app) continue;
        const auto& b = item.bytes;
        if (b.size() < 5 || b[0] != 0x47) return 0;
        // Four bytes, lowest first. The last one is widened to unsigned before the shift, because
        // a byte of 0x80 or more shifted by 24 would not fit a signed int.
        const std::uint32_t v = b[1] | (b[2] << 8) | (b[3] << 16) | (static_cast<std::uint32_t>(b[4]) << 24);
        // The mask ignores the lowest bit of the top byte, so 2 and 3 both pass. The low byte is
        // inverted: bytes 47 7F 00 00 02 give v = 0x0200007F, and the result is 255 - 127 = 128.
        if (((v >> 24) & 0xFE) == 2) return static_cast<std::uint8_t>(255 - (v & 0xFF));
        return 0;
    }
    return 0;
}

// Must run after every record has been read: a layer may name a line type, or a dimension style a
// text style, that comes later in the catalog. Blocks are numbered first, because entries are
// keyed by name and equal names would replace each other.
void commit_tables(BuildState& s) {
    Document& doc = s.doc;
    number_equal_block_names(s);
    // The default layout blocks are removed even if the file brings none, so after this pass these
    // two entries exist only when the file supplied them.
    doc.block_records.entries.erase(to_upper_full("*Model_Space"));
    doc.block_records.entries.erase(to_upper_full("*Paper_Space"));

    // Found in a loop of its own because layers may stand before the application records in
    // s.parsed. The first match is taken, and without one every layer gets transparency 0.
    std::optional<Handle> transparency_app;
    for (const auto& p : s.parsed)
        if (const auto* a = std::get_if<Parsed<AppIdRecord>>(&p);
            a && equals_ignore_ascii_case(a->record.name, "AcCmTransparency")) {
            transparency_app = a->handle;
            break;
        }

    bool vport_seen = false;
    for (const auto& p : s.parsed) {
        std::visit(
            [&](const auto& r) {
                using T = std::decay_t<decltype(r)>;
                if constexpr (std::is_same_v<T, Parsed<LayerRecord>>) {
                    Layer l = layer_entry(r.record);
                    l.handle = r.handle;
                    const auto lt = s.line_type_names.find(r.record.line_type);
                    // A zero handle, or one that belongs to no line type that was read, falls back
                    // to Continuous, so a layer is never left without a line type name.
                    l.line_type = r.record.line_type != 0 && lt != s.line_type_names.end() ? lt->second
                                                                                          : "Continuous";
                    l.transparency = layer_transparency(doc, r.handle, transparency_app);
                    replace_then_add(doc.layers, std::move(l));
                } else if constexpr (std::is_same_v<T, Parsed<BlockHeaderRecord>>) {
                    BlockRecord b = block_record_entry(r.record);
                    b.handle = r.handle;
                    // The record that carries the name has the last word over the header and the
                    // block control. An equal name has been numbered by now, for example to
                    // *Model_Space0, and no longer matches.
                    if (equals_ignore_ascii_case(b.name, "*Model_Space")) doc.header.model_space_block_handle = b.handle;
                    if (equals_ignore_ascii_case(b.name, "*Paper_Space")) doc.header.paper_space_block_handle = b.handle;
                    replace_then_add(doc.block_records, std::move(b));
                } else if constexpr (std::is_same_v<T, Parsed<TextStyleRecord>>) {
                    TextStyle t = text_style_entry(r.record);
                    t.handle = r.handle;
                    // Entries without a name would all share the empty key, so they are given a
                    // unique one instead.
                    if (t.name.empty())
                        make_unique_name(doc.text_styles, std::move(t));
                    else
                        insert_by_upper_name(doc.text_styles, std::move(t));
                } else if constexpr (std::is_same_v<T, Parsed<LineTypeRecord>>) {
                    LineType t = line_type_entry(r.record, s.ctx);
                    t.handle = r.handle;
                    replace_then_add(doc.line_types, std::move(t));
                } else if constexpr (std::is_same_v<T, Parsed<DimStyleRecord>>) {
                    DimStyle d = dim_style_entry(r.record);
                    d.handle = r.handle;
                    const auto ts = s.text_style_names.find(d.DIMTXSTY);
                    // DIMTXSTY is a text style's handle. Zero or an unknown handle gives Standard,
                    // in the same way as a layer's line type.
                    d.text_style_name = d.DIMTXSTY != 0 && ts != s.text_style_names.end() ? ts->second : "Standard";
                    replace_then_add(doc.dim_styles, std::move(d));
                } else if constexpr (std::is_same_v<T, Parsed<View>>) {
                    View v = view_entry(r.record);
                    v.handle = r.handle;
                    replace_then_add(doc.views, std::move(v));
                } else if constexpr (std::is_same_v<T, Parsed<Ucs>>) {
                    // The parsed record is already of the document's own type, so a copy with the
                    // handle filled in is enough. The same goes for the viewport entity header
                    // below.
                    Ucs u = r.record;
                    u.handle = r.handle;
                    replace_then_add(doc.ucss, std::move(u));
                } else if constexpr (std::is_same_v<T, Parsed<VPortRecord>>) {
                    // The default viewports are dropped at the first viewport of the file, not
                    // before the loop, so a file without any keeps the defaults. Doing it once
                    // also keeps the viewports added since, whose names may repeat.
                    if (!vport_seen) {
                        doc.vports.entries.clear();
                        vport_seen = true;
                    }
                    VPort v = vport_entry(r.record);
                    v.handle = r.handle;
                    make_unique_name(doc.vports, std::move(v));
                } else if constexpr (std::is_same_v<T, Parsed<AppIdRecord>>) {
                    replace_then_add(doc.app_ids, AppId{r.record.name, r.handle});
                } else if constexpr (std::is_same_v<T, Parsed<ViewportEntityHeader>>) {
                    ViewportEntityHeader v = r.record;
                    v.handle = r.handle;
                    make_unique_name(doc.vp_ent_headers, std::move(v));
                }
            },
            p);
    }

    // Owner links from the blocks' own lists. The lists move to the
    // document: nothing reads them from the parsed records after this.
    s.owner_links = OwnerLinks(s.catalog.entries);
    // One cursor is passed to every link call, across all blocks, so its state carries over from
    // one handle to the next.
    OwnerLinks::Cursor cursor;
    // A separate loop after the commit, because it empties the records' lists: block_record_entry
    // above still had to see them complete.
    for (auto& p : s.parsed) {
        auto* b = std::get_if<Parsed<BlockHeaderRecord>>(&p);
        if (!b) continue;
        std::vector<Handle>& list = doc.block_entity_lists[b->handle];
        list = std::move(b->record.owned);
        // Goes through the document's list, since the record's own was moved from on the line
        // before.
        for (Handle e : list) s.owner_links.link(e, b->handle, cursor);
    }
    // The objects of the default content give way to the file's.
    doc.objects.clear();
}

// The name lookups that the record readers of pass 2 use.
void fill_lookups(BuildState& s) {
    // Must follow commit_tables, which gives equal block names their numbers. The four maps come
    // from note_parsed and hold the names as read.
    RecordLookups& l = s.lookups;
    l.layer_names = s.layer_names;
    l.line_type_names = s.line_type_names;
    l.line_type_names_in_order = s.line_type_name_list;
    l.text_style_names = s.text_style_names;
    l.dimension_style_names = s.dim_style_names;
    for (const auto& p : s.parsed) {
        // Block names are taken from the parsed records, so a renamed block appears under its new
        // name, the one its table entry has.
        if (const auto* b = std::get_if<Parsed<BlockHeaderRecord>>(&p)) l.block_names[b->handle] = b->record.name;
        if (const auto* v = std::get_if<Parsed<View>>(&p)) l.plot_view_names[v->handle] = v->record.name;
    }
}

}  // namespace

// Reads all table objects first, then commits them, then fills the lookups; the later steps need
// the complete set. A damaged record is noted and skipped, and the pass goes on with the next.
void run_table_pass(BuildState& s) {
    const auto start = std::chrono::steady_clock::now();
    Document& doc = s.doc;
    // The control handles as the header section gives them, before the
    // controls read here replace them.
    std::array<Handle, 72> header_controls{};
    // The array is indexed directly by type code, so control codes must lie below its size of 72.
    // Codes without a header slot stay 0.
    for (std::uint16_t code = 48; code < header_controls.size(); ++code)
        if (const Handle* slot = header_control_handle(doc.header, code)) header_controls[code] = *slot;
    for (const CatalogEntry& e : s.catalog.entries) {
        if (!is_table_code(e.type_code)) continue;
        auto framed = read_object_record(s.section, e.offset);
        if (!framed) {
            s.table_failures = s.table_failures == UINT32_MAX ? UINT32_MAX : s.table_failures + 1;
            s.record_failure("record-read-failed",
                             fmt::format("Could not read table record at handle 0x{:X}: {}", e.handle,
                                         framed.error().to_string()),
                             e.handle, e.offset, std::to_string(e.type_code));
            continue;
        }
        ObjectReader& r = framed->reader;
        // Moves the reader past the data common to all objects, so that read_table_body finds it
        // at the start of the body. The two calls cannot change places.
        ObjectCommonData common = read_object_common(s.section.family, s.section.version, r, e.type_code);
        // The handle in the record must agree with the catalog's. The test comes before anything
        // is stored, so a wrong record cannot leave data under another object's handle.
        if (common.handle != e.handle) {
            damaged_table_record(s, e,
                                 fmt::format("Damaged table record at handle 0x{:X}, type_code={}: it stores the "
                                             "handle 0x{:X}; the record is left out",
                                             e.handle, e.type_code, common.handle),
                                 "record-handle-mismatch");
            continue;
        }
        const bool control = (e.type_code % 2 == 0) && header_control_handle(doc.header, e.type_code) != nullptr;
        if (control) {
            // Each table has one control, the one the header names; another
            // record of a control's type is damaged (its type code, most
            // likely), and taking it would lose the real control and the
            // record that it replaced.
            const Handle named = header_controls[e.type_code];
            // The record is still accepted if the header names no control, names this one, or
            // names a handle the file does not contain. If the header names 0x1 and 0x1 is in the
            // handle map, a second control of that type at 0x5A is left out.
            if (named != 0 && named != e.handle && s.input.handle_map.contains(named)) {
                damaged_table_record(s, e,
                                     fmt::format("Damaged table record at handle 0x{:X}, type_code={}: the header "
                                                 "names 0x{:X} as this table's control; the record is left out",
                                                 e.handle, e.type_code, named),
                                     "table-control-duplicate");
                continue;
            }
        }
        auto parsed = read_table_body(r, s.ctx, e.type_code, common.handle);
        // An empty result passes here: it stands for a type without a further body, whose handle
        // and common data are still stored below.
        if (parsed && lacks_required_name(*parsed)) {
            damaged_table_record(s, e,
                                 fmt::format("Damaged table record at handle 0x{:X}, type_code={}: it has no name; "
                                             "the record is left out",
                                             e.handle, e.type_code),
                                 "table-record-nameless");
            continue;
        }
        // The document changes only from here on, after all checks, so a record left out leaves no
        // trace in it. The extended data stored next is what layer_transparency reads later.
        if (control) set_table_control(doc, e.type_code, common.handle);
        if (!common.extended_data.empty()) doc.object_extended_data[common.handle] = std::move(common.extended_data);
        if (common.xdictionary) doc.object_xdictionaries[common.handle] = *common.xdictionary;
        if (!common.reactors.empty()) doc.object_reactors[common.handle] = std::move(common.reactors);
        if (parsed) {
            // Controls are not counted as records read, in line with note_parsed, which keeps them
            // out of s.parsed.
            if (!control) s.outcome.records_read = add_saturating_u64(s.outcome.records_read, 1);
            note_parsed(s, std::move(*parsed));
        }
    }
    s.tables_read = s.parsed.size();
    commit_tables(s);
    fill_lookups(s);
    // The two counts can differ from what the file holds: tables counts the parsed records, while
    // blocks counts the entries left in the block table after replacements.
    if (s.perf)
        s.perf_line(fmt::format("[perf] dwg-build pass1={:.1f}ms tables={} blocks={} owner-links={}\n",
                                elapsed_ms(start), s.parsed.size(), doc.block_records.size(), s.owner_links.size()));
}

}  // namespace tessark
