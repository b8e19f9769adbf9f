#pragma once
// Line-style definitions and components, and the stub objects.
#include <optional>
#include <string_view>

#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/objects/described_objects.hpp"
#include "objects/line_style_object.hpp"
#include "objects/stub_object.hpp"

namespace tessark {

class RecordHandleCodec;

// A line-style record: a definition when the class is "LSDEFINITION" (any
// letter case), else a component whose stored type (1, 2, 3, 4 or 6) chooses
// its body; none for any other type, after the common head was read.
std::optional<LineStyleObject> decode_line_style_object(RecordReadCodec& c, std::string_view dxf_name);
// Writes the body of a definition or component, or the bits and references
// of another line-style class; nothing for an object that is none of these.
void write_body(RecordWriteCodec& c, const LineStyleObject& o);
void visit_body(RecordHandleCodec& c, LineStyleObject& o);
// The body of another line-style class: the rest of the data as bits and
// the references after them, under `class_name`.
LineStyleObject read_line_style_proxy(RecordReadCodec& c, std::string_view class_name);
// The class a line-style object is written under.
std::string_view line_style_class_name(const LineStyleObject& o);

// The stub kind a class name stands for (full upper-casing first), or none.
std::optional<StubKind> stub_kind_of_name(std::string_view dxf_name);
// The DXF class name of a stub kind; empty for kind 5 (type 75).
std::string_view stub_class_name(StubKind kind);
void read_body(RecordReadCodec& c, StubObject& o);
void write_body(RecordWriteCodec& c, const StubObject& o);
void visit_body(RecordHandleCodec& c, StubObject& o);

namespace object_descriptors {

// The definition, then the components in the order of their body's
// alternative (symbol, compound, stroke pattern, point, internal). A
// component's body follows the type its record stores, whatever its class.
struct LineStyleDescriptor {
    using Model = LineStyleObject;
    static constexpr ObjectForm forms[] = {{0, "LSDEFINITION"},       {0, "LSSYMBOLCOMPONENT"},
                                           {0, "LSCOMPOUNDCOMPONENT"}, {0, "LSSTROKEPATTERNCOMPONENT"},
                                           {0, "LSPOINTCOMPONENT"},    {0, "LSINTERNALCOMPONENT"}};
    static constexpr std::size_t kDefinitionForm = 0;
    static constexpr std::size_t kFirstComponentForm = 1;
    static bool read_fields(ObjectReadArgs& a, LineStyleObject& o);
    static void after_read(LineStyleObject& o, ObjectReadArgs& a);
    static std::optional<std::size_t> form_of(const LineStyleObject& o);
    static std::string_view class_of(const LineStyleObject& o);  // another line-style class: its own
};

// The stub kinds in the order of `StubKind`.
struct StubDescriptor {
    using Model = StubObject;
    static constexpr ObjectForm forms[] = {
        {0, "BREAKPOINTREF"},  {0, "BREAKDATA"}, {0, "CELLSTYLEMAP"},
        {0, "ACDSRECORD"},     {0, "ACDSSCHEMA"}, {75, "", 75},
        {0, "IDBUFFER"},       {0, "INDEX"},     {0, "LAYER_INDEX"},
        {76, "LONG_TRANSACTION", 76}, {142, "OBJECT_PTR"}, {0, "PARTIAL_VIEWING_FILTER"},
        {0, "TABLEGEOMETRY"}};
    static void set_form(StubObject& s, std::size_t form);
    static std::optional<std::size_t> form_of(const StubObject& s);
    // A break data object names an owner of a smaller handle relative to
    // its own handle.
    static bool relative_owner(const ObjectWriter& w, const StubObject& s);
};

}  // namespace object_descriptors

}  // namespace tessark
