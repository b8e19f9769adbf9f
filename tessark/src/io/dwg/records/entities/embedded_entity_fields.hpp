#pragma once
// Curves held inside another record (the profiles, paths, cross sections
// and guides of surfaces): a BL type code, a BL bit count and that many
// bits, which hold the type-specific part of an entity record of that type
// (no common data, handles or strings of their own). The bits are read and
// written by the curve kinds' own field descriptions over a private stream.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "entities/kinds/embedded_curve.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

// The most bits an embedded curve is read with; a record that states more
// is cut there and its later fields are read from the rest of the bits.
inline constexpr std::uint64_t kMaxEmbeddedCurveBits = 100000;

// The curve that `bit_count` bits of `bytes` (high bit first) hold for a
// type code: decoded by the type's own fields when the low 16 bits of the
// code name a curve kind (arc 17, circle 18, line 19, point 27, ellipse 35,
// spline 36, ray 40, xline 41, lightweight polyline 77), else kept raw with
// its bytes cut to the count. None for a type code or a count of 0. A line
// is always in its two-point form; a ray's or xline's direction is made a
// unit vector; a polyline's points are all raw. The decoded curve keeps the
// bits it came from (`EmbeddedCurve::stored`).
std::optional<EmbeddedCurve> decode_embedded_curve(std::int32_t type_code, std::uint64_t bit_count,
                                                   std::vector<std::uint8_t> bytes, const RecordContext& ctx);

// A curve's bits as a record of the context's version holds them: the type
// code, the bytes (the last one filled with zero bits) and the exact bit
// count. A raw curve gives its stored code, bytes and count.
struct EncodedCurve {
    std::int32_t type_code = 0;
    std::vector<std::uint8_t> bytes;
    std::uint64_t bit_count = 0;
};
EncodedCurve encode_embedded_curve(const EmbeddedCurve& curve, const RecordContext& ctx);

// What a curve is written as: its kept bits while they still decode to it,
// a raw curve's own bits, else its encoding with the count of whole bytes.
EncodedCurve embedded_curve_for_writing(const EmbeddedCurve& curve, const RecordContext& ctx);

// One embedded curve of a record: BL type code, BL bit count, the bits. An
// absent curve is two BL 0. Reading takes a negative count as 0, cuts one
// above `kMaxEmbeddedCurveBits` and marks the record as not fitting when
// the bits are not there.
template <class C, class V>
void embedded_curve_field(C& c, V& curve) {
    if constexpr (C::kReading) {
        std::int32_t type = 0, count = 0;
        c.bl(type);
        c.bl(count);
        std::uint64_t bits = count > 0 ? static_cast<std::uint64_t>(count) : 0;
        bits = std::min(bits, kMaxEmbeddedCurveBits);
        BitReader& r = c.reader().main;
        if (bits > r.remaining_bits()) {
            c.count_cannot_fit();
            bits = r.remaining_bits();
        }
        curve.reset();
        if (bits == 0) return;
        std::vector<std::uint8_t> bytes = r.read_raw_bytes(static_cast<std::size_t>(bits / 8));
        if (bits % 8 != 0)
            bytes.push_back(static_cast<std::uint8_t>(r.read_bits(static_cast<unsigned>(bits % 8)) << (8 - bits % 8)));
        curve = decode_embedded_curve(type, bits, std::move(bytes), c.ctx());
    } else if constexpr (!visits_handles<C>) {  // an embedded curve holds no reference
        EncodedCurve e;
        if (curve) e = embedded_curve_for_writing(*curve, c.ctx());
        const std::int32_t count = static_cast<std::int32_t>(e.bit_count);
        c.bl(e.type_code);
        c.bl(count);
        BitWriter& w = c.data();
        const std::uint64_t whole = std::min<std::uint64_t>(e.bit_count / 8, e.bytes.size());
        w.write_raw_bytes(std::span<const std::uint8_t>(e.bytes.data(), static_cast<std::size_t>(whole)));
        for (std::uint64_t i = whole * 8; i < e.bit_count; ++i) {
            const std::uint64_t at = i / 8;
            w.write_bit(at < e.bytes.size() && ((e.bytes[static_cast<std::size_t>(at)] >> (7 - i % 8)) & 1u) != 0);
        }
    }
}

// A list of embedded curves whose count was read before: curves that read
// as absent are not kept.
template <class C, class V>
void embedded_curve_items(C& c, V& list, std::size_t n) {
    if constexpr (C::kReading) {
        list.clear();
        for (std::size_t i = 0; i < n; ++i) {
            std::optional<EmbeddedCurve> e;
            embedded_curve_field(c, e);
            if (e) list.push_back(std::move(*e));
        }
    } else {
        for (const EmbeddedCurve& e : list) {
            const std::optional<EmbeddedCurve> present = e;
            embedded_curve_field(c, present);
        }
    }
}

}  // namespace tessark
