// Proxy objects and the records kept wrapped with their pairs.
#include <array>

#include "document/unicode_upper.hpp"
#include "io/dwg/registered_class.hpp"
#include "io/dxf/reader/objects/object_readers.hpp"

namespace tessark {

namespace dxf_wrapped_objects {
namespace {

// The most object references one proxy keeps.
constexpr std::size_t kProxyReferenceLimit = 100000;

// The lambda answers true for a pair it has dealt with and false for one the record loop should
// handle, which is how the handle and owner reach state. Bytes, bit count and version fields are
// only gathered here; they are combined after the loop, so their order in the record does not
// matter.
Result<NonGraphicalObject> read_proxy_object(DxfObjectCall& call) {
    ProxyObject o;
    o.class_id = 499;
    std::vector<std::uint8_t> bytes;
    std::uint32_t bits = 0;
    std::int32_t drawing_format = 0;
    std::int32_t version = 0, maintenance = 0;
    RecordState& state = call.state;
    auto st = read_object_record(call.reader, state, [&](const DxfPair& p) -> Result<bool> {
        const auto i32 = p.value.as_i32();
        switch (p.code) {
            case 70: o.from_dxf = p.value.as_i16().value_or(0) != 0; return true;
            case 71: version = i32.value_or(0); return true;
            case 90: o.class_id = static_cast<std::uint32_t>(i32.value_or(499)); return true;
            case 91: return true;  // the application's class number: the record has no place for it
            // An unreadable, zero or negative count becomes 0, so the cast to unsigned can't turn
            // -1 into a huge bit count.
            case 93: bits = i32 && *i32 > 0 ? static_cast<std::uint32_t>(*i32) : 0; return true;
            case 95: drawing_format = i32.value_or(0); return true;
            case 97: maintenance = i32.value_or(0); return true;
            case 310:
                // The limit is tested before the append, so the last chunk may carry the buffer
                // past it by that chunk's own length; later chunks are then skipped but still
                // count as taken.
                if (bytes.size() < kUnknownRecordByteLimit) append_hex_bytes(bytes, trim_unicode_space(p.text));
                return true;
            case 330:
                // Code 330 has two meanings told apart by order: with no owner yet it is the
                // owner, afterwards it is a reference. For 330 A, 330 B, A becomes the owner and B
                // falls through to the list.
                if (!state.owner) return false;  // the owner: the loop's
                [[fallthrough]];
            case 340:
            case 350:
            case 360:
                if (o.object_references.size() < kProxyReferenceLimit)
                    o.object_references.push_back({parse_hex_handle(p.text), reference_kind_of_group_code(p.code)});
                return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    // Only when 71 and 97 both gave nothing is the packed value of 95 split: low 16 bits to the
    // version, the rest to the maintenance number. For example 196635, which is 3 * 65536 + 27,
    // gives version 27 and maintenance 3.
    if (version == 0 && maintenance == 0) {
        version = drawing_format & 0xFFFF;
        maintenance = drawing_format >> 16;
    }
    o.version = static_cast<std::uint32_t>(version);
    o.maintenance_version = static_cast<std::uint32_t>(maintenance);
    o.data = split_binary_chunks(bytes, bits, true);
    o.string_data.bit_granular = true;
    // A registered class this library wrote as a proxy is its own object
    // again.
    if (auto found = find_registered_class(o.data)) {
        WrappedObject w;
        w.dxf_name = std::move(found->dxf_name);
        w.class_name = std::move(found->class_name);
        w.values = std::move(found->values);
        w.data = std::move(found->data);
        // The references are moved out of o, which is not used again on this branch. Class id,
        // version and string data are not carried over.
        w.object_references = std::move(o.object_references);
        return NonGraphicalObject(std::move(w));
    }
    return NonGraphicalObject(std::move(o));
}

// Everything but the handle, owner, reactors and extension dictionary stays
// as typed pairs, in file order.
Result<NonGraphicalObject> read_raw_object(DxfObjectCall& call) {
    WrappedObject w;
    w.dxf_name = std::string(call.name);
    w.class_name = std::string(wrapper_class_name(call.name));
    RecordState& state = call.state;
    std::size_t bytes = 0;
    auto st = read_object_record(call.reader, state, [&](const DxfPair& p) -> Result<bool> {
        // Taken without being stored, so kept_pairs holds no subclass markers.
        if (p.code == 100) return true;
        // A 5 goes to the loop until a nonzero handle is known; a later 5 is kept as an ordinary
        // pair.
        if (p.code == 5 && !(state.handle && *state.handle != 0)) return false;
        if (p.code == 330 && !state.owner) return false;
        // A pair too long for the remaining bytes is skipped alone: a shorter one after it can
        // still be kept.
        if (w.kept_pairs.size() < kUnknownRecordPairLimit && bytes + p.text.size() <= kUnknownRecordByteLimit) {
            bytes += p.text.size();
            w.kept_pairs.push_back(pair_to_typed_value(p));
        }
        return true;
    });
    if (!st) return fail(st.error());
    return NonGraphicalObject(std::move(w));
}

}  // namespace
}  // namespace dxf_wrapped_objects

std::span<const DxfKindReader> kept_record_readers() {
    static constexpr DxfKindReader kReaders[] = {
        {ObjectKind::ProxyObject, dxf_wrapped_objects::read_proxy_object},
        {ObjectKind::WrappedObject, dxf_wrapped_objects::read_raw_object},
    };
    return kReaders;
}

Result<NonGraphicalObject> read_unknown_object(DxfPairReader& reader, RecordState& state, std::string name,
                                                      SectionReadContext& ctx) {
    UnknownObject u;
    u.name = std::move(name);
    std::vector<std::pair<std::int32_t, std::string>> pairs;
    std::size_t bytes = 0;
    std::uint64_t dropped = 0;
    auto st = read_object_record(reader, state, [&](const DxfPair& p) -> Result<bool> {
        // Unlike read_raw_object, this hands back a 5 even when the handle is already known.
        if (p.code == 5) return false;
        if (p.code == 330 && !state.owner) return false;
        if (pairs.size() >= kUnknownRecordPairLimit || bytes + p.text.size() > kUnknownRecordByteLimit) {
            ++dropped;
            return true;
        }
        bytes += p.text.size();
        pairs.emplace_back(p.code, p.text);
        return true;
    });
    if (!st) return fail(st.error());
    if (dropped != 0) {
        if (ctx.unknown_records_cut != std::numeric_limits<std::uint64_t>::max()) ++ctx.unknown_records_cut;
        // Adds without wrapping: the old total is first lowered to leave room for dropped. With
        // the total at max - 2 and 5 dropped, min gives max - 5 and the sum stops at max.
        ctx.unknown_pairs_dropped = std::min(ctx.unknown_pairs_dropped, std::numeric_limits<std::uint64_t>::max() - dropped) + dropped;
    }
    if (!pairs.empty()) u.dxf_pairs = std::move(pairs);
    return NonGraphicalObject(std::move(u));
}

}  // namespace tessark
