/*
 * Holds the drawing-wide settings as one plain value, in which a default-constructed object is
 * already a complete set of defaults. Names, numbers and handles sit side by side with nothing to
 * keep them in step, so code that changes a named setting must also change its handle. The
 * renumbering functions read the handle fields to find the highest handle in use and rewrite those
 * whose records move.
 */
#pragma once
#include <cstdint>
#include <numbers>
#include <string>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"

namespace tessark {

// The drawing-wide settings. A field that holds a DXF header variable bears
// its name without "$"; a handle kept beside a named variable is the
// variable's name in lower case followed by `_handle`. Every field starts at
// its default.
struct HeaderVariables {
    // Texts.
    std::string PROJECTNAME;
    // The scale's text and its number, CANNOSCALEVALUE, are separate fields: "1:1" goes with 1.0,
    // and setting one leaves the other as it was.
    std::string CANNOSCALE = "1:1";
    std::string DIMPOST, DIMAPOST;
    std::string DIMBLK, DIMBLK1, DIMBLK2, DIMLDRBLK;
    std::string UCSBASE, UCSNAME, PUCSNAME;
    std::string FINGERPRINTGUID, VERSIONGUID;
    std::string MENU;
    std::string DWGCODEPAGE = "ANSI_1252";
    std::string LASTSAVEDBY;
    std::string HYPERLINKBASE, STYLESHEET;
    std::string CMLSTYLE = "Standard";
    std::string CELTYPE = "ByLayer";
    std::string CLAYER = "0";
    std::string TEXTSTYLE = "Standard", DIMSTYLE = "Standard", CTABLESTYLE = "Standard",
                CMLEADERSTYLE = "Standard";

    std::uint64_t REQUIREDVERSIONS = 0;

    // Reals.
    double LTSCALE = 1.0, TEXTSIZE = 2.5, TRACEWID = 0.05, SKETCHINC = 0.1, SKTOLERANCE = 0.5;
    double THICKNESS = 0.0, PDSIZE = 0.0, PLINEWID = 0.0;
    double CELTSCALE = 1.0;
    double VIEWTWIST = 0.0, FILLETRAD = 0.0, CHAMFERA = 0.0, CHAMFERB = 0.0, CHAMFERC = 0.0, CHAMFERD = 0.0,
           ANGBASE = 0.0, ELEVATION = 0.0, PELEVATION = 0.0;
    double FACETRES = 0.5, CMLSCALE = 1.0;
    double USERR1 = 0.0, USERR2 = 0.0, USERR3 = 0.0, USERR4 = 0.0, USERR5 = 0.0, PSVPSCALE = 0.0;
    double CANNOSCALEVALUE = 1.0, SHADOWPLANELOCATION = 0.0;
    // Angles here are in radians, so pi / 2 is 90 degrees.
    double LOFTANG1 = std::numbers::pi / 2, LOFTANG2 = std::numbers::pi / 2;
    double LOFTMAG1 = 0.0, LOFTMAG2 = 0.0;
    double LATITUDE = 37.795, LONGITUDE = -122.394, NORTHDIRECTION = 0.0;
    double STEPSPERSEC = 2.0, STEPSIZE = 6.0, LENSLENGTH = 50.0, CAMERAHEIGHT = 0.0;
    double DIMSCALE = 1.0, DIMASZ = 0.18, DIMEXO = 0.0625, DIMDLI = 0.38, DIMEXE = 0.18;
    double DIMRND = 0.0, DIMDLE = 0.0, DIMTP = 0.0, DIMTM = 0.0;
    // DIMALTF is the factor from the measured length to the alternate unit. With 25.4 a length of
    // 2 inches reads as 50.8 millimetres.
    double DIMTXT = 0.18, DIMCEN = 0.09, DIMTSZ = 0.0, DIMALTF = 25.4, DIMLFAC = 1.0, DIMTVP = 0.0,
           DIMTFAC = 1.0, DIMGAP = 0.09, DIMALTRND = 0.0;

    // Points; the P-prefixed ones belong to paper space.
    Vector3 INSBASE, PINSBASE;
    // The empty box is stored inside out, each minimum above its maximum, so that the first point
    // taken in replaces both. For x = 3, min(1e20, 3) and max(-1e20, 3) both give 3, whereas a
    // start at 0 would wrongly keep the origin inside the box.
    Vector3 EXTMIN{1e20, 1e20, 1e20}, PEXTMIN{1e20, 1e20, 1e20};
    Vector3 EXTMAX{-1e20, -1e20, -1e20}, PEXTMAX{-1e20, -1e20, -1e20};
    Vector2 LIMMIN, LIMMAX, PLIMMIN, PLIMMAX;
    Vector3 UCSORG, PUCSORG;
    // The X and Y directions start as perpendicular unit vectors; their cross product gives the Z
    // axis, here (0, 0, 1).
    Vector3 UCSXDIR{1, 0, 0}, PUCSXDIR{1, 0, 0};
    Vector3 UCSYDIR{0, 1, 0}, PUCSYDIR{0, 1, 0};

    // Handles; 0 means none.
    Handle ucsorthoref_handle = 0, pucsorthoref_handle = 0;
    // Starts at 1 because 0 means no handle. The document keeps a next_handle of its own:
    // renumber_handles advances that one alone, while move_handles_below_map_limit lifts both
    // above the handles it gives out.
    Handle HANDSEED = 1;  // the next handle to give out
    // Of these five, renumber_handles remaps only cmlstyle_handle, since the others name table
    // entries, which keep their handles there.
    Handle clayer_handle = 0, textstyle_handle = 0, celtype_handle = 0, dimstyle_handle = 0,
           cmlstyle_handle = 0;
    // A handle in spite of its capitals, because the header variable itself is one; there is no
    // name field beside it.
    Handle CMATERIAL = 0;
    Handle dimtxsty_handle = 0, dimltype_handle = 0, dimltex1_handle = 0, dimltex2_handle = 0;
    // The ten table control objects, in the order of the DWG header.
    Handle block_control_handle = 0, layer_control_handle = 0, style_control_handle = 0,
           linetype_control_handle = 0, view_control_handle = 0, ucs_control_handle = 0,
           vport_control_handle = 0, appid_control_handle = 0, dimstyle_control_handle = 0,
           vp_ent_hdr_control_handle = 0;
    Handle viewport_entity_header_handle = 0;
    Handle named_objects_dictionary_handle = 0;
    // These name objects, which may move when handles clash. renumber_handles lists them field by
    // field, so a new dictionary handle must be added to that list too or it will go on naming the
    // old handle.
    Handle group_dictionary_handle = 0, mlinestyle_dictionary_handle = 0, layout_dictionary_handle = 0,
           plotsettings_dictionary_handle = 0, plotstylename_dictionary_handle = 0,
           material_dictionary_handle = 0, color_dictionary_handle = 0, visualstyle_dictionary_handle = 0;
    // Fallback owners for entities that have none: set_owners_and_modes gives an entity with owner
    // 0 and mode 1 to the paper space block, and any other entity with owner 0 to the model space
    // block.
    Handle model_space_block_handle = 0, paper_space_block_handle = 0;
    Handle bylayer_linetype_handle = 0, byblock_linetype_handle = 0, continuous_linetype_handle = 0;

    // Dates: days, the fraction the part of a day.
    double TDCREATE = 0.0, TDUPDATE = 0.0, TDINDWG = 0.0, TDUSRTIMER = 0.0;

    char32_t DIMDSEP = U'.';

    Color CECOLOR = Color::by_layer();
    Color DIMCLRD = Color::by_block(), DIMCLRE = Color::by_block(), DIMCLRT = Color::by_block();

    std::int32_t OSMODE = 0;
    std::int32_t TIMEZONE = -8000;

    // 16-bit integers.
    std::int16_t SKPOLY = 0, DRAGMODE = 2, LUNITS = 2, LUPREC = 4;
    std::int16_t AUNITS = 0, AUPREC = 0, INSUNITS = 0, ATTMODE = 1;
    std::int16_t PDMODE = 0, USERI1 = 0, USERI2 = 0, USERI3 = 0, USERI4 = 0, USERI5 = 0;
    std::int16_t COORDS = 2, PICKSTYLE = 1, SPLINETYPE = 6, SPLINESEGS = 8;
    std::int16_t SURFU = 6, SURFV = 6, SURFTYPE = 6, SURFTAB1 = 6, SURFTAB2 = 6;
    std::int16_t SHADEDGE = 3, SHADEDIF = 70, MAXACTVP = 64, ISOLINES = 4, CMLJUST = 0, TEXTQLTY = 50;
    std::int16_t SORTENTS = 127, INDEXCTL = 0, HIDETEXT = 1, XCLIPFRAME = 2, HALOGAP = 0;
    // 257 does not fit in eight bits, so the two colour fields need the wider type.
    std::int16_t OBSCOLOR = 257, OBSLTYPE = 0, INTERSECTIONDISPLAY = 0, INTERSECTIONCOLOR = 257;
    std::int16_t DIMASSOC = 2, ANGDIR = 0, LOFTPARAM = 7, LOFTNORMALS = 1;
    // The default of -1 lies outside 0 to 31, the range of a five-bit index, so it cannot be
    // mistaken for one that was read.
    std::int16_t CELWEIGHT = -1;  // after a DWG or DXF read: the 5-bit line-weight index
    std::int16_t CEPSNTYPE = 0, ENDCAPS = 0, JOINSTYLE = 0;
    std::int16_t DIMTAD = 0, DIMZIN = 0, DIMAZIN = 0, DIMALTD = 2, DIMADEC = 0, DIMDEC = 4, DIMTDEC = 4;
    std::int16_t DIMALTU = 2, DIMALTTD = 4, DIMAUNIT = 0, DIMFRAC = 0, DIMLUNIT = 2, DIMTMOVE = 0, DIMJUST = 0;
    std::int16_t DIMTOLJ = 1, DIMTZIN = 0, DIMALTZ = 0, DIMALTTZ = 0, DIMATFIT = 3;
    std::int16_t UCSORTHOVIEW = 0, PUCSORTHOVIEW = 0;
    std::int16_t DIMLWD = -2, DIMLWE = -2;
    std::int16_t MEASUREMENT = 0, PROXYGRAPHICS = 1, TREEDEPTH = 3020;

    // Flags, 0 or 1.
    std::uint8_t DIMASO = 1, DIMSHO = 1, ORTHOMODE = 0, FILLMODE = 1, QTEXTMODE = 0, MIRRTEXT = 0;
    std::uint8_t REGENMODE = 1, LIMCHECK = 0, PLIMCHECK = 0, PLINEGEN = 0, PSLTSCALE = 1, TILEMODE = 1;
    std::uint8_t USRTIMER = 1, WORLDVIEW = 1, VISRETAIN = 1, DISPSILH = 1, SPLFRAME = 0, DELOBJ = 1;
    std::uint8_t BLIPMODE = 0, ATTREQ = 1, ATTDIA = 1, CAMERADISPLAY = 0, LWDISPLAY = 0, XEDIT = 1;
    std::uint8_t EXTNAMES = 1, PSTYLEMODE = 1, OLESTARTUP = 0;
    std::uint8_t DIMTOL = 0, DIMLIM = 0, DIMTIH = 1, DIMTOH = 1, DIMSE1 = 0, DIMSE2 = 0, DIMALT = 0;
    std::uint8_t DIMTOFL = 0, DIMSAH = 0, DIMTIX = 0, DIMSOXD = 0, DIMSD1 = 0, DIMSD2 = 0, DIMUPT = 0;

    // Compares every field, dates and handles included, so two drawings that differ only in
    // TDUPDATE or HANDSEED are unequal. Reals are compared exactly, without a tolerance, and a NaN
    // makes an object unequal even to itself.
    bool operator==(const HeaderVariables&) const = default;
};

inline HeaderVariables default_header_variables() { return HeaderVariables{}; }

}  // namespace tessark
