/*
 * Recovers hatch gradients and MText background fills that a drawing carries only as extended
 * data, and writes them into the entity fields. Both fix functions work in two passes: a collect
 * step turns each matching entity into a small fix record keyed by handle, then a second loop
 * looks the entity up again and applies the record. The collect steps change nothing and return no
 * fix when a needed piece is absent. An entity that already has a gradient or non-zero background
 * flags is passed over, so a second run leaves the first run's results alone.
 */
#include "io/dwg/post_read_fixups.hpp"

#include <array>
#include <string_view>
#include <vector>

#include "document/table.hpp"
#include "entities/entity.hpp"
#include "io/dwg/container/file_header_ac18.hpp"

namespace tessark {

namespace {

// Folds only A to Z, so the result does not depend on the locale and bytes above 127 must match
// exactly.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The first record with a matching name wins. The pointer refers into the entity's own extended
// data, so it is good only while that data is unchanged.
const XDataRecord* find_xdata(const EntityCommon& common, std::string_view app) {
    for (const XDataRecord& r : common.xdata())
        if (equals_ignoring_ascii_case(r.application, app)) return &r;
    return nullptr;
}

// Accepts null so that a find_xdata result can be passed straight in. Values of other types are
// skipped until the first 16-bit one, of which only the low byte counts: 257 (0x0101) gives 1.
std::optional<std::uint8_t> first_int16_low_byte(const XDataRecord* record) {
    if (record == nullptr) return std::nullopt;
    for (const XDataValue& v : record->values)
        if (const std::int16_t* i = v.as_int16(); i && v.tag == XDataValue::Tag::Integer16)
            return static_cast<std::uint8_t>(static_cast<std::uint16_t>(*i) & 0xFFu);
    return std::nullopt;
}

// An XRecord's data bytes, where the record keeps them; the gradient name
// then comes from the round-trip record's text.
template <typename X>
concept XRecordWithData = requires(const X x) {
    { x.data } -> std::convertible_to<std::span<const std::uint8_t>>;
};

Color gradient_color(std::uint8_t n) { return n == 0 ? Color::by_block() : Color::index(n); }

std::string gradient_name_of_object(const Document& doc, Handle handle) {
    const auto it = doc.objects.find(handle);
    if (it == doc.objects.end()) return "LINEAR";
    const XRecord* x = it->second.get_if<XRecord>();
    if (x == nullptr) return "LINEAR";
    // The generic lambda makes the record's type dependent, so the branch that `if constexpr`
    // rejects is discarded. In a plain function both branches would have to compile, even for an
    // XRecord without `data`.
    return [](const auto* record) -> std::string {
        if constexpr (XRecordWithData<std::remove_cvref_t<decltype(*record)>>) return gradient_name_from_bytes(record->data);
        else return "LINEAR";
    }(x);
}

}  // namespace

std::string gradient_name_from_bytes(std::span<const std::uint8_t> data) {
    std::string text(data.size(), ' ');
    for (std::size_t i = 0; i < data.size(); ++i) {
        const std::uint8_t b = data[i];
        text[i] = (b >= 0x20 && b <= 0x7E) ? static_cast<char>(b) : ' ';
    }
    text = to_upper_ascii(text);
    // The order matters because some names contain others: "HEMISPHERICAL" contains "SPHERICAL",
    // and the INV names contain their plain forms. A longer name has to be tried before the one
    // inside it.
    static constexpr std::array<std::string_view, 9> kByContainment = {
        "INVHEMISPHERICAL", "HEMISPHERICAL", "INVSPHERICAL", "SPHERICAL", "INVCURVED",
        "CURVED",           "INVCYLINDER",   "CYLINDER",     "LINEAR"};
    for (std::string_view name : kByContainment)
        if (text.find(name) != std::string::npos) return std::string(name);
    static constexpr std::array<std::string_view, 9> kByNumber = {
        "LINEAR", "CYLINDER", "INVCYLINDER", "SPHERICAL", "HEMISPHERICAL", "CURVED", "INVSPHERICAL", "INVHEMISPHERICAL",
        "INVCURVED"};
    // Reached only when no name was found in the text. The first four bytes are then taken as a
    // number: 7E 00 00 00 is 126, which picks entry 3, "SPHERICAL". The size test keeps the load
    // inside the data.
    if (data.size() >= 4) {
        const std::uint32_t n = load_u32_le(data.data());
        if (n >= 123 && n <= 131) return std::string(kByNumber[n - 123]);
    }
    return "LINEAR";
}

std::optional<HatchGradientFix> collect_hatch_gradient(bool is_gradient, bool solid_fill, const EntityCommon& common,
                                                       const Document& doc) {
    if (is_gradient || !solid_fill || common.xdata().empty()) return std::nullopt;
    const auto color1 = first_int16_low_byte(find_xdata(common, "gradientcolor1aci"));
    const auto color2 = first_int16_low_byte(find_xdata(common, "gradientcolor2aci"));
    if (!color2 || !color1) return std::nullopt;
    if (!common.xdictionary) return std::nullopt;
    const auto dict_it = doc.objects.find(*common.xdictionary);
    if (dict_it == doc.objects.end()) return std::nullopt;
    const Dictionary* dict = dict_it->second.get_if<Dictionary>();
    if (dict == nullptr) return std::nullopt;
    constexpr std::string_view kEntry = "acad_xrec_roundtrip";
    for (const DictionaryEntry& e : dict->entries) {
        // Only the start of the entry name is compared, so a name with a suffix matches too. The
        // first match ends the search, even if its handle leads to no XRecord; the name is then
        // "LINEAR".
        if (e.name.size() < kEntry.size() ||
            !equals_ignoring_ascii_case(std::string_view(e.name).substr(0, kEntry.size()), kEntry))
            continue;
        return HatchGradientFix{common.handle, *color1, *color2, gradient_name_of_object(doc, e.handle)};
    }
    return std::nullopt;
}

// The top byte selects the form and the low bytes hold the value: 0xC3000007 is index 7, while
// 0xC2FF8000 falls to the default and gives RGB 255, 128, 0.
Color background_color_from_word(std::uint32_t v) {
    switch (v >> 24) {
        case 0xC0: return Color::by_layer();
        case 0xC1: return Color::by_block();
        case 0xC3: {
            const auto index = static_cast<std::uint8_t>(v & 0xFFu);
            return index == 0 ? Color::by_block() : Color::index(index);
        }
        default:
            return Color::rgb(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                              static_cast<std::uint8_t>(v));
    }
}

std::optional<MTextBackgroundFix> collect_mtext_background(std::int32_t background_flags, const EntityCommon& common) {
    if (background_flags != 0 || common.xdata().empty()) return std::nullopt;
    const XDataRecord* acad = find_xdata(common, "ACAD");
    if (acad == nullptr) return std::nullopt;
    const std::vector<XDataValue>& values = acad->values;
    std::size_t marker = values.size();
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string* s = values[i].as_text();
        if (values[i].tag == XDataValue::Tag::String && s && *s == "ACAD_MTEXT_BBRT") {
            marker = i;
            break;
        }
    }
    // An index equal to the size means that no marker was found. At least one code and value pair
    // must follow it.
    if (marker == values.size() || values.size() - marker - 1 < 2) return std::nullopt;
    MTextBackgroundFix fix;
    fix.handle = common.handle;
    std::size_t i = marker + 1;
    // A 16-bit code takes the next value with it, even when the code is unknown or the value has
    // the wrong type, so a value is not mistaken for a code. Anything else advances by one. Since
    // `i` moves by two only when two values remain, it cannot pass the size and the unsigned
    // subtraction cannot wrap.
    while (values.size() - i >= 2) {
        const XDataValue& v = values[i];
        if (v.tag == XDataValue::Tag::Integer16 && v.as_int16()) {
            const std::int16_t code = *v.as_int16();
            const XDataValue& value = values[i + 1];
            const std::int32_t* i32 = value.tag == XDataValue::Tag::Integer32 ? value.as_int32() : nullptr;
            if (code == 46 && value.tag == XDataValue::Tag::Real && value.as_real()) fix.scale = *value.as_real();
            else if (code == 64 && i32) fix.color = background_color_from_word(static_cast<std::uint32_t>(*i32));
            else if (code == 91 && i32) fix.flags = *i32;
            else if (code == 442 && i32) fix.transparency = *i32;
            i += 2;
            continue;
        }
        if (v.tag == XDataValue::Tag::String && v.as_text() && *v.as_text() == "ACAD_MTEXT_BERT") break;
        ++i;
    }
    // Flags stay 0 when code 91 is absent or stores 0; scale or colour alone make no fix.
    if (fix.flags == 0) return std::nullopt;
    return fix;
}

void fix_hatch_gradient_colors(Document& doc) {
    std::vector<HatchGradientFix> fixes;
    for (const SharedEntity& e : doc.entities) {
        const Hatch* hatch = e->get_if<Hatch>();
        if (hatch == nullptr) continue;
        if (auto fix = collect_hatch_gradient(hatch->is_gradient, hatch->solid_fill, hatch->common, doc))
            fixes.push_back(std::move(*fix));
    }
    // Handles are resolved afresh here, and one that no longer leads to a hatch is skipped. Equal
    // colours, say 7 and 7, mark a single-colour gradient but still fill both stops.
    for (HatchGradientFix& fix : fixes) {
        EntityType* e = get_entity_mut(doc, fix.handle);
        Hatch* hatch = e ? e->get_if<Hatch>() : nullptr;
        if (hatch == nullptr) continue;
        hatch->is_gradient = true;
        hatch->single_color_gradient = fix.color1 == fix.color2;
        hatch->gradient_colors = {GradientColor{0.0, gradient_color(fix.color1)},
                                  GradientColor{1.0, gradient_color(fix.color2)}};
        hatch->gradient_name = std::move(fix.name);
    }
}

void fix_mtext_background(Document& doc) {
    std::vector<MTextBackgroundFix> fixes;
    for (const SharedEntity& e : doc.entities) {
        const MText* mtext = e->get_if<MText>();
        if (mtext == nullptr) continue;
        if (auto fix = collect_mtext_background(mtext->background_flags, mtext->common)) fixes.push_back(*fix);
    }
    for (const MTextBackgroundFix& fix : fixes) {
        EntityType* e = get_entity_mut(doc, fix.handle);
        MText* mtext = e ? e->get_if<MText>() : nullptr;
        if (mtext == nullptr) continue;
        // All four fields are overwritten, so a code absent from the extended data leaves the
        // fix's default, such as scale 1.0.
        mtext->background_flags = fix.flags;
        mtext->background_scale = fix.scale;
        mtext->background_color = fix.color;
        mtext->background_transparency = fix.transparency;
    }
}

}  // namespace tessark
