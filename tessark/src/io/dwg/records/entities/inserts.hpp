#pragma once
// The descriptors of the block references: INSERT, MINSERT and the view
// representation reference (a class-numbered record read as INSERT, with
// one handle more). Their fields are in insert_bodies.hpp.
#include <cstdint>
#include <string_view>

#include "entities/entity.hpp"
#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

// The form an insert takes: a plain insert, a multiple insert, or a view
// representation reference.
enum class InsertForm : std::uint8_t { Insert = 0, MultipleInsert = 1, ViewReference = 2 };

struct InsertDescriptor {
    using Model = Insert;
    static constexpr std::uint16_t type_code = 7;
    static constexpr std::string_view name = "INSERT";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static constexpr std::uint8_t form = static_cast<std::uint8_t>(InsertForm::Insert);
    static std::uint8_t form_of(const Insert& in);
    // INSERT and, by the record's class, view representation references.
    static void read(EntityReadArgs& a);
    // The insert's record, then its attributes and their SEQEND.
    static void write(ObjectWriter& w, const EntityRow& row, std::uint16_t code, const Insert& in);
    // The fields with the links the writer works out; the view
    // representation is the only one the model keeps as a handle.
    static void visit(RecordHandleCodec& c, Insert& in);
};

struct MultipleInsertDescriptor {
    using Model = Insert;
    static constexpr std::uint16_t type_code = 8;
    static constexpr std::string_view name = "MINSERT";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static constexpr std::uint8_t form = static_cast<std::uint8_t>(InsertForm::MultipleInsert);
    static void read(EntityReadArgs& a);
};

// Read through the INSERT row (the catalogue gives its class the code of
// INSERT); written under its class's number where the output has the class.
struct ViewReferenceDescriptor {
    using Model = Insert;
    static constexpr std::uint16_t type_code = 7;
    static constexpr std::string_view name = "ACDBVIEWREPBLOCKREFERENCE";
    static constexpr std::string_view dxf_name = "INSERT";
    static constexpr std::string_view class_name = "ACDBVIEWREPBLOCKREFERENCE";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;  // wherever the output has the class
    static constexpr std::uint8_t form = static_cast<std::uint8_t>(InsertForm::ViewReference);
};

}  // namespace tessark
