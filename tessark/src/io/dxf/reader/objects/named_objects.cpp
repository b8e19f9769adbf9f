// The objects named by their class: sun, render settings, backgrounds,
// point clouds, view representations, data tables, section styles and the
// like, read into the named-object kinds.
//
// An object's pairs go into a GroupBag as the record loop reads them (the
// loop keeps the handle, the owner, the reactors and the extension
// dictionary); the kind chosen by the record name then takes its values out
// of the bag. Values no kind asks for are counted in one notice per object.
#include <string>
#include <vector>

#include "classes/class_collection.hpp"
#include "document/table.hpp"
#include "io/dwg/records/objects/object_families.hpp"
#include "io/dxf/reader/objects/named/named_object_takes.hpp"
#include "io/dxf/reader/objects/object_readers.hpp"

namespace tessark {

namespace {

// The kind readers of every family, joined once.
const std::vector<NamedKindReader>& named_kind_readers() {
    static const std::vector<NamedKindReader> all = [] {
        std::vector<NamedKindReader> out;
        for (const auto part : {named_render_kind_readers(), named_data_kind_readers(), named_view_kind_readers(),
                                named_point_cloud_kind_readers(), named_view_rep_kind_readers(), named_sun_kind_readers()})
            out.insert(out.end(), part.begin(), part.end());
        return out;
    }();
    return all;
}

// The reader of the family row a record's name found.
const NamedKindReader* named_kind_reader_of(std::size_t member) {
    const auto rows = named_object_rows();
    if (member >= rows.size()) return nullptr;
    for (const NamedKindReader& r : named_kind_readers())
        if (r.alternative == rows[member].alternative) return &r;
    return nullptr;
}

// The text a value is kept under: numbers and handles trimmed, texts as
// read.
std::string bag_value_text(const DxfPair& p) {
    const GroupValueType t = group_code_value_type(p.code);
    if (t == GroupValueType::String || t == GroupValueType::Unknown) return p.text;
    return std::string(trim_unicode_space(p.text));
}

// A handle as DXF files write it.
std::string named_object_handle_text(Handle h) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    do {
        out.insert(out.begin(), kDigits[h & 0xF]);
        h >>= 4;
    } while (h != 0);
    return out;
}

Result<NonGraphicalObject> read_misc_object(DxfObjectCall& call) {
    const std::string upper = to_upper_ascii(call.name);
    const NamedKindReader* kind_reader = named_kind_reader_of(call.member);
    GroupBag bag;
    RecordState& state = call.state;
    auto collect = [&](const DxfPair& p) -> Result<bool> {
        if (p.code == 100) return true;  // the loop keeps it as the current marker
        if (left_to_record_loop(p, state)) return false;
        bag.insert_group_value(state.marker, p.code, bag_value_text(p));
        return true;
    };
    if (auto st = read_object_record(call.reader, state, collect); !st) return fail(st.error());
    NamedObject o;
    if (kind_reader) o.kind = kind_reader->read(bag);
    if (const auto* style = std::get_if<SectionViewStyle>(&o.kind))
        call.doc.section_view_settings = section_view_settings_of(*style);
    const std::uint8_t index = static_cast<std::uint8_t>(o.kind.index());
    if (upper != named_object_dxf_name(index)) o.class_name = upper;
    if (const std::size_t left = bag.value_count(); left > 0)
        push_notification(call.doc.notifications, NotificationKind::Info,
                          upper + " " + (state.handle ? named_object_handle_text(*state.handle) : std::string("(no handle)")) +
                              ": " + std::to_string(left) + (left == 1 ? " value" : " values") +
                              " not read by its kind were dropped");
    return NonGraphicalObject(std::move(o));
}

}  // namespace

SectionViewSettings section_view_settings_of(const SectionViewStyle& s) {
    SectionViewSettings out;
    out.identifier_height = s.identifier_height;
    out.arrow_symbol_size = s.arrow_symbol_size;
    out.arrow_symbol_extension_length = s.arrow_symbol_extension_length;
    out.identifier_offset = s.identifier_offset;
    out.bend_line_length = s.bend_line_length;
    out.end_line_length = s.end_line_length;
    out.arrow_start_symbol = s.arrow_start_symbol;
    out.arrow_end_symbol = s.arrow_end_symbol;
    out.default_arrows = s.arrow_start_symbol == 0 && s.arrow_end_symbol == 0;
    out.identifier_position = s.identifier_position;
    out.arrow_position = s.arrow_position;
    out.flag_bit_1 = (s.flags >> 1 & 1) != 0;
    out.flag_bit_3 = (s.flags >> 3 & 1) != 0;
    out.flag_bit_5 = (s.flags >> 5 & 1) != 0;
    return out;
}

DxfObjectReaderFn named_object_reader() { return read_misc_object; }

}  // namespace tessark
