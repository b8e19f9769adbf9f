// The readers of TEXT and MTEXT records and of the attributes and their
// definitions (ATTRIB, ATTDEF), which the DWG records describe beside the
// texts.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "document/geometry_helpers.hpp"
#include "document/unicode_upper.hpp"
#include "entities/text_alignment.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dxf/reader/entities/entity_readers.hpp"
#include "io/dxf/reader/loop/kind_records.hpp"

namespace tessark {

namespace {

// --- Texts --------------------------------------------------------------------

constexpr CodeRow<Text> kTextCodes[] = {
    Rows<Text>::at<&Text::value, take_text>(1),
    Rows<Text>::at<&Text::style_name, take_text>(7),
    Rows<Text>::at<&Text::thickness, take_real>(39),
    Rows<Text>::at<&Text::text_height, take_real>(40),
    Rows<Text>::at<&Text::width_factor, take_real>(41),
    Rows<Text>::at<&Text::rotation, take_degrees>(50),
    Rows<Text>::at<&Text::oblique_angle, take_degrees>(51),
    Rows<Text>::at<&Text::generation_flags, take_i16_u16>(71),
    Rows<Text>::at<&Text::horizontal_alignment, take_horizontal_alignment>(72),
    Rows<Text>::at<&Text::vertical_alignment, take_vertical_alignment>(73),
};

// The points are gathered apart from the table codes and copied in after the loop, so the order of
// the pairs in the record does not matter. Points set on a record that failed do no harm, because
// done() looks at the status first and then drops the entity.
EntityResult read_text(DxfPairReader& r) {
    Text e;
    auto pts = points(10, 11, 210);
    auto st = read_table_kind<Text>(r, e, pts, kTextCodes);
    e.insertion_point = pts.get(0, e.insertion_point);
    // Unlike the insertion point, this one is assigned only when the record gave a complete point.
    // Without one the field stays as Text sets it up, and no made-up origin takes its place.
    if (pts.acc[1].complete()) e.alignment_point = pts.get(1, {});
    e.normal = pts.get(2, e.normal);
    return done(st, std::move(e));
}

// Appends the pair's text to what came before, for code 3 and code 1 alike, so the contents depend
// on the order of the pairs: 3 "ab", 3 "cd", 1 "e" gives "abcde". An assignment here would keep
// only the last piece.
bool take_mtext_chunk(const DxfPair& p, MText& e) { return e.contents += p.text, true; }

// The codes with one meaning wherever they stand in the record. 75 and 101 are missing because
// they switch the column state that read_mtext holds. 63 and 421 write the same color, so the
// later of the two wins.
constexpr CodeRow<MText> kMTextCodes[] = {
    Rows<MText>::with(1, take_mtext_chunk),
    Rows<MText>::with(3, take_mtext_chunk),
    Rows<MText>::at<&MText::style_name, take_text>(7),
    Rows<MText>::at<&MText::text_height, take_real>(40),
    Rows<MText>::at<&MText::reference_width, take_real>(41),
    Rows<MText>::at<&MText::extents_width, take_real>(42),
    Rows<MText>::at<&MText::extents_height, take_real>(43),
    Rows<MText>::at<&MText::line_spacing_factor, take_real>(44),
    Rows<MText>::at<&MText::background_scale, take_real>(45),
    Rows<MText>::with(46,
                      [](const DxfPair& p, MText& e) {
                          const auto d = p.value.as_double();
                          // A height of 0 is stored as no height at all, and it also clears one
                          // that an earlier pair set. A pair without a real leaves the field
                          // alone.
                          if (d) e.defined_height = *d == 0.0 ? std::nullopt : std::optional(*d);
                          return d.has_value();
                      }),
    Rows<MText>::at<&MText::rotation, take_degrees>(50),
    Rows<MText>::with(63,
                      [](const DxfPair& p, MText& e) {
                          const auto v = parse_integer_text(trim_unicode_space(p.text));
                          // The range is checked before the cast to 16 bits; 40000 would otherwise
                          // wrap to -25536 and pick a color by a wrong index.
                          if (!v || *v < -32768 || *v > 32767) return false;
                          e.background_color = color_from_index(static_cast<std::int16_t>(*v));
                          return true;
                      }),
    Rows<MText>::with(71,
                      [](const DxfPair& p, MText& e) {
                          const auto v = p.value.as_i16();
                          // Values outside 1 to 9 become 1, so 0 and 12 both give 1. Only a pair
                          // that holds no integer leaves the field unchanged.
                          if (v) e.attachment_point = (*v >= 1 && *v <= 9) ? static_cast<std::uint8_t>(*v) : 1;
                          return v.has_value();
                      }),
    Rows<MText>::with(72,
                      [](const DxfPair& p, MText& e) {
                          const auto v = p.value.as_i16();
                          // Only 3 and 5 are kept as they are; every other integer, such as 2,
                          // becomes 1.
                          if (v) e.drawing_direction = (*v == 3 || *v == 5) ? static_cast<std::uint8_t>(*v) : 1;
                          return v.has_value();
                      }),
    Rows<MText>::with(73,
                      [](const DxfPair& p, MText& e) {
                          const auto v = p.value.as_i16();
                          if (v) e.line_spacing_style = *v == 2 ? 2 : 1;
                          return v.has_value();
                      }),
    Rows<MText>::at<&MText::background_flags, take_i32<std::int32_t>>(90),
    Rows<MText>::with(421,
                      [](const DxfPair& p, MText& e) {
                          const auto v = parse_integer_text(trim_unicode_space(p.text));
                          // The text is parsed to a wider number first, so the signed 32-bit range
                          // has to be tested here: -1 passes, 4294967295 is refused and the color
                          // stays as it was.
                          if (!v || *v < std::numeric_limits<std::int32_t>::min() ||
                              *v > std::numeric_limits<std::int32_t>::max())
                              return false;
                          e.background_color = true_color(*v);
                          return true;
                      }),
    Rows<MText>::at<&MText::background_transparency, take_i32<std::int32_t>>(441),
};

// The column codes that follow a 75 pair with a column type.
constexpr CodeRow<MText> kMTextColumnCodes[] = {
    Rows<MText>::at<&MText::column_width, take_real>(48),
    Rows<MText>::at<&MText::column_gutter, take_real>(49),
    Rows<MText>::at<&MText::column_count, take_i16<std::int32_t>>(76),
    Rows<MText>::at<&MText::column_flow_reversed, take_flag16>(78),
    Rows<MText>::at<&MText::column_auto_height, take_flag16>(79),
    Rows<MText>::with(50,
                      [](const DxfPair& p, MText& e) {
                          const auto d = p.value.as_double();
                          // A height counts only for column type 2 without automatic height, and
                          // only while the list is shorter than the count. The 75, 76 and 79 pairs
                          // therefore have to come before the heights they govern. With a count of
                          // 3 a fourth height is dropped, though its pair still counts as read.
                          // The size is cast to a signed type so that a negative count admits no
                          // height.
                          if (d && e.column_type == 2 && !e.column_auto_height &&
                              static_cast<std::int64_t>(e.column_heights.size()) < e.column_count)
                              e.column_heights.push_back(*d);
                          return d.has_value();
                      }),
};

// The column data of an embedded object after a 101 pair, up to the next
// code-0 pair or extended data.
struct EmbeddedColumns {
    std::uint16_t type = 0;
    std::int32_t count = 0;
    double width = 0, gutter = 0;
    bool auto_height = false, reversed = false;
    std::vector<double> heights;
};

// Several of these numbers mean something else in the outer record: 44 is the line spacing factor
// there and the column width here, 46 the defined height there and one column height here. The
// embedded pairs therefore need a table and a loop of their own.
constexpr CodeRow<EmbeddedColumns> kEmbeddedColumnCodes[] = {
    Rows<EmbeddedColumns>::at<&EmbeddedColumns::width, take_real>(44),
    Rows<EmbeddedColumns>::at<&EmbeddedColumns::gutter, take_real>(45),
    Rows<EmbeddedColumns>::with(46,
                                [](const DxfPair& p, EmbeddedColumns& c) {
                                    const auto d = p.value.as_double();
                                    if (d) c.heights.push_back(*d);
                                    return d.has_value();
                                }),
    Rows<EmbeddedColumns>::at<&EmbeddedColumns::type, take_i16_u16>(71),
    Rows<EmbeddedColumns>::at<&EmbeddedColumns::count, take_i16<std::int32_t>>(72),
    Rows<EmbeddedColumns>::at<&EmbeddedColumns::auto_height, take_flag16>(73),
    Rows<EmbeddedColumns>::at<&EmbeddedColumns::reversed, take_flag16>(74),
};

// Takes every pair up to the end of the embedded object, also those its table does not know. An
// embedded 10 or 40 thus cannot overwrite the insertion point or the text height of the MText
// around it.
Result<EmbeddedColumns> read_embedded_columns(DxfPairReader& r) {
    EmbeddedColumns c;
    for (;;) {
        auto q = r.read_pair();
        if (!q) return fail(q.error());
        // The end of the input closes the object without an error, with the values read so far.
        if (!*q) break;
        const DxfPair& x = **q;
        if (x.code == 0 || x.code >= 1000) {
            // The closing pair belongs to the loop of the outer record, which must see it to end
            // the record or to read the extended data. The move empties the pair that x refers to,
            // so x must not be used after this.
            r.push_back(std::move(**q));
            break;
        }
        // The result is ignored on purpose: a pair that no row takes is skipped.
        take_by_table<EmbeddedColumns>(kEmbeddedColumnCodes, x, c, {}, false);
    }
    return c;
}

// Two tables and two special codes work on one MText. A 75 pair opens or closes the column codes,
// a 101 pair hands the stream to read_embedded_columns, and the rotation is settled last, once the
// points are complete.
EntityResult read_mtext(DxfPairReader& r) {
    MText e;
    auto pts = points(10, 11, 210);
    bool column_mode = false;
    // The shared reader gets an empty table, because which table applies depends on column_mode;
    // both are tried inside the callback instead.
    auto st = read_kind_record<MText>(r, e.common, pts, {}, {}, e, [&](const DxfPair& p) -> Result<bool> {
        // The column table has to be tried first, since 50 stands in both: after a nonzero 75 it
        // is a column height, before that the rotation.
        if (column_mode && take_by_table<MText>(kMTextColumnCodes, p, e, {}, false)) return true;
        if (take_by_table<MText>(kMTextCodes, p, e, {}, false)) return true;
        if (p.code == 75) {
            if (const auto v = p.value.as_i16()) {
                e.column_type = static_cast<std::uint16_t>(*v);
                // A type of 0 closes the column codes again, so a later 50 is once more a
                // rotation. A 75 without an integer changes neither the type nor the mode.
                column_mode = *v != 0;
            }
            return true;
        }
        if (p.code == 101) {
            auto c = read_embedded_columns(r);
            if (!c) return fail(c.error());
            // All the column fields are replaced together, so a value the embedded object does not
            // give falls back to the zero of EmbeddedColumns, even where a 75 run had set it.
            e.column_type = c->type;
            e.column_count = c->count;
            e.column_width = c->width;
            e.column_gutter = c->gutter;
            e.column_auto_height = c->auto_height;
            e.column_flow_reversed = c->reversed;
            e.column_heights = std::move(c->heights);
            column_mode = false;
            return true;
        }
        return false;
    });
    e.insertion_point = pts.get(0, e.insertion_point);
    e.normal = pts.get(2, e.normal);
    // The direction (WCS) gives the rotation in the plane of the normal, as
    // the DWG reader takes it.
    if (pts.acc[1].complete()) {
        const Vector3 d = pts.get(1, {});
        // The frame is built from the normal, so e.normal must already hold the record's value
        // here.
        const OcsFrame f = arbitrary_axis_frame(e.normal);
        const double x = f.ax.dot(d), y = f.ay.dot(d);
        // This runs after the loop, so a direction wins over a 50 pair wherever that pair stood.
        // With normal (0,0,1) and direction (0,1,0), x is 0 and y is 1, which gives a quarter
        // turn, pi/2. A direction that is zero or parallel to the normal has no angle in the
        // plane, and the earlier rotation stays.
        if (x != 0.0 || y != 0.0) e.rotation = std::atan2(y, x);
    }
    return done(st, std::move(e));
}

// --- Attributes, inserts ----------------------------------------------------

// The text of an embedded multi-line text object after a 101 pair: 1 and 3
// pairs joined, up to a code-0 pair or extended data.
Result<std::string> read_embedded_text(DxfPairReader& r) {
    std::string text;
    for (;;) {
        auto p = r.read_pair();
        if (!p) return fail(p.error());
        if (!*p) return text;
        if ((*p)->code == 0 || (*p)->code > 999) {
            r.push_back(std::move(**p));
            return text;
        }
        // Pairs with other codes are consumed and dropped, so the embedded object's own heights
        // and points do not reach the attribute.
        if ((*p)->code == 1 || (*p)->code == 3) text += (*p)->text;
    }
}

// The codes attributes and their definitions share.
template <typename K>
constexpr CodeRow<K> kAttributeDataCodes[] = {
    Rows<K>::template at<&AttributeData::tag, take_text>(2),
    Rows<K>::template at<&AttributeData::text_height, take_real>(40),
    Rows<K>::template at<&AttributeData::rotation, take_degrees>(50),
};

// Sets the six flags together from the bits 1, 2, 4, 8, 16 and 128; the bits 32 and 64 are
// ignored. 130, which is 128 + 2, sets the second and the last flag and clears the rest.
bool take_attribute_flags(const DxfPair& p, Attribute& e) {
    const auto v = p.value.as_i16();
    if (v)
        e.flags = AttributeFlags{(*v & 1) != 0, (*v & 2) != 0, (*v & 4) != 0, (*v & 8) != 0, (*v & 16) != 0, (*v & 128) != 0};
    return v.has_value();
}

// The vertical alignment has code 74 here, where TEXT has it under 73. 71 is left out because its
// meaning depends on the marker that read_attribute_kind tracks.
constexpr CodeRow<Attribute> kAttributeCodes[] = {
    Rows<Attribute>::at<&Attribute::value, take_text>(1),
    Rows<Attribute>::at<&AttributeData::style_name, take_text>(7),
    Rows<Attribute>::at<&AttributeData::width_factor, take_real>(41),
    Rows<Attribute>::at<&AttributeData::oblique_angle, take_degrees>(51),
    Rows<Attribute>::with(70, take_attribute_flags),
    Rows<Attribute>::at<&AttributeData::horizontal_alignment, take_horizontal_alignment>(72),
    Rows<Attribute>::at<&AttributeData::vertical_alignment, take_vertical_alignment>(74),
};
constexpr CodeRow<AttributeDefinition> kAttributeDefinitionCodes[] = {
    Rows<AttributeDefinition>::at<&AttributeDefinition::default_value, take_text>(1),
    Rows<AttributeDefinition>::at<&AttributeDefinition::prompt, take_text>(3),
};

// One body reads both kinds, and kAttrib picks the differences at compile time. The shared
// attribute codes are tried first, then the kind's own table, then the codes that need state or
// the stream.
template <typename K>
Result<K> read_attribute_kind(DxfPairReader& r) {
    constexpr bool kAttrib = std::is_same_v<K, Attribute>;
    K e{};
    // The height that stays when the record has no 40 pair.
    e.text_height = kAttrib ? 2.5 : 0.0;
    // An attribute definition takes no line weight and no alignment point of
    // its own.
    auto pts = [] {
        if constexpr (kAttrib) return points(10, 11);
        else return points(10);
    }();
    bool seen_280 = false, seen_marker = false;
    std::string& value = [&]() -> std::string& {
        if constexpr (kAttrib) return e.value;
        else return e.default_value;
    }();
    // The tables have static storage, so the span stays valid after the lambda returns.
    const std::span<const CodeRow<K>> own = [] {
        if constexpr (kAttrib) return std::span<const CodeRow<K>>(kAttributeCodes);
        else return std::span<const CodeRow<K>>(kAttributeDefinitionCodes);
    }();
    RecordLoopOptions options;
    options.line_weight = kAttrib;
    auto st = read_kind_record<K>(r, e.common, pts, options, kAttributeDataCodes<K>, e, [&](const DxfPair& p) -> Result<bool> {
        if (take_by_table(own, p, e, {}, false)) return true;
        switch (p.code) {
            case 101: {
                auto t = read_embedded_text(r);
                if (!t) return fail(t.error());
                // An embedded text replaces the value of an earlier 1 pair, but an empty one
                // leaves that value standing.
                if (!t->empty()) value = std::move(*t);
                return true;
            }
            case 280:
                // The first 280 is the record's version, the second the
                // locked position.
                if (!seen_280) seen_280 = true;
                else if (const auto v = p.value.as_i16()) e.lock_position = *v != 0;
                return true;
            default: break;
        }
        if constexpr (kAttrib) {
            switch (p.code) {
                case 71:
                    // Before the attribute's marker the text generation
                    // flags, after it the multi-line kind.
                    if (const auto v = p.value.as_i16()) {
                        if (!seen_marker) {
                            e.generation_flags = static_cast<std::uint16_t>(*v);
                        } else {
                            // Only 2 and 4 mark a multi-line attribute; any other value stores
                            // kind 0, so the flag and the kind always agree.
                            e.is_multiline = *v == 2 || *v == 4;
                            e.multiline_kind = e.is_multiline ? static_cast<std::uint8_t>(*v) : 0;
                        }
                    }
                    return true;
                case 100:
                    // Once set, this stays set for the rest of the record, so every later 71 is
                    // read as the multi-line kind.
                    if (p.text == "AcDbAttribute") seen_marker = true;
                    return true;
                default: return false;
            }
        }
        return false;
    });
    if (!st) return fail(st.error());
    e.insertion_point = pts.get(0, e.insertion_point);
    // The point set of a definition has a single entry, so index 1 must not even be compiled for
    // it.
    if constexpr (kAttrib) e.alignment_point = pts.get(1, e.alignment_point);
    return e;
}

}  // namespace

// The readers above have internal linkage; these functions make them reachable from other source
// files.
EntityResult read_text_record(DxfPairReader& r) { return read_text(r); }
EntityResult read_mtext_record(DxfPairReader& r) { return read_mtext(r); }
EntityResult read_attdef_record(DxfPairReader& r) {
    auto a = read_attribute_kind<AttributeDefinition>(r);
    if (!a) return fail(a.error());
    return std::optional<EntityType>(EntityType(std::move(*a)));
}
EntityResult read_attrib_record(DxfPairReader& r) {
    auto a = read_attrib_entity(r);
    if (!a) return fail(a.error());
    return std::optional<EntityType>(EntityType(std::move(*a)));
}
// Gives the Attribute itself, for callers that do not want it wrapped in an EntityType;
// read_attrib_record adds that wrapping.
Result<Attribute> read_attrib_entity(DxfPairReader& reader) { return read_attribute_kind<Attribute>(reader); }

// Used by the tables of both texts and attributes. The field changes only when the pair holds a
// 16-bit integer, and the value passes through the narrowing function first.
bool take_horizontal_alignment(const DxfPair& p, std::uint8_t& f) {
    if (const auto v = p.value.as_i16()) return f = narrow_horizontal_alignment(*v), true;
    return false;
}
bool take_vertical_alignment(const DxfPair& p, std::uint8_t& f) {
    if (const auto v = p.value.as_i16()) return f = narrow_vertical_alignment(*v), true;
    return false;
}

}  // namespace tessark
