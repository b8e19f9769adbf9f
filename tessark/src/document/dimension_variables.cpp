/*
 * Holds one constant table that ties each dimension variable's name to its DIMSTYLE group code and
 * to the members that store it in a style and in the header. The members are kept as pointers to
 * members, so a reader can find a row by name or by code and then write to whichever object it is
 * filling. The name lookup is a binary search, so a new row must go in at its sorted place; the
 * code lookup scans the rows in order.
 */
#include "document/dimension_variables.hpp"

#include <algorithm>

namespace tessark {

namespace {

using S = DimStyle;
using H = HeaderVariables;

// name, DIMSTYLE code, style field, header field. A flag of a style is read
// from a 16-bit integer, except at the boolean codes 290 to 299. $DIMFIT sets the header's
// DIMATFIT: a header of the newer layouts holds the fit only as DIMATFIT.
const DimensionVariable kVariables[] = {
    {"DIMADEC", 179, &S::DIMADEC, &H::DIMADEC},
    {"DIMALT", 170, &S::DIMALT, &H::DIMALT},
    {"DIMALTD", 171, &S::DIMALTD, &H::DIMALTD},
    {"DIMALTF", 143, &S::DIMALTF, &H::DIMALTF},
    {"DIMALTRND", 148, &S::DIMALTRND, &H::DIMALTRND},
    {"DIMALTTD", 274, &S::DIMALTTD, &H::DIMALTTD},
    {"DIMALTTZ", 286, &S::DIMALTTZ, &H::DIMALTTZ},
    {"DIMALTU", 273, &S::DIMALTU, &H::DIMALTU},
    {"DIMALTZ", 285, &S::DIMALTZ, &H::DIMALTZ},
    {"DIMAPOST", 4, &S::DIMAPOST, &H::DIMAPOST},
    {"DIMASO", 0, {}, &H::DIMASO},
    {"DIMASSOC", 0, {}, &H::DIMASSOC},
    {"DIMASZ", 41, &S::DIMASZ, &H::DIMASZ},
    {"DIMATFIT", 289, &S::DIMATFIT, &H::DIMATFIT},
    {"DIMAUNIT", 275, &S::DIMAUNIT, &H::DIMAUNIT},
    {"DIMAZIN", 79, &S::DIMAZIN, &H::DIMAZIN},
    {"DIMBLK", 5, &S::DIMBLK_name, &H::DIMBLK},
    {"DIMBLK1", 6, &S::DIMBLK1_name, &H::DIMBLK1},
    {"DIMBLK2", 7, &S::DIMBLK2_name, &H::DIMBLK2},
    {"DIMCEN", 141, &S::DIMCEN, &H::DIMCEN},
    {"DIMCLRD", 176, &S::DIMCLRD, &H::DIMCLRD},
    {"DIMCLRE", 177, &S::DIMCLRE, &H::DIMCLRE},
    {"DIMCLRT", 178, &S::DIMCLRT, &H::DIMCLRT},
    {"DIMDEC", 271, &S::DIMDEC, &H::DIMDEC},
    {"DIMDLE", 46, &S::DIMDLE, &H::DIMDLE},
    {"DIMDLI", 43, &S::DIMDLI, &H::DIMDLI},
    {"DIMDSEP", 278, &S::DIMDSEP, &H::DIMDSEP},
    {"DIMEXE", 44, &S::DIMEXE, &H::DIMEXE},
    {"DIMEXO", 42, &S::DIMEXO, &H::DIMEXO},
    {"DIMFIT", 287, &S::DIMFIT, &H::DIMATFIT},
    {"DIMFRAC", 276, &S::DIMFRAC, &H::DIMFRAC},
    {"DIMFXL", 49, &S::DIMFXL, {}},
    {"DIMFXLON", 290, &S::DIMFXLON, {}},
    {"DIMGAP", 147, &S::DIMGAP, &H::DIMGAP},
    {"DIMJOGANG", 50, &S::DIMJOGANG, {}},
    {"DIMJUST", 280, &S::DIMJUST, &H::DIMJUST},
    {"DIMLDRBLK", 0, {}, &H::DIMLDRBLK},
    {"DIMLFAC", 144, &S::DIMLFAC, &H::DIMLFAC},
    {"DIMLIM", 72, &S::DIMLIM, &H::DIMLIM},
    {"DIMLUNIT", 277, &S::DIMLUNIT, &H::DIMLUNIT},
    {"DIMLWD", 371, &S::DIMLWD, &H::DIMLWD},
    {"DIMLWE", 372, &S::DIMLWE, &H::DIMLWE},
    {"DIMPOST", 3, &S::DIMPOST, &H::DIMPOST},
    {"DIMRND", 45, &S::DIMRND, &H::DIMRND},
    {"DIMSAH", 173, &S::DIMSAH, &H::DIMSAH},
    {"DIMSCALE", 40, &S::DIMSCALE, &H::DIMSCALE},
    {"DIMSD1", 281, &S::DIMSD1, &H::DIMSD1},
    {"DIMSD2", 282, &S::DIMSD2, &H::DIMSD2},
    {"DIMSE1", 75, &S::DIMSE1, &H::DIMSE1},
    {"DIMSE2", 76, &S::DIMSE2, &H::DIMSE2},
    {"DIMSHO", 0, {}, &H::DIMSHO},
    {"DIMSOXD", 175, &S::DIMSOXD, &H::DIMSOXD},
    {"DIMSTYLE", 0, {}, &H::DIMSTYLE},
    {"DIMTAD", 77, &S::DIMTAD, &H::DIMTAD},
    {"DIMTDEC", 272, &S::DIMTDEC, &H::DIMTDEC},
    {"DIMTFAC", 146, &S::DIMTFAC, &H::DIMTFAC},
    {"DIMTFILL", 69, &S::DIMTFILL, {}},
    {"DIMTIH", 73, &S::DIMTIH, &H::DIMTIH},
    {"DIMTIX", 174, &S::DIMTIX, &H::DIMTIX},
    {"DIMTM", 48, &S::DIMTM, &H::DIMTM},
    {"DIMTMOVE", 279, &S::DIMTMOVE, &H::DIMTMOVE},
    {"DIMTOFL", 172, &S::DIMTOFL, &H::DIMTOFL},
    {"DIMTOH", 74, &S::DIMTOH, &H::DIMTOH},
    {"DIMTOL", 71, &S::DIMTOL, &H::DIMTOL},
    {"DIMTOLJ", 283, &S::DIMTOLJ, &H::DIMTOLJ},
    {"DIMTP", 47, &S::DIMTP, &H::DIMTP},
    {"DIMTSZ", 142, &S::DIMTSZ, &H::DIMTSZ},
    {"DIMTVP", 145, &S::DIMTVP, &H::DIMTVP},
    {"DIMTXT", 140, &S::DIMTXT, &H::DIMTXT},
    {"DIMTXTDIRECTION", 294, &S::DIMTXTDIRECTION, {}},
    {"DIMTZIN", 284, &S::DIMTZIN, &H::DIMTZIN},
    {"DIMUNIT", 270, &S::DIMUNIT, {}},
    {"DIMUPT", 288, &S::DIMUPT, &H::DIMUPT},
    {"DIMZIN", 78, &S::DIMZIN, &H::DIMZIN},
};

}  // namespace

// The span covers the static table, so it and pointers to its rows stay valid for the whole
// program. DIMATFIT and DIMFIT share one header field, so code that walks all the rows meets that
// field twice.
std::span<const DimensionVariable> dimension_variables() { return kVariables; }

// The match is exact and case-sensitive, and the names carry no "$". A DXF header name such as
// "$DIMSCALE" must lose its first character before the call, or the result is null.
const DimensionVariable* dimension_variable(std::string_view name) {
    // Finds the first row whose name is not less than the one asked for, which works only while
    // the rows are sorted by byte value. "DIMFXL" must therefore stand before "DIMFXLON".
    const auto it = std::lower_bound(std::begin(kVariables), std::end(kVariables), name,
                                     [](const DimensionVariable& v, std::string_view n) { return v.name < n; });
    // The row found may be just a neighbour, so the name is compared again: "DIMALTE" lands on
    // "DIMALTF" and gives null. The end is tested first because a name past "DIMZIN" has no row to
    // read.
    return it != std::end(kVariables) && it->name == name ? &*it : nullptr;
}

const DimensionVariable* dimension_variable_of_style_code(std::int32_t code) {
    // Zero marks rows without a style code, so a search for it would wrongly return "DIMASO", the
    // first of them.
    if (code == 0) return nullptr;
    for (const DimensionVariable& v : kVariables)
        if (v.style_code == code) return &v;
    // The nonzero codes in the table are all different, so the first match is the only one. An
    // unknown code gives null, which callers must check.
    return nullptr;
}

}  // namespace tessark
