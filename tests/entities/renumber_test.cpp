/*
 * Checks the passes that put a document's handles in order. renumber_handles gives a fresh handle
 * to an object, table control or block-begin marker whose handle another record holds, then
 * rewrites the references to it; move_handles_below_map_limit does the same for records whose
 * handles lie past the map's limit. Two smaller passes name XRecords from the dictionaries that
 * list them and copy material values out of an extension dictionary. The tests build a document
 * with chosen clashes, often set next_handle so that the new handle is known beforehand, run the
 * pass and look the records up again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <tuple>

#include "document/document.hpp"
#include "document/object_fixups.hpp"
#include "document/renumber_handles.hpp"
#include "io/dwg/records/handle_walk.hpp"
#include "entities/entity.hpp"

using namespace tessark;

namespace {

// A failed EXPECT does not stop the function, and the lines after it still dereference the result.
// Callers must pass a handle that exists and holds the kind K. The returned reference points into
// the document's map.
template <class K>
const K& object_at(const Document& doc, Handle h) {
    const auto it = doc.objects.find(h);
    EXPECT_NE(it, doc.objects.end()) << "no object under 0x" << std::hex << h;
    const K* k = it->second.get_if<K>();
    EXPECT_NE(k, nullptr);
    return *k;
}

// The kind is not checked: get_if is dereferenced at once, so K must be the kind stored under the
// handle.
template <class K>
const K& entity_at(const Document& doc, Handle h) {
    const EntityType* e = get_entity(doc, h);
    EXPECT_NE(e, nullptr);
    return *e->get_if<K>();
}

// The handle is set before the entity goes in, so the test decides which number is shared. The
// result of add_entity is dereferenced without a check, so this helper is for additions that are
// expected to succeed.
Handle add(Document& doc, EntityType e, Handle h) {
    entity_common_mut(e).handle = h;
    return *add_entity(doc, std::move(e));
}

// Every handle that names a record or marks a block: none may be given twice.
std::vector<Handle> all_record_handles(const Document& doc) {
    std::vector<Handle> out;
    auto tables = [&](const auto& t) {
        // A zero control handle means that the table has none. Zeros are left out, otherwise two
        // tables without a control handle would look like a duplicate. The same holds for the
        // block-begin and block-end handles below.
        if (t.control_handle) out.push_back(t.control_handle);
        for (const auto& [key, e] : t.entries) out.push_back(e.handle);
    };
    tables(doc.layers), tables(doc.line_types), tables(doc.text_styles), tables(doc.block_records);
    tables(doc.dim_styles), tables(doc.app_ids), tables(doc.views), tables(doc.vports), tables(doc.ucss);
    tables(doc.vp_ent_headers);
    for (const auto& [key, r] : doc.block_records.entries) {
        if (r.block_entity_handle) out.push_back(r.block_entity_handle);
        if (r.end_block_handle) out.push_back(r.end_block_handle);
    }
    for (const auto& e : doc.entities) out.push_back(entity_common(*e).handle);
    // The map key is collected here, not the handle stored in the object. The caller compares the
    // two separately.
    for (const auto& [key, o] : doc.objects) out.push_back(key);
    return out;
}

// A layer and a place holder that share one handle: the place holder moves
// to the next free handle.
Document document_with_clash(Handle h) {
    Document doc = empty_document();
    Layer clash;
    clash.name = "X";
    clash.handle = h;
    EXPECT_TRUE(add_layer(doc.layers, clash));
    // Writing straight into the map lets the object share the layer's handle and leaves the
    // document's handle counter alone, so tests set next_handle themselves when they need a known
    // result.
    doc.objects.insert_or_assign(h, PlaceHolder{h, 0});
    return doc;
}

}  // namespace

// One document holds every sort of clash at once, so that references crossing between the
// sections, the maps and the header are followed in a single run. The entities and the layer keep
// their handles and the objects give way.
TEST(RenumberHandlesTest, ClashingHandlesAcrossKindsFollowTheirRecords) {
    Document doc = new_document();
    // The first three handles are each used twice, by a layer or an entity and by an object. The
    // last belongs to one object alone and must stay.
    constexpr Handle kLayer = 0x2A0, kLine = 0x2B0, kImage = 0x2C0, kLater = 0x2D0;

    Layer walls;
    walls.name = "WALLS";
    walls.handle = kLayer;
    ASSERT_TRUE(add_layer(doc.layers, walls));

    // Entities, two of them sharing handles with objects below.
    add(doc, Line{}, kLine);
    RasterImage image;
    image.image_definition_handle = kLater;
    add(doc, image, kImage);
    SectionLine section;
    // The field names an object, so this number means the dictionary under it and not the layer
    // that has the same handle.
    section.view_handle = kLayer;
    section.style_handle = 0x999;  // no record: stays
    const Handle section_h = add(doc, section, 0x2E0);
    Underlay underlay;
    underlay.definition_handle = kLine;
    const Handle underlay_h = add(doc, underlay, 0x2E1);
    ProxyEntity proxy;
    // Besides the handle, an object reference carries a second number, which has to come through
    // the rewrite unchanged.
    proxy.object_references = {{kLayer, 2}, {kLine, 3}};
    const Handle proxy_h = add(doc, ExtendedEntity{{}, {proxy}}, 0x2E2);
    WrappedRecord wrapped;
    // Both values are the number of something that moves or may seem to, yet only the first has
    // the handle type. The integer 0x2A0 equals the layer's handle and must be left as a plain
    // number.
    wrapped.kept_pairs = {{330, HandleValue{kImage}}, {90, std::int32_t{0x2A0}}};
    const Handle wrapped_h = add(doc, ExtendedEntity{{}, {wrapped}}, 0x2E3);
    Insert insert;
    insert.view_representation_handle = kLayer;
    const Handle insert_h = add(doc, insert, 0x2E4);

    // Objects under the handles of the layer, the line and the image.
    Dictionary dict;
    dict.handle = kLayer;
    dict.owner_handle = 0xC;
    // The dictionary names objects that move as well, so its entries have to be rewritten in the
    // same run in which it gets its own new handle.
    dict.entries = {{"ALPHA", kLine}, {"IMG", kImage}};
    doc.objects.insert_or_assign(kLayer, dict);
    XRecord xrec;
    xrec.handle = kLine;
    xrec.owner_handle = kLayer;
    // The text "2A0" reads like the old handle but is an ordinary string value, so it must
    // survive. In the trailing handles 0x1 has no moved object behind it and stays too.
    xrec.items = {{330, HandleValue{kLayer}}, {1, std::string("2A0")}};
    xrec.trailing_handles = {kImage, 0x1};
    doc.objects.insert_or_assign(kLine, xrec);
    ImageDefinition def;
    def.handle = kImage;
    def.file_path = "C:/img.png";
    doc.objects.insert_or_assign(kImage, def);
    // A later object without a clash that refers to all three.
    Layout layout = new_layout("L1");
    layout.handle = kLater;
    layout.owner_handle = kLayer;
    layout.links.reactors = {kLine};
    layout.block_record = kImage;
    // The first two texts spell moved handles in lower case and with a plus sign, under group 333,
    // where texts are rewritten. The third has a matching number under another group and must not
    // change.
    layout.dxf_pairs = std::vector<std::pair<std::int32_t, std::string>>{{333, "2a0"}, {333, "+2B0"}, {330, "2A0"}};
    doc.objects.insert_or_assign(kLater, layout);
    // An object that shares only a control handle keeps its handle.
    PlaceHolder holder;
    holder.handle = 0x300;
    doc.objects.insert_or_assign(0x300, holder);
    // The header keeps its own copy of the layer table's control handle, so both have to change
    // together. Here the object keeps 0x300 and the table's control handle is the one that moves.
    doc.layers.control_handle = doc.header.layer_control_handle = 0x300;
    // A block-begin handle equal to an entity's handle moves; the entity stays.
    doc.block_records.get("*Model_Space")->block_entity_handle = kLine;

    // The keys of these maps are object handles. The key kLine means the XRecord and not the line
    // entity, so key and values both have to move.
    doc.object_xdictionaries.insert_or_assign(kLine, kLayer);
    doc.object_reactors.insert_or_assign(kLine, std::vector<Handle>{kLayer, kImage});
    doc.object_extended_data.insert_or_assign(kImage, std::vector<RawXData>{{7, {1, 2}}});
    doc.header.group_dictionary_handle = kLayer;

    // The next handle first rises above the highest handle in use (the
    // place holder's, which no add-entity call counted).
    ASSERT_LT(doc.next_handle, 0x301u);
    const std::uint64_t next_before = 0x301;
    // The handle walk passed in is what visits the handles inside the records; the pass uses it
    // for every kind.
    renumber_handles(doc, record_handle_walk());

    // Fresh handles: first the control handle, then the block-begin handle,
    // then the objects in ascending order of their old handles.
    const Handle control = next_before, begin = next_before + 1;
    // The counter starts at 0x301, so the control handle takes 0x301, the block begin 0x302, the
    // dictionary 0x303, the XRecord 0x304 and the image definition 0x305.
    const Handle dict_new = next_before + 2, xrec_new = next_before + 3, def_new = next_before + 4;
    EXPECT_EQ(doc.layers.control_handle, control);
    EXPECT_EQ(doc.header.layer_control_handle, control);
    EXPECT_TRUE(doc.objects.contains(0x300));
    EXPECT_EQ(doc.block_records.get("*Model_Space")->block_entity_handle, begin);
    // Five handles were given out, which leaves the counter at 0x306, one above the last.
    EXPECT_EQ(doc.next_handle, next_before + 5);

    // Entities and table entries keep their handles.
    EXPECT_EQ(doc.layers.get("WALLS")->handle, kLayer);
    EXPECT_NE(get_entity(doc, kLine), nullptr);
    EXPECT_NE(get_entity(doc, kImage), nullptr);

    // The moved objects carry their new handles.
    EXPECT_FALSE(doc.objects.contains(kLayer));
    // An object's new handle must be found in two places, as the map key and inside the object
    // itself.
    const auto& d = object_at<Dictionary>(doc, dict_new);
    EXPECT_EQ(d.handle, dict_new);
    EXPECT_EQ(d.entries, (std::vector<DictionaryEntry>{{"ALPHA", xrec_new}, {"IMG", def_new}}));
    const auto& x = object_at<XRecord>(doc, xrec_new);
    EXPECT_EQ(x.handle, xrec_new);
    EXPECT_EQ(x.owner_handle, dict_new);
    EXPECT_EQ(x.items[0].value, GroupValue{HandleValue{dict_new}});
    EXPECT_EQ(x.items[1].value, GroupValue{std::string("2A0")});  // text stays text
    EXPECT_EQ(x.trailing_handles, (std::vector<Handle>{def_new, 0x1}));
    // Naming takes place after the renumbering, when the entry "ALPHA" already holds the new
    // handle and so still finds its record.
    EXPECT_EQ(x.name, "ALPHA");  // named by its dictionary afterwards
    EXPECT_EQ(object_at<ImageDefinition>(doc, def_new).handle, def_new);

    const auto& l = object_at<Layout>(doc, kLater);
    EXPECT_EQ(l.owner_handle, dict_new);
    EXPECT_EQ(l.links.reactors, std::vector<Handle>{xrec_new});
    EXPECT_EQ(l.block_record, def_new);
    // The rewritten text is upper-case hexadecimal without a prefix, sign or leading zeros, so
    // "2a0" becomes "303" and "+2B0" becomes "304".
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(dict_new));
    EXPECT_EQ((*l.dxf_pairs)[0].second, buf);
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(xrec_new));
    EXPECT_EQ((*l.dxf_pairs)[1].second, buf);
    EXPECT_EQ((*l.dxf_pairs)[2].second, "2A0");  // only group 333

    // The document's maps follow their records and their values.
    EXPECT_EQ(doc.object_xdictionaries.at(xrec_new), dict_new);
    EXPECT_EQ(doc.object_reactors.at(xrec_new), (std::vector<Handle>{dict_new, def_new}));
    EXPECT_EQ(doc.object_extended_data.at(def_new).size(), 1u);
    // The old key must be gone. Left behind, it would attach the XRecord's extension dictionary to
    // whatever else has that handle.
    EXPECT_FALSE(doc.object_xdictionaries.contains(kLine));
    EXPECT_EQ(doc.header.group_dictionary_handle, dict_new);

    // Entity references.
    EXPECT_EQ(entity_at<SectionLine>(doc, section_h).view_handle, dict_new);
    // No object had this handle, so there is nothing to follow and the dangling reference is kept
    // as it was.
    EXPECT_EQ(entity_at<SectionLine>(doc, section_h).style_handle, 0x999u);
    EXPECT_EQ(entity_at<Underlay>(doc, underlay_h).definition_handle, xrec_new);
    EXPECT_EQ(entity_at<Insert>(doc, insert_h).view_representation_handle, dict_new);
    const auto& p = std::get<ProxyEntity>(entity_at<ExtendedEntity>(doc, proxy_h).data.value);
    EXPECT_EQ(p.object_references, (std::vector<ObjectReference>{{dict_new, 2}, {xrec_new, 3}}));
    const auto& w = std::get<WrappedRecord>(entity_at<ExtendedEntity>(doc, wrapped_h).data.value);
    EXPECT_EQ(w.kept_pairs[0].value, GroupValue{HandleValue{def_new}});
    EXPECT_EQ(w.kept_pairs[1].value, GroupValue{std::int32_t{0x2A0}});
    // The image's definition did not move (it was the layout's key); the
    // file name comes from the definition only when that is an image
    // definition.
    EXPECT_EQ(entity_at<RasterImage>(doc, kImage).image_definition_handle, kLater);
    // The definition handle leads to a Layout, not to an ImageDefinition, so there is no path to
    // copy and the name stays empty.
    EXPECT_TRUE(entity_at<RasterImage>(doc, kImage).file_name.empty());

    // Every object key equals its handle, and no handle is given twice.
    for (const auto& [key, o] : doc.objects) EXPECT_EQ(o.handle(), key);
    // A set drops repeated values, so equal sizes prove that no handle occurs twice among the
    // tables, blocks, entities and objects.
    const std::vector<Handle> handles = all_record_handles(doc);
    const std::set<Handle> distinct(handles.begin(), handles.end());
    EXPECT_EQ(distinct.size(), handles.size());
    // The counter must stand above everything in use, otherwise the next record added could
    // receive a handle that is taken.
    for (Handle h : handles) EXPECT_LT(h, doc.next_handle);
}

// Entities are held through shared pointers, so changing one in place would also change it for any
// other holder. The pass has to put a changed copy into the document instead.
TEST(RenumberHandlesTest, SharedRecordsAreCopiedBeforeTheyChange) {
    Document doc = new_document();
    SectionLine s;
    s.view_handle = 0x400;
    // The entity's own handle and its view reference are the same number with different meanings.
    // The entity keeps 0x400 while the reference follows the object that moves away from it.
    const Handle sh = add(doc, s, 0x400);  // the entity takes the object's handle
    doc.objects.insert_or_assign(0x400, PlaceHolder{0x400, 0});
    const SharedEntity held = doc.entities.back();
    renumber_handles(doc, record_handle_walk());
    EXPECT_EQ(held->get_if<SectionLine>()->view_handle, 0x400u);  // the other holder's value is untouched
    EXPECT_NE(entity_at<SectionLine>(doc, sh).view_handle, 0x400u);
    // Just one object moves, so its handle is the last one given out, one below the counter.
    EXPECT_EQ(entity_at<SectionLine>(doc, sh).view_handle, doc.next_handle - 1);
}

// With no clash nothing is renumbered, yet the pass still settles each entity's owner and mode and
// fills in missing image file names. Those steps must not depend on a handle having moved.
TEST(RenumberHandlesTest, NoClashOwnersModesAndImageNames) {
    Document doc = new_document();
    const Handle model = doc.header.model_space_block_handle;
    const Handle paper = doc.header.paper_space_block_handle;
    ImageDefinition def;
    def.handle = 0x500;
    def.file_path = "a.png";
    doc.objects.insert_or_assign(0x500, def);

    BlockRecord p3;
    p3.name = "*Paper_Space3";
    p3.handle = 0x510;
    BlockRecord px;
    px.name = "*Paper_SpaceX";
    px.handle = 0x511;
    ASSERT_TRUE(add_block_record(doc.block_records, p3));
    ASSERT_TRUE(add_block_record(doc.block_records, px));

    // The name of the owning block decides the mode: 2 for model space, 1 for paper space, 0 for
    // other blocks. The name "*Paper_Space3" counts as paper space because a number follows the
    // stem, "*Paper_SpaceX" does not. The last row already has the right mode and keeps it.
    struct Case {
        Handle owner;
        std::optional<std::uint8_t> mode;
        Handle owner_after;
        std::uint8_t mode_after;
    };
    const Case cases[] = {
        {0x510, std::nullopt, 0x510, 1},
        {0x511, std::nullopt, 0x511, 0},
        {model, std::nullopt, model, 2},
        {paper, std::uint8_t{1}, paper, 1},
    };
    std::vector<Handle> handles;
    Handle h = 0x600;
    for (const Case& c : cases) {
        Line line;
        line.common.owner_handle = c.owner;
        line.common.entity_mode = c.mode;
        // The handles run from 0x600 to 0x603, and h is left at 0x604 for the entity without an
        // owner.
        handles.push_back(add(doc, line, h++));
    }
    // An entity whose owner is 0 and whose mode is 1, left without owner by
    // its reader: it takes the paper-space block.
    Line orphan;
    orphan.common.handle = h;
    orphan.common.entity_mode = 1;
    // Entering the list directly avoids add_entity, which would assign an owner. The index has to
    // be filled by hand, since lookups by handle would not find the entity otherwise.
    doc.entities.push_back(std::make_shared<EntityType>(orphan));
    doc.entity_index.insert_or_assign(h, doc.entities.size() - 1);
    // The three images cover a name that is already set and wins, a missing name taken from the
    // definition, and a reference to 0x501, where there is no object, which leaves the name empty.
    RasterImage named, unnamed, dangling;
    named.file_name = "keep.png";
    named.image_definition_handle = 0x500;
    unnamed.image_definition_handle = 0x500;
    dangling.image_definition_handle = 0x501;
    const Handle named_h = add(doc, named, 0x700), unnamed_h = add(doc, unnamed, 0x701);
    const Handle dangling_h = add(doc, dangling, 0x702);

    // The copy is taken after the last addition, so any difference found later comes from the
    // pass.
    const Document before = doc;
    renumber_handles(doc, record_handle_walk());
    // The equal count and the key check together prove that the set of object handles is the same;
    // either one alone would miss a replaced key.
    EXPECT_EQ(doc.objects.size(), before.objects.size());
    for (const auto& [key, o] : doc.objects) EXPECT_TRUE(before.objects.contains(key));
    EXPECT_EQ(doc.next_handle, before.next_handle);

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const EntityCommon& c = entity_common(*get_entity(doc, handles[i]));
        EXPECT_EQ(c.owner_handle, cases[i].owner_after);
        EXPECT_EQ(c.entity_mode, cases[i].mode_after);
    }
    EXPECT_EQ(entity_common(*get_entity(doc, h)).owner_handle, paper);
    EXPECT_EQ(entity_common(*get_entity(doc, h)).entity_mode, 1);
    EXPECT_EQ(entity_at<RasterImage>(doc, named_h).file_name, "keep.png");
    EXPECT_EQ(entity_at<RasterImage>(doc, unnamed_h).file_name, "a.png");
    EXPECT_TRUE(entity_at<RasterImage>(doc, dangling_h).file_name.empty());

    // Without any paper-space block, every entity outside model space gets 0.
    Document plain = new_document();
    // Only the name inside the record changes and the map key stays, so the mode of 0 expected
    // below shows that the pass goes by the record's name.
    for (auto& [key, r] : plain.block_records.entries)
        if (r.name == "*Paper_Space") r.name = "*Sheet";
    Line l;
    l.common.entity_mode = 1;
    const Handle lh = add(plain, l, 0x800);
    renumber_handles(plain, record_handle_walk());
    EXPECT_EQ(entity_common(*get_entity(plain, lh)).owner_handle, plain.header.paper_space_block_handle);
    EXPECT_EQ(entity_common(*get_entity(plain, lh)).entity_mode, 0);
}

// Group 333 pairs keep a handle as text, so the text has to be parsed before it can follow a moved
// object. Each row is one spelling, tested against an object that moves from 0x2A to 0x1F4.
TEST(RenumberHandlesTest, LayoutPairTexts) {
    struct Case {
        const char* text;
        bool rewritten;
    };
    // Accepted are hexadecimal digits in either case, with leading zeros or one plus sign. A minus
    // sign, a foreign letter, a leading space, a bare plus or no text at all is not a handle, and
    // seventeen digits starting with 1 do not fit into 64 bits. Refused texts must stay exactly as
    // written.
    const Case cases[] = {{"2A", true},  {"+2a", true}, {"002A", true}, {"-2A", false}, {"2G", false},
                          {"", false},   {"+", false},  {"12345678901234567", false}, {" 2A", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Document doc = empty_document();
        Layer clash;
        clash.name = "X";
        clash.handle = 0x2A;
        ASSERT_TRUE(add_layer(doc.layers, clash));
        doc.objects.insert_or_assign(0x2A, PlaceHolder{0x2A, 0});
        Layout l;
        l.handle = 0x30;
        l.dxf_pairs = std::vector<std::pair<std::int32_t, std::string>>{{333, c.text}};
        doc.objects.insert_or_assign(0x30, l);
        // The starting value lies above every handle in this document, so the place holder is
        // certain to receive 0x1F4.
        doc.next_handle = 0x1F4;
        renumber_handles(doc, record_handle_walk());
        EXPECT_TRUE(doc.objects.contains(0x1F4));
        // An accepted text is written anew and not patched: "+2a" and "002A" both turn into plain
        // "1F4", losing the sign and the zeros.
        EXPECT_EQ((*object_at<Layout>(doc, 0x30).dxf_pairs)[0].second, c.rewritten ? "1F4" : c.text);
    }
}

// A record listed in a dictionary takes the name of its entry. The test sets up what may get in
// the way: two dictionaries that list one record, a record listed nowhere, an entry that names a
// layout, an entry without an object, and a dictionary of the kind with a default.
TEST(ObjectFixupsTest, XRecordNames) {
    Document doc = empty_document();
    XRecord x;
    x.handle = 0x10;
    x.name = "OLD";
    doc.objects.insert_or_assign(0x10, x);
    XRecord lone;
    lone.handle = 0x11;
    lone.name = "LONE";
    doc.objects.insert_or_assign(0x11, lone);
    XRecord by_default;
    by_default.handle = 0x12;
    by_default.name = "KEEP";
    doc.objects.insert_or_assign(0x12, by_default);
    Dictionary a, b;
    a.handle = 0x20;
    a.entries = {{"BETA", 0x10}, {"LAYOUT", 0x30}};
    b.handle = 0x21;
    // This dictionary lists the record 0x10 as well, under a name that sorts earlier. The entry in
    // dictionary 0x20 still wins, so the order of the dictionaries counts and not that of the
    // names. The entry for 0x99 leads nowhere and is passed over.
    b.entries = {{"ALPHA", 0x10}, {"DANGLING", 0x99}};
    doc.objects.insert_or_assign(0x20, a);
    doc.objects.insert_or_assign(0x21, b);
    doc.objects.insert_or_assign(0x30, new_layout("Sheet"));
    DictionaryWithDefault wd;
    wd.handle = 0x22;
    wd.entries = {{"OTHER", 0x12}};
    doc.objects.insert_or_assign(0x22, wd);

    name_xrecords_from_dictionaries(doc);
    EXPECT_EQ(object_at<XRecord>(doc, 0x10).name, "BETA");
    EXPECT_EQ(object_at<XRecord>(doc, 0x11).name, "LONE");
    // A DictionaryWithDefault does not name its records, so the entry "OTHER" has no effect.
    EXPECT_EQ(object_at<XRecord>(doc, 0x12).name, "KEEP");
    EXPECT_EQ(object_at<Layout>(doc, 0x30).name, "Sheet");
}

// The values are reached in steps: from the material to its extension dictionary, on to the entry
// "ADVMATERIAL", and from there to the XRecord. If a step does not fit, the material stays
// unmarked.
TEST(ObjectFixupsTest, AdvancedMaterialValues) {
    struct Case {
        const char* entry_name;
        GroupValue record_or_not;  // a text marks "the entry names a layout"
        bool marked;
    };
    // The entry name is compared without regard to case but as a whole, so a longer or differently
    // spelled name does not match. In the last row the name is right and the object behind it is
    // of the wrong kind.
    const Case cases[] = {
        {"ADVMATERIAL", HandleValue{}, true},
        {"advmaterial", HandleValue{}, true},
        {"ADVMATERIALS", HandleValue{}, false},
        {"ADV_MATERIAL", HandleValue{}, false},
        {"ADVMATERIAL", std::string("layout"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry_name);
        Document doc = empty_document();
        if (std::holds_alternative<std::string>(c.record_or_not)) {
            doc.objects.insert_or_assign(0x41, new_layout("x"));
        } else {
            XRecord x;
            x.handle = 0x41;
            // Groups 460 to 463 hold percentages as doubles, so 50.0 is stored as 0.5. Group 461
            // comes as an integer here, and 463 occurs twice to show which item counts.
            x.items = {{460, 50.0}, {290, true}, {270, std::int16_t{2}}, {271, std::int16_t{1}},
                       {461, std::int32_t{50}}, {464, 3.5}, {463, 10.0}, {463, 20.0}};
            doc.objects.insert_or_assign(0x41, x);
        }
        Dictionary d;
        d.handle = 0x40;
        d.entries = {{c.entry_name, 0x41}};
        doc.objects.insert_or_assign(0x40, d);
        Material m;
        m.handle = 0x50;
        m.links.xdictionary = 0x40;
        // Index 1 belongs to group 461. The value set beforehand shows that an item of the wrong
        // type leaves the field alone and does not reset it.
        m.advanced_460_to_463[1] = 9.0;
        doc.objects.insert_or_assign(0x50, m);
        // Without an extension dictionary there is nothing to read, and this material must come
        // out equal to what went in.
        Material bare;
        bare.handle = 0x51;
        doc.objects.insert_or_assign(0x51, bare);

        apply_advmaterial_xrecords(doc);
        // The fractions are computed from the record each time and not from the material, so
        // repeating the pass gives 0.5 again and not 0.005.
        apply_advmaterial_xrecords(doc);  // a second run changes nothing more
        const Material& r = object_at<Material>(doc, 0x50);
        EXPECT_EQ(r.from_advmaterial, c.marked);
        EXPECT_EQ(object_at<Material>(doc, 0x51), bare);
        if (!c.marked) continue;
        EXPECT_DOUBLE_EQ(r.advanced_460_to_463[0], 0.5);
        EXPECT_DOUBLE_EQ(r.advanced_460_to_463[1], 9.0);  // a 32-bit integer is ignored
        EXPECT_DOUBLE_EQ(r.advanced_460_to_463[3], 0.2);  // the later item wins
        EXPECT_TRUE(r.advanced_290);
        EXPECT_EQ(r.advanced_270, 2);
        EXPECT_EQ(r.advanced_272, 0);
        // Group 464 is taken over undivided, unlike 460 to 463.
        EXPECT_DOUBLE_EQ(r.advanced_464, 3.5);
    }
}

// Each object kind keeps handles in fields of its own. All of them are set to the one clashing
// handle here, so a field that the walk passes over would show the old number afterwards.
TEST(RenumberHandlesTest, ObjectKindsRewriteTheirListedFields) {
    constexpr Handle kOld = 0x2A;
    Document doc = document_with_clash(kOld);

    DictionaryWithDefault wd;
    wd.handle = 0x40;
    wd.owner_handle = kOld;
    wd.entries = {{"A", kOld}};
    wd.default_entry = kOld;
    BlockVisibilityParameter vis;
    vis.handle = 0x41;
    vis.owner_handle = kOld;
    vis.eval_expr.value = EvalExprHandle{kOld};
    vis.entity_handles = {kOld, 0x5};
    // A state has two handle lists, and both have to be visited. The 0x5 among them belongs to no
    // moved object and must keep its place.
    vis.states = {{"S", {kOld}, {0x5, kOld}}};
    Field field;
    field.handle = 0x42;
    field.owner_handle = kOld;
    field.links.reactors = {kOld};
    field.links.xdictionary = kOld;
    field.child_fields = {kOld};
    field.objects = {kOld};
    field.value.handle = kOld;
    // The first child has no handle at all. It must still have none afterwards, not a zero or the
    // new handle.
    field.child_data = {{"none", CadValue{}}, {"moved", CadValue{}}};
    field.child_data[1].value.handle = kOld;
    ProxyObject proxy;
    proxy.handle = 0x43;
    proxy.links.reactors = {kOld};
    proxy.object_references = {{kOld, 1}};
    WrappedObject wrapped;
    wrapped.handle = 0x44;
    wrapped.kept_pairs = {{340, HandleValue{kOld}}, {70, std::int16_t{0x2A}}};
    wrapped.handles = {kOld};
    // The values are built by the position of their type within RegisteredValue, so a change in
    // the order of its alternatives has to be repeated here. The second value has the old handle's
    // number as an integer, which must not be taken for a reference.
    wrapped.values = {{"Target", 340, RegisteredValue(std::in_place_index<7>, HandleValue{kOld})},
                      {"Count", 90, RegisteredValue(std::in_place_index<4>, std::int32_t{0x2A})}};
    wrapped.object_references = {{kOld, 4}};
    Material material;
    material.handle = 0x45;
    material.links.xdictionary = kOld;
    GeoData geo;
    geo.handle = 0x46;
    geo.host_block = kOld;
    FieldList fields;
    fields.handle = 0x47;
    fields.fields = {kOld};
    // The objects go into the map under their own handles 0x40 to 0x47. No other record uses
    // those, so they stay put and can be found by the same numbers after the run.
    for (NonGraphicalObject o : {NonGraphicalObject(wd), NonGraphicalObject(vis), NonGraphicalObject(field),
                                 NonGraphicalObject(proxy), NonGraphicalObject(wrapped),
                                 NonGraphicalObject(material), NonGraphicalObject(geo), NonGraphicalObject(fields)})
        doc.objects.insert_or_assign(o.handle(), o);
    // Set above all handles in the document, so the one object that moves gets exactly 0x100.
    doc.next_handle = 0x100;
    renumber_handles(doc, record_handle_walk());
    const Handle n = 0x100;
    ASSERT_TRUE(doc.objects.contains(n));

    const auto& w = object_at<DictionaryWithDefault>(doc, 0x40);
    EXPECT_EQ(w.owner_handle, n);
    EXPECT_EQ(w.entries[0].handle, n);
    EXPECT_EQ(w.default_entry, n);  // it names the moved entry
    const auto& v = object_at<BlockVisibilityParameter>(doc, 0x41);
    EXPECT_EQ(v.owner_handle, n);
    EXPECT_EQ(std::get<EvalExprHandle>(v.eval_expr.value).value, n);
    EXPECT_EQ(v.entity_handles, (std::vector<Handle>{n, 0x5}));
    EXPECT_EQ(v.states[0].entity_handles, std::vector<Handle>{n});
    EXPECT_EQ(v.states[0].other_handles, (std::vector<Handle>{0x5, n}));
    const auto& f = object_at<Field>(doc, 0x42);
    EXPECT_EQ(f.owner_handle, n);
    EXPECT_EQ(f.links.reactors, std::vector<Handle>{n});
    EXPECT_EQ(f.links.xdictionary, n);
    EXPECT_EQ(f.child_fields, std::vector<Handle>{n});
    EXPECT_EQ(f.objects, std::vector<Handle>{n});
    EXPECT_EQ(f.value.handle, n);
    EXPECT_EQ(f.child_data[0].value.handle, std::nullopt);
    EXPECT_EQ(f.child_data[1].value.handle, n);
    const auto& p = object_at<ProxyObject>(doc, 0x43);
    EXPECT_EQ(p.links.reactors, std::vector<Handle>{n});
    EXPECT_EQ(p.object_references[0].handle, n);
    const auto& wr = object_at<WrappedObject>(doc, 0x44);
    EXPECT_EQ(wr.kept_pairs[0].value, GroupValue{HandleValue{n}});
    EXPECT_EQ(wr.kept_pairs[1].value, GroupValue{std::int16_t{0x2A}});
    EXPECT_EQ(wr.handles, std::vector<Handle>{n});
    EXPECT_EQ(std::get<HandleValue>(wr.values[0].value).value, n);
    EXPECT_EQ(std::get<std::int32_t>(wr.values[1].value), 0x2A);
    EXPECT_EQ(wr.object_references[0].handle, n);
    EXPECT_EQ(object_at<Material>(doc, 0x45).links.xdictionary, n);  // its advanced values stay reachable
    EXPECT_EQ(object_at<GeoData>(doc, 0x46).host_block, n);
    EXPECT_EQ(object_at<FieldList>(doc, 0x47).fields, std::vector<Handle>{n});
}

// Every handle an entity's common data holds follows a moved object.
TEST(RenumberHandlesTest, EntityCommonDataFollowsMovedObjects) {
    constexpr Handle kOld = 0x2A;
    Document doc = document_with_clash(kOld);
    Line line;
    line.common.xdictionary = kOld;
    // The 0x7 has no object that moves, which shows that a list is rewritten entry by entry.
    line.common.reactors = {kOld, 0x7};
    // These handles are set and read through accessors and not as plain fields, so they are easy
    // to overlook when a new one is added to the walk.
    line.common.set_material_handle(kOld);
    line.common.set_plot_style_handle(kOld);
    line.common.set_full_visual_style(kOld);
    line.common.set_color_handle(kOld);
    const Handle line_h = add(doc, line, 0x50);
    doc.next_handle = 0x100;
    ASSERT_TRUE(renumber_handles(doc, record_handle_walk()));
    const Handle n = 0x100;
    ASSERT_TRUE(doc.objects.contains(n));
    const EntityCommon& c = entity_common(*get_entity(doc, line_h));
    EXPECT_EQ(c.xdictionary, n);
    EXPECT_EQ(c.reactors, (std::vector<Handle>{n, 0x7}));
    EXPECT_EQ(c.material_handle(), n);
    EXPECT_EQ(c.plot_style_handle(), n);
    EXPECT_EQ(c.full_visual_style(), n);
    EXPECT_EQ(c.color_handle(), n);
}

// Every entity field that names an object follows the object to its new
// handle; fields that name table entries, block records and entities keep
// the handle, whose record kept it. One row per kind: the entity with those
// fields at the clashing handle, the fields that must follow and those that
// must stay.
struct ReferenceCase {
    const char* kind;
    // Builds the entity with the given handle in each field of interest. Its own handle is set
    // later, when it is added.
    std::function<EntityType(Handle)> make;
    std::function<std::vector<std::optional<Handle>>(const EntityType&)> followed;
    // Defaults to an empty list, for rows without fields that have to stay. Values are optional so
    // that plain and optional handle fields fit the same list.
    std::function<std::vector<std::optional<Handle>>(const EntityType&)> kept = [](const EntityType&) {
        return std::vector<std::optional<Handle>>{};
    };
};

// Dereferences without a check, so it may only be used on an entity of the kind its row was made
// for.
template <class K>
const K& kind_of(const EntityType& e) {
    return *e.get_if<K>();
}

// A row of fields of one kind: `model` with every field of `followed` and
// `kept` at the clashing handle.
template <class K, class... F, class... S>
ReferenceCase fields_of(const char* kind, K model, std::tuple<F...> followed, std::tuple<S...> kept = {}) {
    using Refs = std::vector<std::optional<Handle>>;
    // Turns a tuple of member pointers into a function that reads those members from an entity.
    // The pointers are captured by value because the function outlives this call inside the
    // ReferenceCase.
    auto values = [](auto members) {
        return [members](const EntityType& e) {
            return std::apply([&](auto... m) { return Refs{std::optional<Handle>(kind_of<K>(e).*m)...}; }, members);
        };
    };
    return {kind,
            [=](Handle h) {
                // Each call fills a fresh copy: the captured model is constant inside the lambda
                // and has to stay unchanged for further calls.
                K k = model;
                std::apply([&](auto... m) { ((k.*m = h), ...); }, followed);
                std::apply([&](auto... m) { ((k.*m = h), ...); }, kept);
                return EntityType(k);
            },
            values(followed), values(kept)};
}

TEST(RenumberHandlesTest, EntityObjectReferencesFollowMovedObjects) {
    using Refs = std::vector<std::optional<Handle>>;
    using std::tuple;
    // When an entity kind gains a field that names an object, the field belongs in the first tuple
    // of its row; one that names a table entry, a block record or an entity belongs in the second.
    // A field in the wrong tuple fails with the row's name.
    const std::vector<ReferenceCase> cases = {
        fields_of("MULTILEADER", MultiLeader{}, tuple{&MultiLeader::leader_style_handle},
                  tuple{&MultiLeader::text_style_handle, &MultiLeader::leader_line_type_handle,
                        &MultiLeader::arrowhead_handle, &MultiLeader::block_content_handle}),
        fields_of("MLINE", MLine{}, tuple{&MLine::style_handle}),
        fields_of("VIEWPORT", Viewport{},
                  tuple{&Viewport::background_handle, &Viewport::shade_plot_handle, &Viewport::visual_style_handle,
                        &Viewport::sun_handle},
                  tuple{&Viewport::named_ucs_handle, &Viewport::clip_boundary_handle}),
        // A frozen layer keeps its handle, which the layer kept.
        {"VIEWPORT (frozen layer)",
         [](Handle h) {
             // Frozen layers are a list and not a single member, so this row sets and reads its
             // handle by hand.
             Viewport k;
             k.frozen_layers = {h};
             return EntityType(k);
         },
         [](const EntityType&) { return Refs{}; },
         [](const EntityType& e) { return Refs{kind_of<Viewport>(e).frozen_layers.at(0)}; }},
        fields_of("3DSOLID", Solid3D{}, tuple{&Solid3D::history_handle}),
        fields_of("REGION", Region{}, tuple{&Region::history_handle}),
        fields_of("BODY", Body{}, tuple{&Body::history_handle}),
        fields_of("ACAD_TABLE", TableEntity{}, tuple{&TableEntity::table_style_handle}),
        fields_of("IMAGE", RasterImage{},
                  tuple{&RasterImage::image_definition_handle, &RasterImage::image_definition_reactor_handle}),
        fields_of("INSERT (view representation)", new_insert("X", {0, 0, 0}),
                  tuple{&Insert::view_representation_handle}),
        fields_of("PDFUNDERLAY", Underlay{}, tuple{&Underlay::definition_handle}),
        fields_of("SECTIONLINE", SectionLine{}, tuple{&SectionLine::style_handle, &SectionLine::view_handle}),
        fields_of("ACDBVIEWBORDER", DrawingView{}, tuple{&DrawingView::style_handle, &DrawingView::view_handle}),
    };
    constexpr Handle kOld = 0x2A;
    Document doc = document_with_clash(kOld);
    std::vector<Handle> handles;
    // The rows take consecutive handles from 0x50 on. They must stay below 0x100, which is
    // reserved for the moved object.
    for (std::size_t i = 0; i < cases.size(); ++i) handles.push_back(add(doc, cases[i].make(kOld), 0x50 + i));
    doc.next_handle = 0x100;
    ASSERT_TRUE(renumber_handles(doc, record_handle_walk()));
    const Handle n = 0x100;
    ASSERT_TRUE(doc.objects.contains(n));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].kind);
        const EntityType& e = *get_entity(doc, handles[i]);
        for (const std::optional<Handle>& h : cases[i].followed(e)) EXPECT_EQ(h, std::optional<Handle>{n});
        // The old number is still valid in these fields, because the layer that shared it with the
        // object has kept it.
        for (const std::optional<Handle>& h : cases[i].kept(e)) EXPECT_EQ(h, std::optional<Handle>{kOld});
    }
}

// Fresh handles never take a handle that a table control, a block begin or
// end, or a header field holds.
TEST(RenumberHandlesTest, FreshHandlesAvoidEveryHeldHandle) {
    Document doc = new_document();
    constexpr Handle kOld = 0x200;
    Layer clash;
    clash.name = "X";
    clash.handle = kOld;
    ASSERT_TRUE(add_layer(doc.layers, clash));
    doc.objects.insert_or_assign(kOld, PlaceHolder{kOld, 0});
    doc.views.control_handle = doc.header.view_control_handle = 0x201;
    // Held by a header field alone, with no record behind it in this test. Handing it out would
    // make the header point to the moved object.
    doc.header.CMATERIAL = 0x202;
    doc.block_records.get("*Model_Space")->end_block_handle = 0x203;
    ASSERT_TRUE(renumber_handles(doc, record_handle_walk()));
    EXPECT_FALSE(doc.objects.contains(kOld));
    // The handles 0x201 to 0x203 are held in three different ways, so the first one free after
    // 0x200 is 0x204, and the counter ends one above it.
    EXPECT_TRUE(doc.objects.contains(0x204));
    EXPECT_EQ(doc.next_handle, 0x205u);
    EXPECT_EQ(doc.views.control_handle, 0x201u);
}

// At the top of the handle space the operation fails instead of wrapping.
TEST(RenumberHandlesTest, NoHandleWrapsAtTheTop) {
    constexpr Handle kTop = 0xFFFFFFFFFFFFFFFFull;
    {
        // With an entity on the largest 64-bit number there is no higher value for the counter.
        // The pass must report that, even though no two records clash here.
        Document doc = empty_document();
        Line line;
        line.common.handle = kTop;
        doc.entities.push_back(std::make_shared<EntityType>(line));
        doc.entity_index.insert_or_assign(kTop, 0);
        const Status s = renumber_handles(doc, record_handle_walk());
        ASSERT_FALSE(s);
        // The message has to show the handle, so that a user can find the record it speaks of.
        EXPECT_NE(s.error().to_string().find("0xFFFFFFFFFFFFFFFF"), std::string::npos);
    }
    {
        // The last handle can be given out once, never a second time.
        Document doc = empty_document();
        // Two clashes need two fresh handles, but the counter stands on the last one that exists.
        // The first object can have it and the second cannot.
        for (const Handle h : {Handle{0x2A}, Handle{0x2B}}) {
            Layer l;
            l.name = h == 0x2A ? "A" : "B";
            l.handle = h;
            ASSERT_TRUE(add_layer(doc.layers, l));
            doc.objects.insert_or_assign(h, PlaceHolder{h, 0});
        }
        doc.next_handle = kTop;
        const Status s = renumber_handles(doc, record_handle_walk());
        ASSERT_FALSE(s);
        // Adding one to the largest handle would give zero, so an object under key 0 would be the
        // sign of a wrapped counter.
        EXPECT_FALSE(doc.objects.contains(0));
    }
    {
        // A kept handle at the top (past the map's limit, which the DXF
        // reader moves below the limit later) raises no counter, so none
        // wraps; giving out a handle at the top still fails.
        Document doc = empty_document();
        Line at_top;
        at_top.common.handle = kTop;
        // Both counters are remembered, since the document keeps the next handle once in itself
        // and once in the header.
        const Handle next = doc.next_handle, seed = doc.header.HANDSEED;
        EXPECT_TRUE(add_entity(doc, at_top));
        EXPECT_EQ(doc.next_handle, next);
        EXPECT_EQ(doc.header.HANDSEED, seed);
        doc.next_handle = kTop;
        // This line brings no handle of its own and would need one from the counter. The addition
        // is refused, and the counter must not have turned to zero by stepping past the top.
        EXPECT_FALSE(add_entity(doc, Line{}));
        EXPECT_NE(doc.next_handle, 0u);
    }
}

// The light object kinds that hold handles of their own follow a moved
// object in each of them.
TEST(RenumberHandlesTest, StubObjectsRewriteTheirHandles) {
    constexpr Handle kOld = 0x2A;
    Document doc = document_with_clash(kOld);
    StubObject breaks;
    breaks.handle = 0x40;
    breaks.kind = StubKind::BreakData;
    breaks.owner_handle = kOld;
    // One struct serves several kinds of light object, and each kind fills other fields. Here they
    // are the two single handles, besides the owner.
    breaks.handle_1 = kOld;
    breaks.handle_2 = kOld;
    StubObject ids;
    ids.handle = 0x41;
    ids.kind = StubKind::IdBuffer;
    ids.handles = {0x5, kOld};
    StubObject layers;
    layers.handle = 0x42;
    layers.kind = StubKind::LayerIndex;
    // Each entry has a number and a name next to its handle. The second entry refers to 0x5, where
    // nothing moves, and has to stay.
    layers.layer_entries = {{1, "0", kOld}, {2, "A", 0x5}};
    StubObject geometry;
    geometry.handle = 0x43;
    geometry.kind = StubKind::TableGeometry;
    // The first cell keeps its default handle of zero, which means no reference and must still be
    // zero after the run.
    geometry.cells.resize(2);
    geometry.cells[1].handle = kOld;
    for (const StubObject& s : {breaks, ids, layers, geometry}) doc.objects.insert_or_assign(s.handle, s);
    doc.next_handle = 0x100;
    ASSERT_TRUE(renumber_handles(doc, record_handle_walk()));
    const Handle n = 0x100;
    ASSERT_TRUE(doc.objects.contains(n));

    const auto& b = object_at<StubObject>(doc, 0x40);
    // Comparing the three as a tuple checks the owner and both single handles at once.
    EXPECT_EQ(std::tuple(b.owner_handle, b.handle_1, b.handle_2), std::tuple(n, n, n));
    EXPECT_EQ(object_at<StubObject>(doc, 0x41).handles, (std::vector<Handle>{0x5, n}));
    const auto& l = object_at<StubObject>(doc, 0x42);
    EXPECT_EQ(l.layer_entries[0].handle, n);
    EXPECT_EQ(l.layer_entries[1].handle, 0x5u);
    const auto& g = object_at<StubObject>(doc, 0x43);
    EXPECT_EQ(g.cells[0].handle, 0u);
    EXPECT_EQ(g.cells[1].handle, n);
}

// An entity's owner is a block record or another entity; both keep their
// handles, so an owner held by one of them stays when an object under the
// same handle moves. Other handles of the same entity still follow.
TEST(RenumberHandlesTest, EntityOwnersStayWithTheirBlockRecordOrEntity) {
    Document doc = new_document();
    const Handle block = doc.header.model_space_block_handle;
    ASSERT_NE(block, 0u);
    constexpr Handle kInsert = 0x300;
    // The chain of owners is block record, insert, attribute. Both owners share their handle with
    // an object below, so a rewrite that ignored the meaning of the field would break the chain at
    // either step.
    Insert insert = new_insert("X", {0, 0, 0});
    insert.common.owner_handle = block;
    add(doc, insert, kInsert);
    Line in_block;
    in_block.common.owner_handle = block;
    in_block.common.xdictionary = block;  // an extension dictionary is an object: it follows
    const Handle line_h = add(doc, in_block, 0x301);
    Attribute attribute = new_attribute("T", "v");
    attribute.common.owner_handle = kInsert;
    const Handle attribute_h = add(doc, attribute, 0x302);
    // Objects under the block record's and the insert's handles.
    doc.objects.insert_or_assign(block, PlaceHolder{block, 0});
    // Each of these handles now has two holders. The block record and the insert keep it, and the
    // place holders move.
    doc.objects.insert_or_assign(kInsert, PlaceHolder{kInsert, 0});
    // An owner that no block record or entity holds follows the moved object.
    Layer layer;
    layer.name = "OWNER";
    layer.handle = 0x303;
    ASSERT_TRUE(add_layer(doc.layers, layer));
    doc.objects.insert_or_assign(0x303, PlaceHolder{0x303, 0});
    // (add_entity would hand such an entity to the model space: it goes in
    // as a reader leaves it.)
    Line odd;
    odd.common.handle = 0x304;
    // A layer holds this handle too, but a layer cannot own an entity. The reference is therefore
    // taken to mean the object and has to follow it.
    odd.common.owner_handle = 0x303;
    doc.entities.push_back(std::make_shared<EntityType>(odd));
    doc.entity_index.insert_or_assign(0x304, doc.entities.size() - 1);
    const Handle odd_h = 0x304;
    ASSERT_TRUE(renumber_handles(doc, record_handle_walk()));

    ASSERT_FALSE(doc.objects.contains(block));
    ASSERT_FALSE(doc.objects.contains(kInsert));
    ASSERT_FALSE(doc.objects.contains(0x303));
    // The owner fields keep their numbers although objects under the same numbers have moved away.
    EXPECT_EQ(entity_common(*get_entity(doc, kInsert)).owner_handle, block);
    EXPECT_EQ(entity_common(*get_entity(doc, line_h)).owner_handle, block);
    EXPECT_EQ(entity_common(*get_entity(doc, line_h)).entity_mode, std::optional<std::uint8_t>{2});
    EXPECT_EQ(entity_common(*get_entity(doc, attribute_h)).owner_handle, kInsert);
    // Three objects moved. The block record's number is the lowest, so its place holder got the
    // first fresh handle, the one under the insert's number the second, and the one from 0x303 the
    // last.
    const Handle moved_block = doc.next_handle - 3;  // the objects moved in ascending order
    EXPECT_TRUE(doc.objects.contains(moved_block));
    // The same old number appears twice in this entity with different outcomes: the owner stays
    // with the block record, the extension dictionary follows the object.
    EXPECT_EQ(entity_common(*get_entity(doc, line_h)).xdictionary, std::optional<Handle>{moved_block});
    EXPECT_EQ(entity_common(*get_entity(doc, odd_h)).owner_handle, doc.next_handle - 1);
}

// Records under handles past the map's limit take handles below it, in
// ascending order of the old ones, above every other handle; the records
// and fields that name them follow.
TEST(MoveHandlesBelowMapLimit, RecordsAndTheirReferencesMove) {
    // A table entry, an entity and an object each get a handle past the limit. In ascending order
    // they are the line, the layer and the place holder, and the new handles follow that order and
    // not the kind of record.
    constexpr Handle kLine = 0xFF000001, kLayer = 0xFF000002, kObject = 0xFFFFFFFFFFFFFFFFull;
    Document doc = new_document();
    const Handle model = doc.header.model_space_block_handle;
    Layer walls;
    walls.name = "WALLS";
    walls.handle = kLayer;
    ASSERT_TRUE(add_layer(doc.layers, walls));
    add(doc, Line{}, kLine);
    Group group;
    group.handle = 0x70;
    group.entities = {kLine, 0x5};
    doc.objects.insert_or_assign(0x70, group);
    PlaceHolder holder{kObject, 0x70};
    doc.objects.insert_or_assign(kObject, holder);
    // The two maps test both sides of an entry: in the first the key has to move, in the second
    // the value.
    doc.object_reactors.insert_or_assign(kObject, std::vector<Handle>{0x70});
    doc.object_xdictionaries.insert_or_assign(0x70, kObject);
    doc.header.clayer_handle = kLayer;
    // The expected starting point is worked out as the highest handle still in use: the larger of
    // the two counters less one, or any usable handle above that. Handles past the limit are left
    // out, otherwise the result would lie past it again.
    Handle top = std::max(doc.next_handle, doc.header.HANDSEED) - 1;
    for (const Handle h : all_record_handles(doc))
        if (!is_damaged_handle(h)) top = std::max(top, h);

    const HandlesMoved moved = move_handles_below_map_limit(doc, record_handle_walk());
    EXPECT_EQ(moved.count, 3u);
    // The report names the first move, which is that of the lowest old handle, and the total
    // count.
    EXPECT_EQ(moved.first_old, kLine);
    EXPECT_EQ(moved.first_new, top + 1);
    for (const Handle h : all_record_handles(doc)) EXPECT_FALSE(is_damaged_handle(h)) << std::hex << h;
    const Handle line = top + 1, layer = top + 2, object = top + 3;
    EXPECT_EQ(entity_at<Line>(doc, line).common.owner_handle, model);
    // The block record lists its entities by handle, so that list has to follow as well as the
    // entity itself.
    EXPECT_EQ(doc.block_records.get("*Model_Space")->entities.back(), line);
    EXPECT_EQ(doc.layers.get("WALLS")->handle, layer);
    EXPECT_EQ(doc.header.clayer_handle, layer);
    EXPECT_EQ(object_at<Group>(doc, 0x70).entities, (std::vector<Handle>{line, 0x5}));
    EXPECT_EQ(object_at<PlaceHolder>(doc, object).handle, object);
    EXPECT_EQ(doc.object_reactors.at(object), std::vector<Handle>{0x70});
    EXPECT_EQ(doc.object_xdictionaries.at(0x70), object);
    // Both counters must end above the last handle given out, or the next addition would repeat
    // it.
    EXPECT_GT(doc.next_handle, object);
    EXPECT_GT(doc.header.HANDSEED, object);
    // Nothing is past the limit any more: renumbering finds its top free.
    EXPECT_TRUE(renumber_handles(doc, record_handle_walk()));
    // A second run finds nothing past the limit and reports no moves, so the pass may be repeated.
    EXPECT_EQ(move_handles_below_map_limit(doc, record_handle_walk()).count, 0u);
}
