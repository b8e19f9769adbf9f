// The HEADER section: one table of variable name -> header field and the
// rule by which its value pair is taken.
#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "document/dimension_variables.hpp"
#include "document/handle.hpp"
#include "document/notifications.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "io/dxf/reader/loop/record_codes.hpp"

namespace tessark {

namespace {

using H = HeaderVariables;

// A flag byte that becomes 1 when the value's integer is exactly 1 and 0 for anything else, so 2
// gives 0. It holds the same member pointer type as BoolFlag; two distinct wrapper types let
// std::visit tell the two reading rules apart.
struct IntFlag {
    std::uint8_t H::*field;
};
// A flag byte taken from the value's boolean reading instead of from the integer 1.
struct BoolFlag {
    std::uint8_t H::*field;
};
// Marks a known variable whose one value pair is consumed and stored nowhere. It is also left out
// of dxf_header_variable_values.
struct Ignored {};
// Variables that need more than a plain store: a range limit, a conversion, or a change to the
// document version or the reader's encoding. A new enumerator needs a case both in apply_special
// and in the switch of dxf_header_variable_values.
enum class Special { AcadVer, CodePage, HandSeed, SkPoly, SkTolerance, CelWeight };

// A character (the decimal separator) is read from its 16-bit code.
using Rule = std::variant<std::string H::*, std::int16_t H::*, std::int32_t H::*, std::uint64_t H::*, double H::*,
                          IntFlag, BoolFlag, Color H::*, char32_t H::*, Vector3 H::*, Vector2 H::*, Ignored, Special>;

// The name is a view and owns no text. In kVariables it points at a string literal, in the
// dimension table at a string that the table itself holds.
struct Variable {
    std::string_view name;
    Rule rule;
};

// One token gives both the file's name and the field, and the field's type picks the rule:
// V(LTSCALE) yields "$LTSCALE" with the rule for reals. A byte field matches no rule by itself, so
// it has to go through FI or FB, which say how the flag is read.
#define V(n) Variable{"$" #n, &H::n}
#define FI(n) Variable{"$" #n, IntFlag{&H::n}}
#define FB(n) Variable{"$" #n, BoolFlag{&H::n}}

// The variables other than the dimension variables, which come from the
// table of dimension variables (see dimension_header_variables).
const Variable kVariables[] = {
    // Texts.
    V(CANNOSCALE), V(CELTYPE), V(CLAYER), V(CMLEADERSTYLE), V(CMLSTYLE), V(CTABLESTYLE), V(FINGERPRINTGUID),
    V(HYPERLINKBASE), V(LASTSAVEDBY), V(MENU), V(PROJECTNAME), V(PUCSNAME), V(STYLESHEET), V(TEXTSTYLE),
    V(UCSBASE), V(UCSNAME), V(VERSIONGUID),
    // 16-bit integers.
    V(ANGDIR), V(ATTMODE), V(AUNITS), V(AUPREC), V(CEPSNTYPE), V(CMLJUST), V(COORDS), V(DRAGMODE), V(ENDCAPS),
    V(HALOGAP), V(HIDETEXT), V(INDEXCTL), V(INSUNITS), V(INTERSECTIONCOLOR), V(INTERSECTIONDISPLAY), V(ISOLINES),
    V(JOINSTYLE), V(LOFTNORMALS), V(LOFTPARAM), V(LUNITS), V(LUPREC), V(MAXACTVP), V(MEASUREMENT), V(OBSCOLOR),
    V(OBSLTYPE), V(PDMODE), V(PICKSTYLE), V(PROXYGRAPHICS), V(PUCSORTHOVIEW), V(SHADEDGE), V(SHADEDIF), V(SORTENTS),
    V(SPLINESEGS), V(SPLINETYPE), V(SURFTAB1), V(SURFTAB2), V(SURFTYPE), V(SURFU), V(SURFV), V(TEXTQLTY),
    V(TREEDEPTH), V(UCSORTHOVIEW), V(USERI1), V(USERI2), V(USERI3), V(USERI4), V(USERI5), V(XCLIPFRAME),
    // 32- and 64-bit integers.
    V(OSMODE), V(TIMEZONE), V(REQUIREDVERSIONS),
    // Reals; dates stay the reals of the file.
    V(ANGBASE), V(CAMERAHEIGHT), V(CANNOSCALEVALUE), V(CELTSCALE), V(CHAMFERA), V(CHAMFERB), V(CHAMFERC),
    V(CHAMFERD), V(CMLSCALE), V(ELEVATION), V(FACETRES), V(FILLETRAD), V(LATITUDE), V(LENSLENGTH), V(LOFTANG1),
    V(LOFTANG2), V(LOFTMAG1), V(LOFTMAG2), V(LONGITUDE), V(LTSCALE), V(NORTHDIRECTION), V(PDSIZE), V(PELEVATION),
    V(PLINEWID), V(PSVPSCALE), V(SHADOWPLANELOCATION), V(SKETCHINC), V(STEPSIZE), V(STEPSPERSEC), V(TDCREATE),
    V(TDINDWG), V(TDUPDATE), V(TDUSRTIMER), V(TEXTSIZE), V(THICKNESS), V(TRACEWID), V(USERR1), V(USERR2), V(USERR3),
    V(USERR4), V(USERR5), V(VIEWTWIST),
    // Flags: from the integer 1, or from a boolean.
    FI(ATTDIA), FI(ATTREQ), FI(BLIPMODE), FI(DELOBJ), FI(DISPSILH), FI(FILLMODE), FI(LIMCHECK), FI(MIRRTEXT),
    FI(ORTHOMODE), FI(PLIMCHECK), FI(PLINEGEN), FI(PSLTSCALE), FI(QTEXTMODE), FI(REGENMODE), FI(SPLFRAME),
    FI(TILEMODE), FI(USRTIMER), FI(VISRETAIN), FI(WORLDVIEW),
    FB(CAMERADISPLAY), FB(EXTNAMES), FB(LWDISPLAY), FB(OLESTARTUP), FB(PSTYLEMODE), FB(XEDIT),
    // Colours and points.
    V(CECOLOR),
    V(EXTMAX), V(EXTMIN), V(INSBASE), V(PEXTMAX), V(PEXTMIN), V(PINSBASE), V(PUCSORG), V(PUCSXDIR), V(PUCSYDIR),
    V(UCSORG), V(UCSXDIR), V(UCSYDIR),
    V(LIMMAX), V(LIMMIN), V(PLIMMAX), V(PLIMMIN),
    // Read and dropped.
    Variable{"$ACADMAINTVER", Ignored{}}, Variable{"$TDUCREATE", Ignored{}}, Variable{"$TDUUPDATE", Ignored{}},
    // One by one.
    Variable{"$ACADVER", Special::AcadVer}, Variable{"$DWGCODEPAGE", Special::CodePage},
    Variable{"$HANDSEED", Special::HandSeed}, Variable{"$SKPOLY", Special::SkPoly},
    Variable{"$SKTOLERANCE", Special::SkTolerance}, Variable{"$CELWEIGHT", Special::CelWeight},
};

#undef V
#undef FI
#undef FB

// The header variables of the dimension variables: "$" and the name, with
// the rule of the header field's type (a flag from the integer 1).
struct DimensionHeaderVariables {
    // Owns the text that the name views in variables point into, so it must live as long as they
    // do and must not change once it is filled.
    std::vector<std::string> names;
    // Follows the order of dimension_variables(), without those that have no header field.
    std::vector<Variable> variables;

    DimensionHeaderVariables() {
        const auto all = dimension_variables();
        // Room for every name is needed before the first view is taken. If the vector grew later,
        // its strings would move, and a short string keeps its characters inside itself, so
        // earlier views would dangle.
        names.reserve(all.size());
        variables.reserve(all.size());
        for (const DimensionVariable& d : all) {
            // The type of the member pointer held in d.header selects the rule at compile time,
            // just as the V macro does for the other table.
            std::optional<Rule> rule = std::visit(
                [](auto field) -> std::optional<Rule> {
                    using F = decltype(field);
                    // A dimension variable without a header field gets no entry here, so the
                    // header reader treats its name as unknown and skips its values.
                    if constexpr (std::is_same_v<F, std::monostate>) return std::nullopt;
                    else if constexpr (std::is_same_v<F, std::uint8_t H::*>) return Rule(IntFlag{field});
                    else return Rule(field);
                },
                d.header);
            if (!rule) continue;
            // The string goes into names first, because the view on the next line has to refer to
            // the stored copy and not to a temporary.
            names.push_back("$" + std::string(d.name));
            variables.push_back(Variable{names.back(), *rule});
        }
    }
};

const std::vector<Variable>& dimension_header_variables() {
    // Built on the first call and kept until the program ends, so pointers to its entries, as
    // find_variable returns them, stay valid.
    static const DimensionHeaderVariables table;
    return table.variables;
}

const Variable* find_variable(std::string_view name) {
    // Names are compared exactly, case included. The prefix test spares other names the search of
    // the dimension table; a "$DIM" name not found there still goes on to kVariables.
    if (name.starts_with("$DIM"))
        for (const Variable& v : dimension_header_variables())
            if (v.name == name) return &v;
    for (const Variable& v : kVariables)
        if (v.name == name) return &v;
    // Null tells the caller to skip the variable with all its values.
    return nullptr;
}

// Up to three coordinate pairs, assigned by code; a pair that is no
// coordinate is pushed back and ends the point.
Status read_header_point3(DxfPairReader& reader, Vector3& point) {
    // The loop runs at most three times, so further coordinates are left to the caller. A
    // coordinate that is missing or does not read as a number keeps the value the point had
    // before.
    for (int i = 0; i < 3; ++i) {
        auto p = reader.read_pair();
        if (!p) return fail(p.error());
        if (!*p) continue;
        // The remainder puts codes such as 10, 110 and 210 on the same axis: 10 to 19 is x, 20 to
        // 29 is y and 30 to 39 is z.
        const std::int32_t r = (*p)->code % 100;
        if (r < 10 || r > 39) {
            // With only x and y given, the third pair is usually the next variable's name with
            // code 9. Pushing it back lets read_dxf_header find that variable.
            reader.push_back(std::move(**p));
            return {};
        }
        if (const auto d = (*p)->value.as_double()) (r < 20 ? point.x : r < 30 ? point.y : point.z) = *d;
    }
    return {};
}

// Two pairs, whatever they are.
Status read_header_point2(DxfPairReader& reader, Vector2& point) {
    for (int i = 0; i < 2; ++i) {
        auto p = reader.read_pair();
        if (!p) return fail(p.error());
        if (!*p) continue;
        // The code decides the axis, not the order of the pairs: 10 sets x and 20 sets y,
        // whichever comes first.
        if (const auto d = (*p)->value.as_double()) ((*p)->code % 100 >= 20 ? point.y : point.x) = *d;
    }
    return {};
}

// Takes the one value pair already read for the variable. The reader is passed along because the
// version and code page variables change how later texts are decoded.
void apply_special(Special s, const DxfPair& pair, DxfPairReader& reader, Document& doc) {
    H& h = doc.header;
    switch (s) {
        case Special::AcadVer: {
            // The result is a raw byte that may be the marker for no version, so it is tested
            // before the cast to the enumeration.
            const std::uint8_t v = parse_dwg_version(pair.text);
            doc.version = v == kNoDwgVersion ? DwgVersion::Unknown : static_cast<DwgVersion>(v);
            // From AC1021 on, texts are UTF-8.
            if (doc.version >= DwgVersion::AC1021) reader.set_encoding(platform::Encoding::Utf8);
            break;
        }
        // From AC1021 on, UTF-8 holds in either order of the two variables: a version read first
        // bars the change here, and one read afterwards overrides it. The name itself is stored in
        // every case.
        case Special::CodePage:
            h.DWGCODEPAGE = pair.text;
            // A name that denotes UTF-8 leaves the encoding as it is.
            if (doc.version < DwgVersion::AC1021)
                if (const auto enc = encoding_for_code_page_name(h.DWGCODEPAGE)) reader.set_encoding(*enc);
            break;
        // A text that is no hexadecimal handle, or a seed past the limit, leaves HANDSEED at its
        // earlier value.
        case Special::HandSeed:
            if (const auto seed = parse_untrimmed_hex_handle(pair.text)) {
                // A seed at or past the map's limit leaves no handle below it
                // to give out: the records' handles set the seed instead.
                if (is_damaged_handle(*seed))
                    push_notification(doc.notifications, NotificationKind::Error,
                                      "Header: the handle seed " + hex_form(*seed) +
                                          " lies past the handles a DWG file holds; the records' handles set it");
                else
                    h.HANDSEED = *seed;
            }
            break;
        case Special::SkPoly:
            // Limits the value to 0 through 2, so -1 becomes 0 and 5 becomes 2.
            if (const auto v = pair.value.as_i16()) h.SKPOLY = std::clamp<std::int16_t>(*v, 0, 2);
            break;
        case Special::SkTolerance:
            // Limits the value to 0 through 1, so 1.7 becomes 1. The finite test has to come
            // first, since std::clamp hands a NaN back unchanged; NaN and the infinities become
            // 0.5.
            if (const auto d = pair.value.as_double()) h.SKTOLERANCE = std::isfinite(*d) ? std::clamp(*d, 0.0, 1.0) : 0.5;
            break;
        case Special::CelWeight:
            // The DXF number (-1 ByLayer, -2 ByBlock, -3 Default, else
            // hundredths of a millimetre) is held as the DWG line-weight index
            // that a DWG header carries, so that ByLayer is written as ByLayer.
            if (const auto v = pair.value.as_i16()) h.CELWEIGHT = lineweight_to_dwg_index(lineweight_from_number(*v));
            break;
    }
}

// A real as its shortest text that reads back to the same value.
std::string real_text(double d) {
    // The shortest form of a double takes at most 24 characters, so the buffer suffices and the
    // error code needs no check. std::to_chars writes no terminating zero, hence the string is
    // built from the end pointer.
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

// Coordinates are joined by commas without spaces: (1, 2.5, 0) gives "1,2.5,0".
std::string point_text(const Vector3& p) { return real_text(p.x) + "," + real_text(p.y) + "," + real_text(p.z); }
std::string point_text(const Vector2& p) { return real_text(p.x) + "," + real_text(p.y); }

std::string color_text(const Color& c) {
    // The prefix keeps a true colour apart from a colour number with the same digits.
    if (c.is_rgb()) return "rgb " + std::to_string(c.rgb_value());
    return std::to_string(c.colour_number());
}

}  // namespace

// Looks for name pairs (code 9) and lets each variable's rule decide how many pairs follow. Both
// ENDSEC and the end of the input count as success. On a read error the variables already taken
// stay in the document, and a variable given twice keeps what the later one stores.
Status read_dxf_header(DxfPairReader& reader, Document& doc) {
    H& h = doc.header;
    for (;;) {
        auto p = reader.read_pair();
        if (!p) return fail(p.error());
        if (!*p) return {};
        const DxfPair& name_pair = **p;
        if (name_pair.code == 0) {
            if (name_pair.text == "ENDSEC") return {};
            continue;
        }
        // Pairs left over after a variable's value, such as a fourth coordinate, are passed over
        // here until the next name.
        if (name_pair.code != 9) continue;
        const Variable* var = find_variable(name_pair.text);
        if (!var) {
            // An unknown variable is skipped with its values.
            for (;;) {
                auto q = reader.read_pair();
                if (!q) return fail(q.error());
                if (!*q) break;
                if ((*q)->code == 0 || (*q)->code == 9) {
                    // The pair that ends the skipped values is itself a name or a record start, so
                    // it goes back for the outer loop to handle.
                    reader.push_back(std::move(**q));
                    break;
                }
            }
            continue;
        }
        // Points are handled before the single read below because their functions read the
        // coordinate pairs themselves; otherwise x would already be consumed. In h.**f the first
        // star reaches the stored member pointer and the second applies it to h.
        if (const auto* f = std::get_if<Vector3 H::*>(&var->rule)) {
            if (auto st = read_header_point3(reader, h.**f); !st) return st;
            continue;
        }
        if (const auto* f = std::get_if<Vector2 H::*>(&var->rule)) {
            if (auto st = read_header_point2(reader, h.**f); !st) return st;
            continue;
        }
        auto q = reader.read_pair();
        if (!q) return fail(q.error());
        if (!*q) continue;
        const DxfPair& value = **q;
        const DxfValue& v = value.value;
        // Dispatches on the rule's type. A number or colour that does not convert leaves the field
        // as it was. Ignored matches no branch and so stores nothing; a new kind of rule without a
        // branch would be dropped just as silently.
        std::visit(
            [&](const auto& rule) {
                using R = std::decay_t<decltype(rule)>;
                if constexpr (std::is_same_v<R, std::string H::*>) {
                    h.*rule = value.text;
                } else if constexpr (std::is_same_v<R, std::int16_t H::*>) {
                    if (const auto i = v.as_i16()) h.*rule = *i;
                } else if constexpr (std::is_same_v<R, std::int32_t H::*>) {
                    if (const auto i = v.as_i32()) h.*rule = *i;
                } else if constexpr (std::is_same_v<R, std::uint64_t H::*>) {
                    if (const auto i = v.as_int()) h.*rule = static_cast<std::uint64_t>(*i);
                } else if constexpr (std::is_same_v<R, double H::*>) {
                    if (const auto d = v.as_double()) h.*rule = *d;
                } else if constexpr (std::is_same_v<R, IntFlag>) {
                    // An empty optional compares unequal to 1, so a value that is no integer
                    // clears the flag instead of keeping its earlier state.
                    h.*(rule.field) = v.as_int() == 1 ? 1 : 0;
                } else if constexpr (std::is_same_v<R, BoolFlag>) {
                    // As with IntFlag, a value without a boolean reading sets the flag to 0.
                    h.*(rule.field) = v.as_bool() == true ? 1 : 0;
                } else if constexpr (std::is_same_v<R, Color H::*>) {
                    if (const auto i = v.as_i16()) h.*rule = color_from_index(*i);
                } else if constexpr (std::is_same_v<R, char32_t H::*>) {
                    // Narrowing to a byte first keeps only the low eight bits and prevents sign
                    // extension: 44 gives the comma, and -1 gives 255 instead of a huge code.
                    if (const auto i = v.as_i16()) h.*rule = static_cast<char32_t>(static_cast<std::uint8_t>(*i));
                } else if constexpr (std::is_same_v<R, Special>) {
                    apply_special(rule, value, reader, doc);
                }
            },
            var->rule);
    }
}

}  // namespace tessark

namespace tessark {

// Lists the header fields as name and text, first in the order of kVariables, then the dimension
// variables. The names view storage that lasts as long as the program, while the texts are copies,
// so the result does not depend on h afterwards.
std::vector<std::pair<std::string_view, std::string>> dxf_header_variable_values(const HeaderVariables& h) {
    std::vector<std::pair<std::string_view, std::string>> out;
    // Gathers pointers into the two static tables so that one loop serves both.
    std::vector<const Variable*> all;
    for (const Variable& var : kVariables) all.push_back(&var);
    for (const Variable& var : dimension_header_variables()) all.push_back(&var);
    out.reserve(all.size());
    for (const Variable* each : all) {
        const Variable& var = *each;
        // An empty result means the variable has no text to report and is left out of the list.
        std::optional<std::string> text = std::visit(
            [&](const auto& rule) -> std::optional<std::string> {
                using R = std::decay_t<decltype(rule)>;
                if constexpr (std::is_same_v<R, std::string H::*>) return h.*rule;
                else if constexpr (std::is_same_v<R, double H::*>) return real_text(h.*rule);
                else if constexpr (std::is_same_v<R, std::int16_t H::*> || std::is_same_v<R, std::int32_t H::*> ||
                                   std::is_same_v<R, std::uint64_t H::*>)
                    return std::to_string(h.*rule);
                else if constexpr (std::is_same_v<R, IntFlag> || std::is_same_v<R, BoolFlag>)
                    return std::to_string(h.*(rule.field));
                else if constexpr (std::is_same_v<R, Color H::*>) return color_text(h.*rule);
                else if constexpr (std::is_same_v<R, char32_t H::*>)
                    return std::to_string(static_cast<std::uint32_t>(h.*rule));
                else if constexpr (std::is_same_v<R, Vector3 H::*> || std::is_same_v<R, Vector2 H::*>)
                    return point_text(h.*rule);
                else if constexpr (std::is_same_v<R, Special>) {
                    switch (rule) {
                        case Special::CodePage: return h.DWGCODEPAGE;
                        // Written in decimal, unlike the hexadecimal form in the file: a seed read
                        // as 1F comes out as "31".
                        case Special::HandSeed: return std::to_string(h.HANDSEED);
                        case Special::SkPoly: return std::to_string(h.SKPOLY);
                        case Special::SkTolerance: return real_text(h.SKTOLERANCE);
                        // This is the stored DWG line-weight index, not the number the DXF file
                        // gave.
                        case Special::CelWeight: return std::to_string(h.CELWEIGHT);
                        case Special::AcadVer: return std::nullopt;  // the document's version
                    }
                    return std::nullopt;
                } else {
                    return std::nullopt;  // read and dropped
                }
            },
            var.rule);
        if (text) out.emplace_back(var.name, std::move(*text));
    }
    return out;
}

}  // namespace tessark
