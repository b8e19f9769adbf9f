/*
 * Holds the order of the header variables once, as a template walk that calls a visitor for each
 * value, so that reading and writing cannot drift apart. ReadVisitor fills the fields from the bit
 * readers, WriteVisitor sends them to the bit writers, and the two need the same set of methods,
 * with each pair agreeing on the coding of a value. The version alone decides nearly all the
 * branches; one depends on a value met earlier in the walk. Helpers pack the flags word, split
 * dates into days and milliseconds, and turn a colour number into a Color.
 */
#include "io/dwg/sections/header_variable_order.hpp"

#include <cmath>
#include <limits>
#include <string>

namespace tessark {

namespace {

// 24 * 60 * 60 * 1000. Reading and writing of dates share it, which the round trip depends on.
constexpr double kMillisecondsPerDay = 86'400'000.0;

// Converting a double outside the target's range, or a NaN, to an integer is undefined behaviour
// in C++, so those cases are settled before the cast. Both limits are exact as doubles. Infinities
// end at the limits, and -1.75 gives -1.
std::int32_t clamp_to_i32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);  // truncates toward zero
}

// Reads the file's values into the fields.
struct ReadVisitor {
    // Held by reference, so the bit positions advance in the caller's reader and the visitor must
    // not outlive it.
    HeaderStreamReader& r;
    BitReader& d() { return r.data; }

    void flag(std::uint8_t& f) { f = d().read_bit() ? 1 : 0; }
    void flag16(std::int16_t& f) { f = d().read_bit() ? 1 : 0; }
    void bs(std::int16_t& f) { f = d().read_bit_short(); }
    void bs32(std::int32_t& f) { f = d().read_bit_short(); }  // sign-extended
    // The step through uint16_t stops a negative short from being sign-extended, and the mask
    // keeps the low byte: -1 becomes 0xFFFF and then 0xFF, and 0x002E stays '.'.
    void bs_char(char32_t& f) { f = static_cast<char32_t>(static_cast<std::uint16_t>(d().read_bit_short()) & 0xFFu); }
    void bl(std::int32_t& f) { f = d().read_bit_long(); }
    void bll(std::uint64_t& f) { f = d().read_bit_long_long(); }
    void bd(double& f) { f = d().read_bit_double(); }
    void rc(std::int16_t& f) { f = header_read_byte(r); }
    void rd2(Vector2& f) { f = d().read_2raw_double(); }
    void bd3(Vector3& f) { f = d().read_3bit_double(); }
    // Texts are asked of the data reader even when the strings lie in a part of their own:
    // read_header_section has given that reader the string position beforehand.
    void text(std::string& f) { f = d().read_text(); }
    void cmc(Color& f) { f = d().read_cmc_color(); }
    // The reference code the walk passes is needed for writing alone, so it is ignored here. The
    // reader is chosen by handle_reader(), since from AC1021 on handles have their own position in
    // the data.
    void handle(Handle& f, std::uint8_t) { f = r.handle_reader().read_handle_reference(0); }
    // Unlike the other handles, the seed is read from the data reader in every version. Routing it
    // through handle_reader() would shift all values after it in both streams.
    void handseed(Handle& f) { f = d().read_handle_reference(0); }
    // The two reads are separate statements because C++ does not fix the order in which the
    // operands of + are evaluated, and the days come first in the file. 2451545 days and
    // 43,200,000 ms give 2451545.5.
    void date(double& f) {
        const std::int32_t days = d().read_bit_long();
        const std::int32_t ms = d().read_bit_long();
        f = static_cast<double>(days) + static_cast<double>(ms) / kMillisecondsPerDay;
    }
    void flags_word(HeaderVariables& h) { apply_header_flags_word(h, static_cast<std::uint32_t>(d().read_bit_long())); }
    // Values the record does not keep: read and dropped.
    void fixed_flag(bool) { d().read_bit(); }
    // These values still have to be decoded, because a bit-coded value shows its length only when
    // read. Each method must consume the same coding that its namesake in WriteVisitor produces,
    // or everything after it is misread.
    void fixed_bs(std::int16_t) { d().read_bit_short(); }
    void fixed_bl(std::int32_t) { d().read_bit_long(); }
    void fixed_bd(double) { d().read_bit_double(); }
    void fixed_rc(std::uint8_t) { header_read_byte(r); }
    void fixed_3bd() { d().read_3bit_double(); }
    // Skipping a text matters even if it is empty: it moves the string position on, so that the
    // next text call gets its own string.
    void fixed_text(const char*) { d().read_text(); }
    void fixed_cmc(const Color&) { d().read_cmc_color(); }
    void fixed_handle() { r.handle_reader().read_handle_reference(0); }
};

// Writes the fields; the walk passes a copy, so the fields are only read.
struct WriteVisitor {
    // The writer also belongs to the caller. It hands out separate writers for data, texts and
    // handles, and the methods below must choose the one that matches where ReadVisitor looks.
    HeaderStreamWriter& w;
    BitWriter& d() { return w.data_writer(); }

    void flag(std::uint8_t& f) { w.write_header_bit(f != 0); }
    void flag16(std::int16_t& f) { w.write_header_bit(f != 0); }
    void bs(std::int16_t& f) { d().write_bit_short(f); }
    // The field has 32 bits and the file 16: the low 16 bits are written. Values from -32768 to
    // 32767 come back unchanged, because the reader extends the sign.
    void bs32(std::int32_t& f) { d().write_bit_short(static_cast<std::int16_t>(static_cast<std::uint16_t>(f))); }
    // A char32_t is cut to its low 16 bits here, and bs_char on reading keeps the low 8, so a
    // character up to 0xFF survives the round trip.
    void bs_char(char32_t& f) { d().write_bit_short(static_cast<std::int16_t>(static_cast<std::uint16_t>(f))); }
    void bl(std::int32_t& f) { d().write_bit_long(f); }
    void bll(std::uint64_t& f) { d().write_bit_long_long(f); }
    void bd(double& f) { w.write_header_bit_double(f); }
    // The low byte is stored, and it is read back as 0 to 255: a field of 24 returns as 24, while
    // -1 is stored as 255.
    void rc(std::int16_t& f) { w.write_header_raw_char(static_cast<std::uint8_t>(f & 0xFF)); }
    void rd2(Vector2& f) { d().write_2raw_double(f); }
    void bd3(Vector3& f) { d().write_3bit_double(f); }
    void text(std::string& f) { w.text_writer().write_text(f); }
    void cmc(Color& f) { d().write_cmc_color(f); }
    // The code comes from the walk: 5 or 3 in the calls below. The seed, which goes through
    // handseed, is written with code 0.
    void handle(Handle& f, std::uint8_t code) { w.handle_writer().write_handle_reference(code, f); }
    void handseed(Handle& f) { d().write_handle_reference(0, f); }
    // Days first, then milliseconds, both taken from one split so that a fraction that rounds up
    // to a full day is carried into the days.
    void date(double& f) {
        const HeaderDate hd = split_header_date(f);
        d().write_bit_long(hd.days);
        d().write_bit_long(hd.milliseconds);
    }
    void flags_word(HeaderVariables& h) { d().write_bit_long(static_cast<std::int32_t>(header_flags_word(h))); }
    void fixed_flag(bool v) { w.write_header_bit(v); }
    void fixed_bs(std::int16_t v) { d().write_bit_short(v); }
    void fixed_bl(std::int32_t v) { d().write_bit_long(v); }
    void fixed_bd(double v) { w.write_header_bit_double(v); }
    void fixed_rc(std::uint8_t v) { w.write_header_raw_char(v); }
    void fixed_3bd() { d().write_3bit_double(Vector3{0, 0, 0}); }
    void fixed_text(const char* v) { w.text_writer().write_text(v); }
    void fixed_cmc(const Color& c) { d().write_cmc_color(c); }
    // Writes a null handle with code 5, which keeps the handle stream in step for references that
    // the record has no field for.
    void fixed_handle() { w.handle_writer().write_handle_reference(5, 0); }
};

// The one variable order of the "AcDb:Header" section, walked by the reader
// and the writer alike. Row numbers follow the format's own table.
template <typename V>
void walk_header_variables(V& v, DwgVersion version, HeaderVariables& h) {
    using enum DwgVersion;
    // The relational tests need the enumerators of DwgVersion to rise with the age of the format;
    // a new version must be added in its place in that order.
    const auto at_least = [&](DwgVersion first) { return version >= first; };
    const bool r13_r14 = version == AC1012 || version == AC1014;
    // Includes AC1012 and AC1014 as well as AC1015, so it overlaps with at_least(AC1015) at
    // AC1015, where both kinds of row are present.
    const bool to_r15 = version <= AC1015;

    if (at_least(AC1027)) v.bll(h.REQUIREDVERSIONS);                           // 1
    // The constants in the fixed_ calls matter for writing. On reading the argument is dropped and
    // whatever the file holds is passed over, so a file with other values here still reads.
    v.fixed_bd(412148564080.0);                                                  // 2
    for (int i = 0; i < 3; ++i) v.fixed_bd(1.0);                                // 3
    v.fixed_text("m");                                                          // 4
    for (int i = 0; i < 3; ++i) v.fixed_text("");                               // 5
    v.fixed_bl(24);                                                             // 6
    v.fixed_bl(0);                                                              // 7
    if (r13_r14) v.fixed_bs(0);                                                 // 8
    // A handle that a version does not carry is left as it is in the record: reading AC1018 keeps
    // the value that the caller put in this field.
    if (to_r15) v.handle(h.viewport_entity_header_handle, 5);                   // 9
    v.flag(h.DIMASO);                                                           // 10
    v.flag(h.DIMSHO);
    if (r13_r14) v.fixed_flag(false);                                           // 11
    for (std::uint8_t* f : {&h.PLINEGEN, &h.ORTHOMODE, &h.REGENMODE, &h.FILLMODE, &h.QTEXTMODE, &h.PSLTSCALE,
                            &h.LIMCHECK})
        v.flag(*f);                                                             // 12
    if (r13_r14) v.flag(h.BLIPMODE);                                            // 13
    if (at_least(AC1018)) v.fixed_flag(false);                                  // 14
    v.flag(h.USRTIMER);                                                         // 15
    // The method follows the type of the field, not the coding: flag and flag16 both use a single
    // bit, but these two fields are 16-bit integers.
    v.flag16(h.SKPOLY);
    v.flag16(h.ANGDIR);
    v.flag(h.SPLFRAME);
    if (r13_r14) {                                                              // 16
        v.flag(h.ATTREQ);
        v.flag(h.ATTDIA);
    }
    v.flag(h.MIRRTEXT);                                                         // 17
    v.flag(h.WORLDVIEW);
    if (r13_r14) v.fixed_flag(false);                                           // 18
    v.flag(h.TILEMODE);                                                         // 19
    v.flag(h.PLIMCHECK);
    v.flag(h.VISRETAIN);
    if (r13_r14) v.flag(h.DELOBJ);                                              // 20
    v.flag(h.DISPSILH);                                                         // 21
    v.fixed_flag(false);                                                        // 22
    v.bs(h.PROXYGRAPHICS);                                                      // 23
    if (r13_r14) v.bs(h.DRAGMODE);                                              // 24
    for (std::int16_t* f : {&h.TREEDEPTH, &h.LUNITS, &h.LUPREC, &h.AUNITS, &h.AUPREC}) v.bs(*f);  // 25
    // The field is wider than the stored short, hence bs32; using bl would change the coding and
    // shift what follows.
    if (r13_r14) v.bs32(h.OSMODE);                                              // 26
    v.bs(h.ATTMODE);                                                            // 27
    if (r13_r14) v.bs(h.COORDS);                                                // 28
    v.bs(h.PDMODE);                                                             // 29
    if (r13_r14) v.bs(h.PICKSTYLE);                                             // 30
    if (at_least(AC1018))
        for (int i = 0; i < 3; ++i) v.fixed_bl(0);                              // 31
    for (std::int16_t* f : {&h.USERI1, &h.USERI2, &h.USERI3, &h.USERI4, &h.USERI5}) v.bs(*f);  // 32
    v.bs(h.SPLINESEGS);                                                         // 33
    for (std::int16_t* f : {&h.SURFU, &h.SURFV, &h.SURFTYPE, &h.SURFTAB1, &h.SURFTAB2}) v.bs(*f);  // 34
    for (std::int16_t* f : {&h.SPLINETYPE, &h.SHADEDGE, &h.SHADEDIF}) v.bs(*f);  // 35
    v.fixed_bs(0);                                                              // 36
    for (std::int16_t* f : {&h.MAXACTVP, &h.ISOLINES, &h.CMLJUST, &h.TEXTQLTY}) v.bs(*f);  // 37
    // The order inside these braces is the order in the file. The loops over pointers shorten the
    // listing, but moving a name within one changes the format just as moving a statement would.
    for (double* f : {&h.LTSCALE, &h.TEXTSIZE, &h.TRACEWID, &h.SKETCHINC, &h.FILLETRAD, &h.THICKNESS, &h.ANGBASE,
                      &h.PDSIZE, &h.PLINEWID, &h.USERR1, &h.USERR2, &h.USERR3, &h.USERR4, &h.USERR5, &h.CHAMFERA,
                      &h.CHAMFERB, &h.CHAMFERC, &h.CHAMFERD, &h.FACETRES, &h.CMLSCALE, &h.CELTSCALE})
        v.bd(*f);                                                               // 38
    v.text(h.MENU);                                                             // 39
    v.date(h.TDCREATE);                                                         // 40
    v.date(h.TDUPDATE);                                                         // 41
    if (at_least(AC1018))
        for (int i = 0; i < 3; ++i) v.fixed_bl(0);                              // 42
    v.date(h.TDINDWG);                                                          // 43
    v.date(h.TDUSRTIMER);                                                       // 44
    v.cmc(h.CECOLOR);                                                           // 45
    // Stays in the data stream, between the colour and the handles, so it needs its own visitor
    // method and not v.handle.
    v.handseed(h.HANDSEED);                                                     // 46
    v.handle(h.clayer_handle, 5);                                               // 47
    v.handle(h.textstyle_handle, 5);
    v.handle(h.celtype_handle, 5);
    // Sits between the line type and the dimension style for AC1021 and later. Calls on the handle
    // stream have their own sequence, so this place counts even where handles are stored apart
    // from the data.
    if (at_least(AC1021)) v.handle(h.CMATERIAL, 5);                             // 48
    v.handle(h.dimstyle_handle, 5);                                             // 49
    v.handle(h.cmlstyle_handle, 5);
    if (at_least(AC1015)) v.bd(h.PSVPSCALE);                                    // 50
    for (Vector3* f : {&h.PINSBASE, &h.PEXTMIN, &h.PEXTMAX}) v.bd3(*f);         // 51
    v.rd2(h.PLIMMIN);                                                           // 52
    v.rd2(h.PLIMMAX);
    v.bd(h.PELEVATION);                                                         // 53
    for (Vector3* f : {&h.PUCSORG, &h.PUCSXDIR, &h.PUCSYDIR}) v.bd3(*f);        // 54
    v.fixed_handle();                                                           // 55
    if (at_least(AC1015)) {
        v.handle(h.pucsorthoref_handle, 5);                                     // 56
        v.bs(h.PUCSORTHOVIEW);                                                  // 57
        v.fixed_handle();                                                       // 58
        // Six points, so 18 doubles, that the record does not keep: they are written as zero and
        // passed over on reading.
        for (int i = 0; i < 6; ++i) v.fixed_3bd();                              // 59
    }
    for (Vector3* f : {&h.INSBASE, &h.EXTMIN, &h.EXTMAX}) v.bd3(*f);            // 60
    v.rd2(h.LIMMIN);                                                            // 61
    v.rd2(h.LIMMAX);
    v.bd(h.ELEVATION);                                                          // 62
    for (Vector3* f : {&h.UCSORG, &h.UCSXDIR, &h.UCSYDIR}) v.bd3(*f);           // 63
    v.fixed_handle();                                                           // 64
    if (at_least(AC1015)) {
        v.handle(h.ucsorthoref_handle, 5);                                      // 65
        v.bs(h.UCSORTHOVIEW);                                                   // 66
        v.fixed_handle();                                                       // 67
        for (int i = 0; i < 6; ++i) v.fixed_3bd();                              // 68
        // From AC1015 on these two texts come here, while AC1012 and AC1014 have them at row 87.
        // The two conditions exclude each other, so a walk meets them once.
        v.text(h.DIMPOST);                                                      // 69
        v.text(h.DIMAPOST);
    }
    // The dimension variables of AC1012 and AC1014. Many of the same fields appear again under
    // at_least(AC1015) further down, in another order and often another coding: DIMTAD is a byte
    // at row 75 and a bit short at row 84. A change to one group does not carry over to the other.
    if (r13_r14) {
        for (std::uint8_t* f : {&h.DIMTOL, &h.DIMLIM, &h.DIMTIH, &h.DIMTOH, &h.DIMSE1, &h.DIMSE2, &h.DIMALT,
                                &h.DIMTOFL, &h.DIMSAH, &h.DIMTIX, &h.DIMSOXD})
            v.flag(*f);                                                         // 70
        v.rc(h.DIMALTD);                                                        // 71
        v.rc(h.DIMZIN);
        v.flag(h.DIMSD1);                                                       // 72
        v.flag(h.DIMSD2);
        // DIMATFIT is a raw byte here and a bit short at row 99, so the same field has to be
        // handled by rc in one group and by bs in the other.
        for (std::int16_t* f : {&h.DIMTOLJ, &h.DIMJUST, &h.DIMATFIT}) v.rc(*f);  // 73
        v.flag(h.DIMUPT);                                                       // 74
        for (std::int16_t* f : {&h.DIMTZIN, &h.DIMALTZ, &h.DIMALTTZ, &h.DIMTAD}) v.rc(*f);  // 75
        v.fixed_bs(0);                                                          // 76
        for (std::int16_t* f : {&h.DIMADEC, &h.DIMDEC, &h.DIMTDEC, &h.DIMALTU, &h.DIMALTTD}) v.bs(*f);  // 77
        // Counterpart of row 106, which has this handle for the later versions.
        v.handle(h.dimtxsty_handle, 5);                                         // 78
    }
    for (double* f : {&h.DIMSCALE, &h.DIMASZ, &h.DIMEXO, &h.DIMDLI, &h.DIMEXE, &h.DIMRND, &h.DIMDLE, &h.DIMTP,
                      &h.DIMTM})
        v.bd(*f);                                                               // 79
    if (at_least(AC1021)) {
        v.fixed_bd(0.0);                                                        // 80
        v.fixed_bd(0.7854);
        v.fixed_bs(0);                                                          // 81
        v.fixed_cmc(Color::by_block());                                         // 82
    }
    // Starts the later counterpart of rows 70 to 78. It is spread over several blocks because rows
    // common to all versions, such as 86 and 92, lie in between.
    if (at_least(AC1015)) {
        for (std::uint8_t* f : {&h.DIMTOL, &h.DIMLIM, &h.DIMTIH, &h.DIMTOH, &h.DIMSE1, &h.DIMSE2}) v.flag(*f);  // 83
        for (std::int16_t* f : {&h.DIMTAD, &h.DIMZIN, &h.DIMAZIN}) v.bs(*f);   // 84
    }
    if (at_least(AC1021)) v.fixed_bs(0);                                        // 85
    for (double* f : {&h.DIMTXT, &h.DIMCEN, &h.DIMTSZ, &h.DIMALTF, &h.DIMLFAC, &h.DIMTVP, &h.DIMTFAC, &h.DIMGAP})
        v.bd(*f);                                                               // 86
    if (r13_r14)
        for (std::string* f : {&h.DIMPOST, &h.DIMAPOST, &h.DIMBLK, &h.DIMBLK1, &h.DIMBLK2}) v.text(*f);  // 87
    // DIMALT, DIMALTD and the flags of row 91 were part of rows 70 and 71 in the older layout;
    // here they follow the common doubles.
    if (at_least(AC1015)) {
        v.bd(h.DIMALTRND);                                                      // 88
        v.flag(h.DIMALT);                                                       // 89
        v.bs(h.DIMALTD);                                                        // 90
        for (std::uint8_t* f : {&h.DIMTOFL, &h.DIMSAH, &h.DIMTIX, &h.DIMSOXD}) v.flag(*f);  // 91
    }
    v.cmc(h.DIMCLRD);                                                           // 92
    v.cmc(h.DIMCLRE);
    v.cmc(h.DIMCLRT);
    if (at_least(AC1015)) {
        for (std::int16_t* f : {&h.DIMADEC, &h.DIMDEC, &h.DIMTDEC, &h.DIMALTU, &h.DIMALTTD, &h.DIMAUNIT, &h.DIMFRAC,
                                &h.DIMLUNIT})
            v.bs(*f);                                                           // 93
        // The separator is a character stored as a short, which is why it is not part of the loop
        // above.
        v.bs_char(h.DIMDSEP);                                                   // 94
        v.bs(h.DIMTMOVE);                                                       // 95
        v.bs(h.DIMJUST);
        v.flag(h.DIMSD1);                                                       // 96
        v.flag(h.DIMSD2);
        for (std::int16_t* f : {&h.DIMTOLJ, &h.DIMTZIN, &h.DIMALTZ, &h.DIMALTTZ}) v.bs(*f);  // 97
        v.flag(h.DIMUPT);                                                       // 98
        v.bs(h.DIMATFIT);                                                       // 99
    }
    if (at_least(AC1021)) v.fixed_flag(false);                                  // 100
    if (at_least(AC1024)) {
        v.fixed_flag(false);                                                    // 101
        v.fixed_bd(0.0);                                                        // 102
        v.fixed_text("");                                                       // 103
        v.fixed_bd(0.0);                                                        // 104
        v.fixed_text("");                                                       // 105
    }
    if (at_least(AC1015)) {
        // First of five handles in a row: the four after it have no field, and leaving them out
        // would give their values to the line-type handles of row 108 or, before AC1021, to the
        // table controls.
        v.handle(h.dimtxsty_handle, 5);                                         // 106
        for (int i = 0; i < 4; ++i) v.fixed_handle();                           // 107
    }
    if (at_least(AC1021))
        for (Handle* f : {&h.dimltype_handle, &h.dimltex1_handle, &h.dimltex2_handle}) v.handle(*f, 5);  // 108
    if (at_least(AC1015)) {
        v.bs(h.DIMLWD);                                                         // 109
        v.bs(h.DIMLWE);
    }
    // The nine table controls are written with code 3, where most other references use 5. Reading
    // does not look at the code, so a wrong one here would go unnoticed in a round trip through
    // this walk.
    for (Handle* f : {&h.block_control_handle, &h.layer_control_handle, &h.style_control_handle,
                      &h.linetype_control_handle, &h.view_control_handle, &h.ucs_control_handle,
                      &h.vport_control_handle, &h.appid_control_handle, &h.dimstyle_control_handle})
        v.handle(*f, 3);                                                        // 110
    if (to_r15) v.handle(h.vp_ent_hdr_control_handle, 3);                       // 111
    v.handle(h.group_dictionary_handle, 5);                                     // 112
    v.handle(h.mlinestyle_dictionary_handle, 5);
    // Code 3 again, unlike the two dictionaries before it and those of rows 116 to 118.
    v.handle(h.named_objects_dictionary_handle, 3);                             // 113
    if (at_least(AC1015)) {
        v.fixed_bs(1);                                                          // 114
        v.fixed_bs(70);
        v.text(h.HYPERLINKBASE);                                                // 115
        v.text(h.STYLESHEET);
        for (Handle* f : {&h.layout_dictionary_handle, &h.plotsettings_dictionary_handle,
                          &h.plotstylename_dictionary_handle})
            v.handle(*f, 5);                                                    // 116
    }
    if (at_least(AC1018)) {
        v.handle(h.material_dictionary_handle, 5);                              // 117
        v.handle(h.color_dictionary_handle, 5);
    }
    if (at_least(AC1021)) v.handle(h.visualstyle_dictionary_handle, 5);         // 118
    if (at_least(AC1027)) v.fixed_handle();                                     // 119
    if (at_least(AC1015)) {
        // One 32-bit value that stands for eight fields, which is why the visitor gets the whole
        // record.
        v.flags_word(h);                                                        // 120
        v.bs(h.INSUNITS);                                                       // 121
        v.bs(h.CEPSNTYPE);
        // The one branch that depends on a value and not on the version. When reading, h.CEPSNTYPE
        // was filled by the line just above, so the two must stay in this order: with 3 a handle
        // follows, with any other value none does, and a wrong choice would shift the handles
        // after it.
        if (h.CEPSNTYPE == 3) v.fixed_handle();                                 // 122
        v.text(h.FINGERPRINTGUID);                                              // 123
        v.text(h.VERSIONGUID);
    }
    if (at_least(AC1018)) {
        // These are 16-bit fields stored as single bytes, while the two colours after them are
        // shorts, as their numbers go up to 257.
        for (std::int16_t* f : {&h.SORTENTS, &h.INDEXCTL, &h.HIDETEXT, &h.XCLIPFRAME, &h.DIMASSOC, &h.HALOGAP})
            v.rc(*f);                                                           // 124
        v.bs(h.OBSCOLOR);                                                       // 125
        v.bs(h.INTERSECTIONCOLOR);
        v.rc(h.OBSLTYPE);                                                       // 126
        v.rc(h.INTERSECTIONDISPLAY);
        v.text(h.PROJECTNAME);                                                  // 127
    }
    // Present in all versions. Paper space comes before model space.
    for (Handle* f : {&h.paper_space_block_handle, &h.model_space_block_handle, &h.bylayer_linetype_handle,
                      &h.byblock_linetype_handle, &h.continuous_linetype_handle})
        v.handle(*f, 5);                                                        // 128
    if (at_least(AC1021)) {
        v.flag(h.CAMERADISPLAY);                                                // 129
        v.fixed_bl(0);                                                          // 130
        v.fixed_bl(0);
        v.fixed_bd(0.0);                                                        // 131
        v.bd(h.STEPSPERSEC);                                                    // 132
        v.bd(h.STEPSIZE);
        v.fixed_bd(2.0);                                                        // 133
        v.bd(h.LENSLENGTH);                                                     // 134
        v.bd(h.CAMERAHEIGHT);
        v.fixed_rc(0);                                                          // 135
        v.fixed_rc(0);
        v.fixed_bd(0.25);                                                       // 136
        v.fixed_bd(0.25);
        for (double* f : {&h.LOFTANG1, &h.LOFTANG2, &h.LOFTMAG1, &h.LOFTMAG2}) v.bd(*f);  // 137
        v.bs(h.LOFTPARAM);                                                      // 138
        v.rc(h.LOFTNORMALS);                                                    // 139
        for (double* f : {&h.LATITUDE, &h.LONGITUDE, &h.NORTHDIRECTION}) v.bd(*f);  // 140
        v.bl(h.TIMEZONE);                                                       // 141
        // Four single bytes, 0, 1, 0 and 0 when writing; the reader passes over four bytes
        // whatever they hold.
        for (std::uint8_t b : {0, 1, 0, 0}) v.fixed_rc(b);                      // 142
        v.fixed_flag(false);                                                    // 143
        // Derived from the number of row 125, which the walk has passed by now, since AC1021 and
        // later include that row. The file thus holds the colour twice, and reading keeps the
        // number and drops this copy.
        v.fixed_cmc(intersection_color(h.INTERSECTIONCOLOR));                   // 144
        for (int i = 0; i < 3; ++i) v.fixed_handle();                           // 145
        v.fixed_rc(0);                                                          // 146
        v.bd(h.SHADOWPLANELOCATION);                                            // 147
    }
    // AC1012 ends before this row, so r13_r14 cannot stand in for the condition.
    if (at_least(AC1014))
        for (int i = 0; i < 4; ++i) v.fixed_bs(-1);                             // 148
    if (at_least(AC1018)) {
        v.fixed_bl(0);                                                          // 149
        v.fixed_bl(0);
        v.fixed_flag(false);                                                    // 150
    }
}

}  // namespace

// Packs eight fields: bits 0 to 4 CELWEIGHT, 5 and 6 ENDCAPS, 7 and 8 JOINSTYLE, then single bits
// 9, 10, 11, 13 and 14, with bit 12 left at 0. CELWEIGHT 29, ENDCAPS 1 and JOINSTYLE 2, with
// LWDISPLAY and XEDIT on and the rest off, give 29 + 32 + 256 = 317. The masks keep an oversized
// or negative value out of its neighbours' bits: a CELWEIGHT of -1 is stored as 31.
std::uint32_t header_flags_word(const HeaderVariables& h) {
    std::uint32_t v = static_cast<std::uint32_t>(h.CELWEIGHT) & 0x1Fu;
    v |= (static_cast<std::uint32_t>(h.ENDCAPS) & 3u) << 5;
    v |= (static_cast<std::uint32_t>(h.JOINSTYLE) & 3u) << 7;
    // Bits 9 and 10 are inverted: they are set when the field is 0. The other single bits are set
    // when the field is not 0.
    if (h.LWDISPLAY == 0) v |= 1u << 9;
    if (h.XEDIT == 0) v |= 1u << 10;
    if (h.EXTNAMES != 0) v |= 1u << 11;
    if (h.PSTYLEMODE != 0) v |= 1u << 13;
    if (h.OLESTARTUP != 0) v |= 1u << 14;
    return v;
}

// Inverse of header_flags_word for values that fit their bits: 317 gives back 29, 1 and 2, and
// LWDISPLAY and XEDIT become 1 because bits 9 and 10 are clear. All eight fields are overwritten;
// bit 12 and those above 14 are ignored.
void apply_header_flags_word(HeaderVariables& h, std::uint32_t w) {
    h.CELWEIGHT = static_cast<std::int16_t>(w & 0x1Fu);
    h.ENDCAPS = static_cast<std::int16_t>((w >> 5) & 3u);
    h.JOINSTYLE = static_cast<std::int16_t>((w >> 7) & 3u);
    h.LWDISPLAY = (w & (1u << 9)) ? 0 : 1;
    h.XEDIT = (w & (1u << 10)) ? 0 : 1;
    h.EXTNAMES = (w >> 11) & 1u;
    h.PSTYLEMODE = (w >> 13) & 1u;
    h.OLESTARTUP = (w >> 14) & 1u;
}

// Shared by rc and fixed_rc. The result is unsigned, so a byte of 0xFF reaches a 16-bit field as
// 255 and not -1.
std::uint8_t header_read_byte(HeaderStreamReader& reader) { return reader.data.read_raw_char(); }

// Maps a stored colour number to a Color: 0, 256 and 257 are special, 1 to 255 are palette
// indexes, and negative numbers use their magnitude.
Color intersection_color(std::int16_t number) {
    if (number == 0) return Color::by_block();
    if (number == 256) return Color::by_layer();
    if (number == 257) return Color::none();
    if (number >= 1 && number <= 255) return Color::index(static_cast<std::uint8_t>(number));
    if (number < 0) {
        // The magnitude is kept as an int, because 32768, from the lowest short, does not fit 16
        // bits. It is then capped for the 8-bit index: -5 gives index 5 and -300 gives 255.
        const int magnitude = -static_cast<int>(number);
        return Color::index(static_cast<std::uint8_t>(magnitude > 255 ? 255 : magnitude));
    }
    // What remains is 258 and above.
    return Color::index(7);
}

// Splits a day count into whole days and milliseconds, the inverse of ReadVisitor::date.
// 2451545.75 gives 2451545 days and 64,800,000 ms. The days are truncated toward zero, so for a
// negative date the milliseconds are negative too: -1.25 gives -1 and -21,600,000.
HeaderDate split_header_date(double value) {
    HeaderDate d;
    d.days = clamp_to_i32(value);
    // An infinity minus the days is still infinite and a NaN stays a NaN, so there is no fraction
    // to compute. The days are already 0 for NaN, or the limit on the side of the infinity.
    if (std::isnan(value) || std::isinf(value)) return d;
    // The file holds whole milliseconds: the day fraction is rounded to the
    // nearest, so that a date read from a file is written back as it was.
    const double ms = std::round((value - static_cast<double>(d.days)) * kMillisecondsPerDay);
    // Rounding can reach a full day: 10.999999999 leaves about 86,399,999.9 ms, which rounds to
    // 86,400,000 and becomes day 11 with 0 ms. At the largest day the carry is skipped, since the
    // increment would overflow.
    if (ms >= kMillisecondsPerDay && d.days < std::numeric_limits<std::int32_t>::max()) {
        ++d.days;
        d.milliseconds = clamp_to_i32(ms - kMillisecondsPerDay);
    } else if (ms <= -kMillisecondsPerDay && d.days > std::numeric_limits<std::int32_t>::min()) {
        // The same carry for negative dates: -10.999999999 becomes day -11 with 0 ms. At the
        // smallest day it is skipped.
        --d.days;
        d.milliseconds = clamp_to_i32(ms + kMillisecondsPerDay);
    } else {
        // The usual case, and also the one for a value beyond the day range: there the days are at
        // their limit, the remainder may be huge, and the clamp keeps the cast defined. For 3e9
        // both numbers end at 2147483647.
        d.milliseconds = clamp_to_i32(ms);
    }
    return d;
}

// Overwrites fields of the given record in place and leaves those the version lacks as they were,
// so the caller decides their values, as read_header_section does with the defaults. The reader
// has to stand at the first variable, after the 32-bit value that AC1021 and later begin with.
void read_header_variables(HeaderStreamReader& reader, DwgVersion version, HeaderVariables& header) {
    ReadVisitor v{reader};
    walk_header_variables(v, version, header);
}

// The walk takes its fields by non-const reference, because reading and writing share it; the copy
// lets a const record pass through. What the writer needs around the variables, such as the size
// words and the CRC, is not produced here.
void write_header_variables(HeaderStreamWriter& writer, DwgVersion version, const HeaderVariables& header) {
    HeaderVariables copy = header;
    WriteVisitor v{writer};
    walk_header_variables(v, version, copy);
}

}  // namespace tessark
