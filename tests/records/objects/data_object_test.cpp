// The data objects (indexes, layer filter, VBA project, device properties,
// context-data manager, data table and link, document objects) through the
// production reader and writer: records of known bits read by their class
// into their kind and written back with the same bytes in every target;
// counts a record cannot hold keep it unknown with its bytes; a data table
// goes out with its row count's cells in every column; the VBA project is
// left out of the targets that have none; the document options are copied
// into their own version; the fixture drawings' data tables are read.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classes/class_collection.hpp"
#include "compound_file/stream_chunk.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/records/objects/named/data_object_fields.hpp"
#include "io/dwg/records/objects/named_objects.hpp"
#include "records/support/fixture_records.hpp"
#include "records/support/named_records.hpp"
#include "records/support/record_harness.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

using Body = std::function<void(RecordWriteCodec&)>;

constexpr Handle kObject = 0x200;
constexpr Handle kOwner = 0x1C0;

std::int16_t i16(std::int16_t v) { return v; }
std::int32_t i32(std::int32_t v) { return v; }

// A drawing of version `v` with the classes of the data objects.
Document drawing(DwgVersion v) {
    Document d = document_for(v);
    const std::pair<const char*, const char*> classes[] = {
        {"SPATIAL_INDEX", "AcDbSpatialIndex"},     {"LAYERFILTER", "AcDbLayerFilter"},
        {"PARTIAL_VIEWING_INDEX", "AcDbPartialViewingIndex"}, {"VBA_PROJECT", "AcDbVbaProject"},
        {"TVDEVICEPROPERTIES", "AcDbTvDeviceProperties"},     {"CONTEXTDATAMANAGER", "AcDbContextDataManager"},
        {"DATATABLE", "AcDbDataTable"},             {"DATALINK", "AcDbDataLink"},
        {"ACMECOMMANDHISTORY", "AcMeCommandHistory"}, {"ACMESCOPE", "AcMeScope"},
        {"ACMESTATEMGR", "AcMeStateMgr"},           {"CSACDOCUMENTOPTIONS", "CsAcDocumentOptions"},
    };
    for (const auto& [dxf, program] : classes)
        if (!find_class(d.classes, dxf)) add_or_update_class(d.classes, new_class_record(dxf, program));
    return d;
}

// One object record of the class `class_name`: the common object data as
// the writer frames it, then `body` written step by step.
ObjectWriter known_record(const Document& d, std::string_view class_name, const Body& body) {
    ObjectWriter w = writer_for(d);
    write_common_object_data(w, class_number(d, class_name), kObject, kOwner, {}, std::nullopt, std::nullopt, false);
    RecordWriteCodec c = record_codec(w);
    body(c);
    finish_object_record(w, kObject);
    return w;
}

const NonGraphicalObject& only_object(const DecodeOutput& out) {
    EXPECT_EQ(out.objects.size(), 1u);
    return out.objects.front().second;
}

NamedObject named(NamedObjectKind kind) {
    NamedObject o;
    o.handle = kObject;
    o.owner_handle = kOwner;
    o.kind = std::move(kind);
    return o;
}

// A small compound file: one stream in the root and one in a storage.
std::vector<std::uint8_t> compound_bytes() {
    auto stream = [](std::string name, std::size_t n, std::uint8_t seed) {
        std::vector<std::uint8_t> b(n);
        for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + seed);
        StreamNode s;
        s.name = std::move(name);
        s.content = RawStream{chunk_stream_data(b)};
        return DirectoryNode{std::move(s)};
    };
    StorageNode vba;
    vba.name = "VBA";
    vba.children.push_back(stream("_VBA_PROJECT", 40, 1));
    StorageNode root;
    root.name = "Root Entry";
    root.children = {stream("PROJECT", 120, 2), DirectoryNode{vba}};
    CompoundFile f;
    f.parsed = CompoundParsed{std::move(root), 0, 0x3E, 3};
    return write_compound_file(f);
}

constexpr std::array<double, 6> kExtents = {0, 0, 0, 10, 20, 0};

void extents_bits(RecordWriteCodec& c) {
    for (double v : kExtents) c.bd(v);
}

// --- records of known bits -----------------------------------------------------------

struct KnownRecord {
    const char* name;
    std::string_view class_name;
    Body body;
    std::optional<NamedObjectKind> expected;  // none: kept as it is
};

// A spatial index with handles stored with `code` and three trailing bytes
// (or `trailing` stated).
Body spatial_index_bits(std::uint8_t code, std::int32_t trailing = 3) {
    return [=](RecordWriteCodec& c) {
        c.bl(i32(7));
        c.bl(i32(8));
        extents_bits(c);
        c.bl(i32(2));
        c.h_main(Handle{0x2F0}, code);
        c.h_main(Handle{0x2F1}, code);
        c.bl(trailing);
        c.bytes({1, 2, 3}, 3);
    };
}

SpatialIndex spatial_index(std::optional<std::uint8_t> kept_code) {
    SpatialIndex s;
    s.timestamp_1 = 7;
    s.timestamp_2 = 8;
    s.extents = kExtents;
    s.handles = {0x2F0, 0x2F1};
    if (kept_code) s.handle_codes.stored = std::vector<std::uint8_t>{*kept_code, *kept_code};
    s.trailing_bytes.stored = std::vector<std::uint8_t>{1, 2, 3};
    return s;
}

// The column types of the tables below, by column.
constexpr std::int32_t kColumnTypes[] = {2, 1, 6};

// A table of up to three columns (a real, a whole number and a reference
// column) with `rows` cells in each when `with_cells`.
Body data_table_bits(std::int32_t columns, std::int32_t rows, bool with_cells, std::int32_t first_type = 2) {
    return [=](RecordWriteCodec& c) {
        c.bs(i16(1));
        c.bl(columns);
        c.bl(rows);
        c.t("Table");
        for (std::int32_t i = 0; i < std::min(columns, 3); ++i) {
            const std::int32_t type = i == 0 ? first_type : kColumnTypes[i];
            c.bl(type);
            c.t("Column " + std::to_string(i));
            for (std::int32_t r = 0; with_cells && r < rows; ++r) {
                if (type == 2) c.bd(r + 0.5);
                if (type == 1) c.bl(i32(r * 10));
                if (type == 6) c.h(Handle{static_cast<Handle>(0x300 + r)}, 3);
                if (type == 3) c.t("cell");
            }
        }
    };
}

DataTable data_table(std::int32_t columns, std::int32_t rows) {
    DataTable t;
    t.flags = 1;
    t.row_count = rows;
    t.name = "Table";
    for (std::int32_t i = 0; i < columns; ++i) {
        DataTableColumn col;
        col.type = kColumnTypes[i];
        col.name = "Column " + std::to_string(i);
        for (std::int32_t r = 0; r < rows; ++r) {
            DataTableCell cell;
            if (col.type == 2) cell.number = r + 0.5;
            if (col.type == 1) cell.number = r * 10;
            if (col.type == 6) cell.handle = 0x300 + r;
            col.cells.push_back(cell);
        }
        t.columns.push_back(col);
    }
    return t;
}

Body data_link_bits(std::int32_t entries) {
    return [=](RecordWriteCodec& c) {
        for (const char* t : {"Excel", "prices", "tip", "C:\\prices.xlsx"}) c.t(t);
        c.bl(i32(1));
        c.bl(i32(2));
        c.bl(i32(3));
        for (std::int16_t v : {2026, 12, 5, 18, 7, 30, 15, 250}) c.bs(v);
        c.bl(i32(4));
        c.t("updated");
        c.bl(entries);
        for (std::int32_t i = 0; i < std::min(entries, 1); ++i) {
            c.h(Handle{0x2F7}, 3);
            c.t("custom");
        }
        c.h(Handle{0x2F8}, 3);
    };
}

DataLink data_link() {
    DataLink l;
    l.data_adapter = "Excel";
    l.description = "prices";
    l.tooltip = "tip";
    l.connection_string = "C:\\prices.xlsx";
    l.option = 1;
    l.update_option = 2;
    l.flags = 3;
    l.update_time = {2026, 12, 5, 18, 7, 30, 15, 250};
    l.update_status = 4;
    l.update_message = "updated";
    l.custom_data = {{0x2F7, "custom"}};
    l.last_handle = 0x2F8;
    return l;
}

Body context_data_manager_bits(std::int32_t entries) {
    return [=](RecordWriteCodec& c) {
        c.h(Handle{0x2F3}, 5);
        c.bl(entries);
        for (std::int32_t i = 0; i < std::min(entries, 1); ++i) {
            c.h(Handle{0x2F4}, 5);
            c.bl(i32(2));
            c.h(Handle{0x2F5}, 2);
            c.t("a");
            c.h(Handle{0x2F6}, 2);
            c.t("b");
        }
    };
}

ContextDataManager context_data_manager() {
    ContextDataManager m;
    m.handle = 0x2F3;
    m.entries = {{0x2F4, {{0x2F5, "a"}, {0x2F6, "b"}}}};
    return m;
}

Body vba_bits(std::int32_t stated) {
    return [=](RecordWriteCodec& c) {
        const std::vector<std::uint8_t> bytes = compound_bytes();
        c.bl(stated);
        c.bytes(bytes, bytes.size());
    };
}

VbaProject vba_project() {
    VbaProject p;
    p.source_bytes.stored = compound_bytes();
    p.project = read_compound_file(*p.source_bytes.stored);
    return p;
}

// Two commands, the second with a message; `messages` is the count stored
// for it (two are stored).
Body command_history_bits(std::int32_t messages) {
    return [=](RecordWriteCodec& c) {
        c.bs(i16(26));
        c.rc(std::uint8_t{1});
        c.t("UNDO");
        c.bl(i32(0));
        c.rc(std::uint8_t{1});
        c.t("SAVEAS");
        c.bl(messages);
        for (const char* m : {"MSG - saved", "MSG - done"}) {
            c.rc(std::uint8_t{1});
            c.t(m);
        }
    };
}

CommandHistory command_history() {
    return CommandHistory{26, {{{1, "UNDO"}, {}}, {{1, "SAVEAS"}, {{1, "MSG - saved"}, {1, "MSG - done"}}}}};
}

// Two owned objects and the numbers after them; `members` is the count stored.
Body scope_bits(std::int32_t members) {
    return [=](RecordWriteCodec& c) {
        c.bb(std::uint8_t{0});  // the version in its full form
        c.rs(i16(24));
        c.rc(std::uint8_t{1});
        c.rc(std::uint8_t{17});
        for (int i = 0; i < 10; ++i) c.rc(std::uint8_t{0});
        c.bl(members);
        c.bl(i32(64));
        c.bl(i32(0));
        c.h(Handle{0x2F2}, 3);
        c.rc(std::uint8_t{0});
        c.h(Handle{0x2F3}, 3);
        c.rc(std::uint8_t{2});
        for (int i = 0; i < 3; ++i) c.bl(i32(i));
    };
}

Scope scope() {
    Scope s;
    s.class_version = 24;
    s.header[0] = 17;
    s.members = {{0x2F2, 0}, {0x2F3, 2}};
    s.value_1 = 64;
    s.trailing = {0, 1, 2};
    return s;
}

std::vector<KnownRecord> known_records() {
    PartialViewingIndex viewing;
    viewing.flag = true;
    viewing.entries = {{kExtents, 0x2F2}};
    TvDeviceProperties tv{1, 2, 3, {4, 5, 6}, 7, 0.5, 0.25};
    const auto count = static_cast<std::int32_t>(compound_bytes().size());
    return {
        {"spatial index", "SPATIAL_INDEX", spatial_index_bits(5), spatial_index(std::nullopt)},
        {"spatial index, soft pointers", "SPATIAL_INDEX", spatial_index_bits(4), spatial_index(4)},
        {"spatial index, more trailing bytes than the record holds", "SPATIAL_INDEX", spatial_index_bits(5, 250000),
         std::nullopt},
        {"layer filter", "LAYERFILTER",
         [](RecordWriteCodec& c) {
             c.bl(i32(2));
             c.t("Walls");
             c.t("Doors");
         },
         LayerFilter{{"Walls", "Doors"}}},
        {"layer filter, a million names", "LAYERFILTER", [](RecordWriteCodec& c) { c.bl(i32(1000000)); },
         std::nullopt},
        {"partial viewing index without entries", "PARTIAL_VIEWING_INDEX",
         [](RecordWriteCodec& c) { c.bl(i32(0)); }, PartialViewingIndex{}},
        {"partial viewing index", "PARTIAL_VIEWING_INDEX",
         [](RecordWriteCodec& c) {
             c.bl(i32(1));
             c.b(true);
             extents_bits(c);
             c.h(Handle{0x2F2}, 5);
         },
         viewing},
        {"device properties", "TVDEVICEPROPERTIES",
         [](RecordWriteCodec& c) {
             c.bl(i32(1));
             c.bs(i16(2));
             c.bl(i32(3));
             for (std::uint64_t v : {4, 5, 6}) c.bll(v);
             c.bl(i32(7));
             c.bd(0.5);
             c.bd(0.25);
         },
         tv},
        {"context-data manager", "CONTEXTDATAMANAGER", context_data_manager_bits(1), context_data_manager()},
        {"context-data manager, a thousand entries", "CONTEXTDATAMANAGER", context_data_manager_bits(1000),
         std::nullopt},
        {"data table, three columns and no rows", "DATATABLE", data_table_bits(3, 0, false), data_table(3, 0)},
        {"data table, three columns of two rows", "DATATABLE", data_table_bits(3, 2, true), data_table(3, 2)},
        // Cells of a type not described: the record is kept.
        {"data table, a column of texts", "DATATABLE", data_table_bits(3, 2, true, 3), [] {
             DataTable t = data_table(3, 2);
             t.columns[0].type = 3;
             for (DataTableCell& cell : t.columns[0].cells) cell = DataTableCell{0.0, "cell", 0};
             return NamedObjectKind(t);
         }()},
        {"data table, a column of type 4", "DATATABLE", data_table_bits(3, 2, true, 4), std::nullopt},
        {"data table, a column of type 4 without rows", "DATATABLE", data_table_bits(3, 0, true, 4), [] {
             DataTable t = data_table(3, 0);
             t.columns[0].type = 4;
             return NamedObjectKind(t);
         }()},
        {"data table, a thousand columns of a thousand rows", "DATATABLE", data_table_bits(1000, 1000, false),
         std::nullopt},
        {"data link", "DATALINK", data_link_bits(1), data_link()},
        {"data link, five thousand entries", "DATALINK", data_link_bits(5000), std::nullopt},
        {"command history without commands", "ACMECOMMANDHISTORY", [](RecordWriteCodec& c) { c.bs(i16(2)); },
         CommandHistory{2, {}}},
        {"command history", "ACMECOMMANDHISTORY", command_history_bits(2), command_history()},
        {"command history, a message count beyond the record", "ACMECOMMANDHISTORY", command_history_bits(5000),
         std::nullopt},
        {"scope", "ACMESCOPE", scope_bits(2), scope()},
        {"scope, more members than references", "ACMESCOPE", scope_bits(300), std::nullopt},
        {"state manager", "ACMESTATEMGR",
         [](RecordWriteCodec& c) {
             c.bb(std::uint8_t{0});
             c.rs(i16(24));
             c.rc(std::uint8_t{1});
             c.rc(std::uint8_t{5});
             for (std::int32_t v : {0, 4, 0, 0}) c.bl(v);
         },
         StateManager{24, 1, 5, {0, 4, 0, 0}}},
        {"state manager, its numbers cut off", "ACMESTATEMGR",
         [](RecordWriteCodec& c) {
             c.bb(std::uint8_t{0});
             c.rs(i16(24));
             c.rc(std::uint8_t{1});
         },
         std::nullopt},
        {"VBA project", "VBA_PROJECT", vba_bits(count), vba_project()},
        {"VBA project stating 250,000 bytes", "VBA_PROJECT", vba_bits(250000), std::nullopt},
    };
}

}  // namespace

// Each record is read by its class into the kind its known bits give and
// written back with the same bytes; a record whose counts it cannot hold
// stays unknown and is copied back unchanged.
TEST(DataObjects, KnownRecordsReadByTheirClassAndWrittenBackWithTheirBits) {
    for (const DwgVersion v : kTargets) {
        const Document d = drawing(v);
        const RecordClassMaps classes = class_maps(d);
        for (const KnownRecord& k : known_records()) {
            SCOPED_TRACE(std::string(k.name) + " " + std::string(display_dwg_version(v)));
            const ObjectWriter source = known_record(d, k.class_name, k.body);
            const DecodeOutput out = read_back(d, source, classes);
            const NonGraphicalObject& o = only_object(out);
            // Files before R2000 hold no VBA project of this layout: its
            // class's record is kept as it is there.
            const bool readable = !(k.class_name == "VBA_PROJECT" && v < DwgVersion::AC1015);
            if (k.expected && readable) {
                const NamedObject* n = o.get_if<NamedObject>();
                ASSERT_NE(n, nullptr);
                EXPECT_EQ(n->kind, *k.expected);
                EXPECT_EQ(n->handle, kObject);
                EXPECT_EQ(n->owner_handle, kOwner);
                EXPECT_EQ(named_object_class_name(writer_for(d), *n), k.class_name);
            } else {
                const UnknownObject* u = o.get_if<UnknownObject>();
                ASSERT_NE(u, nullptr);
                EXPECT_EQ(u->name, k.class_name);
            }
            ObjectWriter again = writer_for(d);
            write_nongraphical_object(again, o);
            EXPECT_EQ(again.output, source.output);
        }
    }
}

// The models written in every target read back as they were (the stored
// forms the reader keeps aside).
TEST(DataObjects, EveryKindReadsBackInEveryTarget) {
    for (const DwgVersion v : kTargets) {
        const Document d = drawing(v);
        const RecordClassMaps classes = class_maps(d);
        for (const KnownRecord& k : known_records()) {
            if (!k.expected || (k.class_name == "VBA_PROJECT" && v < DwgVersion::AC1015)) continue;
            SCOPED_TRACE(std::string(k.name) + " " + std::string(display_dwg_version(v)));
            ObjectWriter w = writer_for(d);
            write_nongraphical_object(w, NonGraphicalObject(named(*k.expected)));
            ASSERT_EQ(w.map_entries.size(), 1u);
            EXPECT_EQ(record_type(w, w.map_entries[0].offset, v), class_number(d, k.class_name));
            const DecodeOutput out = read_back(d, w, classes);
            const NamedObject* back = only_object(out).get_if<NamedObject>();
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->kind, *k.expected);
        }
    }
}

// One row count serves every column: a column holding fewer cells is
// written with empty cells up to it, and a column holding more raises the
// count written.
TEST(DataObjects, DataTableWritesTheRowCountsCellsInEveryColumn) {
    DataTableCell a, b, r, empty;
    a.number = 1.5;
    b.number = 2.5;
    r.handle = 0x301;
    DataTable uneven;
    uneven.name = "T";
    uneven.row_count = 2;
    uneven.columns = {{2, "full", {a, b}}, {6, "short", {r}}};
    DataTable counted_low = uneven;
    counted_low.row_count = 1;
    const struct {
        const char* name;
        DataTable table;
        std::int32_t rows;
        std::vector<std::vector<DataTableCell>> cells;
    } cases[] = {
        {"a short column padded", uneven, 2, {{a, b}, {r, empty}}},
        {"a row count below the fullest column", counted_low, 2, {{a, b}, {r, empty}}},
    };
    for (const DwgVersion v : {DwgVersion::AC1015, DwgVersion::AC1021, DwgVersion::AC1032}) {
        const Document d = drawing(v);
        for (const auto& t : cases) {
            SCOPED_TRACE(std::string(t.name) + " " + std::string(display_dwg_version(v)));
            ObjectWriter w = writer_for(d);
            write_nongraphical_object(w, NonGraphicalObject(named(t.table)));
            const ObjectWriter expected = known_record(d, "DATATABLE", [&](RecordWriteCodec& c) {
                c.bs(i16(0));
                c.bl(i32(2));
                c.bl(t.rows);
                c.t("T");
                for (std::size_t i = 0; i < 2; ++i) {
                    c.bl(t.table.columns[i].type);
                    c.t(t.table.columns[i].name);
                    for (const DataTableCell& cell : t.cells[i]) {
                        if (i == 0)
                            c.bd(cell.number);
                        else
                            c.h(cell.handle, 3);
                    }
                }
            });
            EXPECT_EQ(w.output, expected.output);
        }
    }
}

// No VBA project goes to a target before R2000; from R2000 on it goes out
// under its class, or under its fixed type when the output has no class.
TEST(DataObjects, VbaProjectOnlyFromR2000) {
    for (const DwgVersion v : kTargets) {
        SCOPED_TRACE(display_dwg_version(v));
        const Document d = drawing(v);
        ObjectWriter w = writer_for(d);
        const NonGraphicalObject o(named(vba_project()));
        EXPECT_EQ(object_is_writable(w, o), v >= DwgVersion::AC1015);
        write_nongraphical_object(w, o);
        EXPECT_EQ(w.map_entries.size(), v >= DwgVersion::AC1015 ? 1u : 0u);
        // An output without the class takes it under its fixed type.
        if (v >= DwgVersion::AC1015) {
            Document plain = document_for(v);
            ClassCollection without;
            for (const auto& [number, c] : plain.classes)
                if (c.dxf_name != "VBA_PROJECT") without.insert(c);
            plain.classes = without;
            ASSERT_FALSE(find_class(plain.classes, "VBA_PROJECT"));
            EXPECT_EQ(kind_back(named_round_trip(plain, vba_project())), NamedObjectKind(vba_project()));
        }
    }
}

// The document options keep their record: copied whole into their own
// version, their version alone elsewhere.
TEST(DataObjects, DocumentOptionsCopiedIntoTheirOwnVersion) {
    const Document source = drawing(DwgVersion::AC1018);
    const ObjectWriter w = known_record(source, "CSACDOCUMENTOPTIONS", [](RecordWriteCodec& c) {
        c.bs(i16(3));
        c.bl(i32(12345));
        c.t("more than the version");
        c.h(Handle{0x2F9}, 5);
    });
    const DecodeOutput out = read_back(source, w, class_maps(source));
    const NamedObject* n = only_object(out).get_if<NamedObject>();
    ASSERT_NE(n, nullptr);
    const DocumentOptions* k = std::get_if<DocumentOptions>(&n->kind);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->class_version, 3);
    ObjectWriter again = writer_for(source);
    write_nongraphical_object(again, NonGraphicalObject(*n));
    EXPECT_EQ(again.output, w.output);

    const Document other = drawing(DwgVersion::AC1024);
    ObjectWriter elsewhere = writer_for(other);
    write_nongraphical_object(elsewhere, NonGraphicalObject(*n));
    const ObjectWriter version_alone =
        known_record(other, "CSACDOCUMENTOPTIONS", [](RecordWriteCodec& c) { c.bs(i16(3)); });
    EXPECT_EQ(elsewhere.output, version_alone.output);
}

// The data tables of the fixture drawings are read into their kind: one in
// each example drawing up to R2004 and in the R2000 drawing of every entity.
TEST(DataObjects, FixtureDataTablesAreRead) {
    for (const std::string& file : fixture_drawings()) {
        std::ifstream in(fixture_path(file), std::ios::binary);
        ASSERT_TRUE(in.good()) << "missing fixture " << fixture_path(file);
        DwgReader reader;
        reader.file = &in;
        auto result = read_dwg(reader);
        ASSERT_TRUE(result) << file;
        long tables = 0, kept = 0;
        for (const auto& [h, o] : result->document.objects) {
            if (const NamedObject* n = o.get_if<NamedObject>()) tables += std::holds_alternative<DataTable>(n->kind);
            if (const UnknownObject* u = o.get_if<UnknownObject>()) kept += u->name == "DATATABLE";
        }
        const bool example_to_r2004 = file.find("_example") != std::string::npos &&
                                      (file.starts_with("ac1012") || file.starts_with("ac1014") ||
                                       file.starts_with("ac1015") || file.starts_with("ac1018"));
        const bool counted = example_to_r2004 || file == "ac1015_ts1_allentities_acad2000.dwg";
        if (counted) {
            EXPECT_EQ(tables, 1) << file;
        }
        EXPECT_EQ(kept, 0) << file;
    }
}

// The mechanical add-on's document objects of the AC1015 drawing read to
// their end with the values their bits hold: the commands (the first two
// UNDO, most of them SAVEAS with the add-on's load message), a scope owning
// 33 objects, the state manager's numbers.
TEST(DataObjects, TheMechanicalAddOnObjectsOfTheRealDrawing) {
    const ReadDrawing* d = nullptr;
    for (const ReadDrawing& r : real_fault_read_drawings())
        if (r.file == "ac1015_mech_acadmech6.dwg") d = &r;
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->result);
    const auto kind_of = [&](Handle h) -> const NamedObjectKind* {
        const auto it = d->doc().objects.find(h);
        if (it == d->doc().objects.end()) return nullptr;
        const NamedObject* n = it->second.get_if<NamedObject>();
        return n ? &n->kind : nullptr;
    };
    const NamedObjectKind* history = kind_of(0x1BF7);
    ASSERT_NE(history, nullptr);
    const auto* h = std::get_if<CommandHistory>(history);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->class_version, 26);
    ASSERT_GE(h->entries.size(), 5u);
    EXPECT_EQ(h->entries[0].command.text, "UNDO");
    EXPECT_EQ(h->entries[2].command.text, "COMMANDLINE");
    EXPECT_EQ(h->entries[3].command.text, "SAVEAS");
    ASSERT_EQ(h->entries[3].messages.size(), 1u);
    EXPECT_EQ(h->entries[3].messages[0].text, "MSG - PPA:   desktop.arx FileVersion: 15.0.46.0.0");
    for (const CommandHistoryEntry& e : h->entries) {
        EXPECT_EQ(e.command.lead, 1);
        for (const CommandHistoryText& m : e.messages) EXPECT_EQ(m.lead, 1);
    }
    const NamedObjectKind* scope = kind_of(0x1BF6);
    ASSERT_NE(scope, nullptr);
    const auto* s = std::get_if<Scope>(scope);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->class_version, 24);
    EXPECT_EQ(s->header[0], 17);
    EXPECT_EQ(s->value_1, 64);
    ASSERT_EQ(s->members.size(), 33u);
    EXPECT_EQ(s->members[0].object, Handle{0x1BF9});
    EXPECT_EQ(s->members[32].object, Handle{0x1C33});
    EXPECT_EQ(s->trailing, std::vector<std::int32_t>(13, 0));
    const NamedObjectKind* state = kind_of(0x1BFA);
    ASSERT_NE(state, nullptr);
    const auto* m = std::get_if<StateManager>(state);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(*m, (StateManager{24, 1, 5, {0, 4, 0, 0}}));
}
