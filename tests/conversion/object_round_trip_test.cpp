// Every fixture drawing converted to each target version and read back: the
// non-graphical objects (dictionaries, layouts, extended records, styles)
// and the extended data keep their handles, kinds and contents, and nothing
// in an output refers to a record that the output does not hold.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "../builder/builder_support.hpp"
#include "conversion_support.hpp"
#include "entities/entity.hpp"
#include "document/unicode_upper.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "io/dwg/records/objects/context_data.hpp"
#include "objects/assoc_object.hpp"

using namespace tessark;
using namespace builder_test;
using conversion_test::kTargets;
using conversion_test::write_bytes;

namespace {

// Every handle a drawing holds a record for.
std::set<Handle> record_handles(const Document& doc) {
    std::set<Handle> out;
    for (const auto& [h, o] : doc.objects) out.insert(h);
    for (const auto& [h, i] : doc.entity_index) out.insert(h);
    auto add = [&](const auto& table) {
        for (const auto& [key, r] : table.entries) out.insert(r.handle);
    };
    add(doc.layers), add(doc.line_types), add(doc.text_styles), add(doc.block_records), add(doc.dim_styles);
    add(doc.app_ids), add(doc.views), add(doc.vports), add(doc.ucss), add(doc.vp_ent_headers);
    return out;
}

const std::vector<DictionaryEntry>* dictionary_entries(const NonGraphicalObject& o) {
    if (const auto* d = o.get_if<Dictionary>()) return &d->entries;
    if (const auto* d = o.get_if<DictionaryWithDefault>()) return &d->entries;
    return nullptr;
}

// An object that the target takes: kinds read into the model, not kept as
// bytes of their source version; visual styles and materials exist from
// AC1015 on.
bool written_into(const NonGraphicalObject& o, DwgVersion v) {
    if (o.is<UnknownObject>() || o.is<ProxyObject>() || o.is<WrappedObject>()) return false;
    if (o.is<VisualStyle>() || o.is<Material>()) return v >= DwgVersion::AC1015;
    // A geometry dependency goes where its subentity identifier's class has
    // a known form (one side of AC1027).
    if (const auto* a = o.get_if<AssocObject>())
        if (const auto* g = std::get_if<AssocGeomDependencyBody>(&a->body))
            return pers_subent_id_writable(g->geom_text, v);
    return true;
}

template <typename Map>
const typename Map::mapped_type* find_in(const Map& m, Handle h) {
    const auto it = m.find(h);
    return it == m.end() ? nullptr : &it->second;
}

bool same_text_form(DwgVersion a, DwgVersion b) {
    return (a >= DwgVersion::AC1021) == (b >= DwgVersion::AC1021);
}

// A table content as a target gives it back: references to records the
// target does not hold are null, and before AC1021 (or from it, for a
// drawing read before it) values carry no format and value texts.
TableEntity content_as_written(TableEntity t, const std::set<Handle>& present, bool value_texts) {
    const auto live = [&](std::optional<Handle>& h) {
        if (h && !present.contains(*h)) h.reset();
    };
    const auto value = [&](CadValue& v) {
        if (value_texts) return;
        v.format_string.clear();
        v.value_string.clear();
        v.flags = 0;
        v.unit_type = v.raw_unit_type = 0;
    };
    std::erase_if(t.field_references, [&](Handle h) { return !present.contains(h); });
    live(t.table_style_handle);
    for (TableColumn& col : t.columns)
        for (CustomItem& i : col.custom_data) value(i.value);
    for (TableRow& row : t.rows) {
        for (CustomItem& i : row.custom_data) value(i.value);
        for (TableCell& cell : row.cells) {
            live(cell.data_link);
            live(cell.geometry_handle);
            for (CustomItem& i : cell.custom_items) value(i.value);
            for (CellContent& k : cell.contents) {
                live(k.field_handle);
                live(k.block_handle);
                value(k.value);
                for (CellAttribute& a : k.attributes)
                    if (!present.contains(a.attdef_handle)) a.attdef_handle = 0;
            }
        }
    }
    return t;
}

TEST(ObjectConversion, ObjectsDictionariesAndExtendedDataSurviveEveryTarget) {
    std::size_t objects_checked = 0;
    for (const std::string& name : fixture_names()) {
        auto source = read_bytes(file_bytes(dwg_fixture(name)));
        ASSERT_TRUE(source.has_value()) << name;
        Document doc = std::move(source->document);
        const DwgVersion source_version = doc.version;
        for (DwgVersion v : kTargets) {
            SCOPED_TRACE(name + " -> " + std::string(display_dwg_version(v)));
            auto back = read_bytes(write_bytes(doc, v));
            ASSERT_TRUE(back.has_value()) << back.error().to_string();
            const Document& got = back->document;
            const std::set<Handle> present = record_handles(got);
            std::set<Handle> owners = present;  // and the table controls, which own the table records
            for (const Handle c : {got.layers.control_handle, got.line_types.control_handle,
                                   got.text_styles.control_handle, got.block_records.control_handle,
                                   got.dim_styles.control_handle, got.app_ids.control_handle, got.views.control_handle,
                                   got.vports.control_handle, got.ucss.control_handle,
                                   got.vp_ent_headers.control_handle})
                owners.insert(c);

            std::map<std::string, int> lost;
            for (const auto& [h, o] : doc.objects) {
                if (!written_into(o, v)) continue;
                const NonGraphicalObject* g = find_in(got.objects, h);
                if (g == nullptr) {
                    ++lost["kind " + std::to_string(static_cast<int>(o.kind()))];
                    continue;
                }
                ++objects_checked;
                EXPECT_EQ(g->kind(), o.kind()) << "handle " << h;
                // The owner stays where the target holds it; an owner left
                // out of the output is written null.
                const Handle owner = o.owner_handle();
                if (g->owner_handle() != owner) {
                    EXPECT_EQ(g->owner_handle(), 0u) << "handle " << h;
                    EXPECT_FALSE(owners.contains(owner)) << "handle " << h << " lost its owner " << owner;
                }
                if (const auto* entries = dictionary_entries(o)) {
                    // Entries naming records the target holds stay, in order.
                    std::vector<DictionaryEntry> kept;
                    for (const DictionaryEntry& e : *entries)
                        if (present.contains(e.handle)) kept.push_back(e);
                    const auto* back_entries = dictionary_entries(*g);
                    ASSERT_NE(back_entries, nullptr);
                    EXPECT_EQ(*back_entries, kept) << "dictionary " << h;
                }
                if (const auto* x = o.get_if<XRecord>()) {
                    const auto* gx = g->get_if<XRecord>();
                    ASSERT_NE(gx, nullptr);
                    EXPECT_EQ(gx->items, x->items) << "extended record " << h;
                }
                if (const auto* l = o.get_if<Layout>()) {
                    const auto* gl = g->get_if<Layout>();
                    ASSERT_NE(gl, nullptr);
                    EXPECT_EQ(gl->name, l->name);
                    EXPECT_EQ(gl->tab_order, l->tab_order);
                    EXPECT_EQ(gl->block_record, l->block_record) << l->name;
                    EXPECT_EQ(gl->limits_max, l->limits_max) << l->name;
                    EXPECT_EQ(gl->settings.page_setup_name, l->settings.page_setup_name);
                    // The viewport list is part of the layout record from AC1018.
                    std::vector<Handle> viewports;
                    for (Handle vp : l->viewports)
                        if (present.contains(vp)) viewports.push_back(vp);
                    EXPECT_EQ(viewports.size(), l->viewports.size()) << "viewports of " << l->name << " lost";
                    if (v >= DwgVersion::AC1018) {
                        EXPECT_EQ(gl->viewports, viewports) << l->name;
                    }
                }
                if (const auto* c = o.get_if<ObjectContextData>()) {
                    const auto* gc = g->get_if<ObjectContextData>();
                    ASSERT_NE(gc, nullptr);
                    EXPECT_EQ(gc->kind, c->kind) << "context " << h;
                    EXPECT_EQ(gc->class_version, c->class_version) << "context " << h;
                    EXPECT_EQ(gc->is_default, c->is_default) << "context " << h;
                    EXPECT_EQ(gc->scale_handle, c->scale_handle) << "context " << h;
                }
                if (const auto* t = o.get_if<TableContent>()) {
                    const auto* gt = g->get_if<TableContent>();
                    ASSERT_NE(gt, nullptr);
                    EXPECT_EQ(*gt->table, content_as_written(*t->table, present, same_text_form(source_version, v)))
                        << "table content " << h;
                }
                if (const auto* geo = o.get_if<GeoData>()) {
                    const auto* gg = g->get_if<GeoData>();
                    ASSERT_NE(gg, nullptr);
                    // Everything but the host block, which is written null
                    // when the target lacks its record.
                    GeoData want = *geo;
                    want.owner_handle = gg->owner_handle;
                    want.links = gg->links;
                    if (!present.contains(want.host_block)) want.host_block = 0;
                    EXPECT_EQ(*gg, want) << "geographic data " << h;
                    EXPECT_EQ(gg->mesh_points, geo->mesh_points) << "geographic data " << h;
                    EXPECT_EQ(gg->north_direction, geo->north_direction) << "geographic data " << h;
                }
                if (const auto* f = o.get_if<SpatialFilter>()) {
                    const auto* gf = g->get_if<SpatialFilter>();
                    ASSERT_NE(gf, nullptr);
                    SpatialFilter want = *f;
                    want.owner_handle = gf->owner_handle;
                    EXPECT_EQ(*gf, want) << "spatial filter " << h;
                }
                if (const auto* st = o.get_if<StubObject>()) {
                    const auto* gs = g->get_if<StubObject>();
                    ASSERT_NE(gs, nullptr);
                    EXPECT_EQ(gs->kind, st->kind) << "stub " << h;
                    EXPECT_EQ(gs->cells.size(), st->cells.size()) << "stub " << h;
                    EXPECT_EQ(gs->cell_styles, st->cell_styles) << "stub " << h;
                    EXPECT_EQ(gs->layer_entries.size(), st->layer_entries.size()) << "stub " << h;
                }
                if (const auto* m = o.get_if<MLineStyle>()) {
                    const auto* gm = g->get_if<MLineStyle>();
                    ASSERT_NE(gm, nullptr);
                    EXPECT_EQ(gm->name, m->name);
                    EXPECT_EQ(gm->elements.size(), m->elements.size()) << m->name;
                }
            }
            for (const auto& [kind, n] : lost) ADD_FAILURE() << n << " " << kind << " lost";

            // Extended data of objects and table records: the same items per
            // record, byte for byte where the text form is unchanged.
            for (const auto& [h, items] : doc.object_extended_data) {
                if (!got.objects.contains(h) && !present.contains(h)) continue;
                const auto* back_items = find_in(got.object_extended_data, h);
                ASSERT_NE(back_items, nullptr) << "extended data of " << h;
                ASSERT_EQ(back_items->size(), items.size()) << "extended data of " << h;
                for (std::size_t i = 0; i < items.size(); ++i) {
                    EXPECT_EQ((*back_items)[i].application, items[i].application) << h;
                    if (same_text_form(source_version, v)) {
                        EXPECT_EQ((*back_items)[i].bytes, items[i].bytes) << "extended data of " << h;
                    }
                }
            }

            // Extended data of the entities that the target takes.
            for (const SharedEntity& e : doc.entities) {
                const EntityCommon& c = entity_common(*e);
                if (c.raw_xdata().empty()) continue;
                const EntityType* b = get_entity(got, c.handle);
                if (b == nullptr) continue;  // kinds kept as bytes of their version
                const auto& back_items = entity_common(*b).raw_xdata();
                ASSERT_EQ(back_items.size(), c.raw_xdata().size()) << "extended data of entity " << c.handle;
                for (std::size_t i = 0; i < back_items.size(); ++i) {
                    EXPECT_EQ(back_items[i].application, c.raw_xdata()[i].application) << c.handle;
                    if (same_text_form(source_version, v)) {
                        EXPECT_EQ(back_items[i].bytes, c.raw_xdata()[i].bytes) << "extended data of entity " << c.handle;
                    }
                }
            }

            // Nothing written names a record that is not there.
            for (const auto& [h, o] : got.objects) {
                if (const auto* entries = dictionary_entries(o)) {
                    for (const DictionaryEntry& e : *entries) {
                        EXPECT_TRUE(present.contains(e.handle))
                            << "dictionary " << h << " entry " << e.name << " names missing " << e.handle;
                    }
                }
                if (const auto* l = o.get_if<Layout>()) {
                    EXPECT_TRUE(l->block_record == 0 || present.contains(l->block_record)) << l->name;
                    for (Handle vp : l->viewports)
                        EXPECT_TRUE(present.contains(vp)) << "layout " << l->name << " viewport " << vp;
                }
            }
            for (const auto& [h, x] : got.object_xdictionaries)
                EXPECT_TRUE(x == 0 || present.contains(x)) << "extension dictionary of " << h;
        }
    }
    EXPECT_GT(objects_checked, 1000u);
}

// The class an annotation-scale context object is stored under: its kind's,
// or, kept as read, the class it was read under; empty for other objects.
std::string context_class(const NonGraphicalObject& o) {
    if (const auto* c = o.get_if<ObjectContextData>()) return std::string(context_data_class_name(*c));
    if (const auto* u = o.get_if<UnknownObject>()) {
        const std::string name = to_upper_full(u->name);
        if (is_object_context_data_name(name)) return name;
    }
    return {};
}

// The context objects of every fixture are read (the multileader kind's
// excepted, still kept as read) and written into every target: the same
// number per class comes back, each with its scale and its owner there.
TEST(ObjectConversion, ContextDataReachesEveryTarget) {
    std::map<std::string, std::size_t> all_read;
    for (const std::string& name : fixture_names()) {
        auto source = read_bytes(file_bytes(dwg_fixture(name)));
        ASSERT_TRUE(source.has_value()) << name;
        Document doc = std::move(source->document);
        std::map<std::string, std::size_t> read;
        for (const auto& [h, o] : doc.objects) {
            const std::string cls = context_class(o);
            if (cls.empty()) continue;
            EXPECT_TRUE(o.is<ObjectContextData>() || cls == "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS")
                << name << " " << cls << " " << h << " kept as read";
            if (o.is<ObjectContextData>()) ++read[cls];
        }
        for (const auto& [cls, n] : read) all_read[cls] += n;
        for (DwgVersion v : kTargets) {
            SCOPED_TRACE(name + " -> " + std::string(display_dwg_version(v)));
            auto back = read_bytes(write_bytes(doc, v));
            ASSERT_TRUE(back.has_value()) << back.error().to_string();
            const Document& got = back->document;
            std::map<std::string, std::size_t> written;
            for (const auto& [h, o] : got.objects) {
                const auto* c = o.get_if<ObjectContextData>();
                if (!c) continue;
                ++written[context_class(o)];
                if (c->scale_handle != 0) {
                    const NonGraphicalObject* scale = find_in(got.objects, c->scale_handle);
                    EXPECT_TRUE(scale && scale->is<Scale>()) << "context " << h << " scale " << c->scale_handle;
                }
                EXPECT_TRUE(got.objects.contains(c->owner_handle))
                    << "context " << h << " owner " << c->owner_handle;
            }
            EXPECT_EQ(written, read);
        }
    }
    // The fixtures hold one: the leader's of ac1024_leader_mleader_acad2018.dwg.
    EXPECT_EQ(all_read, (std::map<std::string, std::size_t>{{"ACDB_LEADEROBJECTCONTEXTDATA_CLASS", 1}}));
}

}  // namespace
