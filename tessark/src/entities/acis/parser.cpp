/*
 * Turns SAT text into a model. parse_sat reads the version line and the optional header lines,
 * then read_records cuts the remaining text at "#", joins the pieces that belong to one record and
 * sends each record text through take_record_text to parse_sat_record, which draws values from
 * tokenize_sat_record. A SatCursor carries the position within a record, while header reading uses
 * a plain byte offset. Two notions of white space are kept apart: Unicode white space for headers
 * and for finding record borders, and four ASCII characters for the words inside a record.
 */
#include "entities/acis/parser.hpp"

#include <limits>
#include <vector>

namespace tessark {

namespace {

// Length in bytes of the Unicode white-space character that starts at `i`,
// or 0 when none starts there.
std::size_t space_at(std::string_view s, std::size_t i) {
    // The index must lie inside `s`. The cast matters because a plain char may be signed, and
    // bytes from 0x80 up would then compare as negative.
    const auto b = static_cast<unsigned char>(s[i]);
    // Most bytes are printable ASCII: ruled out with two comparisons.
    if (b > ' ' && b < 0xC2) return 0;
    if (b == ' ' || (b >= 0x09 && b <= 0x0D)) return 1;
    // What is left below 0xC2 here are control characters that do not count as white space.
    if (b < 0xC2) return 0;
    // Bytes beyond the end read as 0, which matches no pattern below, so a sequence cut off by the
    // end of the text is not white space.
    const std::size_t left = s.size() - i;
    const auto b1 = left > 1 ? static_cast<unsigned char>(s[i + 1]) : 0;
    const auto b2 = left > 2 ? static_cast<unsigned char>(s[i + 2]) : 0;
    if (b == 0xC2 && (b1 == 0x85 || b1 == 0xA0)) return 2;
    if (b == 0xE1 && b1 == 0x9A && b2 == 0x80) return 3;  // U+1680
    if (b == 0xE2 && b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF))
        return 3;  // U+2000..U+200A, U+2028, U+2029, U+202F
    if (b == 0xE2 && b1 == 0x81 && b2 == 0x9F) return 3;  // U+205F
    if (b == 0xE3 && b1 == 0x80 && b2 == 0x80) return 3;  // U+3000
    return 0;
}

// Length of the Unicode white-space character that ends just before `end`.
std::size_t space_before(std::string_view s, std::size_t end) {
    // The length found must equal the length tried, so that the character ends exactly at `end`.
    // For the bytes C2 A0, length 1 looks at A0 and finds nothing, then length 2 looks at C2 and
    // matches.
    for (std::size_t length = 1; length <= 3 && length <= end; ++length)
        if (space_at(s, end - length) == length) return length;
    return 0;
}

// The result is a view into the same buffer. Text of white space alone moves `begin` up to `end`,
// so the second loop does not run and the view is empty.
std::string_view trim_unicode(std::string_view s) {
    std::size_t begin = 0, end = s.size();
    while (begin < end) {
        const std::size_t n = space_at(s, begin);
        if (n == 0) break;
        begin += n;
    }
    while (end > begin) {
        const std::size_t n = space_before(s, end);
        if (n == 0) break;
        end -= n;
    }
    return s.substr(begin, end - begin);
}

// Splits at runs of Unicode white space.
std::vector<std::string_view> split_unicode(std::string_view s, std::size_t limit) {
    // Reading stops once `limit` words are found, and the rest of the text is ignored. The words
    // are views into `s` and live no longer than its buffer.
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < s.size() && words.size() < limit) {
        const std::size_t n = space_at(s, i);
        if (n != 0) {
            i += n;
            continue;
        }
        // Stepping by single bytes cannot stop inside a multi-byte character: its continuation
        // bytes are 0x80 to 0xBF, and space_at starts no white space there.
        const std::size_t start = i;
        while (i < s.size() && space_at(s, i) == 0) ++i;
        words.push_back(s.substr(start, i - start));
    }
    return words;
}

// Blank, tab, line feed or carriage return: one comparison for the bytes
// above the blank, which most are.
bool is_record_space(char c) {
    constexpr std::uint64_t kRecordSpaces = (std::uint64_t{1} << ' ') | (std::uint64_t{1} << '\t') |
                                            (std::uint64_t{1} << '\n') | (std::uint64_t{1} << '\r');
    // The comparison has to come before the shift: it keeps the shift count at 32 or less, within
    // the 64 bits of the mask.
    const auto b = static_cast<unsigned char>(c);
    return b <= ' ' && ((kRecordSpaces >> b) & 1u) != 0;
}

// Trims the same four characters that separate words in a record, so a no-break space at either
// end stays part of the text.
std::string_view trim_record_space(std::string_view s) {
    while (!s.empty() && is_record_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_record_space(s.back())) s.remove_suffix(1);
    return s;
}

void skip_record_space(SatCursor& c) {
    while (c.pos < c.text.size() && is_record_space(c.text[c.pos])) ++c.pos;
}

// Stops at white space or the end of the text and nowhere else, so a "#" or "$" inside a word
// stays in it. The word is empty when the cursor already stands on white space, which is why
// callers skip that first.
std::string_view take_record_word(SatCursor& c) {
    const std::size_t start = c.pos;
    while (c.pos < c.text.size() && !is_record_space(c.text[c.pos])) ++c.pos;
    return c.text.substr(start, c.pos - start);
}

// The next word of a record without consuming it.
std::string_view peek_record_word(SatCursor c) {
    // The cursor was passed by value, so moving it here leaves the caller's position alone. A
    // caller that accepts the word must skip and take it again.
    skip_record_space(c);
    return take_record_word(c);
}

// A view into the text being read. The flag separates a line closed by a line feed from one that
// ran into the end of the text, which parse_sat needs to tell a header that just stops from one
// that goes on.
struct Line {
    std::string_view text;
    bool had_line_feed = false;
};

// The text up to the next line feed, every carriage return at its end removed.
Line next_sat_line(std::string_view text, std::size_t& pos) {
    // At the end of the text this gives an empty line without a line feed and leaves `pos` at the
    // size, so further calls do no harm to the position.
    const std::size_t start = pos;
    const std::size_t lf = text.find('\n', start);
    Line line;
    if (lf == std::string_view::npos) {
        pos = text.size();
        line.text = text.substr(start);
    } else {
        pos = lf + 1;
        line.text = text.substr(start, lf - start);
        line.had_line_feed = true;
    }
    while (!line.text.empty() && line.text.back() == '\r') line.text.remove_suffix(1);
    return line;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view skip_unicode_space(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t n = space_at(s, i);
        if (n == 0) break;
        i += n;
    }
    return s.substr(i);
}

std::string_view take_unicode_word(std::string_view& s) {
    std::size_t i = 0;
    while (i < s.size() && space_at(s, i) == 0) ++i;
    std::string_view word = s.substr(0, i);
    s.remove_prefix(i);
    return word;
}

// Whether a piece of the record area (text between two "#") begins a new
// record rather than continuing the one before it.
bool looks_like_record_start(std::string_view piece) {
    std::string_view t = skip_unicode_space(piece);
    // A blank piece, such as the one behind the last "#", closes the record before it.
    // take_record_text later drops the blank text itself.
    if (t.empty()) return true;
    if (t.size() >= 7 && t.starts_with("End-of-")) return true;
    // A record may open with its number, as in "-3 body $-1". At least one digit and white space
    // behind the digits are required, then the test goes on with "body $-1".
    if (t.front() == '-') {
        std::size_t i = 1;
        while (i < t.size() && is_ascii_digit(t[i])) ++i;
        if (i == 1 || i == t.size() || space_at(t, i) == 0) return false;
        t = skip_unicode_space(t.substr(i));
    }
    // The type name must begin with a letter and hold just letters, digits, "-" and "_".
    std::string_view first = take_unicode_word(t);
    if (first.empty() || !is_ascii_letter(first.front())) return false;
    for (char c : first)
        if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '-' && c != '_') return false;
    // The second word decides: a reference or an integer marks a new record. " body $-1 -1" passes
    // through its "$-1", while " 2 of the set" fails at the first word and " part two" at the
    // second, so both are joined to the record before them.
    t = skip_unicode_space(t);
    std::string_view second = take_unicode_word(t);
    if (second.empty()) return false;
    return second.front() == '$' || parse_acis_signed(second).has_value();
}

// A cut of `count` bytes at `start` moved forward to the next character
// boundary, so that a count ending inside a multi-byte character keeps the
// whole character.
std::size_t extend_to_boundary(std::string_view s, std::size_t start, std::size_t count) {
    // The caller has checked that `count` fits into the rest of `s`, so the sum stays within the
    // text. With a two-byte character at `start` and a count of 1, the loop adds the continuation
    // byte and the result is 2.
    std::size_t end = start + count;
    while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0u) == 0x80u) ++end;
    return end - start;
}

// Reads one counted header text. The cursor moves only on success, so after a failure the caller
// can still use what stands there. For "5 Hello 3 abc" the first call gives "Hello" and leaves the
// cursor at 7, and the second skips the blank and gives "abc".
std::optional<std::string> read_header_text(std::string_view line, std::size_t& cursor, bool at_form) {
    std::size_t i = cursor;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (at_form) {
        if (i >= line.size() || line[i] != '@') return std::nullopt;
        ++i;
    }
    const std::size_t digits = i;
    while (i < line.size() && is_ascii_digit(line[i])) ++i;
    if (i == digits) return std::nullopt;
    const auto count = parse_acis_unsigned(line.substr(digits, i - digits), std::numeric_limits<std::uint64_t>::max());
    if (!count) return std::nullopt;
    // A single blank separates the count from the text. Further blanks belong to the text and are
    // covered by the count.
    if (i < line.size() && line[i] == ' ') ++i;
    // Comparing with the bytes left, rather than adding the count to the position, keeps a huge
    // count from overflowing.
    if (*count <= line.size() - i) {
        const std::size_t end = i + static_cast<std::size_t>(*count);
        // A count that ends inside a multi-byte character is refused here, unlike in record texts,
        // where extend_to_boundary lengthens the cut.
        if (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0u) == 0x80u) return std::nullopt;
        cursor = end;
        return std::string(line.substr(i, end - i));
    }
    // A count larger than the rest of the line takes that rest, trimmed, and leaves nothing for
    // the next read.
    cursor = line.size();
    return std::string(trim_unicode(line.substr(i)));
}

// Parses one record text of the record area and appends the record; gives
// false when reading has to stop behind it.
bool take_record_text(std::string_view text, std::uint32_t major, std::vector<AcisRecord>& records,
                      std::string& end_marker) {
    text = trim_unicode(text);
    if (text.empty()) return true;
    // A marker that is absent gives npos, the largest value, so the comparison below picks the one
    // that is present, or the earlier one when both are.
    const std::size_t acis = text.find(kEndOfAcisData), asm_marker = text.find(kEndOfAsmData);
    if (acis != std::string_view::npos || asm_marker != std::string_view::npos)
        end_marker = std::string(acis < asm_marker ? kEndOfAcisData : kEndOfAsmData);
    if (text.starts_with(kEndOfAcisData) || text.starts_with(kEndOfAsmData)) return false;
    if (acis != std::string_view::npos || asm_marker != std::string_view::npos) {
        // Text in front of the marker can be a last record without its closing "#". It is still
        // read before reading stops.
        const std::string_view before = trim_unicode(text.substr(0, text.find("End-of-")));
        if (!before.empty())
            if (auto record = parse_sat_record(before, major)) records.push_back(std::move(*record));
        return false;
    }
    // A text without a type name gives no record and is passed over, and reading goes on.
    if (auto record = parse_sat_record(text, major)) records.push_back(std::move(*record));
    return true;
}

// Reads the records of the record area (all text from the first record line).
void read_records(std::string_view area_text, std::uint32_t major, std::vector<AcisRecord>& records,
                  std::string& end_marker) {
    // Line breaks separate words but carry no other meaning in the record
    // area: CR LF and lone LF or CR become one blank.
    // The text is copied whole and only its line breaks are visited.
    std::string area(area_text);
    if (area.find('\r') != std::string::npos) {
        std::size_t kept = 0;
        // The text is compacted in place: `kept` never passes `i`, so no unread byte is
        // overwritten. The carriage return of a CR LF pair is dropped and its line feed left for
        // the next step, so the pair becomes one blank and counts as one byte in a counted text.
        for (std::size_t i = 0; i < area.size(); ++i) {
            const char c = area[i];
            if (c == '\r' && i + 1 < area.size() && area[i + 1] == '\n') continue;
            area[kept++] = c == '\r' ? ' ' : c;
        }
        area.resize(kept);
    }
    for (std::size_t lf = area.find('\n'); lf != std::string::npos; lf = area.find('\n', lf + 1)) area[lf] = ' ';
    // The pieces below are views into `area`, which must not change from here on. Records copy the
    // strings they keep, so they outlive it.
    const std::string_view all(area);
    // A record text runs from the start of a piece to the end of the last
    // continuation piece behind it; pieces are separated by single "#".
    std::size_t record_start = 0;
    // A "#" may also stand inside a text, so a record is closed only when the piece behind the "#"
    // looks like a new one. For "body $-1 #lump $-1 #" the second piece starts at 10 and passes
    // the test, so the record text is the 9 bytes from 0, without the "#".
    std::size_t piece_start = 0;
    bool first = true;
    while (true) {
        const std::size_t hash = all.find('#', piece_start);
        const std::size_t piece_end = hash == std::string_view::npos ? all.size() : hash;
        const std::string_view piece = all.substr(piece_start, piece_end - piece_start);
        if (!first && looks_like_record_start(piece)) {
            if (!take_record_text(all.substr(record_start, piece_start - 1 - record_start), major, records, end_marker)) return;
            record_start = piece_start;
        }
        // The first piece has no record before it to close, so it is not tested.
        first = false;
        if (hash == std::string_view::npos) break;
        piece_start = hash + 1;
    }
    // What remains is a record without a closing "#", an end marker or nothing at all.
    take_record_text(all.substr(record_start), major, records, end_marker);
}

}  // namespace

std::optional<std::string> read_counted_text(std::string_view line, std::size_t& cursor) {
    return read_header_text(line, cursor, false);
}

std::optional<std::string> read_at_counted_text(std::string_view line, std::size_t& cursor) {
    return read_header_text(line, cursor, true);
}

AcisHeaderReals parse_sat_header_reals(std::string_view line) {
    const auto words = split_unicode(line, 3);
    // Missing or unreadable reals leave 1e-6 in the first two places, while the third stays empty
    // so that its absence can be told from a value.
    AcisHeaderReals reals;
    auto real_at = [&](std::size_t i) -> std::optional<double> {
        return i < words.size() ? parse_acis_real(words[i]) : std::nullopt;
    };
    reals.first = real_at(0).value_or(1e-6);
    reals.second = real_at(1).value_or(1e-6);
    reals.third = real_at(2);
    return reals;
}

std::optional<SatToken> tokenize_sat_record(SatCursor& c) {
    skip_record_space(c);
    // No token is given at the end of the text, nor for an "@" or "$" with nothing behind it. The
    // loop in parse_sat_record takes this as the end of the values.
    if (c.pos >= c.text.size()) return std::nullopt;
    const char lead = c.text[c.pos];
    SatToken token;
    if (lead == '@') {
        // A counted text: "@", the byte count, white space and the bytes.
        // Read in data of every version, so that texts of older data keep
        // their form through a round trip.
        ++c.pos;
        skip_record_space(c);
        if (c.pos >= c.text.size()) return std::nullopt;
        // An unreadable count is taken as 0 and gives an empty text.
        const auto count =
            parse_acis_unsigned(take_record_word(c), std::numeric_limits<std::uint64_t>::max()).value_or(0);
        skip_record_space(c);
        const std::size_t left = c.text.size() - c.pos;
        if (count <= left) {
            // The bytes are taken by count and not by words, so blanks and "#" inside them belong
            // to the value: "@5 a # b" gives "a # b".
            const std::size_t length = extend_to_boundary(c.text, c.pos, static_cast<std::size_t>(count));
            token.value = AcisValue::counted_text(std::string(c.text.substr(c.pos, length)));
            c.pos += length;
        } else {
            token.value = AcisValue::counted_text(std::string(trim_record_space(c.text.substr(c.pos))));
            c.pos = c.text.size();
        }
        return token;
    }
    // Seen as the record end only where a token starts, since counted texts and words have
    // consumed any "#" of their own by then.
    if (lead == '#') {
        ++c.pos;
        token.kind = SatToken::Kind::RecordEnd;
        return token;
    }
    if (lead == '$') {
        ++c.pos;
        skip_record_space(c);
        if (c.pos >= c.text.size()) return std::nullopt;
        const auto n = parse_acis_signed(take_record_word(c));
        // An index that is unreadable or outside the 32-bit range becomes -1, the null reference.
        const bool fits = n && *n >= std::numeric_limits<std::int32_t>::min() &&
                          *n <= std::numeric_limits<std::int32_t>::max();
        token.value = AcisValue::reference(fits ? static_cast<std::int32_t>(*n) : -1);
        return token;
    }
    token.value = sat_word_value(take_record_word(c));
    return token;
}

// The order of the tests matters: "1" becomes an integer before it could be taken as a real, and
// words are compared only after both number forms have failed.
AcisValue sat_word_value(std::string_view word) {
    if (auto n = parse_acis_signed(word)) {
        // "-0" is the negative zero of a real: an integer would lose its sign.
        if (*n == 0 && word.starts_with('-')) return AcisValue::real_value(-0.0);
        return AcisValue::integer_value(*n);
    }
    if (auto x = parse_acis_real(word)) return AcisValue::real_value(*x);
    // The single letters are matched in upper case only, so "t" becomes a plain word. A boolean
    // also keeps its spelling as read.
    if (word == "T" || word == "F") return AcisValue::boolean(word == "T", std::string(word));
    // Longer words match in any ASCII case. Enumeration words are stored in lower case, while a
    // boolean such as "TRUE" and plain words keep their original letters.
    std::string lower(word);
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (lower == "true" || lower == "false") return AcisValue::boolean(lower == "true", std::string(word));
    if (lower == "in" || lower == "out" || lower == "single" || lower == "double" || lower == "forward" ||
        lower == "unknown" || lower == "reversed")
        return AcisValue::enum_word(std::move(lower));
    return AcisValue::word(std::string(word));
}

std::optional<AcisRecord> parse_sat_record(std::string_view record_text, std::uint32_t major_version) {
    SatCursor c{record_text, 0};
    const bool modern = major_version >= 7;
    if (modern) {
        // From version 7 on, a first word such as "-12" is the record's number and not its type
        // name. It is skipped and not stored.
        const std::string_view first = peek_record_word(c);
        bool numbering = !first.empty() && first.front() == '-';
        for (std::size_t i = 1; numbering && i < first.size(); ++i) numbering = is_ascii_digit(first[i]);
        if (numbering) {
            skip_record_space(c);
            take_record_word(c);
        }
    }
    skip_record_space(c);
    const std::string_view type_name = take_record_word(c);
    if (type_name.empty()) return std::nullopt;

    AcisRecord record;
    record.type_name = std::string(type_name);
    // The token behind the type name is the attribute and does not go into `values`. It may be
    // written as a reference, "$4", or as a bare integer, "4"; both give 4.
    if (auto attribute = tokenize_sat_record(c); attribute && attribute->kind == SatToken::Kind::Value) {
        const AcisValue& v = attribute->value;
        if (v.kind == AcisValue::Kind::Reference)
            record.attribute = v.index();
        else if (v.kind == AcisValue::Kind::Integer)
            record.attribute = static_cast<std::int32_t>(static_cast<std::uint32_t>(v.integer));
    }
    if (modern) {
        // Only an integer directly behind the attribute is the extra id. The word is peeked at
        // first, so that anything else stays unread and becomes the first entry of `values`.
        const std::string_view word = peek_record_word(c);
        if (!word.empty() && word.front() != '#' && word.front() != '$' && word.front() != '@') {
            if (auto n = parse_acis_signed(word)) {
                // The value is reduced to its low 32 bits, so 4294967295 is stored as -1.
                record.extra_id = static_cast<std::int32_t>(static_cast<std::uint32_t>(*n));
                skip_record_space(c);
                take_record_word(c);
            }
        }
    }
    while (auto token = tokenize_sat_record(c)) {
        if (token->kind == SatToken::Kind::RecordEnd) break;
        record.values.push_back(std::move(token->value));
    }
    // Runs last, because it is handed the complete list of values.
    if (!modern) upgrade_legacy_record(record.type_name, record.values);
    return record;
}

std::optional<AcisModel> parse_sat(std::string_view input) {
    // Leading white space goes first, so that the version line is the first line read.
    const std::string_view text = trim_unicode(input);
    if (text.empty()) return std::nullopt;

    std::size_t pos = 0;
    const Line line1 = next_sat_line(text, pos);
    const auto words = split_unicode(line1.text, 4);
    if (words.empty()) return std::nullopt;
    const auto version = parse_acis_unsigned(words[0], std::numeric_limits<std::uint32_t>::max());
    if (!version) return std::nullopt;

    AcisModel model;
    // Must come before the signature and end marker defaults below, which are looked up by the
    // model's version.
    model.set_version(static_cast<std::uint32_t>(*version));
    // The stored record count is kept when it is a number; otherwise the
    // count is that of the records read.
    std::optional<std::uint64_t> stored_count;
    if (words.size() > 1) stored_count = parse_acis_unsigned(words[1], std::numeric_limits<std::uint64_t>::max());
    if (words.size() > 2)
        model.body_count = parse_acis_unsigned(words[2], std::numeric_limits<std::uint64_t>::max()).value_or(0);
    if (words.size() > 3)
        model.history = static_cast<std::uint32_t>(
            parse_acis_unsigned(words[3], std::numeric_limits<std::uint32_t>::max()).value_or(0));
    model.record_count = stored_count.value_or(0);
    model.sab_signature = std::string(default_sab_signature(model.version()));
    model.end_marker = std::string(default_end_marker(model.version()));
    // A text that ends with the version line is a valid model without records.
    if (!line1.had_line_feed) return model;

    const std::size_t line2_start = pos;
    const Line line2 = next_sat_line(text, pos);
    // The header texts may be absent. A "$" in the second line shows that it is already a record,
    // so the record area then starts at that line and not behind it.
    std::size_t records_start = line2_start;
    if (line2.text.find('$') == std::string_view::npos) {
        std::size_t cursor = 0;
        // The form is decided once, from the start of the line, and used for all three texts,
        // which share one cursor.
        const bool at_form = skip_unicode_space(line2.text).starts_with("@");
        auto read = [&] { return at_form ? read_at_counted_text(line2.text, cursor) : read_counted_text(line2.text, cursor); };
        model.product_id = read().value_or(std::string());
        model.version_text = read().value_or(std::string());
        // The product and version texts turn empty when unreadable. For the date, whatever follows
        // the cursor is kept instead.
        if (auto date = read())
            model.date_text = std::move(*date);
        else
            model.date_text = std::string(trim_unicode(line2.text.substr(cursor)));
        if (!line2.had_line_feed) return std::nullopt;
        const Line line3 = next_sat_line(text, pos);
        model.header_reals = parse_sat_header_reals(line3.text);
        records_start = pos;
    }
    read_records(text.substr(records_start), model.major_version, model.records, model.end_marker);
    // Replaces the 0 set above when the version line held no readable count.
    model.record_count = stored_count.value_or(model.records.size());
    return model;
}

}  // namespace tessark
