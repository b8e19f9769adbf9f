#include "io/dwg/records/codec/record_codec.hpp"

#include <string_view>

#include "io/dwg/records/codec/record_contract.hpp"

namespace tessark {

CodecTrace*& codec_trace_slot() {
    thread_local CodecTrace* trace = nullptr;
    return trace;
}

RecordContext make_record_context(DwgVersion version, Encoding encoding) {
    RecordContext ctx;
    ctx.version = version;
    ctx.family = stream_format_family(version);
    ctx.encoding = encoding;
    return ctx;
}

bool photometric_flag_from_text(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return false;
    const auto last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1) == "2";
}

}  // namespace tessark
