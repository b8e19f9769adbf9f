/*
 * Builds the records that a new drawing starts with and hands out copies of the finished result.
 * The records are made in a fixed sequence, since later ones store handles of earlier ones and the
 * sequence decides which handle each record gets. Table records draw their handles one by one from
 * the document's counters, whereas the dictionaries and their contents share one block of sixteen
 * handles reserved in a single step. The finished document is built on first use and kept for the
 * life of the program, so new documents start with identical handles.
 */
#include <numbers>

#include "document/default_content.hpp"

namespace tessark {

DimStyle default_dim_style() { return DimStyle{}; }

MLineStyle default_mline_style() {
    MLineStyle s = new_mline_style("Standard");
    // Two parallel lines at offsets +0.5 and -0.5, so the pair is one unit apart and centred on
    // the path.
    s.elements = {{"BYLAYER", 0.5, Color::by_layer()}, {"BYLAYER", -0.5, Color::by_layer()}};
    return s;
}

namespace {

// An owner of 0 marks the root dictionary; the others made here pass the root's handle.
Dictionary dictionary(Handle handle, Handle owner, std::vector<DictionaryEntry> entries) {
    Dictionary d;
    d.entries = std::move(entries);
    d.cloning_flag = 1;
    d.handle = handle;
    d.owner_handle = owner;
    return d;
}

template <typename O>
void put_object(Document& doc, O object) {
    // The handle is read before the move, because the object's contents may be gone afterwards. An
    // object already stored under that handle is replaced.
    const Handle h = object.handle;
    doc.objects.insert_or_assign(h, NonGraphicalObject(std::move(object)));
}

LineType basic_line_type(Document& doc, std::string name, std::string description) {
    LineType t;
    t.name = std::move(name);
    t.description = std::move(description);
    // Takes the next handle at once, so the order of the calls fixes the handles of the line
    // types.
    t.handle = give_out_handle(doc);
    return t;
}

// A space block record: the record, its block-begin and block-end entity take
// three handles in one step.
BlockRecord space_block(Document& doc, std::string name) {
    BlockRecord b;
    b.name = std::move(name);
    b.handle = give_out_handle(doc);
    // The record's own handle comes from the counters and the next two are claimed by arithmetic.
    // If the record gets 0x20, its begin and end entities get 0x21 and 0x22, and the counters move
    // to 0x23.
    b.block_entity_handle = b.handle + 1;
    b.end_block_handle = b.handle + 2;
    // Both counters are set together, since give_out_handle takes the larger of the two and they
    // must not fall back onto the claimed handles.
    doc.next_handle = doc.header.HANDSEED = b.handle + 3;
    return b;
}

Layout default_layout(Document& doc, std::string name, Handle handle, std::uint16_t tab_order,
                      std::int16_t flags, Handle block) {
    Layout l = new_layout(std::move(name));
    l.handle = handle;
    // Read from the header, so the layout dictionary's handle must be assigned (step 12) before a
    // layout is made.
    l.owner_handle = doc.header.layout_dictionary_handle;
    l.tab_order = tab_order;
    l.layout_flags = flags;
    l.block_record = block;
    l.limits_min = {0, 0};
    l.limits_max = {0, 0};
    l.extents_min = {0, 0, 0};
    l.extents_max = {12.0, 9.0, 0.0};
    return l;
}

}  // namespace

// Expects a document whose counters lie above 0xC, as in an empty document, where next_handle
// starts at 16. The control objects and the root dictionary take fixed low handles without going
// through the counters, so lower counters would give the same handles out again.
void create_default_records(Document& doc) {
    HeaderVariables& h = doc.header;

    // 1. Table control objects and the root dictionary.
    h.block_control_handle = doc.block_records.control_handle = 1;
    // Each control handle is stored twice, in the table and in the header, and the two must agree.
    h.layer_control_handle = doc.layers.control_handle = 2;
    h.style_control_handle = doc.text_styles.control_handle = 3;
    h.linetype_control_handle = doc.line_types.control_handle = 5;
    h.view_control_handle = doc.views.control_handle = 6;
    h.ucs_control_handle = doc.ucss.control_handle = 7;
    h.vport_control_handle = doc.vports.control_handle = 8;
    h.appid_control_handle = doc.app_ids.control_handle = 9;
    h.dimstyle_control_handle = doc.dim_styles.control_handle = 0xA;
    h.vp_ent_hdr_control_handle = doc.vp_ent_headers.control_handle = 0xB;
    h.named_objects_dictionary_handle = 0xC;

    // 2. Layer "0". The duplicate texts of these steps cannot arise in a new
    // document and are dropped.
    Layer layer0;
    layer0.name = "0";
    layer0.handle = give_out_handle(doc);
    // The header copies the handle before the record is moved into its table; the same order is
    // kept for the records below.
    h.clayer_handle = layer0.handle;
    (void)add_layer(doc.layers, std::move(layer0));

    // 3 to 5. The three basic line types.
    LineType continuous = basic_line_type(doc, "Continuous", "Solid line");
    h.continuous_linetype_handle = continuous.handle;
    (void)add_line_type(doc.line_types, std::move(continuous));
    LineType by_layer = basic_line_type(doc, "ByLayer", "");
    // ByLayer is also the current line type of a new drawing, hence the second header field.
    h.bylayer_linetype_handle = h.celtype_handle = by_layer.handle;
    (void)add_line_type(doc.line_types, std::move(by_layer));
    LineType by_block = basic_line_type(doc, "ByBlock", "");
    h.byblock_linetype_handle = by_block.handle;
    (void)add_line_type(doc.line_types, std::move(by_block));

    // 6. Text style "Standard".
    TextStyle standard;
    standard.name = "Standard";
    standard.font_file = "txt";
    standard.handle = give_out_handle(doc);
    h.textstyle_handle = standard.handle;
    // An existing style of this name is kept as it is; the header still takes the handle given out
    // above.
    if (!doc.text_styles.contains(standard.name))
        insert_by_upper_name(doc.text_styles, std::move(standard));

    // 7, 8. The two space block records.
    BlockRecord model = space_block(doc, "*Model_Space");
    h.model_space_block_handle = model.handle;
    (void)add_block_record(doc.block_records, std::move(model));
    BlockRecord paper = space_block(doc, "*Paper_Space");
    h.paper_space_block_handle = paper.handle;
    (void)add_block_record(doc.block_records, std::move(paper));

    // 9. Dimension style "Standard".
    DimStyle dim = default_dim_style();
    dim.handle = give_out_handle(doc);
    // Needs the text style's handle from step 6, so this step cannot move ahead of it.
    dim.DIMTXSTY = h.textstyle_handle;
    h.dimstyle_handle = dim.handle;
    h.dimtxsty_handle = h.textstyle_handle;
    // The dimension line and both extension lines start with the ByBlock line type made in step 5.
    h.dimltype_handle = h.dimltex1_handle = h.dimltex2_handle = h.byblock_linetype_handle;
    (void)add_dim_style(doc.dim_styles, std::move(dim));

    // 10. Application ids.
    for (const char* name : {"ACAD", "AcadAnnotative", "AcCmTransparency"})
        (void)add_app_id(doc.app_ids, AppId{name, give_out_handle(doc)});

    // 11. Viewport "*Active".
    VPort active;
    active.name = "*Active";
    active.handle = give_out_handle(doc);
    std::string active_key = to_upper_full(active.name);
    // The entry is inserted directly, so the upper-cased key must be made here. The key is
    // computed before the record is moved, and an existing entry is left alone.
    if (!doc.vports.entries.contains(active_key)) doc.vports.entries.try_emplace(std::move(active_key), std::move(active));

    // 12. The root dictionary's entries take M .. M + 15.
    const Handle m = std::max<Handle>(doc.next_handle, h.HANDSEED);
    h.group_dictionary_handle = m;
    h.mlinestyle_dictionary_handle = m + 1;
    h.layout_dictionary_handle = m + 2;
    h.plotsettings_dictionary_handle = m + 3;
    h.plotstylename_dictionary_handle = m + 4;
    h.material_dictionary_handle = m + 5;
    h.color_dictionary_handle = m + 6;
    h.visualstyle_dictionary_handle = m + 7;
    // Reserves the whole block before its objects exist. With m at 0x30 the objects use 0x30 to
    // 0x3F and the next free handle is 0x40; a further object here needs a larger step.
    doc.next_handle = h.HANDSEED = m + 16;
    h.cmlstyle_handle = m + 10;

    // 13. Layouts of the two space blocks.
    if (BlockRecord* b = doc.block_records.get("*Model_Space")) b->layout_handle = m + 13;
    // The records were moved into the table in steps 7 and 8, so they are looked up again to
    // receive their layouts. Each layout points back to its block in step 24, and both links must
    // match.
    if (BlockRecord* b = doc.block_records.get("*Paper_Space")) b->layout_handle = m + 14;

    // 14. The named-objects dictionary.
    const Handle root = h.named_objects_dictionary_handle;
    // The handles listed here must equal those the objects are stored under below, as nothing
    // checks that an entry leads to an object.
    put_object(doc, dictionary(root, 0,
                               {{"ACAD_GROUP", m},
                                {"ACAD_MLINESTYLE", m + 1},
                                {"ACAD_LAYOUT", m + 2},
                                {"ACAD_PLOTSETTINGS", m + 3},
                                {"ACAD_PLOTSTYLENAME", m + 4},
                                {"ACAD_MATERIAL", m + 5},
                                {"ACAD_COLOR", m + 6},
                                {"ACAD_VISUALSTYLE", m + 7},
                                {"ACAD_MLEADERSTYLE", m + 8},
                                {"ACAD_TABLESTYLE", m + 9}}));

    // 15 to 17. Groups and multiline styles.
    put_object(doc, dictionary(m, root, {}));
    put_object(doc, dictionary(m + 1, root, {{"Standard", m + 10}}));
    MLineStyle mline = default_mline_style();
    mline.handle = m + 10;
    // The owner is the dictionary that lists the style, not the root; the multileader and table
    // styles follow the same pattern.
    mline.owner_handle = m + 1;
    put_object(doc, std::move(mline));

    // 18, 19. Multileader styles.
    put_object(doc, dictionary(m + 8, root, {{"Standard", m + 11}}));
    MultiLeaderStyle mleader;
    mleader.handle = m + 11;
    mleader.owner_handle = m + 8;
    mleader.text_style_handle = h.textstyle_handle;
    put_object(doc, std::move(mleader));

    // 20, 21. Table styles.
    put_object(doc, dictionary(m + 9, root, {{"Standard", m + 12}}));
    TableStyle table = default_table_style("Standard");
    table.handle = m + 12;
    table.owner_handle = m + 9;
    // Each of the three row styles holds the text style both by name and by handle, so both are
    // set to the one from step 6.
    for (RowStyle* row : {&table.first_row_style, &table.second_row_style, &table.third_row_style}) {
        row->text_style_name = "Standard";
        row->text_style = h.textstyle_handle;
    }
    put_object(doc, std::move(table));

    // 22 to 24. Layouts.
    put_object(doc, dictionary(m + 2, root, {{"Model", m + 13}, {"Layout1", m + 14}}));
    // "Model" takes tab 0 and flag 1, "Layout1" takes tab 1 and flag 0. Their handles repeat the
    // entries of the layout dictionary just stored.
    put_object(doc, default_layout(doc, "Model", m + 13, 0, 1, h.model_space_block_handle));
    put_object(doc, default_layout(doc, "Layout1", m + 14, 1, 0, h.paper_space_block_handle));

    // 25. Empty dictionaries.
    for (Handle d : {m + 3, m + 5, m + 6, m + 7}) put_object(doc, dictionary(d, root, {}));

    // 26, 27. Plot style names with their default entry.
    DictionaryWithDefault styles;
    styles.entries = {{"Normal", m + 15}};
    // The default entry is the same placeholder that "Normal" names, so both handles must change
    // together.
    styles.default_entry = m + 15;
    styles.cloning_flag = 1;
    styles.handle = m + 4;
    styles.owner_handle = root;
    put_object(doc, std::move(styles));
    // Its owner is the plot style dictionary at m + 4.
    put_object(doc, PlaceHolder{m + 15, m + 4});
}

void create_default_content(Document& doc) {
    create_default_records(doc);

    // 28. Classes: six inline ones, then the default class table. Every new
    // document starts from the same classes, so they are made once and copied
    // (adding them one by one costs more than the rest of a new document).
    const auto add_classes = [](ClassCollection& classes) {
        for (auto [dxf, cls] : {std::pair{"ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault"},
                                std::pair{"DICTIONARYVAR", "AcDbDictionaryVar"}, std::pair{"LAYOUT", "AcDbLayout"},
                                std::pair{"ACDBPLACEHOLDER", "AcDbPlaceHolder"},
                                std::pair{"PLOTSETTINGS", "AcDbPlotSettings"}, std::pair{"SCALE", "AcDbScale"}})
            add_or_update_class(classes, new_class_record(dxf, cls));
        add_default_classes(classes);
    };
    // An empty class table can take a copy of the prepared one. A table with classes in it goes
    // through the add calls instead, so its contents are not overwritten wholesale.
    if (doc.classes.empty()) {
        // The initialiser runs once, during the first call that gets here, so its use of the local
        // lambda by reference ends before that lambda does.
        static const ClassCollection defaults = [&] {
            ClassCollection c;
            add_classes(c);
            return c;
        }();
        doc.classes = defaults;
    } else {
        add_classes(doc.classes);
    }
}

namespace {

// The default document, made once: every new document is a copy of it
// (copying costs a fraction of making the records, whose names are each
// upper-cased and looked up).
const Document& default_document() {
    // A function-local static is built on the first call, and C++ makes other threads wait until
    // it is finished.
    static const Document made = [] {
        Document doc = empty_document();
        create_default_content(doc);
        return doc;
    }();
    return made;
}

}  // namespace

// Returns by value, so changes to the result do not reach the kept default document.
Document new_document() { return default_document(); }

Document new_document_with_classes(ClassCollection classes) {
    Document doc = default_document();
    // Replaces the class table as a whole; nothing is merged, so an empty argument leaves the
    // document without classes.
    doc.classes = std::move(classes);
    return doc;
}

}  // namespace tessark
