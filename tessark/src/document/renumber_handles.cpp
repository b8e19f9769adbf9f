#include "document/renumber_handles.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include "document/document.hpp"
#include "document/object_fixups.hpp"
#include "entities/entity.hpp"

namespace tessark {

namespace {

template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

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

// A typed value that holds a handle.
void remap_group_value(const RenameMap& m, GroupValue& v) {
    if (auto* h = std::get_if<HandleValue>(&v)) remap_handle(m, h->value);
}
void remap_pairs(const RenameMap& m, std::vector<GroupPair>& pairs) {
    for (GroupPair& p : pairs) remap_group_value(m, p.value);
}
// The handle values among a registered class's named values.
void remap_values(const RenameMap& m, std::vector<RegisteredClassItem>& values) {
    for (auto& v : values)
        if (auto* h = std::get_if<HandleValue>(&v.value)) remap_handle(m, h->value);
}
void remap_references(const RenameMap& m, std::vector<ObjectReference>& refs) {
    for (ObjectReference& r : refs) remap_handle(m, r.handle);
}
void remap_links(const RenameMap& m, ObjectLinks& links) {
    remap_handles(m, links.reactors);
    remap_handle(m, links.xdictionary);
}

// The text of a group-333 pair read as a hexadecimal handle: an optional
// "+" and one or more hexadecimal digits, at most 64 bits.
std::optional<Handle> parse_pair_handle(const std::string& text) {
    std::size_t i = (!text.empty() && text[0] == '+') ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    Handle value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        if (value >> 60) return std::nullopt;  // a fifth hexadecimal digit beyond 64 bits
        value = (value << 4) | digit;
    }
    return value;
}

std::string hex_upper(Handle h) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(h));
    return buf;
}

// The owner and the reactors and extension dictionary that a kind holds
// itself.
template <class O>
void remap_owner_and_links(const RenameMap& m, O& o) {
    remap_handle(m, o.owner_handle);
    remap_links(m, o.links);
}

// The references that an annotation-scale context holds in its kind.
void remap_context_kind(const RenameMap& m, ContextDataKind& kind) {
    std::visit(Overload{
                   [&](DimensionContext& d) { remap_handle(m, d.block_handle); },
                   [&](MTextAttributeContext& a) {
                       if (!a.mtext) return;
                       remap_handle(m, a.mtext->first_handle);
                       remap_handles(m, a.mtext->handles);
                       remap_handle(m, a.mtext->extra_handle);
                       remap_handle(m, a.mtext->last_handle);
                   },
                   [&](HatchViewContext& h) { remap_handle(m, h.handle); },
                   [&](MultiLeaderContext& l) {
                       remap_handle(m, l.text_style_handle);
                       remap_handle(m, l.block_content_handle);
                       for (MultiLeaderRoot& r : l.roots)
                           for (MultiLeaderLine& line : r.lines) {
                               remap_handle(m, line.line_type_handle);
                               remap_handle(m, line.arrowhead_handle);
                           }
                   },
                   [](auto&) {},
               },
               kind);
}

// The group-333 pairs a layout read from DXF keeps unread: their texts
// hold handles.
void remap_layout_pairs(const RenameMap& m, Layout& l) {
    if (!l.dxf_pairs) return;
    for (auto& [code, text] : *l.dxf_pairs) {
        if (code != 333) continue;
        const auto h = parse_pair_handle(text);
        if (!h) continue;
        const auto it = m.find(*h);
        if (it != m.end()) text = hex_upper(it->second);
    }
}

void remap_object(const RenameMap& m, const RecordHandleWalk& walk, NonGraphicalObject& object) {
    // A kind the records describe: the references its description names
    // that name objects, and what a DXF file gave it that no record holds.
    bool walked = false;
    auto described = [&](Handle& h, std::uint8_t, ReferenceTarget target) {
        walked = true;
        if (target == ReferenceTarget::Object) remap_handle(m, h);
    };
    if (walk.object) walk.object(object, HandleVisitor(described));
    if (walked) {
        if (Layout* l = object.get_if<Layout>()) remap_layout_pairs(m, *l);
        if (LineStyleObject* l = object.get_if<LineStyleObject>()) {
            remap_pairs(m, l->kept_pairs);
            remap_handles(m, l->handles);
        }
        if (ImageDefinitionReactor* r = object.get_if<ImageDefinitionReactor>()) remap_handle(m, r->image);
        if (UnderlayDefinition* u = object.get_if<UnderlayDefinition>()) remap_handles(m, u->handles);
        return;
    }
    // The families of inner kinds, walked by their own lists of handles.
    std::visit(
        Overload{
            [&](ObjectContextData& c) {
                remap_owner_and_links(m, c);
                remap_handle(m, c.scale_handle);
                remap_context_kind(m, c.kind);
            },
            [&](EvalGraphObject& e) {
                remap_owner_and_links(m, e);
                for_each_eval_graph_handle(e.kind, [&](Handle& h) { remap_handle(m, h); });
            },
            [&](NamedObject& n) {
                remap_owner_and_links(m, n);
                for_each_named_object_handle(n.kind, [&](Handle& h) { remap_handle(m, h); });
            },
            [&](AssocObject& a) {
                remap_owner_and_links(m, a);
                for_each_assoc_handle(a.body, [&](Handle& h) { remap_handle(m, h); });
            },
            [&](WrappedObject& w) {
                remap_owner_and_links(m, w);
                remap_pairs(m, w.kept_pairs);
                remap_handles(m, w.handles);
                remap_values(m, w.values);
                remap_references(m, w.object_references);
            },
            [&](ProxyObject& p) {
                remap_owner_and_links(m, p);
                remap_references(m, p.object_references);
            },
            // Every other kind: its owner, and the reactors and extension
            // dictionary it holds itself.
            [&](auto& o) {
                if constexpr (requires { o.owner_handle; }) remap_handle(m, o.owner_handle);
                if constexpr (requires { o.links; }) remap_links(m, o.links);
            },
        },
        object.value);
}

// Calls f on every handle field of an entity that renumbering rewrites: its
// common data, and the references of its kind that name objects (those
// naming table entries, block records and entities stay, since those
// records keep their handles). E is EntityType or const EntityType, so
// that a shared record can be checked before it is copied (the walk then
// only reads). The owner is among them only when `with_owner`.
template <class E, class F>
void for_each_rewritable_handle(const RecordHandleWalk& walk, E& entity, bool with_owner, F&& f) {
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
        if (target == ReferenceTarget::Object) f(h);
    };
    walk.entity(const_cast<EntityType&>(entity), HandleVisitor(kind));
    // The inner kinds of extended entities are not yet walked through
    // their descriptions (their writers consult the output being written).
    if (auto* k = entity.template get_if<ExtendedEntity>()) {
        auto refs = [&](auto& list) {
            for (auto& r : list) f(r.handle);
        };
        std::visit(
            [&](auto& v) {
                using V = std::remove_cvref_t<decltype(v)>;
                if constexpr (std::is_same_v<V, Camera>) {
                    f(v.view_handle);
                } else if constexpr (std::is_same_v<V, SectionObject>) {
                    f(v.section_settings_handle);
                } else if constexpr (std::is_same_v<V, ArcAlignedText>) {
                    f(v.arc_handle);
                } else if constexpr (std::is_same_v<V, RText>) {
                    f(v.style_handle);
                } else if constexpr (std::is_same_v<V, CoordinationModel>) {
                    f(v.definition_handle);
                } else if constexpr (std::is_same_v<V, PointCloud> || std::is_same_v<V, PointCloudEx>) {
                    f(v.definition_handle);
                    f(v.reactor_handle);
                } else if constexpr (std::is_same_v<V, BlockParameterEntity>) {
                    if (v.angular_constraint) f(v.angular_constraint->dependency_handle);
                }
            },
            k->data.value);
        if (auto* proxy = std::get_if<ProxyEntity>(&k->data.value)) {
            refs(proxy->object_references);
        } else if (auto* wrapped = std::get_if<WrappedRecord>(&k->data.value)) {
            for (auto& pair : wrapped->kept_pairs)
                if (auto* h = std::get_if<HandleValue>(&pair.value)) f(h->value);
            for (auto& v : wrapped->values)
                if (auto* h = std::get_if<HandleValue>(&v.value)) f(h->value);
            refs(wrapped->object_references);
        }
    }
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
        for_each_rewritable_handle(walk, std::as_const(*slot), with_owner,
                                   [&](const Handle& h) { touched |= m.contains(h); });
        if (!touched) continue;
        for_each_rewritable_handle(walk, *unshared(slot), with_owner, [&](Handle& h) { remap_handle(m, h); });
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

        for (auto& [key, object] : doc.objects) remap_object(m, walk, object);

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

        remap_handles(m, doc.dim_style_control_extras);
        for (auto& [key, record] : doc.block_records.entries) remap_handle(m, record.layout_handle);
        for (auto& [key, view] : doc.views.entries)
            for (Handle* field : {&view.background, &view.visual_style, &view.sun, &view.live_section})
                remap_handle(m, *field);
        for (auto& [key, vport] : doc.vports.entries)
            for (Handle* field : {&vport.background, &vport.visual_style, &vport.sun}) remap_handle(m, *field);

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

// The handles that table entries hold of other records (their own handles
// aside).
void remap_entry_references(const RenameMap& m, Document& doc) {
    for (auto& [key, layer] : doc.layers.entries)
        for (Handle* h : {&layer.xref_block, &layer.plot_style, &layer.material}) remap_handle(m, *h);
    for (auto& [key, type] : doc.line_types.entries)
        for (auto& element : type.elements) remap_handle(m, element.style);
    for (auto& [key, style] : doc.dim_styles.entries)
        for (Handle* h : {&style.DIMTXSTY, &style.DIMLDRBLK, &style.DIMBLK, &style.DIMBLK1, &style.DIMBLK2,
                          &style.DIMLTYPE, &style.DIMLTEX1, &style.DIMLTEX2, &style.xref_block})
            remap_handle(m, *h);
    for (auto& [key, view] : doc.views.entries)
        for (Handle* h : {&view.xref_block, &view.background, &view.visual_style, &view.sun, &view.named_ucs,
                          &view.base_ucs, &view.live_section})
            remap_handle(m, *h);
    for (auto& [key, ucs] : doc.ucss.entries)
        for (Handle* h : {&ucs.xref_block, &ucs.base_ucs, &ucs.named_ucs}) remap_handle(m, *h);
    for (auto& [key, vport] : doc.vports.entries)
        for (Handle* h : {&vport.xref_block, &vport.background, &vport.visual_style, &vport.sun, &vport.named_ucs,
                          &vport.base_ucs})
            remap_handle(m, *h);
    for (auto& [key, header] : doc.vp_ent_headers.entries)
        for (Handle* h : {&header.xref_block, &header.first_reference, &header.second_reference})
            remap_handle(m, *h);
    for (auto& [key, record] : doc.block_records.entries) {
        for (Handle* h : {&record.block_entity_handle, &record.end_block_handle, &record.layout_handle})
            remap_handle(m, *h);
        remap_handles(m, record.entities);
        remap_handles(m, record.insert_handles);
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
        for_each_rewritable_handle(walk, std::as_const(*slot), true, check);
        check(entity_common(*slot).handle);
        for_each_held_record_handle(*slot, check);
        if (!touched) continue;
        EntityType& e = *unshared(slot);
        for_each_rewritable_handle(walk, e, true, [&](Handle& h) { remap_handle(m, h); });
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
        remap_object(m, walk, object);
        // The kinds that name entities, which keep their handles when
        // renumbering resolves clashes but move here.
        if (Group* group = object.get_if<Group>()) remap_handles(m, group->entities);
        if (SortEntitiesTable* sort = object.get_if<SortEntitiesTable>()) {
            remap_handle(m, sort->block);
            sort->index.clear();
            for (std::size_t i = 0; i < sort->entries.size(); ++i) {
                remap_handle(m, sort->entries[i].entity);
                remap_handle(m, sort->entries[i].sort);
                sort->index.try_emplace(sort->entries[i].entity, i);
            }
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
    remap_entry_references(m, doc);
    remap_handles(m, doc.dim_style_control_extras);
    remap_handles(m, doc.vp_ent_header_control_entries);
    for_each_header_handle(doc.header, [&](Handle& h) { remap_handle(m, h); });
    if (is_damaged_handle(doc.next_handle) || doc.next_handle < next) doc.next_handle = next;
    if (is_damaged_handle(doc.header.HANDSEED) || doc.header.HANDSEED < next) doc.header.HANDSEED = next;
    return moved;
}

}  // namespace tessark
