/*
 * Turns a code-page number into a platform encoding with one switch, keeping no state and
 * reporting no failure. Numbers without a case, 1200 (UTF-16LE) among them, come out as
 * windows-1252, so a caller that expects 1200 must test for it first.
 */
#include "vba/code_pages.hpp"

namespace tessark {

platform::Encoding encoding_for_windows_code_page(std::uint16_t code_page) {
    using E = platform::Encoding;
    switch (code_page) {
        case 866: return E::Ibm866;
        case 874: return E::Windows874;
        case 932: return E::ShiftJis;
        case 936: return E::Gbk;
        case 949: return E::EucKr;
        case 950: return E::Big5;
        case 1250: return E::Windows1250;
        case 1251: return E::Windows1251;
        case 1252: return E::Windows1252;
        case 1253: return E::Windows1253;
        case 1254: return E::Windows1254;
        case 1255: return E::Windows1255;
        case 1256: return E::Windows1256;
        case 1257: return E::Windows1257;
        case 1258: return E::Windows1258;
        case 65001: return E::Utf8;
        default: return E::Windows1252;
    }
}

}  // namespace tessark
