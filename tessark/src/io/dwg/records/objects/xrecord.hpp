#pragma once
// Extended records (XRECORD): their item bytes, the typed items parsed from
// them and the handle references of the record.
#include <cstdint>
#include <span>
#include <vector>

#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/objects/described_objects.hpp"
#include "objects/material.hpp"
#include "objects/xrecord.hpp"

namespace tessark {

class RecordHandleCodec;

// The kind of value an extended-record item holds, by its group code: one
// table for the DWG item bytes and the DXF pairs alike.
enum class XRecordItemForm { Handle, Text, Binary, Int32, Int16, Point, Double, Int64, Byte, Bool, Unknown };
XRecordItemForm xrecord_item_form(int code);

// Reads the body: the item bytes (at most what the record holds), the
// cloning flag from AC1015, the typed items, the handle references of the
// handle stream (up to the first null one) and the items of the pointer codes
// 330 to 369 set from them. The references are kept for writing back.
void read_body(RecordReadCodec& c, XRecord& x);

// Writes the body for the codec's target: the item bytes when the items are
// unchanged (their texts re-encoded when exactly one of the document's
// source version and the target is AC1021 or later), else the items encoded
// anew; the cloning flag from AC1015; then the handle references.
void write_body(RecordWriteCodec& c, const XRecord& x);
void visit_body(RecordHandleCodec& c, XRecord& x);

// The typed items of item bytes. `unicode`: texts in the UTF-16 form of
// AC1021 and later. `complete` tells whether every byte belonged to an item.
std::vector<GroupPair> parse_xrecord_items(std::span<const std::uint8_t> data, bool unicode, bool& complete);
// The item bytes of typed items, each value in the form its group code
// takes; texts in the target's form (`unicode`) or in `encoding`.
std::vector<std::uint8_t> encode_xrecord_items(const std::vector<GroupPair>& items, bool unicode, Encoding encoding);

// Item bytes with their texts converted between the code-page form and the
// UTF-16 form; bytes it cannot walk are kept as they are.
std::vector<std::uint8_t> recode_xrecord_data(std::span<const std::uint8_t> data, bool source_unicode,
                                              bool target_unicode, Encoding target_encoding,
                                              std::uint8_t target_code_page);

// The DWG code-page number that stands for a text encoding.
std::uint8_t code_page_number_of(Encoding encoding);

// True when the material has values that its "ADVMATERIAL" record must carry.
bool has_advanced_material_values(const Material& m);
// The record's items with the material's ten advanced values merged in:
// an item of the same group code takes the value, other codes are appended.
std::vector<GroupPair> merge_advanced_material_items(std::vector<GroupPair> items, const Material& m);

namespace object_descriptors {

// Numbered by its class before AC1015 when the drawing has one. A record
// that is unchanged is copied as read into its own version; an
// "ADVMATERIAL" record takes its material's advanced values.
struct XRecordDescriptor {
    using Model = XRecord;
    static constexpr ObjectForm forms[] = {{79, "XRECORD", 79, FormatFamily::AC15}};
    static void after_read(XRecord& x, ObjectReadArgs& a);
    static bool copied(ObjectWriter& w, const XRecord& x);
    static bool changes_before_write(const XRecord& x, const ObjectWriter& w);
    static void before_write(XRecord& x, const ObjectWriter& w);
    static void after_write(ObjectWriter& w, const XRecord& x);
};

}  // namespace object_descriptors

}  // namespace tessark
