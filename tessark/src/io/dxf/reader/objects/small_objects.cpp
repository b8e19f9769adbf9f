// The short object records: placeholders, image definitions and their
// reactors, scales, draw-order tables, raster and wipeout variables, book
// colours and underlay definitions.
#include <array>
#include <optional>
#include <string_view>

#include "io/dxf/reader/objects/object_readers.hpp"

namespace tessark {

namespace dxf_small_objects {
namespace {

using ObjectResult = Result<NonGraphicalObject>;

using CoreResult = ObjectResult;

// Each row ties a group code to a member and to the rule that takes its value, so read_scale needs
// no switch of its own. A further code of the record means a further row here.
constexpr std::array kScaleRows{
    Rows<Scale>::at<&Scale::name, take_text>(300),
    Rows<Scale>::at<&Scale::flags, take_i16<std::int16_t>>(70),
    Rows<Scale>::at<&Scale::paper_units, take_real>(140),
    Rows<Scale>::at<&Scale::drawing_units, take_real>(141),
    Rows<Scale>::at<&Scale::is_unit_scale, take_bool>(290),
};

ObjectResult read_scale(DxfPairReader& reader, RecordState& state) {
    Scale s;
    // These starting values stand when the record has no 300 or no 290 pair; read_by_rows fills
    // the members of this same object.
    s.name = "1:1";
    s.is_unit_scale = true;
    return read_by_rows(reader, state, kScaleRows, std::move(s));
}

ObjectResult read_db_color(DxfPairReader& reader, RecordState& state) {
    DbColor c;
    // Both forms of the colour are held until the record ends, so the choice between them does not
    // depend on whether 62 or 420 comes first.
    std::optional<Color> number, rgb;
    auto st = read_object_record(reader, state, [&](const DxfPair& p) -> Result<bool> {
        switch (p.code) {
            case 1: c.color_name = p.text; return true;
            case 2: c.book_name = p.text; return true;
            case 62:
                if (const auto i = p.value.as_i16()) number = color_from_index(*i);
                return true;
            case 420:
                if (const auto v = p.value.as_i32()) rgb = true_color(*v);
                return true;
            case 430: return true;  // "book$name": the two texts above hold it
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    // The true colour wins over the number: with a 62 of 1 and a 420 of 255 the result is
    // true_color(255). With neither pair, the colour that DbColor starts with stays.
    if (rgb) c.color = *rgb;
    else if (number) c.color = *number;
    return NonGraphicalObject(std::move(c));
}

ObjectResult read_placeholder(DxfPairReader& reader, RecordState& state) {
    // A placeholder takes no data of its own, so the callback declines each pair and the result
    // carries nothing from the record.
    auto st = read_object_record(reader, state, [](const DxfPair&) -> Result<bool> { return false; });
    if (!st) return fail(st.error());
    return NonGraphicalObject(PlaceHolder{});
}

constexpr std::string_view kSortTableMarker = "AcDbSortentsTable";

// The owner is the 330 before the marker, the block the 330 after it; after
// the marker each 331 names an entity and the code 5 that follows it its
// sort handle.
ObjectResult read_sort_entities_table(DxfPairReader& reader, RecordState& state) {
    SortEntitiesTable t;
    std::optional<Handle> entity;
    auto st = read_object_record(reader, state, [&](const DxfPair& p) -> Result<bool> {
        // Declining everything before the marker keeps the owner's 330 from landing in t.block.
        if (state.marker != kSortTableMarker) return false;
        switch (p.code) {
            case 330: take_handle(p, t.block); return true;
            case 331:
                // Text that is no handle leaves this empty, and the 5 that follows then sets
                // nothing.
                entity = try_parse_hex_handle(p.text);
                return true;
            case 5:
                // Until the record has its own handle, a 5 is not taken for a sort handle.
                if (!state.handle) return false;
                if (entity)
                    if (const auto sort = try_parse_hex_handle(p.text)) set_sort_handle(t, *entity, *sort);
                // One 331 serves one 5. After 331 = 2A and 5 = 1F, entity 2A has sort handle 1F,
                // and a second 5 without a new 331 is taken without effect.
                entity.reset();
                return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    return NonGraphicalObject(std::move(t));
}

constexpr std::array kRasterVariablesRows{
    Rows<RasterVariables>::at<&RasterVariables::class_version, take_i32<std::int32_t>>(90),
    Rows<RasterVariables>::at<&RasterVariables::image_frame, take_i16<std::int16_t>>(70),
    Rows<RasterVariables>::at<&RasterVariables::image_quality, take_i16<std::int16_t>>(71),
    Rows<RasterVariables>::at<&RasterVariables::units, take_i16<std::int16_t>>(72),
};

ObjectResult read_raster_variables(DxfPairReader& reader, RecordState& state) {
    return read_by_rows(reader, state, kRasterVariablesRows);
}

constexpr std::array kWipeoutVariablesRows{
    Rows<WipeoutVariables>::at<&WipeoutVariables::display_frame, take_i16<std::int16_t>>(70),
};

ObjectResult read_wipeout_variables(DxfPairReader& reader, RecordState& state) {
    return read_by_rows(reader, state, kWipeoutVariablesRows);
}

// The size arrives as a real and is cut to a whole number: 640.0 and 640.9 both give 640. The
// range is tested first because converting a double outside it to a 32-bit unsigned integer is
// undefined; the negated form of the test also turns NaN away. A refused value leaves the field as
// it was.
bool take_pixels(const DxfPair& p, std::uint32_t& field) {
    const auto d = p.value.as_double();
    if (!d || !(*d >= 0.0 && *d <= 4294967295.0)) return false;
    return field = static_cast<std::uint32_t>(*d), true;
}

bool take_loaded(const DxfPair& p, bool& field) { return take_flag16(p, field); }

bool take_resolution_units(const DxfPair& p, std::uint8_t& field) {
    const auto v = p.value.as_i16();
    // The test runs on the full 16-bit value, before the narrowing: 258 would otherwise become 2
    // and pass as a known unit.
    if (!v || (*v != 0 && *v != 2 && *v != 5)) return false;
    return field = static_cast<std::uint8_t>(*v), true;
}

using IR = Rows<ImageDefinition>;
// The pixel size is one vector fed by two codes, 11 for x and 21 for y, so those rows go through
// nested rather than naming a plain member.
constexpr std::array kImageDefinitionRows{
    IR::at<&ImageDefinition::class_version, take_i32<std::uint32_t>>(90),
    IR::at<&ImageDefinition::file_path, take_text>(1),
    IR::at<&ImageDefinition::pixel_width, take_pixels>(10),
    IR::at<&ImageDefinition::pixel_height, take_pixels>(20),
    IR::with(11, nested<&ImageDefinition::pixel_size, &Vector2::x, take_real, ImageDefinition>),
    IR::with(21, nested<&ImageDefinition::pixel_size, &Vector2::y, take_real, ImageDefinition>),
    IR::at<&ImageDefinition::is_loaded, take_loaded>(280),
    IR::at<&ImageDefinition::resolution_units, take_resolution_units>(281),
};

ObjectResult read_image_definition(DxfPairReader& reader, RecordState& state) {
    return read_by_rows(reader, state, kImageDefinitionRows);
}

CoreResult read_image_definition_reactor(DxfObjectCall& call) {
    ImageDefinitionReactor r;
    auto st = read_object_record(call.reader, call.state, [&](const DxfPair& p) -> Result<bool> {
        if (p.code == 90) return take_i32(p, r.class_version), true;
        return false;
    });
    if (!st) return fail(st.error());
    return NonGraphicalObject(std::move(r));
}

// The underlay kind is the form of the row the name found (PDF, DWF, DGN).
CoreResult read_underlay_definition(DxfObjectCall& call) {
    UnderlayDefinition d;
    // Without a row the kind is 0. It is set before the record is read, and no pair changes it.
    d.kind = call.row ? call.row->form : 0;
    auto st = read_object_record(call.reader, call.state, [&](const DxfPair& p) -> Result<bool> {
        if (p.code == 1) return d.file_path = p.text, true;
        if (p.code == 2) return d.name = p.text, true;
        return false;
    });
    if (!st) return fail(st.error());
    return NonGraphicalObject(std::move(d));
}

// read_with_pairs adapts the readers that want just the pair reader and the state. The last two
// take the whole DxfObjectCall and stand here directly; the underlay reader needs it for call.row.
constexpr DxfKindReader kSmallObjectReaders[] = {
    {ObjectKind::Scale, read_with_pairs<read_scale>},
    {ObjectKind::DbColor, read_with_pairs<read_db_color>},
    {ObjectKind::PlaceHolder, read_with_pairs<read_placeholder>},
    {ObjectKind::SortEntitiesTable, read_with_pairs<read_sort_entities_table>},
    {ObjectKind::RasterVariables, read_with_pairs<read_raster_variables>},
    {ObjectKind::WipeoutVariables, read_with_pairs<read_wipeout_variables>},
    {ObjectKind::ImageDefinition, read_with_pairs<read_image_definition>},
    {ObjectKind::ImageDefinitionReactor, read_image_definition_reactor},
    {ObjectKind::UnderlayDefinition, read_underlay_definition},
};

}  // namespace
}  // namespace dxf_small_objects

// The span points at a constant array with static storage, so callers may keep it for the whole
// run.
std::span<const DxfKindReader> small_object_readers() { return dxf_small_objects::kSmallObjectReaders; }

}  // namespace tessark
