/*
 * Pins down what new_document builds and how a Document behaves when it is changed. The first
 * group reads the default tables, objects, classes and header and checks that their handles refer
 * to each other correctly. The class tests cover lookup by name and by number and the sharing of
 * records between copies. The entity tests follow add_entity as it picks a handle, finds an owner
 * block, lists the entity there and moves both handle counters, then check that get_entity_mut
 * copies an entity which a reader still holds.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "document/document.hpp"
#include "entities/entity.hpp"

using namespace tessark;

namespace {

// Steps forward from begin(), so i counts in iteration order and must be below the size of the
// map; std::next does not check the end.
template <typename M>
const auto& nth(const M& map, std::size_t i) {
    return *std::next(map.begin(), static_cast<std::ptrdiff_t>(i));
}

}  // namespace

namespace {

// Finds the object by handle and then narrows it to type O. Both checks print the handle in hex,
// which tells the handles apart when one test looks up many. The result refers into doc, so the
// document has to outlive it.
template <typename O>
const O& object_at(const Document& doc, Handle h) {
    const auto it = doc.objects.find(h);
    EXPECT_NE(it, doc.objects.end()) << hex_form(h);
    const O* o = it->second.get_if<O>();
    EXPECT_NE(o, nullptr) << hex_form(h);
    return *o;
}

// Keeps the order of the entries, so comparing the result with a list checks the order as well as
// the names.
std::vector<std::string> dictionary_names(const std::vector<DictionaryEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.name);
    return out;
}

}  // namespace

TEST(DefaultContent, CountsAndCounters) {
    const Document doc = new_document();
    EXPECT_EQ(doc.layers.size(), 1u);
    EXPECT_EQ(doc.line_types.size(), 3u);
    EXPECT_EQ(doc.text_styles.size(), 1u);
    EXPECT_EQ(doc.block_records.size(), 2u);
    EXPECT_EQ(doc.dim_styles.size(), 1u);
    EXPECT_EQ(doc.app_ids.size(), 3u);
    EXPECT_EQ(doc.vports.size(), 1u);
    // The sizes are unsigned, so a sum of zero means that all three tables are empty.
    EXPECT_EQ(doc.views.size() + doc.ucss.size() + doc.vp_ent_headers.size(), 0u);
    EXPECT_TRUE(doc.entities.empty());
    EXPECT_EQ(doc.objects.size(), 17u);
    // With numbers running from 500, 262 classes end at 761. The first class added later therefore
    // gets 762.
    EXPECT_EQ(doc.classes.size(), 262u);
    // The defaults use handles up to 0x2F, so the next free one is 0x30. The document's counter
    // and the header's seed have to agree, or a saved drawing could announce a handle that is
    // already in use.
    EXPECT_EQ(doc.next_handle, 0x30u);
    EXPECT_EQ(doc.header.HANDSEED, 0x30u);
    EXPECT_EQ(doc.version, DwgVersion::AC1032);
    EXPECT_EQ(doc.source_version, 255);
}

TEST(DefaultContent, HandlesInTheirFixedOrder) {
    const Document doc = new_document();
    const HeaderVariables& h = doc.header;
    const Handle controls[] = {h.block_control_handle,    h.layer_control_handle, h.style_control_handle,
                               h.linetype_control_handle, h.view_control_handle,  h.ucs_control_handle,
                               h.vport_control_handle,    h.appid_control_handle, h.dimstyle_control_handle,
                               h.vp_ent_hdr_control_handle};
    // The sequence leaves out 4: the style control has 3 and the line type control has 5.
    const Handle expected_controls[] = {1, 2, 3, 5, 6, 7, 8, 9, 0xA, 0xB};
    EXPECT_TRUE(std::equal(std::begin(controls), std::end(controls), std::begin(expected_controls)));
    EXPECT_EQ(doc.line_types.control_handle, 5u);
    EXPECT_EQ(doc.vp_ent_headers.control_handle, 0xBu);
    EXPECT_EQ(h.named_objects_dictionary_handle, 0xCu);

    EXPECT_EQ(doc.layers.get("0")->handle, 0x10u);
    EXPECT_EQ(doc.line_types.get("Continuous")->handle, 0x11u);
    EXPECT_EQ(doc.line_types.get("ByLayer")->handle, 0x12u);
    EXPECT_EQ(doc.line_types.get("ByBlock")->handle, 0x13u);
    EXPECT_EQ(doc.text_styles.get("Standard")->handle, 0x14u);
    const BlockRecord* model = doc.block_records.get("*Model_Space");
    const BlockRecord* paper = doc.block_records.get("*Paper_Space");
    ASSERT_TRUE(model && paper);
    // Each of the two blocks takes three handles in a row, for the record, its opening entity and
    // its end marker. Model space has 0x15 to 0x17 and paper space goes on at 0x18.
    EXPECT_EQ(std::tuple(model->handle, model->block_entity_handle, model->end_block_handle),
              std::tuple(0x15u, 0x16u, 0x17u));
    EXPECT_EQ(std::tuple(paper->handle, paper->block_entity_handle, paper->end_block_handle),
              std::tuple(0x18u, 0x19u, 0x1Au));
    // The layouts are numbered after the dictionaries and styles, so these links point forward to
    // objects with larger handles than the block records themselves.
    EXPECT_EQ(model->layout_handle, 0x2Du);
    EXPECT_EQ(paper->layout_handle, 0x2Eu);
    EXPECT_EQ(doc.dim_styles.get("Standard")->handle, 0x1Bu);
    EXPECT_EQ(doc.app_ids.get("ACAD")->handle, 0x1Cu);
    EXPECT_EQ(doc.app_ids.get("AcadAnnotative")->handle, 0x1Du);
    EXPECT_EQ(doc.app_ids.get("AcCmTransparency")->handle, 0x1Eu);
    EXPECT_EQ(doc.vports.get("*Active")->handle, 0x1Fu);

    EXPECT_EQ(h.clayer_handle, 0x10u);
    EXPECT_EQ(h.continuous_linetype_handle, 0x11u);
    EXPECT_EQ(h.bylayer_linetype_handle, 0x12u);
    // The current line type is ByLayer, so it shares handle 0x12 with the by-layer entry above.
    EXPECT_EQ(h.celtype_handle, 0x12u);
    EXPECT_EQ(h.byblock_linetype_handle, 0x13u);
    EXPECT_EQ(h.textstyle_handle, 0x14u);
    EXPECT_EQ(h.dimtxsty_handle, 0x14u);
    EXPECT_EQ(h.model_space_block_handle, 0x15u);
    EXPECT_EQ(h.paper_space_block_handle, 0x18u);
    EXPECT_EQ(h.dimstyle_handle, 0x1Bu);
    // The three dimension line types all refer to ByBlock, 0x13, and not to ByLayer as the current
    // line type does.
    EXPECT_EQ(std::tuple(h.dimltype_handle, h.dimltex1_handle, h.dimltex2_handle), std::tuple(0x13u, 0x13u, 0x13u));
    const Handle dicts[] = {h.group_dictionary_handle,        h.mlinestyle_dictionary_handle,
                            h.layout_dictionary_handle,       h.plotsettings_dictionary_handle,
                            h.plotstylename_dictionary_handle, h.material_dictionary_handle,
                            h.color_dictionary_handle,        h.visualstyle_dictionary_handle};
    // The dictionaries are numbered without gaps in this order, so the group dictionary is 0x20
    // and the visual style dictionary 0x27.
    for (std::size_t i = 0; i < std::size(dicts); ++i) EXPECT_EQ(dicts[i], 0x20u + i);
    EXPECT_EQ(h.cmlstyle_handle, 0x2Au);

    // Every object handle lies in 0x10..0x2F except the root dictionary.
    for (const auto& [handle, object] : doc.objects) {
        // The map key repeats the handle stored in the object. If the two differed, a lookup would
        // return an object that claims another handle.
        EXPECT_EQ(object.handle(), handle);
        // The root plus the sixteen handles 0x20 to 0x2F make up the 17 objects counted in the
        // test above.
        EXPECT_TRUE(handle == 0xC || (handle >= 0x20 && handle <= 0x2F)) << hex_form(handle);
    }
}

TEST(DefaultContent, RootDictionaryAndObjects) {
    const Document doc = new_document();
    const Dictionary& root = object_at<Dictionary>(doc, 0xC);
    // Owner 0 marks the top of the ownership tree; the dictionaries below name 0xC as their owner.
    EXPECT_EQ(root.owner_handle, 0u);
    EXPECT_EQ(root.cloning_flag, 1);
    EXPECT_FALSE(root.hard_owner);
    EXPECT_EQ(dictionary_names(root.entries),
              (std::vector<std::string>{"ACAD_GROUP", "ACAD_MLINESTYLE", "ACAD_LAYOUT", "ACAD_PLOTSETTINGS",
                                        "ACAD_PLOTSTYLENAME", "ACAD_MATERIAL", "ACAD_COLOR", "ACAD_VISUALSTYLE",
                                        "ACAD_MLEADERSTYLE", "ACAD_TABLESTYLE"}));
    // The order of the names fixes the handles: ACAD_GROUP at position 0 is 0x20 and
    // ACAD_TABLESTYLE at position 9 is 0x29. Inserting a name in the middle would shift the
    // handles after it.
    for (std::size_t i = 0; i < root.entries.size(); ++i) EXPECT_EQ(root.entries[i].handle, 0x20u + i);

    EXPECT_EQ(object_at<Dictionary>(doc, 0x21).entries, (std::vector<DictionaryEntry>{{"Standard", 0x2A}}));
    EXPECT_EQ(object_at<Dictionary>(doc, 0x22).entries,
              (std::vector<DictionaryEntry>{{"Model", 0x2D}, {"Layout1", 0x2E}}));
    // These are the dictionaries that start without entries. 0x21 and 0x22 hold the multiline
    // style and the layouts, and 0x24 is of another type, so object_at needs a different template
    // argument for it.
    for (Handle empty : {0x20, 0x23, 0x25, 0x26, 0x27}) {
        EXPECT_TRUE(object_at<Dictionary>(doc, empty).entries.empty());
        EXPECT_EQ(object_at<Dictionary>(doc, empty).owner_handle, 0xCu);
    }
    const auto& styles = object_at<DictionaryWithDefault>(doc, 0x24);
    // The default entry and the entry "Normal" are the same placeholder, and the placeholder names
    // this dictionary as its owner, so the link has to hold in both directions.
    EXPECT_EQ(styles.default_entry, 0x2Fu);
    EXPECT_EQ(styles.entries, (std::vector<DictionaryEntry>{{"Normal", 0x2F}}));
    EXPECT_EQ(object_at<PlaceHolder>(doc, 0x2F).owner_handle, 0x24u);

    const auto& mline = object_at<MLineStyle>(doc, 0x2A);
    EXPECT_EQ(mline.name, "Standard");
    EXPECT_EQ(mline.owner_handle, 0x21u);
    ASSERT_EQ(mline.elements.size(), 2u);
    EXPECT_EQ(mline.elements[0].offset, 0.5);
    EXPECT_EQ(mline.elements[1].offset, -0.5);
    EXPECT_EQ(mline.elements[1].line_type, "BYLAYER");
    // The comparison is exact, so the stored angle must equal pi / 2 to the last bit; a rounded
    // 1.5708 would fail.
    EXPECT_EQ(mline.start_angle, std::numbers::pi / 2);

    const auto& mleader = object_at<MultiLeaderStyle>(doc, 0x2B);
    EXPECT_EQ(mleader.owner_handle, 0x28u);
    // 0x14 is the text style "Standard", so this object depends on an entry of a table and not on
    // another object.
    EXPECT_EQ(mleader.text_style_handle, 0x14u);
    EXPECT_EQ(mleader.landing_distance, 0.36);
    EXPECT_EQ(mleader.break_size, 0.125);
    EXPECT_EQ(std::tuple(mleader.text_top_attachment, mleader.text_bottom_attachment), std::tuple(0, 4));

    const auto& table = object_at<TableStyle>(doc, 0x2C);
    EXPECT_EQ(table.name, "Standard");
    EXPECT_EQ(table.owner_handle, 0x29u);
    EXPECT_EQ(std::tuple(table.style_word_1, table.style_word_2), std::tuple(8u, 101u));
    // The rows are not alike: the first has height 0.18 and alignment 5, the third 0.25 and 2.
    // Copying one row's defaults to the others would break this.
    EXPECT_EQ(table.first_row_style.text_height, 0.18);
    EXPECT_EQ(table.first_row_style.alignment, 5);
    EXPECT_EQ(table.third_row_style.text_height, 0.25);
    EXPECT_EQ(table.third_row_style.alignment, 2);
    EXPECT_EQ(table.second_row_style.text_style, 0x14u);
    EXPECT_EQ(table.second_row_style.fill_color, Color::index(7));
    EXPECT_EQ(table.first_row_style.border_left.line_weight, LineWeight::by_block());
    // As real drawings hold it: the description "Standard", every border visible.
    EXPECT_EQ(table.description, "Standard");
    // Three rows with six borders each make 18 flags to check.
    for (const RowStyle* row : {&table.first_row_style, &table.second_row_style, &table.third_row_style})
        for (const RowBorder* b : {&row->border_top, &row->border_inside_horizontal, &row->border_bottom,
                                   &row->border_left, &row->border_inside_vertical, &row->border_right})
            EXPECT_TRUE(b->visible);

    const auto& model = object_at<Layout>(doc, 0x2D);
    const auto& layout1 = object_at<Layout>(doc, 0x2E);
    // The block record 0x15 names layout 0x2D, and this layout names 0x15 in return. Both sides
    // have to change together if the handles ever move.
    EXPECT_EQ(std::tuple(model.name, model.tab_order, model.layout_flags, model.block_record),
              std::tuple(std::string("Model"), std::uint16_t{0}, std::int16_t{1}, Handle{0x15}));
    EXPECT_EQ(std::tuple(layout1.name, layout1.tab_order, layout1.layout_flags, layout1.block_record),
              std::tuple(std::string("Layout1"), std::uint16_t{1}, std::int16_t{0}, Handle{0x18}));
    EXPECT_EQ(model.owner_handle, 0x22u);
    EXPECT_EQ(model.limits_max, (Vector2{0, 0}));
    // The extents are given a real size, 12 by 9, while the limits above stay at zero.
    EXPECT_EQ(model.extents_max, (Vector3{12, 9, 0}));
    EXPECT_EQ(model.settings.plot_type, 5);
    EXPECT_EQ(model.settings.shade_plot_dpi, 300);
    EXPECT_EQ(model.settings.scale_factor, 1.0);
}

TEST(DefaultContent, TableEntries) {
    const Document doc = new_document();
    const Layer& layer = *doc.layers.get("0");
    EXPECT_EQ(layer.line_type, "Continuous");
    EXPECT_EQ(layer.color, Color::index(7));
    EXPECT_EQ(layer.line_weight, LineWeight::default_weight());
    EXPECT_TRUE(layer.plotted);
    EXPECT_FALSE(layer.frozen || layer.locked || layer.off || layer.frozen_in_new_viewports);
    // Table lookups ignore case: the entry stored as "Continuous" is found here in capitals and on
    // the next line in small letters.
    EXPECT_EQ(doc.line_types.get("CONTINUOUS")->description, "Solid line");
    EXPECT_EQ(doc.line_types.get("continuous")->alignment, 'A');
    const TextStyle& style = *doc.text_styles.get("Standard");
    EXPECT_EQ(style.font_file, "txt");
    EXPECT_EQ(std::tuple(style.width_factor, style.last_height), std::tuple(1.0, 2.5));
    const DimStyle& dim = *doc.dim_styles.get("Standard");
    EXPECT_EQ(dim.DIMTXSTY, 0x14u);
    EXPECT_EQ(dim.DIMPOST, "<>");
    EXPECT_EQ(dim.DIMDLI, 3.75);
    EXPECT_EQ(dim.DIMGAP, 0.625);
    EXPECT_EQ(dim.DIMJOGANG, std::numbers::pi / 4);
    // 46 is the character code of '.', the same decimal separator that the header defaults hold as
    // U'.'.
    EXPECT_EQ(std::tuple(dim.DIMTAD, dim.DIMZIN, dim.DIMTZIN, dim.DIMDSEP), std::tuple(1, 8, 8, 46));
    EXPECT_TRUE(dim.DIMSAH);
    const VPort& vp = *doc.vports.get("*ACTIVE");
    EXPECT_EQ(vp.view_height, 10.0);
    EXPECT_EQ(vp.lens_length, 50.0);
    EXPECT_EQ(vp.snap_spacing, (Vector2{0.5, 0.5}));
    EXPECT_EQ(vp.grid_spacing, (Vector2{10, 10}));
    EXPECT_EQ(vp.ambient_color, Color::index(250));
    EXPECT_EQ(std::tuple(vp.circle_zoom, vp.grid_major), std::tuple(100, 5));
    // Of the four grid flags only the second is set; the next check covers the other three.
    EXPECT_TRUE(vp.fast_zoom && vp.ucs_icon_on && vp.ucs_icon_at_origin && vp.use_default_lights &&
                vp.ucs_per_viewport && vp.grid_flags[1]);
    EXPECT_FALSE(vp.grid_flags[0] || vp.grid_flags[2] || vp.grid_flags[3] || vp.grid_on || vp.snap_on);
}

TEST(DefaultContent, Classes) {
    const Document doc = new_document();
    const char* inline_first[] = {"ACDBDICTIONARYWDFLT", "DICTIONARYVAR", "LAYOUT",
                                  "ACDBPLACEHOLDER",     "PLOTSETTINGS",  "SCALE"};
    // These six come first, so they take the numbers 500 to 505 and SCALE, the last of them, gets
    // 505.
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(nth(doc.classes, i).second.dxf_name, inline_first[i]);
        EXPECT_EQ(nth(doc.classes, i).second.app_name, "ObjectDBX Classes");
        EXPECT_EQ(nth(doc.classes, i).second.proxy_flags, 0);
    }
    std::int16_t number = 500;
    // Iteration has to follow the numbers without a gap, since the expected number goes up by one
    // for each record.
    for (const auto& [key, c] : doc.classes) EXPECT_EQ(c.class_number, number++) << key;
    const ClassRecord* scale = find_class(doc.classes, "SCALE");
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->class_number, 505);
    EXPECT_EQ(scale->class_name, "AcDbScale");

    const ClassRecord* table = find_class(doc.classes, "acad_table");
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->is_entity);
    // The entity class here carries 498, while ACDBASSOCDEPENDENCY, which is not an entity,
    // carries 499 below.
    EXPECT_EQ(table->item_class_id, 498);
    EXPECT_EQ(table->proxy_flags, 1025);
    EXPECT_EQ(nth(doc.classes, 6).second.dxf_name, "MESH");
    EXPECT_EQ(find_class(doc.classes, "MESH")->proxy_flags, 4095);
    EXPECT_EQ(find_class(doc.classes, "IMAGE")->app_name, "ISM");
    // The quotation marks are part of the stored name and must not be stripped.
    EXPECT_EQ(find_class(doc.classes, "CSACDOCUMENTOPTIONS")->app_name, "\"DERU003_CSAPP\"");
    EXPECT_TRUE(find_class(doc.classes, "DRAWINGVIEW")->is_entity);
    EXPECT_TRUE(find_class(doc.classes, "Format")->is_entity);
    EXPECT_FALSE(find_class(doc.classes, "ACDBASSOCDEPENDENCY")->is_entity);
    EXPECT_EQ(find_class(doc.classes, "ACDBASSOCDEPENDENCY")->item_class_id, 499);
    EXPECT_EQ(find_class(doc.classes, "NOT_A_CLASS"), nullptr);
}

TEST(Classes, AddOrUpdateAndNumbering) {
    Document doc = new_document();
    ClassRecord c = new_class_record("MYCLASS", "MyClass");
    add_or_update_class(doc.classes, c);
    // The new record brings no number of its own, so it is placed after the largest one held, 761.
    EXPECT_EQ(find_class(doc.classes, "myclass")->class_number, 762);
    // The name differs only in case, so this updates the stored record and adds none. Only the
    // instance count is taken over: the class name, the proxy flags and the number stay as first
    // stored.
    ClassRecord again = new_class_record("myClass", "Other");
    again.instance_count = 5;
    again.proxy_flags = 9;
    add_or_update_class(doc.classes, again);
    const ClassRecord* stored = find_class(doc.classes, "MYCLASS");
    EXPECT_EQ(stored->instance_count, 5u);
    EXPECT_EQ(stored->class_name, "MyClass");
    EXPECT_EQ(stored->proxy_flags, 0);
    EXPECT_EQ(stored->class_number, 762);

    ClassCollection fresh;
    ClassRecord numbered = new_class_record("A", "B");
    // A number set by the caller is kept when it is free, even in an empty collection where it is
    // the first one.
    numbered.class_number = 512;
    add_or_update_class(fresh, numbered);
    EXPECT_EQ(find_class(fresh, "A")->class_number, 512);
    // A new name whose number is taken goes after the largest number held.
    ClassRecord clash = new_class_record("C", "D");
    clash.class_number = 512;
    add_or_update_class(fresh, clash);
    EXPECT_EQ(find_class(fresh, "C")->class_number, 513);
    EXPECT_EQ(find_class_by_number(fresh, 512)->dxf_name, "A");
    EXPECT_EQ(find_class_by_number(fresh, 513)->dxf_name, "C");
    EXPECT_EQ(find_class_by_number(fresh, 514), nullptr);
    EXPECT_EQ(fresh.largest_number(), 513);
}

// insert() goes by number, unlike add_or_update_class, which goes by name. Two records may
// therefore share a name as long as their numbers differ.
TEST(Classes, KeyedByNumberWithEveryRecordOfOneNameKept) {
    ClassCollection classes;
    ClassRecord first = new_class_record("SHARED", "AcDbFirst");
    first.class_number = 500;
    ClassRecord second = new_class_record("shared", "AcDbSecond");
    second.class_number = 501;
    ClassRecord other = new_class_record("OTHER", "AcDbOther");
    other.class_number = 502;
    classes.insert(first);
    classes.insert(second);
    classes.insert(other);
    ASSERT_EQ(classes.size(), 3u);
    EXPECT_EQ(find_class_by_number(classes, 500)->class_name, "AcDbFirst");
    EXPECT_EQ(find_class_by_number(classes, 501)->class_name, "AcDbSecond");
    EXPECT_EQ(find_class(classes, "Shared")->class_name, "AcDbSecond");  // the later record of the name
    // Replacing number 501 by another name leads the shared name back to 500.
    ClassRecord replaced = new_class_record("NEW", "AcDbNew");
    // Taking over number 501 removes AcDbSecond, so the name index has to fall back to the earlier
    // record instead of pointing at the replaced one or losing the name.
    replaced.class_number = 501;
    classes.insert(replaced);
    EXPECT_EQ(classes.size(), 3u);
    EXPECT_EQ(find_class(classes, "SHARED")->class_name, "AcDbFirst");
    EXPECT_EQ(find_class(classes, "NEW")->class_number, 501);
    EXPECT_EQ(std::next(classes.begin())->second.dxf_name, "NEW");  // in its place
    // The record with 502 was not touched, so the largest number stays the same after the
    // replacement.
    EXPECT_EQ(classes.largest_number(), 502);
}

// Every new document is a copy of one made once: a change to one document,
// of any of its parts, never reaches the documents made after it.
TEST(Document, NewDocumentsAreIndependent) {
    Document a = new_document();
    const Handle seed = a.header.HANDSEED;
    // This copy is taken before the changes and serves as the expected value for the second
    // document.
    const auto objects = a.objects;
    const std::size_t layers = a.layers.size(), classes = a.classes.size();
    ASSERT_FALSE(objects.empty());
    a.header.HANDSEED += 100;
    a.header.CLAYER = "CHANGED";
    // Writes through the pointer into the stored record, which would show up in later documents if
    // they shared layers with this one.
    a.layers.get("0")->name = "Renamed";
    Layer extra;
    extra.name = "EXTRA";
    extra.handle = give_out_handle(a);
    ASSERT_TRUE(add_layer(a.layers, extra).has_value());
    a.block_records.get("*Model_Space")->entities.push_back(0x99);
    a.objects.erase(a.header.named_objects_dictionary_handle);
    // The root dictionary is already erased, so begin() is a different object. Removal and
    // replacement in the map are thus both tried.
    a.objects.begin()->second = NonGraphicalObject(PlaceHolder{0x77, 0});
    ASSERT_TRUE(add_entity(a, Line{}).has_value());
    add_or_update_class(a.classes, new_class_record("ONLY_IN_A", "AcDbOnlyInA"));

    const Document b = new_document();
    EXPECT_EQ(b.header.HANDSEED, seed);
    EXPECT_NE(b.header.CLAYER, "CHANGED");
    EXPECT_EQ(b.layers.size(), layers);
    EXPECT_EQ(b.layers.get("0")->name, "0");
    EXPECT_TRUE(b.block_records.get("*Model_Space")->entities.empty());
    // Compares whole objects, not just the count, so a record changed in place would be noticed
    // too.
    EXPECT_EQ(b.objects, objects);
    EXPECT_TRUE(b.entities.empty());
    EXPECT_EQ(b.classes.size(), classes);
    EXPECT_EQ(find_class(b.classes, "ONLY_IN_A"), nullptr);
}

// Copies share their records until one changes: a change to one (through
// any of the calls that change records) never reaches another.
TEST(Classes, CopiesChangeIndependently) {
    Document a = new_document();
    const Document b = new_document();
    // The copies must start out equal, or the differences checked below would prove nothing.
    ASSERT_EQ(a.classes, b.classes);
    // The write that follows goes through a plain pointer the collection cannot watch, so the
    // records have to be separated from those of b when the pointer is handed out.
    ClassRecord* layout = a.classes.find_name("LAYOUT");
    ASSERT_NE(layout, nullptr);
    layout->instance_count = 41;
    EXPECT_EQ(find_class(b.classes, "LAYOUT")->instance_count, 0u);
    EXPECT_EQ(find_class(a.classes, "LAYOUT")->instance_count, 41u);
    // The lookup by number hands out a writable record as well, so it has to keep b untouched in
    // the same way as find_name.
    a.classes.find_number(layout->class_number)->proxy_flags = 7;
    EXPECT_EQ(find_class(b.classes, "LAYOUT")->proxy_flags, 0);
    add_or_update_class(a.classes, new_class_record("ONLY_IN_A", "AcDbOnlyInA"));
    EXPECT_EQ(a.classes.size(), b.classes.size() + 1);
    EXPECT_EQ(find_class(b.classes, "ONLY_IN_A"), nullptr);
    EXPECT_NE(a.classes, b.classes);

    ClassCollection copy = a.classes;
    EXPECT_EQ(copy, a.classes);
    ClassRecord renamed = new_class_record("RENAMED", "AcDbRenamed");
    // Reusing the number makes insert() replace ONLY_IN_A in the copy. The sizes stay equal, and
    // the original must still find the old name.
    renamed.class_number = find_class(copy, "ONLY_IN_A")->class_number;
    copy.insert(renamed);
    EXPECT_NE(find_class(a.classes, "ONLY_IN_A"), nullptr);
    EXPECT_EQ(find_class(a.classes, "RENAMED"), nullptr);
    EXPECT_EQ(find_class(copy, "ONLY_IN_A"), nullptr);
    EXPECT_EQ(copy.size(), a.classes.size());

    ClassCollection moved = std::move(copy);
    EXPECT_NE(find_class(moved, "RENAMED"), nullptr);
    // A collection without records must answer lookups with null, iterate over nothing and report
    // 0 as its largest number.
    ClassCollection empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.find_number(500), nullptr);
    EXPECT_EQ(empty.find_name("LAYOUT"), nullptr);
    EXPECT_TRUE(empty.begin() == empty.end());
    EXPECT_EQ(empty.largest_number(), 0);
}

TEST(Classes, CanonicalNames) {
    // The result is in capitals whatever the case of the input. Names that begin with AcDbAssoc
    // lose "AcDb", whereas AcDbLayout keeps it.
    EXPECT_EQ(canonical_class_name("acdbdimassoc"), "DIMASSOC");
    EXPECT_EQ(canonical_class_name("AcDbAssoc2dConstraintGroup"), "ASSOC2DCONSTRAINTGROUP");
    EXPECT_EQ(canonical_class_name("AcDbAssoc"), "ASSOC");
    EXPECT_EQ(canonical_class_name("AcDbLayout"), "ACDBLAYOUT");
    EXPECT_EQ(canonical_class_name("AcDbAssocNetwork"), "ASSOCNETWORK");
    // Dropping the prefix alone would give ASSOCALIGNEDIMACTIONBODY; the expected name has a
    // second D, so it is a case of its own. The same holds for the shortened PERSUBENTMGR.
    EXPECT_EQ(canonical_class_name("AcDbAssocAligneDimActionBody"), "ASSOCALIGNEDDIMACTIONBODY");
    EXPECT_EQ(canonical_class_name("ACDBPERSSUBENTMANAGER"), "PERSUBENTMGR");
    EXPECT_EQ(canonical_class_name(""), "");
    // Positions count from 1 to 50, and the numbers on either side, 0 and 51, give an empty name.
    EXPECT_EQ(named_object_dxf_name(0), "");
    EXPECT_EQ(named_object_dxf_name(1), "SPATIAL_INDEX");
    EXPECT_EQ(named_object_dxf_name(50), "ACDBVIEWREPMODELSPACESOURCE");
    EXPECT_EQ(named_object_dxf_name(51), "");
}

TEST(Header, Defaults) {
    const HeaderVariables h = default_header_variables();
    EXPECT_EQ(h.HANDSEED, 1u);
    EXPECT_EQ(h.DWGCODEPAGE, "ANSI_1252");
    EXPECT_EQ(h.CLAYER, "0");
    EXPECT_EQ(h.CELTYPE, "ByLayer");
    EXPECT_EQ(h.CANNOSCALE, "1:1");
    EXPECT_EQ(h.DIMDSEP, U'.');
    EXPECT_EQ(h.TIMEZONE, -8000);
    EXPECT_EQ(h.TREEDEPTH, 3020);
    EXPECT_EQ(h.DIMALTF, 25.4);
    EXPECT_EQ(h.LATITUDE, 37.795);
    EXPECT_EQ(h.LONGITUDE, -122.394);
    EXPECT_EQ(h.LOFTANG1, 1.5707963267948966);
    // The drawing extents start inside out, with the minimum at +1e20 and the paper maximum at
    // -1e20, so the first real point that extends them replaces the starting value.
    EXPECT_EQ(h.EXTMIN, (Vector3{1e20, 1e20, 1e20}));
    EXPECT_EQ(h.PEXTMAX, (Vector3{-1e20, -1e20, -1e20}));
    EXPECT_EQ(h.LIMMAX, (Vector2{0, 0}));
    EXPECT_EQ(h.PLIMMAX, (Vector2{0, 0}));
    // Added as numbers, five flags that are all 1 give 5.
    EXPECT_EQ(h.DISPSILH + h.ATTDIA + h.XEDIT + h.EXTNAMES + h.PSTYLEMODE, 5);
    EXPECT_EQ(h.LWDISPLAY + h.OLESTARTUP, 0);
    EXPECT_EQ(h.CECOLOR, Color::by_layer());
    EXPECT_EQ(h.DIMCLRT, Color::by_block());
    // The lineweights are held as plain numbers here: -1 stands for by-layer, and the -2 of DIMLWD
    // below for by-block.
    EXPECT_EQ(h.CELWEIGHT, -1);
    EXPECT_EQ(std::tuple(h.DIMDEC, h.DIMALTTD, h.DIMTOLJ, h.DIMLWD), std::tuple(4, 4, 1, -2));
    // The defaults alone have no handles. They are filled in when new_document builds the tables,
    // where the current layer becomes 0x10.
    EXPECT_EQ(h.clayer_handle + h.model_space_block_handle + h.named_objects_dictionary_handle + h.CMATERIAL, 0u);
}

TEST(EntityStore, AddEntityGivesHandleOwnerAndListing) {
    Document doc = new_document();
    const Result<Handle> h = add_entity(doc, Line{});
    ASSERT_TRUE(h);
    EXPECT_EQ(*h, 0x30u);
    // Both counters move on together, from 0x30 to 0x31, so the seed in the header never falls
    // behind.
    EXPECT_EQ(doc.next_handle, 0x31u);
    EXPECT_EQ(doc.header.HANDSEED, 0x31u);
    const EntityType* e = get_entity(doc, 0x30);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(entity_common(*e).handle, 0x30u);
    // The line names no owner and keeps its default entity mode, so it goes to model space, 0x15.
    EXPECT_EQ(entity_common(*e).owner_handle, 0x15u);
    EXPECT_EQ(doc.block_records.get("*Model_Space")->entities, (std::vector<Handle>{0x30}));

    // Paper space by entity mode.
    Circle paper;
    paper.common.entity_mode = 1;
    const Handle ph = *add_entity(doc, paper);
    EXPECT_EQ(entity_common(*get_entity(doc, ph)).owner_handle, 0x18u);
    EXPECT_EQ(doc.block_records.get("*Paper_Space")->entities, (std::vector<Handle>{ph}));

    // A retained high handle raises both counters; a lower one changes neither.
    Line high;
    high.common.handle = 0x1000;
    EXPECT_EQ(*add_entity(doc, high), 0x1000u);
    // The counters go to one past the kept handle, 0x1000 + 1, so that a handle given out later
    // cannot collide with it.
    EXPECT_EQ(std::tuple(doc.next_handle, doc.header.HANDSEED), std::tuple(0x1001u, 0x1001u));
    Line low;
    low.common.handle = 0x20;
    EXPECT_EQ(*add_entity(doc, low), 0x20u);
    EXPECT_EQ(std::tuple(doc.next_handle, doc.header.HANDSEED), std::tuple(0x1001u, 0x1001u));
}

// These kinds get an owner and are stored like other entities, but the block's entity list leaves
// them out. Code that walks that list will not meet them.
TEST(EntityStore, BlockMarkersAndAttributesAreNotListed) {
    Document doc = new_document();
    for (EntityType e : {EntityType(Block{}), EntityType(BlockEnd{}), EntityType(Attribute{})}) {
        const Handle h = *add_entity(doc, e);
        EXPECT_EQ(entity_common(*get_entity(doc, h)).owner_handle, 0x15u);
    }
    EXPECT_TRUE(doc.block_records.get("*Model_Space")->entities.empty());
    EXPECT_EQ(doc.entities.size(), 3u);
}

TEST(EntityStore, UnknownOwnerFallsBackToModelSpace) {
    Document doc = new_document();
    Line orphan;
    // No block record has the handle 0x999, so the owner is rewritten to model space instead of
    // being left dangling.
    orphan.common.owner_handle = 0x999;
    const Handle h = *add_entity(doc, orphan);
    EXPECT_EQ(entity_common(*get_entity(doc, h)).owner_handle, 0x15u);
    EXPECT_EQ(doc.block_records.get("*Model_Space")->entities, (std::vector<Handle>{h}));

    // Without a model-space record the entity stays without an owner block.
    Document bare = empty_document();
    const Handle b = *add_entity(bare, Line{});
    // The first handle given out in an empty document is 16, or 0x10, not 1.
    EXPECT_EQ(b, 16u);
    EXPECT_EQ(entity_common(*get_entity(bare, b)).owner_handle, 0u);
}

TEST(EntityStore, DuplicateHandlesKeepBothRecords) {
    Document doc = new_document();
    Line a, b;
    a.common.handle = b.common.handle = 0x500;
    a.common.layer = "A";
    b.common.layer = "B";
    add_entity(doc, a);
    add_entity(doc, b);
    // Nothing is overwritten or refused: both lines stay in the entity list, while the lookup by
    // handle leads to the one added last.
    EXPECT_EQ(doc.entities.size(), 2u);
    EXPECT_EQ(entity_common(*get_entity(doc, 0x500)).layer, "B");
    EXPECT_EQ(get_entity(doc, 0x501), nullptr);
    EXPECT_EQ(get_entity_mut(doc, 0x501), nullptr);
}

TEST(EntityStore, CopyOnWrite) {
    Document doc = new_document();
    const Handle h = *add_entity(doc, Line{});
    // The extra reference makes the entity shared, so the next request for a writable one has to
    // clone it and put the clone in the document.
    const SharedEntity reader = doc.entities[doc.entity_index.at(h)];  // a reader still holds it
    EntityType* w = get_entity_mut(doc, h);
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w, reader.get());
    entity_common_mut(*w).layer = "CHANGED";
    EXPECT_EQ(entity_common(*reader).layer, "0");
    EXPECT_EQ(entity_common(*get_entity(doc, h)).layer, "CHANGED");

    // Unshared now: changed in place.
    EntityType* again = get_entity_mut(doc, h);
    // The document is the sole holder of the clone, so a second request returns the same pointer.
    // Cloning each time would leave the earlier pointer w outdated.
    EXPECT_EQ(again, w);
}

TEST(EntityStore, DeepCopyOfNestedKinds) {
    Document doc = new_document();
    // The common fields sit one level deeper here, inside the kind of dimension, so a shallow copy
    // could let the reader see the new layer.
    Dimension d{DimensionRadius{}};
    const Handle h = *add_entity(doc, d);
    const SharedEntity reader = doc.entities.back();
    entity_common_mut(*get_entity_mut(doc, h)).layer = "NEW";
    EXPECT_EQ(entity_common(*reader).layer, "0");
    EXPECT_EQ(entity_common(*get_entity(doc, h)).layer, "NEW");
}

TEST(EntityStore, OwnerBlockFollowsTableChanges) {
    Document doc = new_document();
    BlockRecord b;
    b.name = "B";
    b.handle = 0x40;
    ASSERT_TRUE(add_block_record(doc.block_records, b));
    Line l;
    l.common.owner_handle = 0x40;
    add_entity(doc, l);
    add_entity(doc, l);
    // The lines are numbered from 0x30 although the block has 0x40: adding a record to the table
    // directly does not move the handle counter.
    EXPECT_EQ(doc.block_records.get("B")->entities, (std::vector<Handle>{0x30, 0x31}));
    // The block record is replaced by another of the same handle under a new name.
    doc.block_records.entries.erase("B");
    b.name = "C";
    b.entities.clear();
    ASSERT_TRUE(add_block_record(doc.block_records, b));
    add_entity(doc, l);
    // The table was changed without add_entity taking part, so an owner remembered from the
    // earlier calls must be checked against the table again. Only the third line, 0x32, is listed
    // under the new name.
    EXPECT_EQ(doc.block_records.get("C")->entities, (std::vector<Handle>{0x32}));
    // A record whose handle changed is no longer the owner.
    doc.block_records.get("C")->handle = 0x41;
    // Handle 0x40 now belongs to no record, so the line falls back to model space even though "C"
    // owned the one before it.
    const Handle h = *add_entity(doc, l);
    EXPECT_EQ(doc.block_records.get("*Model_Space")->entities, (std::vector<Handle>{h}));
    EXPECT_EQ(entity_common(*get_entity(doc, h)).owner_handle, 0x15u);
}
