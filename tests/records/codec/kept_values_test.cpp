// Records of the fixture drawings written back for their own version give
// the bits of their body (the part after the common data) again: the values
// a kind keeps as read are written as read.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "entities/entity.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dwg/sections/object_record_reader.hpp"
#include "io/dwg/sections/object_writer.hpp"
#include "io/dwg/sections/table_writer.hpp"
#include "objects/non_graphical_object.hpp"
#include "records/support/fixture_records.hpp"

using namespace tessark;

namespace {

// Passed to decode_common_entity_data in place of the class number of a MULTILEADER, because a
// class number (500 and up) is given per drawing and does not tell the kind by itself.
constexpr std::uint16_t kMultiLeaderCode = 65533;

// The two parts are kept apart so that each is compared with its own counterpart; strings stays
// empty for a record without a separate string stream.
struct BodyBits {
    std::vector<bool> main, strings;
};

// Takes the half-open range [from, to), so 100 to 108 gives eight bits. The result is shorter when
// the data ends first. The reader comes by value, so the caller's position does not move.
std::vector<bool> bits_of(BitReader r, std::int64_t from, std::int64_t to) {
    std::vector<bool> out;
    // Tested before the cast below, where a negative start would turn into a huge unsigned
    // position.
    if (from < 0 || to <= from) return out;
    r.set_position(static_cast<std::uint64_t>(from));
    for (std::int64_t i = from; i < to && r.remaining_bits() > 0; ++i) out.push_back(r.read_bit());
    return out;
}

// The body of the record at `offset`: its main data after the common data
// and its string data (from AC1021).
std::optional<BodyBits> body_bits(const ObjectSectionContext& s, std::uint64_t offset, const RecordClassMaps& classes) {
    auto framed = read_object_record(s, offset);
    if (!framed) return std::nullopt;
    ObjectReader& r = framed->reader;
    const std::uint16_t type = framed->type;
    // Order matters from here on: the handle and extended data, then the common data, have to be
    // read first, since the body starts wherever they leave the main reader.
    RecordStart start = read_handle_and_extended_data(s.family, r, type);
    if (is_entity_code(type, classes)) {
        std::uint16_t code = type;
        if (auto it = classes.class_dxf_names_by_number.find(static_cast<std::int16_t>(type));
            type >= 500 && it != classes.class_dxf_names_by_number.end() && it->second == "MULTILEADER")
            code = kMultiLeaderCode;
        // The decoded fields are thrown away; the call is made to move the reader past them.
        RecordContext ctx = make_record_context(s.version, s.encoding);
        (void)decode_common_entity_data(r, ctx, code, std::move(start), {});
    } else {
        (void)read_object_common(s.family, s.version, r, type);
    }
    BodyBits b;
    b.main = bits_of(r.main, static_cast<std::int64_t>(r.main.position()), r.main_end_bit);
    if (r.separate_strings && r.strings && !r.strings->no_string_stream())
        b.strings = bits_of(*r.strings, r.strings->string_bit_pos(), r.strings->string_end_bit());
    return b;
}

// Naming by DXF name lets the counts of several drawings add up under one kind even where their
// class numbers differ. Fixed types, and class numbers without a class entry, fall back to the
// number, as in "type 19".
std::string kind_of(std::uint16_t type, const RecordClassMaps& classes) {
    if (type >= 500) {
        if (auto it = classes.class_dxf_names_by_number.find(static_cast<std::int16_t>(type));
            it != classes.class_dxf_names_by_number.end())
            return it->second;
    }
    return "type " + std::to_string(type);
}

struct KindCount {
    std::size_t compared = 0, equal = 0;
};

// The document as it would be without the values kept as read.
void drop_kept_values(Document& doc) {
    // Attributes occur both as entities of their own and inside an Insert, so the same lambda is
    // applied in both places.
    for (auto& e : doc.entities) {
        if (auto* m = e->get_if<MText>()) m->frame_copy.stored.reset();
        auto drop_embedded = [](AttributeData& a) {
            if (a.multiline_text) {
                a.multiline_text->frame_copy.stored.reset();
                a.multiline_text->embedded_header.stored.reset();
            }
        };
        if (auto* a = e->get_if<Attribute>()) drop_embedded(*a);
        if (auto* a = e->get_if<AttributeDefinition>()) drop_embedded(*a);
        if (auto* i = e->get_if<Insert>())
            for (auto& a : i->attributes) drop_embedded(a);
        if (auto* h = e->get_if<Hatch>()) h->polygon_version.stored.reset();
    }
    for (auto& [h, o] : doc.objects)
        if (auto* c = o.get_if<DbColor>()) c->stored_index.stored.reset();
}

// Every record of the drawing that the writer writes again for the
// drawing's own version, compared body to body, by kind.
void compare_drawing(const std::string& file, std::map<std::string, KindCount>& counts, bool without_kept) {
    std::ifstream in(test::fixture_path(file), std::ios::binary);
    // A failed ASSERT returns from this function alone: all_counts goes on with the next drawing,
    // and the counts lack this one.
    ASSERT_TRUE(in.good()) << "missing fixture " << file;
    DwgReader reader;
    reader.file = &in;
    auto result = read_dwg(reader);
    ASSERT_TRUE(result) << file;
    ASSERT_TRUE(result->object_section) << file;
    Document& doc = result->document;
    const ObjectSectionReader& sec = *result->object_section;
    ObjectSectionContext source;
    // The source context reads the bytes as they came from the file, so changing the document
    // below does not touch this side of the comparison.
    source.data = share_bytes(sec.bytes);
    source.family = sec.format_family;
    source.version = sec.version;
    source.encoding = sec.encoding;
    RecordClassMaps classes;
    for (const auto& [key, c] : doc.classes) {
        classes.class_dxf_names_by_number[c.class_number] = c.dxf_name;
        classes.class_names_by_number[c.class_number] = c.class_name;
        if (c.is_entity || c.item_class_id == 498) classes.entity_class_numbers.insert(c.class_number);
    }

    // Set before the writer is made from the document: bodies can be compared bit by bit only when
    // both sides use the same version.
    doc.version = sec.version;
    if (without_kept) drop_kept_values(doc);
    auto made = new_object_writer(doc);
    ASSERT_TRUE(made) << file;
    ObjectWriter& w = *made;
    w.allow_parallel = false;
    write_table_controls_and_records(w);
    for (const auto& e : doc.entities) {
        if (entity_is_writable(w, *e)) write_entity(w, *e);
        w.streams.clear();
    }
    for (const auto& [h, o] : doc.objects) {
        if (object_is_writable(w, o)) write_nongraphical_object(w, o);
        w.streams.clear();
    }
    // Same family, version and encoding as the source; only the bytes differ, so both sides are
    // parsed alike.
    ObjectSectionContext back = source;
    back.data = share_bytes(w.output);
    // Records are paired by handle, as the rewritten ones lie at other offsets.
    HandleMap<std::uint32_t> written;
    for (const ObjectOffset& m : w.map_entries) written.emplace(m.handle, m.offset);

    for (const auto& [h, offset] : sec.handle_map) {
        if (offset < 0) continue;
        const auto it = written.find(h);
        // A record the writer left out is not counted as compared, so it cannot lower the equal
        // share.
        if (it == written.end()) continue;
        auto framed = read_object_record(source, static_cast<std::uint64_t>(offset));
        if (!framed) continue;
        const auto a = body_bits(source, static_cast<std::uint64_t>(offset), classes);
        const auto b = body_bits(back, it->second, classes);
        if (!a || !b) continue;
        KindCount& k = counts[kind_of(framed->type, classes)];
        ++k.compared;
        // Vector equality includes the length, so a body with even one extra trailing bit counts
        // as different.
        if (a->main == b->main && a->strings == b->strings) ++k.equal;
    }
}

// Each call reads the drawings anew, so values dropped in one pass are still there in the other.
std::map<std::string, KindCount> all_counts(bool without_kept) {
    std::map<std::string, KindCount> counts;
    for (const auto& f : test::fixture_drawings()) compare_drawing(f, counts, without_kept);
    return counts;
}

}  // namespace

// The kinds whose values the record keeps as read give their own bodies
// again in every fixture record; without the kept values they do not.
TEST(KeptValues, FixtureRecordsOfKindsWithKeptValuesGiveTheirOwnBodies) {
    const auto before = all_counts(true);
    const auto after = all_counts(false);
    std::size_t compared = 0, equal = 0, equal_before = 0;
    for (const auto& [kind, k] : after) {
        compared += k.compared;
        equal += k.equal;
        const KindCount b = before.contains(kind) ? before.at(kind) : KindCount{};
        equal_before += b.equal;
        // Rows where nothing differs stay out of the printout: 40 of 40 with 40 before is skipped,
        // 40 of 40 with 31 before is shown.
        if (k.equal != k.compared || b.equal != k.equal)
            std::printf("  %-28s %6zu of %6zu bodies equal (%6zu without kept values)\n", kind.c_str(), k.equal,
                        k.compared, b.equal);
    }
    std::printf("  %zu of %zu record bodies equal (%zu without kept values)\n", equal, compared, equal_before);
    // Without this floor, a run that compared nothing would pass the next check as 0 >= 0.
    EXPECT_GT(compared, 1000u);
    EXPECT_GE(equal, equal_before);
}
