#pragma once
// The descriptors of the nine dimension records: one kind, one stored form
// per dimension kind (seven fixed codes, two class-numbered). Their fields
// are in dimension_bodies.hpp.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <variant>

#include "entities/entity.hpp"
#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

namespace dimension_detail {
template <class T, class V>
struct AlternativeIndex;
template <class T, class... Ts>
struct AlternativeIndex<T, std::variant<Ts...>> {
    static constexpr std::size_t value = [] {
        constexpr bool same[] = {std::is_same_v<T, Ts>...};
        for (std::size_t i = 0; i < sizeof...(Ts); ++i)
            if (same[i]) return i;
        return sizeof...(Ts);
    }();
};
}  // namespace dimension_detail

// Reads a dimension record as the given kind (an empty alternative).
void read_dimension_record(EntityReadArgs& a, Dimension::Kind kind);

// What the nine forms share: the form is the position of the dimension
// kind in Dimension::Kind.
template <class Alternative>
struct DimensionFormDescriptor {
    using Model = Dimension;
    static constexpr std::string_view dxf_name = "DIMENSION";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static constexpr std::uint8_t form =
        static_cast<std::uint8_t>(dimension_detail::AlternativeIndex<Alternative, Dimension::Kind>::value);
    static void read(EntityReadArgs& a) { read_dimension_record(a, Dimension::Kind(Alternative{})); }
};

// The ordinate form writes every dimension: it picks the form of the
// record's kind.
struct DimensionOrdinateDescriptor : DimensionFormDescriptor<DimensionOrdinate> {
    static constexpr std::uint16_t type_code = 20;
    static constexpr std::string_view name = "DIMENSION_ORDINATE";
    static std::uint8_t form_of(const Dimension& d) { return static_cast<std::uint8_t>(d.kind.index()); }
    static void write(ObjectWriter& w, const EntityRow& row, std::uint16_t code, const Dimension& d);
};

struct DimensionLinearDescriptor : DimensionFormDescriptor<DimensionLinear> {
    static constexpr std::uint16_t type_code = 21;
    static constexpr std::string_view name = "DIMENSION_LINEAR";
};

struct DimensionAlignedDescriptor : DimensionFormDescriptor<DimensionAligned> {
    static constexpr std::uint16_t type_code = 22;
    static constexpr std::string_view name = "DIMENSION_ALIGNED";
};

struct DimensionAngular3PointDescriptor : DimensionFormDescriptor<DimensionAngular3Point> {
    static constexpr std::uint16_t type_code = 23;
    static constexpr std::string_view name = "DIMENSION_ANG3PT";
};

struct DimensionAngular2LineDescriptor : DimensionFormDescriptor<DimensionAngular2Line> {
    static constexpr std::uint16_t type_code = 24;
    static constexpr std::string_view name = "DIMENSION_ANG2LN";
};

struct DimensionRadiusDescriptor : DimensionFormDescriptor<DimensionRadius> {
    static constexpr std::uint16_t type_code = 25;
    static constexpr std::string_view name = "DIMENSION_RADIUS";
};

struct DimensionDiameterDescriptor : DimensionFormDescriptor<DimensionDiameter> {
    static constexpr std::uint16_t type_code = 26;
    static constexpr std::string_view name = "DIMENSION_DIAMETER";
};

// The two class-numbered forms, written wherever the output has the class.
struct LargeRadialDimensionDescriptor : DimensionFormDescriptor<LargeRadialDimension> {
    static constexpr std::uint16_t type_code = 65517;
    static constexpr std::string_view name = "LARGE_RADIAL_DIMENSION";
    static constexpr std::string_view dxf_name = "LARGE_RADIAL_DIMENSION";
    static constexpr std::string_view class_name = "LARGE_RADIAL_DIMENSION";
};

struct ArcDimensionDescriptor : DimensionFormDescriptor<ArcDimension> {
    static constexpr std::uint16_t type_code = 65518;
    static constexpr std::string_view name = "ARC_DIMENSION";
    static constexpr std::string_view dxf_name = "ARC_DIMENSION";
    static constexpr std::string_view class_name = "ARC_DIMENSION";
};

}  // namespace tessark
