// The group-pair streams of ASCII and binary DXF and the value grammar that
// both share.
#include "io/dxf/reader/pair_reader.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace tessark {

namespace {

// Both ends are inclusive. The lookup takes the first range that holds the code, so the ranges
// must not overlap.
struct CodeRange {
    std::int32_t first, last;
    GroupValueType type;
};

// The type decides how many bytes the binary reader takes for a value, so a wrong entry here puts
// every later pair of a binary stream out of step. Codes in the gaps, such as 80 to 89 or 240 to
// 269, and negative codes give Unknown: their values stay text only, and the binary reader takes
// them as zero-terminated strings.
constexpr std::array kValueTypes{
    CodeRange{0, 9, GroupValueType::String},       CodeRange{10, 59, GroupValueType::Double},
    CodeRange{60, 79, GroupValueType::Int16},      CodeRange{90, 99, GroupValueType::Int32},
    CodeRange{100, 109, GroupValueType::String},   CodeRange{110, 149, GroupValueType::Double},
    CodeRange{160, 169, GroupValueType::Int64},    CodeRange{170, 179, GroupValueType::Int16},
    CodeRange{210, 239, GroupValueType::Double},   CodeRange{270, 279, GroupValueType::Int16},
    CodeRange{280, 289, GroupValueType::Int8},     CodeRange{290, 299, GroupValueType::Bool},
    CodeRange{300, 309, GroupValueType::String},   CodeRange{310, 319, GroupValueType::Binary},
    CodeRange{320, 369, GroupValueType::Handle},   CodeRange{370, 389, GroupValueType::Int16},
    CodeRange{390, 399, GroupValueType::Handle},   CodeRange{400, 409, GroupValueType::Int16},
    CodeRange{410, 419, GroupValueType::String},   CodeRange{420, 429, GroupValueType::Int32},
    CodeRange{430, 439, GroupValueType::String},   CodeRange{440, 459, GroupValueType::Int32},
    CodeRange{460, 469, GroupValueType::Double},   CodeRange{470, 479, GroupValueType::String},
    CodeRange{480, 481, GroupValueType::Handle},   CodeRange{999, 999, GroupValueType::String},
    CodeRange{1000, 1003, GroupValueType::String}, CodeRange{1004, 1004, GroupValueType::Binary},
    CodeRange{1005, 1005, GroupValueType::Handle}, CodeRange{1006, 1009, GroupValueType::String},
    CodeRange{1010, 1059, GroupValueType::Double}, CodeRange{1060, 1070, GroupValueType::Int16},
    CodeRange{1071, 1071, GroupValueType::Int32},
};

// This list is independent of the value types. Code 19 is typed Double but is not listed, so its
// known code is -9999, while -1 is listed although it has no value type.
constexpr std::pair<std::int32_t, std::int32_t> kKnownCodes[] = {
    {-6, 3},     {7, 18},     {20, 28},     {30, 58},     {60, 62},     {66, 79},     {90, 101},
    {110, 112},  {120, 122},  {130, 132},   {140, 149},   {160, 179},   {210, 210},   {220, 220},
    {230, 230},  {270, 370},  {380, 380},   {390, 390},   {400, 410},   {420, 420},   {430, 430},
    {440, 440},  {450, 481},  {999, 1005},  {1010, 1013}, {1020, 1023}, {1030, 1033}, {1040, 1042},
    {1070, 1071},
};

bool is_ascii_space(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// The length of a Unicode White_Space character at the start (or 0).
std::size_t space_at(std::string_view s, std::size_t i) {
    // The caller must pass an index inside the text; the byte is read without a bounds check.
    const auto c = static_cast<unsigned char>(s[i]);
    if (is_ascii_space(c)) return 1;
    if (c < 0x80) return 0;
    char32_t cp = 0;
    const std::size_t n = platform::read_utf8_sequence(s, i, cp);
    if (n == 0) return 0;
    const bool space = cp == 0x85 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 ||
                       cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
    return space ? n : 0;
}

// The length of a White_Space character that ends at `end`.
std::size_t space_before(std::string_view s, std::size_t end) {
    // Here `end` must be at least 1, since the byte in front of it is read at once.
    if (is_ascii_space(static_cast<unsigned char>(s[end - 1]))) return 1;
    // The non-ASCII spaces take two bytes (U+00A0 is C2 A0) or three (U+3000 is E3 80 80) in
    // UTF-8, so only those starts are tried. The length found must equal n, or the character would
    // not end exactly at `end`.
    for (std::size_t n = 2; n <= 3 && n <= end; ++n) {
        const std::size_t start = end - n;
        if (space_at(s, start) == n) return n;
    }
    return 0;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Every occurrence of the two characters `from`, left to right, becomes `to`.
std::string replace_pairs(const std::string& s, char first, char second, char to) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == first && i + 1 < s.size() && s[i + 1] == second) {
            out.push_back(to);
            // Skipping the second character keeps matches from overlapping. The replacement is not
            // scanned again in this pass, and a lone `first` at the end of the text is copied as
            // it is.
            ++i;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Only `a` is folded to lower case, so `b` must already be given in lower case.
bool equals_ascii_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    // The test is made before the addition, because an unsigned sum would wrap silently. At the
    // maximum the result simply stays there.
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

GroupValueType group_code_value_type(std::int32_t code) {
    for (const CodeRange& r : kValueTypes)
        if (code >= r.first && code <= r.last) return r.type;
    return GroupValueType::Unknown;
}

std::int32_t known_group_code(std::int32_t code) {
    for (const auto& [first, last] : kKnownCodes)
        if (code >= first && code <= last) return code;
    return -9999;
}

// Nothing is converted between the alternatives: a pair that holds a real or a boolean gives none
// here, even for 3.0 or true.
std::optional<std::int64_t> DxfValue::as_int() const {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
    return std::nullopt;
}
std::optional<std::int16_t> DxfValue::as_i16() const {
    const auto i = as_int();
    // The parser stores the full 64-bit integer whatever the width of the code's type. The text
    // "40000" under a 16-bit code therefore gives none here but 40000 from as_i32; it is never
    // truncated.
    if (!i || *i < std::numeric_limits<std::int16_t>::min() || *i > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(*i);
}
std::optional<std::int32_t> DxfValue::as_i32() const {
    const auto i = as_int();
    if (!i || *i < std::numeric_limits<std::int32_t>::min() || *i > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*i);
}
std::optional<double> DxfValue::as_double() const {
    if (const auto* d = std::get_if<double>(&v)) return *d;
    return std::nullopt;
}
std::optional<bool> DxfValue::as_bool() const {
    if (const auto* b = std::get_if<bool>(&v)) return *b;
    return std::nullopt;
}

// The result is a view into the caller's text and is valid only as long as that text is neither
// changed nor moved.
std::string_view trim_unicode_space(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end) {
        const std::size_t n = space_at(text, begin);
        if (n == 0) break;
        begin += n;
    }
    while (end > begin) {
        const std::size_t n = space_before(text, end);
        // The backward search looks at bytes of the whole text, so this check keeps a match from
        // reaching in front of `begin`.
        if (n == 0 || end - n < begin) break;
        end -= n;
    }
    return text.substr(begin, end - begin);
}

std::optional<std::int64_t> parse_integer_text(std::string_view s) {
    if (s.empty()) return std::nullopt;
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // A sign alone is no number.
    if (s.empty()) return std::nullopt;
    // The digits are read as an unsigned magnitude so that the lowest 64-bit value fits. Unsigned
    // from_chars accepts no sign, which also rejects a second one as in "+-5"; the end pointer
    // check rejects "12a".
    std::uint64_t magnitude = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    constexpr std::uint64_t kMaxPositive = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        // The negative side reaches one further than the positive. For "-9223372036854775808" the
        // magnitude is kMaxPositive + 1, which has no positive int64 form to negate, so the
        // minimum is returned directly.
        if (magnitude > kMaxPositive + 1) return std::nullopt;
        return magnitude == kMaxPositive + 1 ? std::numeric_limits<std::int64_t>::min()
                                             : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > kMaxPositive) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

std::optional<double> parse_real_text(std::string_view s) {
    if (s.empty()) return std::nullopt;
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (equals_ascii_nocase(s, "inf") || equals_ascii_nocase(s, "infinity"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    // The sign of a NaN is dropped, while the infinities above keep theirs.
    if (equals_ascii_nocase(s, "nan")) return std::numeric_limits<double>::quiet_NaN();
    // Digits with an optional point (at least one digit), then an optional
    // exponent; nothing else.
    std::size_t i = 0, digits = 0, leading_digits = 0;
    // Integer digits count as leading only from the first nonzero one: "007.5" has one, "0.25" has
    // none. The count gives the rough decimal size of the number if the conversion goes out of
    // range.
    bool seen_nonzero = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        if (s[i] != '0') seen_nonzero = true;
        if (seen_nonzero) ++leading_digits;
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    // This rejects an empty rest, a lone "." and ".e5", while "5." and ".5" pass.
    if (digits == 0) return std::nullopt;
    std::int64_t exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool exp_negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
        const std::size_t exp_start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            // Growth stops once the value has six digits, so it never passes 999999 and a long run
            // of exponent digits cannot overflow. That is already far beyond the range of a
            // double, and the remaining digits are still consumed so that the whole text is
            // checked.
            if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
            ++i;
        }
        // An exponent mark needs at least one digit: "1e" and "1e+" are rejected.
        if (i == exp_start) return std::nullopt;
        if (exp_negative) exponent = -exponent;
    }
    if (i != s.size()) return std::nullopt;
    // from_chars takes no sign of its own and reads the same grammar.
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    // from_chars reports both directions with the same error and leaves the value unchanged, so
    // the decimal size chooses. "1e400" gives 1 + 400 > 0 and becomes infinity; "1e-400" gives 1 -
    // 400 < 0 and becomes zero.
    if (ec == std::errc::result_out_of_range) {
        // Beyond the range of doubles: infinity; too small: zero.
        value = (static_cast<std::int64_t>(leading_digits) + exponent > 0) ? std::numeric_limits<double>::infinity()
                                                                            : 0.0;
    } else if (ec != std::errc() || ptr != s.data() + s.size()) {
        return std::nullopt;
    }
    // The sign is put back last, so "-0" gives negative zero and "-1e400" negative infinity.
    return negative ? -value : value;
}

std::string format_shortest_double(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char buf[64];
    const double magnitude = std::fabs(v);
    // Zero is named on its own because it lies below the lower bound and would otherwise take the
    // scientific form.
    if (magnitude == 0.0 || (magnitude >= 1e-5 && magnitude < 1e16)) {
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
        std::string s(buf, r.ptr);
        // to_chars writes whole numbers without a point; the suffix turns "1" into "1.0", so the
        // text still reads as a real.
        if (s.find('.') == std::string::npos) s += ".0";
        return s;
    }
    // to_chars writes the exponent with a sign and at least two digits, as in "1e+16" or "1e-07".
    // The steps below drop the plus and the leading zeros, giving "1e16" and "1e-7".
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string s(buf, r.ptr);
    const std::size_t e = s.find('e');
    if (e == std::string::npos) return s;
    std::string mantissa = s.substr(0, e);
    std::string_view exp = std::string_view(s).substr(e + 1);
    bool exp_negative = false;
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
        exp_negative = exp[0] == '-';
        exp.remove_prefix(1);
    }
    while (exp.size() > 1 && exp[0] == '0') exp.remove_prefix(1);
    return mantissa + "e" + (exp_negative ? "-" : "") + std::string(exp);
}

DxfPair parse_dxf_value(std::int32_t code, std::string text) {
    DxfPair p;
    p.code = code;
    p.known_code = known_group_code(code);
    const std::string_view t = trim_unicode_space(text);
    // A value that is blank or does not fit its type's grammar is not an error: the pair keeps its
    // text and the typed value stays none.
    if (!t.empty()) {
        switch (group_code_value_type(code)) {
            case GroupValueType::Int8:
            case GroupValueType::Int16:
            case GroupValueType::Int32:
            case GroupValueType::Int64:
                if (const auto i = parse_integer_text(t)) p.value.v = *i;
                break;
            case GroupValueType::Double:
                if (const auto d = parse_real_text(t)) p.value.v = *d;
                break;
            case GroupValueType::Bool:
                // Any nonzero integer is true, so "2" counts as true. An integer outside 32 bits,
                // such as "4294967296", leaves no value at all.
                if (const auto i = parse_integer_text(t);
                    i && *i >= std::numeric_limits<std::int32_t>::min() && *i <= std::numeric_limits<std::int32_t>::max())
                    p.value.v = *i != 0;
                break;
            // Strings, handles, binary data and unknown codes carry only their text; handles are
            // parsed by whoever needs them.
            default: break;
        }
    }
    // The move has to come after the parsing, because `t` is a view into `text`.
    p.text = std::move(text);
    return p;
}

// The limit counts significant digits, not characters: leading zeros never set the top four bits,
// so a long zero-padded handle still parses. The text "0" gives the handle 0 rather than none, and
// "-" is rejected like any other character that is not a digit.
std::optional<Handle> parse_untrimmed_hex_handle(std::string_view t) {
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    Handle value = 0;
    for (const char c : t) {
        const int d = hex_digit(c);
        if (d < 0) return std::nullopt;
        if (value >> 60) return std::nullopt;  // one more digit would pass 64 bits
        value = (value << 4) | static_cast<Handle>(d);
    }
    return value;
}

std::optional<Handle> try_parse_hex_handle(std::string_view text) {
    return parse_untrimmed_hex_handle(trim_unicode_space(text));
}

std::string expand_caret_escapes(std::string text) {
    if (text.find('^') == std::string::npos) return text;
    // The caret pass must be last. In "^ J" the first three passes find nothing and the last
    // leaves the plain text "^J"; run first, it would produce "^J" and the next pass would turn
    // that into a line feed.
    text = replace_pairs(text, '^', 'J', '\n');
    text = replace_pairs(text, '^', 'M', '\r');
    text = replace_pairs(text, '^', 'I', '\t');
    return replace_pairs(text, '^', ' ', '^');
}

std::string decode_value_text(std::string_view bytes, platform::Encoding fallback) {
    const std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    // Validity is tested before the byte-order mark, so a valid UTF-8 text that begins with a mark
    // keeps it. A mark is looked for and removed only when the bytes are not valid UTF-8.
    if (platform::is_valid_utf8(raw)) return std::string(bytes);
    if (const auto bom = platform::detect_bom(raw)) return platform::decode(bom->encoding, raw.subspan(bom->length));
    return platform::decode(fallback, raw);
}

// ---------------------------------------------------------------------------

BufferedInput::BufferedInput(std::unique_ptr<std::istream> in, std::size_t buffer_size)
    : in_(std::move(in)), buffer_(std::make_unique_for_overwrite<char[]>(buffer_size)), buffer_size_(buffer_size) {}

// This overwrites the buffer, so it may be called only when all buffered bytes are consumed. An
// I/O error sticks: further calls return false until a successful seek.
bool BufferedInput::fill() {
    if (failed_ || !in_) return false;
    in_->read(buffer_.get(), static_cast<std::streamsize>(buffer_size_));
    const auto got = static_cast<std::size_t>(in_->gcount());
    // Only bad() counts as a failure. A short last read also sets the stream's fail bit, but its
    // bytes, counted by gcount, are good and must still be delivered.
    if (in_->bad()) {
        failed_ = true;
        return false;
    }
    pos_ = 0;
    end_ = got;
    return got > 0;
}

int BufferedInput::get() {
    if (pos_ == end_ && !fill()) return -1;
    ++consumed_;
    // The cast keeps byte 0xFF as 255; a signed char would turn it into -1, which means the end.
    return static_cast<unsigned char>(buffer_[pos_++]);
}

bool BufferedInput::read_line(std::string& out) {
    out.clear();
    for (;;) {
        // A last line without a line feed is still returned, and the next call then reports the
        // end. After an I/O error the partial line is not accepted.
        if (pos_ == end_ && !fill()) return !out.empty() && !failed_;
        const char* start = buffer_.get() + pos_;
        const auto* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
        // Without a line feed the whole rest of the buffer is taken and the loop refills, so a
        // line may be longer than the buffer.
        const std::size_t n = lf ? static_cast<std::size_t>(lf - start) + 1 : end_ - pos_;
        out.append(start, n);
        pos_ += n;
        consumed_ += n;
        if (lf) return true;
    }
}

bool BufferedInput::seek(std::uint64_t offset) {
    if (!in_) return false;
    // Reading to the end leaves the fail bit set, and seekg would then do nothing, so the state is
    // cleared first.
    in_->clear();
    in_->seekg(static_cast<std::streamoff>(offset), std::ios::beg);
    if (!*in_) {
        failed_ = true;
        return false;
    }
    failed_ = false;
    // The buffered bytes belong to the old place and must be dropped. The count becomes the
    // absolute offset, so position() stays a file offset after a seek.
    pos_ = end_ = 0;
    consumed_ = offset;
    return true;
}

// ---------------------------------------------------------------------------

namespace {
// The byte length of the longest prefix of the UTF-8 text that holds at
// most `limit` UTF-16 code units and ends on a code point boundary.
std::size_t utf16_prefix_bytes(std::string_view text, std::size_t limit) {
    std::size_t units = 0, i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // Characters of four UTF-8 bytes need a surrogate pair in UTF-16. With a limit of 2, "a"
        // followed by such a character keeps only the "a" (1 + 2 > 2); with a limit of 3 both
        // stay, 5 bytes in all.
        const std::size_t width = length == 4 ? 2 : 1;
        if (units + width > limit || i + length > text.size()) break;
        units += width;
        i += length;
    }
    return i;
}
}  // namespace

void DxfPairReader::limit_text(DxfPair& pair) {
    // A UTF-8 text never has more UTF-16 units than bytes, so a short byte count settles the usual
    // case without a scan. The reverse does not hold: 20000 two-byte characters are 40000 bytes
    // but only 20000 units, and the check after the scan leaves them whole.
    if (pair.text.size() <= kMaxDxfTextLength) return;
    const std::size_t keep = utf16_prefix_bytes(pair.text, kMaxDxfTextLength);
    if (keep == pair.text.size()) return;
    // The place is taken from location_, so the pair's location must have been recorded before
    // this call; both stream readers do that before they return a pair.
    if (texts_cut_ == 0) {
        first_cut_code_ = pair.code;
        first_cut_line_ = location_.line;
        first_cut_offset_ = location_.byte_offset;
    }
    // The counter stops at its maximum, since a wrap to 0 would read as "nothing was cut".
    if (texts_cut_ != std::numeric_limits<std::uint64_t>::max()) ++texts_cut_;
    pair.text.resize(keep);
    pair.text.shrink_to_fit();
}

// The line is given for ASCII input and the byte offset for binary input, which has no lines. The
// counts are not part of reset_state, so they persist through a rewind.
std::optional<std::string> DxfPairReader::texts_cut_note() const {
    if (texts_cut_ == 0) return std::nullopt;
    std::string note = std::to_string(texts_cut_) + " value(s) longer than " + std::to_string(kMaxDxfTextLength) +
                       " characters cut to that length, the first of group code " + std::to_string(first_cut_code_);
    if (first_cut_line_) note += " at line " + std::to_string(*first_cut_line_);
    else if (first_cut_offset_) note += " at byte " + std::to_string(*first_cut_offset_);
    return note;
}

Result<std::optional<DxfPair>> DxfPairReader::read_pair() {
    if (held_) {
        std::optional<DxfPair> p = std::move(held_);
        // Moving from an optional leaves it engaged, so without the reset the next call would
        // return an emptied pair. A held pair is not limited again: peek_code has done that, and a
        // pushed back pair is returned as given.
        held_.reset();
        return p;
    }
    auto p = read_from_stream();
    if (p && *p) limit_text(**p);
    return p;
}

// Peeking reads the whole pair from the stream, so location() already describes the peeked pair
// before read_pair hands it out.
Result<std::optional<std::int32_t>> DxfPairReader::peek_code() {
    if (held_) return std::optional<std::int32_t>(held_->code);
    auto p = read_from_stream();
    if (!p) return fail(p.error());
    if (!*p) return std::optional<std::int32_t>();
    limit_text(**p);
    const std::int32_t code = (*p)->code;
    held_ = std::move(**p);
    return std::optional<std::int32_t>(code);
}

void DxfPairReader::record_location(const DxfPair& pair, std::optional<std::uint64_t> offset,
                                    std::optional<std::uint64_t> line) {
    location_.byte_offset = offset;
    location_.line = line;
    // Code 0 starts a new record. The old handle is cleared so that a location inside the new
    // record does not carry the handle of the one before it.
    if (pair.code == 0) {
        location_.record_type = pair.text;
        location_.handle.reset();
    } else if (pair.code == 5) {
        // In a DIMSTYLE record code 5 is not the handle, which comes under code 105 instead. Text
        // that is no valid handle resets the stored one to none.
        if (location_.record_type != "DIMSTYLE") location_.handle = try_parse_hex_handle(pair.text);
    } else if (pair.code == 105) {
        location_.handle = try_parse_hex_handle(pair.text);
    }
}

// ---------------------------------------------------------------------------

AsciiPairReader::AsciiPairReader(std::unique_ptr<std::istream> in) : input_(std::move(in)) { line_.reserve(256); }

Status AsciiPairReader::rewind() {
    // The seek comes first, so when it fails the held pair, the location and the line count are
    // left as they were. The encoding is kept in either case.
    if (!input_.seek(0)) return fail(CadError::io("cannot seek to the start of the input"));
    reset_state();
    lines_read_ = 0;
    return {};
}

namespace {
// At most one line end is removed: "A\r\n" becomes "A", but "A\r\r\n" keeps one CR. The second
// branch serves a last line that ends in CR without a line feed.
void strip_line_end(std::string& line) {
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
        if (!line.empty() && line.back() == '\r') line.pop_back();
    } else if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
}
}  // namespace

Result<std::optional<DxfPair>> AsciiPairReader::read_from_stream() {
    // Offset and line number are taken before the read, so the location points at the code line
    // rather than the value line. The end of input is a normal end only here, in front of a code;
    // after a code it is an error.
    const std::uint64_t offset = input_.position();
    const std::uint64_t code_line = saturating_add(lines_read_, 1);
    if (!input_.read_line(line_)) {
        if (input_.failed()) return fail(CadError::io("cannot read the input"));
        return std::optional<DxfPair>();
    }
    lines_read_ = code_line;
    strip_line_end(line_);
    // A UTF-8 byte-order mark in front of the first code line is skipped.
    std::string_view code_text = line_;
    if (offset == 0 && code_text.starts_with("\xEF\xBB\xBF")) code_text.remove_prefix(3);
    const std::span<const std::uint8_t> code_bytes(reinterpret_cast<const std::uint8_t*>(code_text.data()),
                                                   code_text.size());
    if (!platform::is_valid_utf8(code_bytes))
        return fail(CadError::parse("Invalid UTF-8 in code at line " + std::to_string(code_line)));
    // Code lines are commonly padded, as in "  0", hence the trim. The number is parsed in 64 bits
    // and then checked, so an oversized code is an error and is not wrapped to another code.
    const auto code = parse_integer_text(trim_unicode_space(code_text));
    if (!code || *code < std::numeric_limits<std::int32_t>::min() || *code > std::numeric_limits<std::int32_t>::max())
        return fail(CadError::parse("Invalid DXF code at line " + std::to_string(code_line) + ": '" +
                                    std::string(code_text) + "'"));
    const auto group_code = static_cast<std::int32_t>(*code);

    // The same buffer now receives the value line, so `code_text` is no longer valid from here on;
    // the code was copied out above. An empty value line that has its line end is a valid, empty
    // value.
    if (!input_.read_line(line_)) {
        if (input_.failed()) return fail(CadError::io("cannot read the input"));
        return fail(CadError::parse("Unexpected EOF after code " + std::to_string(group_code) + " at line " +
                                    std::to_string(code_line)));
    }
    lines_read_ = saturating_add(lines_read_, 1);
    strip_line_end(line_);
    // Decoding must precede the caret escapes: in a multi-byte code page a byte equal to "^" can
    // be the second half of a character.
    std::string text = expand_caret_escapes(decode_value_text(line_, encoding_));
    DxfPair pair = parse_dxf_value(group_code, std::move(text));
    record_location(pair, offset, code_line);
    return std::optional<DxfPair>(std::move(pair));
}

// ---------------------------------------------------------------------------

BinaryPairReader::BinaryPairReader(std::unique_ptr<std::istream> in, bool one_byte_group_codes,
                                   std::uint64_t start_offset)
    : input_(std::move(in)), one_byte_codes_(one_byte_group_codes) {
    bytes_.reserve(256);
    // The result needs no check here: a failed seek is kept in the input, and the first read then
    // reports an I/O error.
    input_.seek(start_offset);
}

Status BinaryPairReader::rewind() {
    if (!input_.seek(0)) return fail(CadError::io("cannot seek to the start of the input"));
    reset_state();
    std::string head;
    // Two bytes beyond the sentinel are required as well, so a stream that ends right after the
    // sentinel is an error. They are not examined, and the seek below returns to them as the start
    // of the first pair.
    for (std::size_t i = 0; i < kBinaryDxfSentinel.size() + 2; ++i) {
        const int c = input_.get();
        if (c < 0) return fail(CadError::io("unexpected end of file"));
        head.push_back(static_cast<char>(c));
    }
    if (std::string_view(head).substr(0, kBinaryDxfSentinel.size()) != kBinaryDxfSentinel)
        return fail(CadError::parse("Invalid binary DXF sentinel"));
    if (!input_.seek(kBinaryDxfSentinel.size())) return fail(CadError::io("cannot seek in the input"));
    return {};
}

Result<std::optional<DxfPair>> BinaryPairReader::read_from_stream() {
    const std::uint64_t offset = input_.position();
    // A call to this means that the input ended inside a pair; it tells a failed stream from one
    // that is merely too short.
    const auto io_end = [&]() {
        return fail(input_.failed() ? CadError::io("cannot read the input") : CadError::io("unexpected end of file"));
    };
    // Reads n bytes little-endian into an unsigned value.
    const auto read_le = [&](int n, std::uint64_t& out) -> bool {
        out = 0;
        for (int i = 0; i < n; ++i) {
            const int c = input_.get();
            if (c < 0) return false;
            // The first byte is the lowest: 34 12 gives 0x1234. Building the value by shifts makes
            // it independent of the host's byte order.
            out |= static_cast<std::uint64_t>(c) << (8 * i);
        }
        return true;
    };

    std::int32_t code = 0;
    std::uint64_t raw = 0;
    if (one_byte_codes_) {
        const int c = input_.get();
        if (c < 0) {
            if (input_.failed()) return io_end();
            return std::optional<DxfPair>();
        }
        // With one-byte codes, 255 announces a two-byte code: FF E8 03 is 1000.
        if (c == 255) {
            if (!read_le(2, raw)) return io_end();
            code = static_cast<std::int16_t>(static_cast<std::uint16_t>(raw));
        } else {
            code = c;
        }
    } else {
        const int lo = input_.get();
        // The second byte is read only if there was a first. An end within the two code bytes,
        // even after one of them, counts as the normal end of the stream.
        const int hi = lo < 0 ? -1 : input_.get();
        if (hi < 0) {
            if (input_.failed()) return io_end();
            return std::optional<DxfPair>();
        }
        code = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
    }

    DxfPair pair;
    const GroupValueType type = group_code_value_type(code);
    switch (type) {
        case GroupValueType::Bool: {
            if (!read_le(1, raw)) return io_end();
            pair.code = code;
            pair.known_code = known_group_code(code);
            // The text is made up to match the value, so callers that read the text find the same
            // as in ASCII input.
            pair.text.push_back(raw ? '1' : '0');
            pair.value.v = raw != 0;
            break;
        }
        case GroupValueType::Int8:
        case GroupValueType::Int16:
        case GroupValueType::Int32:
        case GroupValueType::Int64: {
            // Int8 codes also occupy two bytes in the stream: a 280 with the value 1 is followed
            // by 01 00. Taking one byte would shift all later pairs.
            const int width = type == GroupValueType::Int32 ? 4 : type == GroupValueType::Int64 ? 8 : 2;
            if (!read_le(width, raw)) return io_end();
            std::int64_t v = 0;
            // The casts through the narrow signed type extend the sign: FF FF becomes -1, not
            // 65535.
            if (width == 2) v = static_cast<std::int16_t>(static_cast<std::uint16_t>(raw));
            else if (width == 4) v = static_cast<std::int32_t>(static_cast<std::uint32_t>(raw));
            else v = static_cast<std::int64_t>(raw);
            pair.code = code;
            pair.known_code = known_group_code(code);
            pair.text = std::to_string(v);
            pair.value.v = v;
            break;
        }
        case GroupValueType::Double: {
            if (!read_le(8, raw)) return io_end();
            double d = 0.0;
            std::memcpy(&d, &raw, sizeof d);
            pair.code = code;
            pair.known_code = known_group_code(code);
            pair.text = format_shortest_double(d);
            pair.value.v = d;
            break;
        }
        case GroupValueType::Binary: {
            // One length byte comes first, so a chunk holds 0 to 255 bytes. It is stored as
            // upper-case hexadecimal text, two characters per byte, the form that ASCII input has.
            const int n = input_.get();
            if (n < 0) return io_end();
            static constexpr char kHex[] = "0123456789ABCDEF";
            std::string hex;
            hex.reserve(static_cast<std::size_t>(n) * 2);
            for (int i = 0; i < n; ++i) {
                const int c = input_.get();
                if (c < 0) return io_end();
                hex.push_back(kHex[c >> 4]);
                hex.push_back(kHex[c & 15]);
            }
            pair = parse_dxf_value(code, std::move(hex));
            break;
        }
        // Strings, handles and unknown codes run to a zero byte. If the input ends first, the
        // bytes read so far are taken as the whole value; only a stream failure is an error. Caret
        // escapes are not expanded on this path.
        default: {
            bytes_.clear();
            for (;;) {
                const int c = input_.get();
                if (c < 0) {
                    if (input_.failed()) return io_end();
                    break;
                }
                if (c == 0) break;
                bytes_.push_back(static_cast<char>(c));
            }
            pair = parse_dxf_value(code, decode_value_text(bytes_, encoding_));
            break;
        }
    }
    record_location(pair, offset, std::nullopt);
    return std::optional<DxfPair>(std::move(pair));
}

}  // namespace tessark
