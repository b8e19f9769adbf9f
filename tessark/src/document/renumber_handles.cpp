#include "document/renumber_handles.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include "document/document.hpp"
#include "document/object_fixups.hpp"
#include "entities/entity.hpp"

namespace tessark {

namespace {

using HandleSet = platform::HashSet<Handle>;

constexpr Handle kTopHandle = std::numeric_limits<Handle>::max();

// The next free handle taken above h. A handle at the top of the handle
// space leaves no handle above it: `full` is set instead of wrapping to 0.
void raise(std::uint64_t& n, bool& full, Handle h) {
    if (h == kTopHandle)
        full = true;
    else
        n = std::max<std::uint64_t>(n, h + 1);
}

CadError handle_space_exhausted() {
    return CadError::other(
        "Handle space exhausted: a record holds handle 0xFFFFFFFFFFFFFFFF, so no fresh handle is left above it");
}

SharedEntity& unshared(SharedEntity& slot) {
    if (slot.use_count() > 1) slot = std::make_shared<EntityType>(*slot);
    return slot;
}

std::size_t checked_position(const Document& doc, std::size_t pos) {
    if (pos >= doc.entities.size()) {
        std::fputs("entity index points past the entity list\n", stderr);
        std::abort();
    }
    return pos;
}

// The references that table entries hold of other records (their own
// handles aside), each with what it names: f(Handle&, ReferenceTarget).
// Table entries are described as the records they are stored as, not as
// the document holds them, so their references are listed here.
template <class F>
void for_each_entry_reference(Document& doc, F&& f) {
    constexpr ReferenceTarget kObject = ReferenceTarget::Object, kKept = ReferenceTarget::KeptRecord;
    const auto each = [&](std::initializer_list<Handle*> fields, ReferenceTarget target) {
        for (Handle* h : fields) f(*h, target);
    };
    for (auto& [key, layer] : doc.layers.entries) {
        each({&layer.xref_block}, kKept);
        each({&layer.plot_style, &layer.material}, kObject);
    }
    for (auto& [key, type] : doc.line_types.entries)
        for (auto& element : type.elements) f(element.style, kKept);
    for (auto& [key, style] : doc.dim_styles.entries)
        each({&style.DIMTXSTY, &style.DIMLDRBLK, &style.DIMBLK, &style.DIMBLK1, &style.DIMBLK2, &style.DIMLTYPE,
              &style.DIMLTEX1, &style.DIMLTEX2, &style.xref_block},
             kKept);
    for (auto& [key, view] : doc.views.entries) {
        each({&view.xref_block, &view.named_ucs, &view.base_ucs}, kKept);
        each({&view.background, &view.visual_style, &view.sun, &view.live_section}, kObject);
    }
    for (auto& [key, ucs] : doc.ucss.entries) each({&ucs.xref_block, &ucs.base_ucs, &ucs.named_ucs}, kKept);
    for (auto& [key, vport] : doc.vports.entries) {
        each({&vport.xref_block, &vport.named_ucs, &vport.base_ucs}, kKept);
        each({&vport.background, &vport.visual_style, &vport.sun}, kObject);
    }
    for (auto& [key, header] : doc.vp_ent_headers.entries)
        each({&header.xref_block, &header.first_reference, &header.second_reference}, kKept);
    for (auto& [key, record] : doc.block_records.entries) {
        each({&record.block_entity_handle, &record.end_block_handle}, kKept);
        f(record.layout_handle, kObject);
        for (Handle& h : record.entities) f(h, kKept);
        for (Handle& h : record.insert_handles) f(h, kKept);
    }
    // The references the DIMSTYLE control counts after its entries.
    for (Handle& h : doc.dim_style_control_extras) f(h, kObject);
}

// Rewrites the references an object holds through the map: those naming
// objects, or with `every_target` those naming any record.
void remap_object(const RenameMap& m, const RecordHandleWalk& walk, NonGraphicalObject& object, bool every_target) {
    if (!walk.object) return;
    auto follow = [&](Handle& h, std::uint8_t, ReferenceTarget target) {
        if (every_target || target == ReferenceTarget::Object) remap_handle(m, h);
    };
    walk.object(object, HandleVisitor(follow));
}

// Calls f on every handle field of an entity that renumbering rewrites: its
// common data, and the references of its kind that name objects (those
// naming table entries, block records and entities stay, since those
// records keep their handles), or with `every_target` all of them. E is
// EntityType or const EntityType, so that a shared record can be checked
// before it is copied (the walk then only reads). The owner is among them
// only when `with_owner`.
template <class E, class F>
void for_each_rewritable_handle(const RecordHandleWalk& walk, E& entity, bool with_owner, bool every_target, F&& f) {
    // The common data: owner, extension dictionary, reactors, and the
    // objects it refers to (colour, material, plot style, visual styles).
    auto& c = [&]() -> auto& {
        if constexpr (std::is_const_v<E>)
            return entity_common(entity);
        else
            return entity_common_mut(entity);
    }();
    if (with_owner) f(c.owner_handle);
    if (c.xdictionary) f(*c.xdictionary);
    if (auto* r = c.rare_if())
        for (auto* o : {&r->color_handle, &r->full_visual_style, &r->face_visual_style, &r->edge_visual_style,
                        &r->material_handle, &r->plot_style_handle})
            if (*o) f(**o);
    for (auto& r : c.reactors) f(r);
    if (!walk.entity) return;
    auto kind = [&](Handle& h, std::uint8_t, ReferenceTarget target) {
        if (every_target || target == ReferenceTarget::Object) f(h);
    };
    walk.entity(const_cast<EntityType&>(entity), HandleVisitor(kind));
}

void remap_entities(const RenameMap& m, const RecordHandleWalk& walk, Document& doc) {
    // An entity is owned by a block record or by another entity (an insert
    // its attributes, a polyline its vertices), and those keep their
    // handles: an owner handle that one of them holds still names it when an
    // object under the same handle moved away.
    HandleSet block_records;
    for (const auto& [key, record] : doc.block_records.entries)
        if (record.handle != 0) block_records.insert(record.handle);
    for (SharedEntity& slot : doc.entities) {
        const Handle owner = entity_common(*slot).owner_handle;
        const bool with_owner = !block_records.contains(owner) && !doc.entity_index.contains(owner);
        bool touched = false;
        for_each_rewritable_handle(walk, std::as_const(*slot), with_owner, false,
                                   [&](const Handle& h) { touched |= m.contains(h); });
        if (!touched) continue;
        for_each_rewritable_handle(walk, *unshared(slot), with_owner, false,
                                   [&](Handle& h) { remap_handle(m, h); });
    }
}

// Block records that count as paper space: "*PAPER_SPACE" (ASCII case
// ignored), alone or followed by decimal digits only.
bool is_paper_space_name(const std::string& name) {
    static constexpr std::string_view kPrefix = "*PAPER_SPACE";
    if (name.size() < kPrefix.size()) return false;
    for (std::size_t i = 0; i < kPrefix.size(); ++i) {
        char c = name[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != kPrefix[i]) return false;
    }
    for (std::size_t i = kPrefix.size(); i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

void set_owners_and_modes(Document& doc) {
    HandleSet paper;
    for (const auto& [key, record] : doc.block_records.entries)
        if (is_paper_space_name(record.name)) paper.insert(record.handle);

    for (const auto& [key, record] : doc.block_records.entries)
        for (Handle h : record.entities) {
            const auto it = doc.entity_index.find(h);
            if (it == doc.entity_index.end()) continue;
            SharedEntity& slot = doc.entities[checked_position(doc, it->second)];
            if (entity_common(*slot).owner_handle != 0) continue;
            entity_common_mut(*unshared(slot)).owner_handle = record.handle;
        }

    const Handle model = doc.header.model_space_block_handle;
    const Handle paper_default = doc.header.paper_space_block_handle;
    for (SharedEntity& slot : doc.entities) {
        const EntityCommon& c = entity_common(*slot);
        Handle owner = c.owner_handle;
        if (owner == 0) owner = (c.entity_mode && *c.entity_mode == 1) ? paper_default : model;
        std::uint8_t mode = 0;
        if (owner == model)
            mode = 2;
        else if (!paper.empty() && paper.contains(owner))
            mode = 1;
        if (owner == c.owner_handle && c.entity_mode == mode) continue;
        EntityCommon& w = entity_common_mut(*unshared(slot));
        w.owner_handle = owner;
        w.entity_mode = mode;
    }
}

void fill_image_file_names(Document& doc) {
    HandleMap<std::string> names;
    for (const auto& [key, object] : doc.objects)
        if (const ImageDefinition* def = object.get_if<ImageDefinition>())
            if (!def->file_path.empty()) names.insert_or_assign(def->handle, def->file_path);
    if (names.empty()) return;
    for (SharedEntity& slot : doc.entities) {
        const RasterImage* image = slot->get_if<RasterImage>();
        if (!image || !image->file_name.empty() || !image->image_definition_handle) continue;
        const auto it = names.find(*image->image_definition_handle);
        if (it == names.end()) continue;
        unshared(slot)->get_if<RasterImage>()->file_name = it->second;
    }
}

// Fresh handles from the next free handle; none once the top of the handle
// space has been given out.
struct FreshHandles {
    Document& doc;
    bool full = false;

    Result<Handle> take() {
        if (full || doc.next_handle == 0) return fail(handle_space_exhausted());
        const Handle h = doc.next_handle;
        if (h == kTopHandle)
            full = true;
        else
            doc.next_handle = h + 1;
        return h;
    }
};

}  // namespace

Status renumber_handles(Document& doc, const RecordHandleWalk& walk) {
    // 1. The next handle above every handle in use, so that no fresh handle
    // takes the handle of an entity, an object, a table entry, a block
    // record, a table control, a block begin or end, or a header field.
    std::uint64_t n = doc.next_handle;
    bool full = false;
    for (const SharedEntity& e : doc.entities) raise(n, full, entity_common(*e).handle);
    for (const auto& [key, object] : doc.objects) raise(n, full, key);
    for_each_table(doc, [&](auto& table, auto) {
        raise(n, full, table.control_handle);
        for (const auto& [key, entry] : table.entries) {
            raise(n, full, entry.handle);
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(entry)>, BlockRecord>) {
                for (Handle h : entry.entities) raise(n, full, h);
                raise(n, full, entry.block_entity_handle);
                raise(n, full, entry.end_block_handle);
            }
        }
    });
    for_each_header_handle(doc.header, [&](Handle& h) { raise(n, full, h); });
    if (full) return fail(handle_space_exhausted());
    doc.next_handle = n;
    FreshHandles fresh{doc};

    // 2. Handles taken by table entries, block records and entities (T), and
    // with the object keys those in use (U).
    HandleSet taken;
    for_each_table(doc, [&](auto& table, auto) {
        for (const auto& [key, entry] : table.entries)
            if (entry.handle != 0) taken.insert(entry.handle);
    });
    for (const SharedEntity& e : doc.entities)
        if (const Handle h = entity_common(*e).handle; h != 0) taken.insert(h);
    HandleSet in_use = taken;
    for (const auto& [key, object] : doc.objects)
        if (key != 0) in_use.insert(key);

    Status status;
    {
        // 3. Control objects whose handles are in use elsewhere, or that an
        // earlier control object (in the order of a DXF file's tables) holds
        // already: the file's own control handles come to the same values
        // as the new document's defaults.
        HandleSet settled;
        const auto settle = [&](auto& table, Handle HeaderVariables::*header_field) {
            if (!status || table.control_handle == 0) return;
            if (!in_use.contains(table.control_handle) && settled.insert(table.control_handle).second) return;
            auto h = fresh.take();
            if (!h) {
                status = fail(h.error());
                return;
            }
            table.control_handle = *h;
            doc.header.*header_field = *h;
            settled.insert(*h);
        };
        for_each_table(doc, settle, TableOrder::DxfSections);
        if (!status) return status;
        // 4. Block-begin and block-end handles in use elsewhere: by a record,
        // a control object or another block begin or end.
        for (auto& [key, record] : doc.block_records.entries)
            for (Handle* field : {&record.block_entity_handle, &record.end_block_handle}) {
                if (*field == 0) continue;
                if (!in_use.contains(*field) && settled.insert(*field).second) continue;
                auto h = fresh.take();
                if (!h) return fail(h.error());
                *field = *h;
                settled.insert(*h);
            }
    }

    // 5. Objects whose handles clash, in ascending order of their handles.
    std::vector<Handle> keys;
    keys.reserve(doc.objects.size());
    for (const auto& [key, object] : doc.objects) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    std::vector<std::pair<Handle, Handle>> renames;
    for (Handle k : keys) {
        if (!taken.contains(k)) continue;
        auto h = fresh.take();
        if (!h) return fail(h.error());
        renames.emplace_back(k, *h);
    }

    // 6. Move them and make every reference follow.
    if (!renames.empty()) {
        for (const auto& [old_h, new_h] : renames) {
            auto node = doc.objects.extract(old_h);
            node.mapped().set_handle(new_h);
            node.key() = new_h;
            doc.objects.insert(std::move(node));
        }
        RenameMap m;
        m.reserve(renames.size());
        for (const auto& [old_h, new_h] : renames) m.emplace(old_h, new_h);

        for (auto& [key, object] : doc.objects) remap_object(m, walk, object, false);

        for (const auto& [old_h, new_h] : renames) {
            if (auto node = doc.object_extended_data.extract(old_h)) {
                node.key() = new_h;
                doc.object_extended_data.insert(std::move(node));
            }
            if (auto node = doc.object_xdata.extract(old_h)) {
                node.key() = new_h;
                doc.object_xdata.insert(std::move(node));
            }
            if (auto node = doc.object_xdictionaries.extract(old_h)) {
                node.key() = new_h;
                doc.object_xdictionaries.insert(std::move(node));
            }
            if (auto node = doc.object_reactors.extract(old_h)) {
                node.key() = new_h;
                doc.object_reactors.insert(std::move(node));
            }
        }
        for (auto& [key, xdict] : doc.object_xdictionaries) remap_handle(m, xdict);
        for (auto& [key, list] : doc.object_reactors) remap_handles(m, list);

        HeaderVariables& h = doc.header;
        for (Handle* field : {&h.cmlstyle_handle, &h.named_objects_dictionary_handle, &h.group_dictionary_handle,
                              &h.mlinestyle_dictionary_handle, &h.layout_dictionary_handle,
                              &h.plotsettings_dictionary_handle, &h.plotstylename_dictionary_handle,
                              &h.material_dictionary_handle, &h.color_dictionary_handle,
                              &h.visualstyle_dictionary_handle})
            remap_handle(m, *field);

        for_each_entry_reference(doc, [&](Handle& h, ReferenceTarget target) {
            if (target == ReferenceTarget::Object) remap_handle(m, h);
        });

        remap_entities(m, walk, doc);
    }

    // 7. Owners and entity modes.
    set_owners_and_modes(doc);
    // 8. Image file names from their definitions.
    fill_image_file_names(doc);
    // 9. The dictionary-driven fix-ups.
    name_xrecords_from_dictionaries(doc);
    apply_advmaterial_xrecords(doc);
    return {};
}

}  // namespace tessark

namespace tessark {

void for_each_held_record_handle(EntityType& entity, const std::function<void(Handle&)>& f) {
    visit_entity(
        [&](auto& kind) {
            using K = std::remove_cvref_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, Insert>) {
                for (Attribute& a : kind.attributes) f(a.common.handle);
            } else if constexpr (std::is_same_v<K, Polyline3D>) {
                for (Vertex3D& v : kind.vertices) f(v.handle);
            } else if constexpr (std::is_same_v<K, PolygonMesh>) {
                for (PolygonMeshVertex& v : kind.vertices) f(v.common.handle);
            } else if constexpr (std::is_same_v<K, PolyfaceMesh>) {
                for (PolyfaceVertex& v : kind.vertices) f(v.common.handle);
                for (PolyfaceFace& face : kind.faces) f(face.common.handle);
            }
        },
        entity);
}

namespace {

// Moves the entry of a map keyed by handle from an old key to its new one.
template <class Map>
void move_keys(const RenameMap& m, Map& map) {
    for (const auto& [old_h, new_h] : m)
        if (auto node = map.extract(old_h)) {
            node.key() = new_h;
            map.insert(std::move(node));
        }
}

}  // namespace

HandlesMoved move_handles_below_map_limit(Document& doc, const RecordHandleWalk& walk) {
    // The damaged handles that records hold, and the largest sound handle
    // in the document, references included, so that no fresh handle lands
    // on a handle that something names.
    std::vector<Handle> damaged;
    Handle top = 0;
    const auto see_record = [&](Handle h) {
        if (is_damaged_handle(h))
            damaged.push_back(h);
        else
            top = std::max(top, h);
    };
    const auto see_reference = [&](Handle h) {
        if (!is_damaged_handle(h)) top = std::max(top, h);
    };
    for (SharedEntity& slot : doc.entities) {
        const EntityCommon& c = entity_common(*slot);
        see_record(c.handle);
        see_reference(c.owner_handle);
        for_each_held_record_handle(*slot, [&](Handle& h) { see_record(h); });
    }
    for (const auto& [key, object] : doc.objects) see_record(key);
    for_each_table(doc, [&](auto& table, auto) {
        see_record(table.control_handle);
        for (const auto& [key, entry] : table.entries) {
            see_record(entry.handle);
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(entry)>, BlockRecord>) {
                see_record(entry.block_entity_handle);
                see_record(entry.end_block_handle);
                for (Handle h : entry.entities) see_reference(h);
            }
        }
    });
    for_each_header_handle(doc.header, [&](Handle& h) { see_reference(h); });
    if (damaged.empty()) return {};
    std::sort(damaged.begin(), damaged.end());
    damaged.erase(std::unique(damaged.begin(), damaged.end()), damaged.end());

    // Fresh handles above every sound one while they fit below the limit;
    // else the lowest handles that nothing holds (far fewer records exist
    // than handles lie below the limit).
    Handle next = std::max<Handle>(top + 1, 1);
    if (!is_damaged_handle(doc.next_handle)) next = std::max(next, doc.next_handle);
    if (!is_damaged_handle(doc.header.HANDSEED)) next = std::max(next, doc.header.HANDSEED);
    RenameMap m;
    m.reserve(damaged.size());
    if (next <= kMapHandleLimit && damaged.size() <= kMapHandleLimit - next) {
        for (const Handle old_h : damaged) m.emplace(old_h, next++);
    } else {
        HandleSet used;
        for (const SharedEntity& slot : doc.entities) used.insert(entity_common(*slot).handle);
        for (const auto& [key, object] : doc.objects) used.insert(key);
        for_each_table(doc, [&](auto& table, auto) {
            used.insert(table.control_handle);
            for (const auto& [key, entry] : table.entries) used.insert(entry.handle);
        });
        for_each_header_handle(doc.header, [&](Handle& h) { used.insert(h); });
        Handle h = 1;
        for (const Handle old_h : damaged) {
            while (used.contains(h)) ++h;
            m.emplace(old_h, h++);
        }
        next = h;
    }
    const HandlesMoved moved{damaged.size(), damaged.front(), m.at(damaged.front())};

    // The entities, their held records and the references they hold.
    for (SharedEntity& slot : doc.entities) {
        bool touched = false;
        const auto check = [&](const Handle& h) { touched |= m.contains(h); };
        for_each_rewritable_handle(walk, std::as_const(*slot), true, true, check);
        check(entity_common(*slot).handle);
        for_each_held_record_handle(*slot, check);
        if (!touched) continue;
        EntityType& e = *unshared(slot);
        for_each_rewritable_handle(walk, e, true, true, [&](Handle& h) { remap_handle(m, h); });
        if (Handle h = entity_common(e).handle; m.contains(h)) {
            remap_handle(m, h);
            as_entity(e).set_handle(h);
        }
        for_each_held_record_handle(e, [&](Handle& h) { remap_handle(m, h); });
    }
    for (const Handle old_h : damaged)
        if (const auto it = doc.entity_index.find(old_h); it != doc.entity_index.end()) {
            const std::size_t position = it->second;
            doc.entity_index.erase(old_h);
            doc.entity_index.insert_or_assign(m.at(old_h), position);
        }

    // The objects under their new keys, and what they name.
    for (const Handle old_h : damaged)
        if (auto node = doc.objects.extract(old_h)) {
            node.key() = m.at(old_h);
            node.mapped().set_handle(node.key());
            doc.objects.insert(std::move(node));
        }
    for (auto& [key, object] : doc.objects) {
        // Entities, table entries and block records move here too: every
        // reference follows, whatever it names.
        remap_object(m, walk, object, true);
        // A sort table's lookup by entity follows its entries.
        if (SortEntitiesTable* sort = object.get_if<SortEntitiesTable>()) {
            sort->index.clear();
            for (std::size_t i = 0; i < sort->entries.size(); ++i) sort->index.try_emplace(sort->entries[i].entity, i);
        }
    }
    move_keys(m, doc.object_extended_data);
    move_keys(m, doc.object_xdata);
    move_keys(m, doc.object_xdictionaries);
    move_keys(m, doc.object_reactors);
    move_keys(m, doc.block_entity_lists);
    for (auto& [key, xdict] : doc.object_xdictionaries) remap_handle(m, xdict);
    for (auto& [key, list] : doc.object_reactors) remap_handles(m, list);
    for (auto& [key, list] : doc.block_entity_lists) remap_handles(m, list);

    // The tables, their entries and the header.
    for_each_table(doc, [&](auto& table, auto) {
        remap_handle(m, table.control_handle);
        for (auto& [key, entry] : table.entries) remap_handle(m, entry.handle);
    });
    for_each_entry_reference(doc, [&](Handle& h, ReferenceTarget) { remap_handle(m, h); });
    remap_handles(m, doc.vp_ent_header_control_entries);
    for_each_header_handle(doc.header, [&](Handle& h) { remap_handle(m, h); });
    if (is_damaged_handle(doc.next_handle) || doc.next_handle < next) doc.next_handle = next;
    if (is_damaged_handle(doc.header.HANDSEED) || doc.header.HANDSEED < next) doc.header.HANDSEED = next;
    return moved;
}

}  // namespace tessark
