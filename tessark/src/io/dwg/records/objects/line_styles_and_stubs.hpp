#pragma once
// Line-style definitions and components, and the stub objects.
#include <optional>
#include <string_view>

#include "io/dwg/records/codec/record_codec.hpp"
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

}  // namespace tessark
