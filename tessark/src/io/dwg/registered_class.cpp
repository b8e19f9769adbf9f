#include "io/dwg/registered_class.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "entities/acis/types.hpp"

namespace tessark {

namespace {

constexpr std::uint8_t kPayloadVersion = 1;
constexpr std::uint64_t kMaxValues = 1000000;
constexpr std::uint64_t kMaxU32 = std::numeric_limits<std::uint32_t>::max();
// The fewest bytes one value takes: name length, code, kind, a one-byte value.
constexpr std::uint64_t kMinValueBytes = 4 + 4 + 1 + 1;

// Reads the payload's fields from bytes; any field that does not fit or
// does not check out refuses the whole payload.
class PayloadReader {
public:
    static constexpr bool kReading = true;
    explicit PayloadReader(std::span<const std::uint8_t> bytes) : b_(bytes) {}

    bool ok() const { return ok_; }
    bool at_end() const { return pos_ == b_.size(); }
    void refuse() { ok_ = false; }

    void marker() {
        if (!take(kRegisteredClassMarker.size())) return;
        if (!std::equal(kRegisteredClassMarker.begin(), kRegisteredClassMarker.end(), b_.begin() + at_))
            refuse();
    }
    void u8(std::uint8_t& v) { v = static_cast<std::uint8_t>(number(1)); }
    void u32(std::uint32_t& v) { v = static_cast<std::uint32_t>(number(4)); }
    void i16(std::int16_t& v) { v = static_cast<std::int16_t>(static_cast<std::uint16_t>(number(2))); }
    void i32(std::int32_t& v) { v = static_cast<std::int32_t>(static_cast<std::uint32_t>(number(4))); }
    void u64(std::uint64_t& v) { v = number(8); }
    // A 32-bit length, then that many bytes.
    void bytes(std::vector<std::uint8_t>& v) {
        std::uint32_t n = 0;
        u32(n);
        if (!take(n)) return;
        v.assign(b_.begin() + at_, b_.begin() + at_ + n);
    }
    void text(std::string& v) {
        std::uint32_t n = 0;
        u32(n);
        if (!take(n)) return;
        v.assign(reinterpret_cast<const char*>(b_.data()) + at_, n);
        if (!is_valid_utf8(v)) refuse();
    }
    // A 32-bit count of values; refused above the limit or beyond what the
    // bytes left can hold.
    std::size_t count(std::size_t /*n*/) {
        std::uint32_t n = 0;
        u32(n);
        if (n > kMaxValues || n > (b_.size() - pos_) / kMinValueBytes) refuse();
        return ok_ ? n : 0;
    }

private:
    // Claims n bytes at the current position (at_ is where they begin).
    bool take(std::uint64_t n) {
        if (!ok_ || n > b_.size() - pos_) {
            refuse();
            return false;
        }
        at_ = pos_;
        pos_ += static_cast<std::size_t>(n);
        return true;
    }
    std::uint64_t number(unsigned n) {
        if (!take(n)) return 0;
        std::uint64_t v = 0;
        for (unsigned i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(b_[at_ + i]) << (8 * i);
        return v;
    }

    std::span<const std::uint8_t> b_;
    std::size_t pos_ = 0, at_ = 0;
    bool ok_ = true;
};

// Appends the payload's fields as bytes.
class PayloadWriter {
public:
    static constexpr bool kReading = false;

    bool ok() const { return true; }
    void refuse() {}
    std::vector<std::uint8_t> take() { return std::move(out_); }

    void marker() { out_.insert(out_.end(), kRegisteredClassMarker.begin(), kRegisteredClassMarker.end()); }
    void u8(const std::uint8_t& v) { out_.push_back(v); }
    void u32(const std::uint32_t& v) { number(v, 4); }
    void i16(const std::int16_t& v) { number(static_cast<std::uint16_t>(v), 2); }
    void i32(const std::int32_t& v) { number(static_cast<std::uint32_t>(v), 4); }
    void u64(const std::uint64_t& v) { number(v, 8); }
    void bytes(const std::vector<std::uint8_t>& v) { counted(v.data(), v.size()); }
    void text(const std::string& v) { counted(reinterpret_cast<const std::uint8_t*>(v.data()), v.size()); }
    std::size_t count(std::size_t n) {
        const std::uint64_t capped = std::min<std::uint64_t>(n, kMaxU32);
        u32(static_cast<std::uint32_t>(capped));
        return static_cast<std::size_t>(capped);
    }

private:
    void number(std::uint64_t v, unsigned n) {
        for (unsigned i = 0; i < n; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // A length cut to 32 bits, and as many bytes as it says.
    void counted(const std::uint8_t* p, std::size_t n) {
        const std::uint64_t capped = std::min<std::uint64_t>(n, kMaxU32);
        u32(static_cast<std::uint32_t>(capped));
        out_.insert(out_.end(), p, p + capped);
    }

    std::vector<std::uint8_t> out_;
};

// The kind byte and value of one item; the kind picks the alternative.
template <class C, class V>
void value_fields(C& c, V& value) {
    std::uint8_t kind = 0;
    if constexpr (!C::kReading) kind = static_cast<std::uint8_t>(value.index());
    c.u8(kind);
    if constexpr (C::kReading) {
        switch (kind) {
            case 0: {
                std::string t;
                c.text(t);
                value.template emplace<0>(std::move(t));
                break;
            }
            case 1: {
                std::uint8_t b = 0;
                c.u8(b);
                value.template emplace<1>(b != 0);
                break;
            }
            case 2: c.u8(value.template emplace<2>()); break;
            case 3: c.i16(value.template emplace<3>()); break;
            case 4: c.i32(value.template emplace<4>()); break;
            case 5: {
                std::uint64_t raw = 0;
                c.u64(raw);
                value.template emplace<5>(static_cast<std::int64_t>(raw));
                break;
            }
            case 6: {
                std::uint64_t raw = 0;
                c.u64(raw);
                value.template emplace<6>(std::bit_cast<double>(raw));
                break;
            }
            case 7: {
                std::uint64_t raw = 0;
                c.u64(raw);
                value.template emplace<7>(HandleValue{raw});
                break;
            }
            case 8: c.bytes(value.template emplace<8>()); break;
            default: c.refuse(); break;
        }
    } else {
        switch (kind) {
            case 0: c.text(std::get<0>(value)); break;
            case 1: c.u8(std::get<1>(value) ? std::uint8_t{1} : std::uint8_t{0}); break;
            case 2: c.u8(std::get<2>(value)); break;
            case 3: c.i16(std::get<3>(value)); break;
            case 4: c.i32(std::get<4>(value)); break;
            case 5: c.u64(static_cast<std::uint64_t>(std::get<5>(value))); break;
            case 6: c.u64(std::bit_cast<std::uint64_t>(std::get<6>(value))); break;
            case 7: c.u64(std::get<7>(value).value); break;
            default: c.bytes(std::get<8>(value)); break;
        }
    }
}

// The data block: flag, bit count, bytes. Reading checks the bit count
// against the bytes: never more than they hold, and for flag 0 exactly
// all of them.
template <class C, class D>
void data_fields(C& c, D& data) {
    std::uint8_t flag = 0;
    std::uint32_t bits = 0;
    std::vector<std::uint8_t> bytes;
    if constexpr (!C::kReading) {
        bytes = join_binary_chunks(data);  // exactly the bytes the bit count covers
        bits = data.total_bits;
        // Whole bytes are flagged 0 only when they are whole: a bit count
        // that ends inside a byte is written with flag 1, so that the
        // reader does not refuse the payload.
        flag = (data.bit_granular || bits % 8 != 0) ? 1 : 0;
    }
    c.u8(flag);
    c.u32(bits);
    c.bytes(bytes);
    if constexpr (C::kReading) {
        const std::uint64_t whole = static_cast<std::uint64_t>(bytes.size()) * 8;
        if (flag > 1 || bits > whole || (flag == 0 && bits != whole)) {
            c.refuse();
            return;
        }
        data = split_binary_chunks(bytes, bits, flag == 1);
    }
}

template <class C, class R>
void payload_fields(C& c, R& r) {
    c.marker();
    std::uint8_t version = kPayloadVersion;
    c.u8(version);
    if (version != kPayloadVersion) c.refuse();
    c.text(r.dxf_name);
    c.text(r.class_name);
    data_fields(c, r.data);
    const std::size_t n = c.count(r.values.size());
    if constexpr (C::kReading) {
        r.values.reserve(n);
        for (std::size_t i = 0; i < n && c.ok(); ++i) {
            RegisteredClassItem item;
            c.text(item.name);
            c.i32(item.code);
            value_fields(c, item.value);
            r.values.push_back(std::move(item));
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            const RegisteredClassItem& item = r.values[i];
            c.text(item.name);
            c.i32(item.code);
            value_fields(c, item.value);
        }
    }
}

// The writer's view of the parts it is given.
struct PayloadParts {
    std::string dxf_name, class_name;
    std::span<const RegisteredClassItem> values;
    const BinaryChunks& data;
};

}  // namespace

std::optional<RegisteredClass> find_registered_class(const BinaryChunks& proxy_data) {
    // A payload is whole bytes that the chunks hold: a bit count beyond
    // them (data padded with zeros) is no payload, and is not joined.
    std::uint64_t held = 0;
    for (const BinaryChunk& c : proxy_data.chunks) held += c.bytes.size();
    if ((static_cast<std::uint64_t>(proxy_data.total_bits) + 7) / 8 > held) return std::nullopt;
    const std::vector<std::uint8_t> bytes = join_binary_chunks(proxy_data);
    if (bytes.size() <= kRegisteredClassMarker.size()) return std::nullopt;
    PayloadReader c(bytes);
    RegisteredClass r;
    payload_fields(c, r);
    if (!c.ok() || !c.at_end()) return std::nullopt;
    return r;
}

BinaryChunks write_registered_class_payload(std::string_view dxf_name, std::string_view class_name,
                                            std::span<const RegisteredClassItem> values, const BinaryChunks& data) {
    const PayloadParts parts{std::string(dxf_name), std::string(class_name), values, data};
    PayloadWriter c;
    payload_fields(c, parts);
    const std::vector<std::uint8_t> bytes = c.take();
    const auto bits = static_cast<std::uint32_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(bytes.size()) * 8, kMaxU32));
    return split_binary_chunks(bytes, bits, false);
}

}  // namespace tessark
