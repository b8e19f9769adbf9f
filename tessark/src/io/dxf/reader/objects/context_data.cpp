// The annotation-scale context data of the OBJECTS section: the record's
// pairs go into a bag by subclass marker, from which the common values and
// those of the record's kind are taken in file order.
#include <algorithm>
#include <array>
#include <optional>

#include "document/unicode_upper.hpp"
#include "io/dwg/records/objects/object_families.hpp"
#include "io/dxf/reader/objects/object_readers.hpp"
#include "io/dxf/reader/objects/named/named_object_takes.hpp"

namespace tessark {

namespace dxf_context_data {
namespace {

// Factor from degrees to radians: 90 * kDegrees is about 1.5708. It is applied where the angle is
// taken, so the hatch, hatch view and attribute contexts hold radians.
constexpr double kDegrees = 0.017453292519943295;
// The most points, heights and indices one list builds.
constexpr std::size_t kContextListLimit = 100000;
// The most pattern lines, and dashes per line, of a hatch context.
constexpr std::size_t kHatchLineLimit = 10000;
// The most values one context record keeps in its bag.
constexpr std::size_t kContextBagLimit = 1000000;

constexpr std::string_view kObjectContext = "AcDbObjectContextData";
// Besides being the marker of the scale handle, this is the fallback place for attribute and
// leader values that do not stand under a marker of their own.
constexpr std::string_view kAnnotScale = "AcDbAnnotScaleObjectContextData";

// The kind of a context record: the alternative of ContextDataKind and, for
// the dimension contexts, the dimension class (the row's place among the
// rows of that alternative, which follow the classes' order).
struct ContextName {
    std::uint8_t kind;
    // Indexes kDimensionMarkers and is cast to DimensionContextClass, so it has a use for kind 4
    // alone.
    std::uint8_t dimension = 0;
};

// The record's row gives the alternative, and the walk back finds the first row that shares it. If
// rows 4 to 9 had one alternative, member 6 would give dimension 6 - 4 = 2. Rows of one
// alternative must therefore stand next to each other.
std::optional<ContextName> context_name_of(std::size_t member) {
    const auto rows = object_context_data_rows();
    // Must come before rows[member] is read; read_context_data turns the empty result into a parse
    // error.
    if (member >= rows.size()) return std::nullopt;
    const std::size_t alternative = rows[member].alternative;
    std::size_t first = member;
    while (first > 0 && rows[first - 1].alternative == alternative) --first;
    return ContextName{static_cast<std::uint8_t>(alternative), static_cast<std::uint8_t>(member - first)};
}

// Taking removes the value from the bag, so a second call with the same marker and code gives the
// next one in the file.
bool flag_of(GroupBag& bag, std::string_view m, std::int32_t code) { return bag.take_i32(m, code) != 0; }

// A count of a list: what it gives when at least 1, at most the limit.
std::size_t count_of(std::int32_t n, std::size_t limit) {
    // Values below 1 are sorted out before the cast, as a negative number would become a huge
    // size_t: -1 gives 0, and 200000 with a limit of 100000 gives 100000.
    return n < 1 ? 0 : std::min(static_cast<std::size_t>(n), limit);
}

// Type 0 ends the reading at once, so the other fields keep their defaults and their pairs stay in
// the bag. The heights can stand under a marker of their own, though take_context_mtext passes the
// same one twice.
void take_columns(GroupBag& bag, std::string_view m, std::string_view heights_marker, ContextColumns& c) {
    c.type = bag.take_i32(m, 71);
    if (c.type == 0) return;
    c.count = bag.take_i32(m, 72);
    c.width = bag.take_f64(m, 44);
    c.gutter = bag.take_f64(m, 45);
    c.auto_height = flag_of(bag, m, 73);
    c.flow_reversed = flag_of(bag, m, 74);
    // Single heights belong only to type 2 with automatic height off; in the other cases the list
    // stays empty.
    if (c.type != 2 || c.auto_height) return;
    // Only the heights the record gives: a missing one is no value.
    const std::size_t n = count_of(c.count, kContextListLimit);
    for (std::size_t i = 0; i < n && bag.has_group_value(heights_marker, 46); ++i)
        c.heights.push_back(bag.take_f64(heights_marker, 46));
}

// Shared by the MText context and the MText inside an attribute context. Code 70 is left to the
// callers, which take it first and store it in different fields.
void take_context_mtext(GroupBag& bag, std::string_view m, ContextMText& t) {
    t.insertion_point = bag.take_point3(m, 10);
    t.x_direction = bag.take_point3(m, 11);
    t.rectangle_width = bag.take_f64(m, 40);
    t.rectangle_height = bag.take_f64(m, 41);
    t.extents_width = bag.take_f64(m, 42);
    t.extents_height = bag.take_f64(m, 43);
    take_columns(bag, m, m, t.columns);
}

// Serves both the hatch and the hatch view context, which keep these values under the same marker.
// The order of the takes matters for code 90, which is used for two things.
HatchScaleContext take_hatch_context(GroupBag& bag) {
    constexpr std::string_view m = "AcDbHatchObjectContextData";
    HatchScaleContext h;
    const std::size_t lines = count_of(bag.take_i32(m, 78), kHatchLineLimit);
    // The loop ends at the count or when no angle is left, so a count of 5 with two angles builds
    // two lines.
    for (std::size_t i = 0; i < lines && bag.has_group_value(m, 53); ++i) {
        HatchContextLine line;
        line.angle = bag.take_f64(m, 53) * kDegrees;
        line.base_point = {bag.take_f64(m, 43), bag.take_f64(m, 44)};
        line.offset = {bag.take_f64(m, 45), bag.take_f64(m, 46)};
        const std::size_t dashes = count_of(bag.take_i32(m, 79), kHatchLineLimit);
        for (std::size_t d = 0; d < dashes && bag.has_group_value(m, 49); ++d) line.dashes.push_back(bag.take_f64(m, 49));
        h.lines.push_back(std::move(line));
    }
    h.value = bag.take_f64(m, 40);
    h.point = bag.take_point3(m, 10);
    // The first 90 is the count and those after it are the indices: 3, 7, 8, 9 gives n = 3 and the
    // indices 7, 8, 9. Taking the count later would shift the list by one.
    const std::size_t n = count_of(bag.take_i32(m, 90), kContextListLimit);
    for (std::size_t i = 0; i < n && bag.has_group_value(m, 90); ++i) h.indices.push_back(bag.take_i32(m, 90));
    h.flag = flag_of(bag, m, 290);
    return h;
}

// Indexed by ContextName::dimension, so the order must be that of the dimension rows and of
// DimensionContextClass.
constexpr std::array<std::string_view, 6> kDimensionMarkers{
    "AcDbAlignedDimensionObjectContextData",  "AcDbAngularDimensionObjectContextData",
    "AcDbDiametricDimensionObjectContextData", "AcDbRadialDimensionObjectContextData",
    "AcDbRadialDimensionLargeObjectContextData", "AcDbOrdinateDimensionObjectContextData",
};

// The flat kinds: their values in code tables, run in order.
template <auto M, auto A, typename S>
void bag_axis(GroupBag& b, std::string_view m, std::int32_t c, S& s) {
    (s.*M).*A = b.take_f64(m, c);
}

constexpr std::string_view kBlockReferenceMarker = "AcDbBlkRefObjectContextData";
using BlockReferenceRows = BagRows<BlockReferenceContext>;
// The three scale factors are separate pairs, 41 to 43, so each has a row that bag_axis sends to
// one axis of the same vector.
constexpr BagRow<BlockReferenceContext> kBlockReferenceRows[] = {
    BlockReferenceRows::at<&BlockReferenceContext::rotation, bag_f64>(kBlockReferenceMarker, 50),
    BlockReferenceRows::at<&BlockReferenceContext::insertion_point, bag_point3>(kBlockReferenceMarker, 10),
    BlockReferenceRows::with(kBlockReferenceMarker, 41,
                             bag_axis<&BlockReferenceContext::scale_factors, &Vector3::x, BlockReferenceContext>),
    BlockReferenceRows::with(kBlockReferenceMarker, 42,
                             bag_axis<&BlockReferenceContext::scale_factors, &Vector3::y, BlockReferenceContext>),
    BlockReferenceRows::with(kBlockReferenceMarker, 43,
                             bag_axis<&BlockReferenceContext::scale_factors, &Vector3::z, BlockReferenceContext>),
};

constexpr std::string_view kTextMarker = "AcDbTextObjectContextData";
using TextRows = BagRows<TextContext>;
constexpr BagRow<TextContext> kTextRows[] = {
    TextRows::at<&TextContext::horizontal_mode, bag_i16>(kTextMarker, 70),
    TextRows::at<&TextContext::rotation, bag_f64>(kTextMarker, 50),
    TextRows::at<&TextContext::insertion_point, bag_point2>(kTextMarker, 10),
    TextRows::at<&TextContext::alignment_point, bag_point2>(kTextMarker, 11),
};

constexpr std::string_view kToleranceMarker = "AcDbFcfObjectContextData";
using ToleranceRows = BagRows<ToleranceContext>;
constexpr BagRow<ToleranceContext> kToleranceRows[] = {
    ToleranceRows::at<&ToleranceContext::location, bag_point3>(kToleranceMarker, 10),
    ToleranceRows::at<&ToleranceContext::horizontal_direction, bag_point3>(kToleranceMarker, 11),
};

// Fields that no row names keep the defaults of S; the return converts the filled struct to the
// variant.
template <typename S, std::size_t N>
ContextDataKind by_rows(GroupBag& bag, const BagRow<S> (&rows)[N]) {
    S s;
    run_bag_rows(bag, rows, s);
    return s;
}

// The case numbers are the alternative indices of ContextDataKind that context_name_of gives, so
// reordering the variant means renumbering them. The common values must already be out of the bag,
// which case 6 relies on.
ContextDataKind take_kind(GroupBag& bag, const ContextName& name, MultiLeaderContext& multileader) {
    switch (name.kind) {
        case 1: return by_rows<BlockReferenceContext>(bag, kBlockReferenceRows);
        case 2: return by_rows<TextContext>(bag, kTextRows);
        case 3: {
            constexpr std::string_view m = "AcDbMTextObjectContextData";
            MTextContext k;
            k.attachment = bag.take_i32(m, 70);
            take_context_mtext(bag, m, k.text);
            return k;
        }
        case 4: {
            constexpr std::string_view m = "AcDbDimensionObjectContextData";
            DimensionContext k;
            k.dimension_class = static_cast<DimensionContextClass>(name.dimension);
            k.block_handle = bag.take_handle(m, 2);
            k.text_position_flag = flag_of(bag, m, 293);
            k.text_position = bag.take_point2(m, 10);
            // Code 294 fills flags[0] here, and the loop below starts at 1: 298, 291, 70, 292 and
            // 71 go to flags[1] to flags[5] in that order.
            k.flags[0] = flag_of(bag, m, 294);
            k.text_rotation = bag.take_f64(m, 140);
            std::size_t at = 1;
            for (std::int32_t code : {298, 291, 70, 292, 71}) k.flags[at++] = flag_of(bag, m, code);
            // Keeps the low byte, so 0x0102 gives 2.
            k.override_code = static_cast<std::uint8_t>(bag.take_i16(m, 280) & 0xFF);
            at = 0;
            for (std::int32_t code : {295, 296, 297}) k.more_flags[at++] = flag_of(bag, m, code);
            // Needs a dimension below 6, so kind 4 can have no more rows than kDimensionMarkers
            // has entries.
            const std::string_view sub = kDimensionMarkers[name.dimension];
            const DimensionContextClass c = k.dimension_class;
            // The large radial class has its two points one code higher, at 12 and 13. The others
            // start at 11, and 12 is taken only for classes with a second point.
            if (c == DimensionContextClass::RadialLarge) {
                k.first_point = bag.take_point3(sub, 12);
                k.second_point = bag.take_point3(sub, 13);
            } else {
                k.first_point = bag.take_point3(sub, 11);
                if (has_second_point(c)) k.second_point = bag.take_point3(sub, 12);
            }
            return k;
        }
        // Filled while the pairs were being read, not from the bag; it is moved out, so the
        // caller's copy must not be used afterwards.
        case 5: return std::move(multileader);
        case 6: {
            MTextAttributeContext k;
            // Code 70 is the probe: when the text marker holds none, the text values are looked
            // for under the annotation scale marker instead.
            const std::string_view t = bag.has_group_value("AcDbTextObjectContextData", 70)
                                           ? std::string_view("AcDbTextObjectContextData")
                                           : kAnnotScale;
            k.horizontal_mode = bag.take_i16(t, 70);
            k.rotation = bag.take_f64(t, 50) * kDegrees;
            k.insertion_point = bag.take_point2(t, 10);
            k.alignment_point = bag.take_point2(t, 11);
            const std::string_view a = bag.has_group_value("AcDbMTextAttributeObjectContextData", 290)
                                           ? std::string_view("AcDbMTextAttributeObjectContextData")
                                           : kAnnotScale;
            const bool has_mtext = flag_of(bag, a, 290);
            // read_context_data has already taken the record's own 70 here, so one that is left
            // shows that a second, embedded context follows.
            if (has_mtext && bag.has_group_value(kObjectContext, 70)) {
                AttributeContextMText mt;
                // These three takes drop the embedded context's version, default flag and scale
                // handle, so that the takes below meet its own values.
                bag.take_i16(kObjectContext, 70);
                bag.take_i32(kObjectContext, 290);
                bag.take_handle(kAnnotScale, 340);
                mt.value_32 = bag.take_i32(kAnnotScale, 70);
                take_context_mtext(bag, kAnnotScale, mt.text);
                k.mtext = std::move(mt);
            }
            return k;
        }
        case 7: {
            const std::string_view m = bag.has_group_value("AcDbLeaderObjectContextData", 70)
                                           ? std::string_view("AcDbLeaderObjectContextData")
                                           : kAnnotScale;
            LeaderContext k;
            const std::size_t n = count_of(bag.take_i32(m, 70), kContextListLimit);
            for (std::size_t i = 0; i < n && bag.has_group_value(m, 10); ++i) k.points.push_back(bag.take_point3(m, 10));
            k.x_direction = bag.take_point3(m, 11);
            k.hook_line_flag = flag_of(bag, m, 290);
            k.insertion_offset = bag.take_point3(m, 12);
            k.end_point_projection = bag.take_point3(m, 13);
            return k;
        }
        case 8: return by_rows<ToleranceContext>(bag, kToleranceRows);
        case 9: return take_hatch_context(bag);
        case 10: {
            constexpr std::string_view m = "AcDbHatchViewContextData";
            HatchViewContext k;
            k.pattern = take_hatch_context(bag);
            k.handle = bag.take_handle(m, 330);
            // The pattern above took its own 10 and 290 under the hatch marker; these stand under
            // m, so the two sets do not mix.
            const Vector3 target = bag.take_point3(m, 10);
            k.values = {target.x, target.y, target.z, bag.take_f64(m, 51) * kDegrees};
            k.flag = flag_of(bag, m, 290);
            return k;
        }
        // An alternative without a case gives a context that holds only the common values.
        default: return AnnotationScaleContext{};
    }
}

// Works in two steps: the callback fills the bag, or the multileader context, while the record is
// read, then the common values and the kind's are taken. A false from the callback leaves the pair
// to read_object_record.
Result<NonGraphicalObject> read_context_data(DxfObjectCall& call) {
    const std::optional<ContextName> name = context_name_of(call.member);
    if (!name) return fail(CadError::parse("not a context data record: " + std::string(call.name)));
    GroupBag bag;
    std::size_t held = 0;
    MultiLeaderContext multileader = new_multileader().context;
    RecordState& state = call.state;
    auto st = read_object_record(call.reader, state, [&](const DxfPair& p) -> Result<bool> {
        // The first non-zero handle is the loop's; a later 5 goes into the bag like other pairs.
        if (p.code == 5 && !(state.handle && *state.handle != 0)) return false;
        // The first 330 is the owner. Later ones are values, such as the handle of a hatch view
        // context.
        if (p.code == 330 && !state.owner) return false;
        if (p.code == 1001) return false;  // the extended data: the loop's
        if (p.code == 100) return true;
        // Only kind 5 has this nested block. Its reader goes on from the same pair reader, so the
        // block's pairs do not reach the bag.
        if (p.code == 300 && name->kind == 5 && p.text.size() >= 12 && p.text.starts_with("CONTEXT_DATA")) {
            if (auto s = read_multileader_context(call.reader, multileader); !s) return fail(s.error());
            return true;
        }
        // Past the limit pairs are still claimed but not kept, so the record is read to its end.
        if (held < kContextBagLimit) {
            ++held;
            bag.insert_group_value(state.marker, p.code, p.text);
        }
        return true;
    });
    if (!st) return fail(st.error());
    ObjectContextData o;
    // The common values come out first: an attribute context may hold a second 70, 290 and 340
    // under the same markers, and take_kind expects to find just those.
    o.class_version = bag.take_i16(kObjectContext, 70);
    o.is_default = flag_of(bag, kObjectContext, 290);
    o.scale_handle = bag.take_handle(kAnnotScale, 340);
    o.kind = take_kind(bag, *name, multileader);
    return NonGraphicalObject(std::move(o));
}

}  // namespace
}  // namespace dxf_context_data

DxfObjectReaderFn context_data_reader() { return dxf_context_data::read_context_data; }

}  // namespace tessark
