/*
 * Splits the data of an OLE2FRAME into a frame header and a compound file, and joins them again.
 * Parsing tests whether the bytes in front of the compound file describe a rectangle and reduces
 * it to two opposite corners, keeping the original bytes beside them. Writing reuses those bytes
 * while the corners and header word are unchanged and otherwise rebuilds the rectangle.
 */
#include "compound_file/ole2frame_data.hpp"

#include <array>
#include <cmath>
#include <cstring>

#include "io/byte_io.hpp"

namespace tessark {

namespace {

// The tolerance grows with the values, and the added 1.0 keeps it from vanishing near zero: about
// 1e-6 around 0, about 1 around 1000000.
bool near(double a, double b) { return std::fabs(a - b) <= (std::max(std::fabs(a), std::fabs(b)) + 1.0) * 1e-6; }

// Compares bits rather than values, so 0.0 and -0.0 count as different and a NaN matches itself.
bool same_bits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

Ole2FrameData parse_ole2frame_data(std::span<const std::uint8_t> bytes) {
    Ole2FrameData data;
    data.compound_file = read_compound_file(bytes);
    const std::vector<std::uint8_t> head = join_stream_chunks(data.compound_file.leading_bytes);
    // The kind stays NoHeader and the short run of bytes remains in the compound file, which
    // writes it back.
    if (head.size() < kOle2FrameHeaderSize) return data;

    std::array<double, 12> v{};
    bool sane = true;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // After the 2-byte header word come four points of x, y, z: 2 + 12 * 8 = 98 bytes.
        v[i] = le::f64(head, 2 + 8 * i);
        sane = sane && std::isfinite(v[i]) && std::fabs(v[i]) < 1e15;
    }
    // P0 and P1 share y, P2 and P3 share y, P0 and P3 share x, P1 and P2 share x.
    const bool rectangle = sane && near(v[1], v[4]) && near(v[7], v[10]) && near(v[0], v[9]) && near(v[3], v[6]);
    if (rectangle) {
        data.header.kind = Ole2FrameHeader::Kind::Parsed;
        data.header.header_word = le::u16(head, 0);
        data.header.rest = chunk_stream_data(std::span(head).subspan(kOle2FrameHeaderSize));
        data.first_corner = {v[0], v[1], v[2]};
        // The opposite corner is the third point, P2.
        data.opposite_corner = {v[6], v[7], v[8]};
        data.header.rectangle_as_read = chunk_stream_data(std::span(head).first(kOle2FrameHeaderSize));
        data.header.first_corner_as_read = data.first_corner;
        data.header.opposite_corner_as_read = data.opposite_corner;
    } else {
        data.header.kind = Ole2FrameHeader::Kind::Unparsed;
        data.header.leading_bytes = std::move(data.compound_file.leading_bytes);
    }
    // The header now owns these bytes. Left here, they would be written twice, since
    // write_compound_file puts out leading bytes too.
    data.compound_file.leading_bytes.clear();
    return data;
}

std::vector<std::uint8_t> write_ole2frame_data(const CompoundFile& file, const Ole2FrameHeader& header,
                                               const Vector3& first, const Vector3& opposite) {
    std::vector<std::uint8_t> out;
    if (header.kind == Ole2FrameHeader::Kind::Unparsed) {
        out = join_stream_chunks(header.leading_bytes);
    } else if (header.kind == Ole2FrameHeader::Kind::Parsed) {
        std::vector<std::uint8_t> as_read = join_stream_chunks(header.rectangle_as_read);
        if (as_read.size() == kOle2FrameHeaderSize && le::u16(as_read, 0) == header.header_word &&
            same_bits(first, header.first_corner_as_read) && same_bits(opposite, header.opposite_corner_as_read)) {
            out = std::move(as_read);
        } else {
            // The rectangle rebuilt from the two corners it is held as.
            le::put_u16(out, header.header_word);
            // Corners (1, 5, 0) and (4, 2, 0) give (1, 5), (4, 5), (4, 2), (1, 2), the point order
            // that parsing checks. P1 takes its z from the first corner, P3 from the opposite one.
            for (const Vector3& p : {first, Vector3{opposite.x, first.y, first.z}, opposite,
                                     Vector3{first.x, opposite.y, opposite.z}}) {
                le::put_f64(out, p.x);
                le::put_f64(out, p.y);
                le::put_f64(out, p.z);
            }
        }
        const auto rest = join_stream_chunks(header.rest);
        out.insert(out.end(), rest.begin(), rest.end());
    }
    const auto body = write_compound_file(file);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<std::uint8_t> write_ole2frame_data(const Ole2FrameData& data) {
    return write_ole2frame_data(data.compound_file, data.header, data.first_corner, data.opposite_corner);
}

}  // namespace tessark
