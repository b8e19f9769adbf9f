#pragma once
// The read and write functions of the object kinds of the dispatch table:
// each reads a kind's body through its field description and files it, or
// frames the kind's record around the same description for the target.
#include <optional>

#include "io/dwg/records/record_dispatch.hpp"

namespace tessark::object_records {

#define TESSARK_OBJECT_ROW(name)                                        \
    std::optional<NonGraphicalObject> read_##name(ObjectReadArgs& a);  \
    void write_##name(ObjectWriter& w, const NonGraphicalObject& o);   \
    bool writable_##name(const ObjectWriter& w, const NonGraphicalObject& o);

TESSARK_OBJECT_ROW(dictionary)
TESSARK_OBJECT_ROW(dictionary_with_default)
TESSARK_OBJECT_ROW(dictionary_variable)
TESSARK_OBJECT_ROW(layout)
TESSARK_OBJECT_ROW(plot_settings)
TESSARK_OBJECT_ROW(group)
TESSARK_OBJECT_ROW(mline_style)
TESSARK_OBJECT_ROW(mleader_style)
TESSARK_OBJECT_ROW(xrecord)
TESSARK_OBJECT_ROW(placeholder)
TESSARK_OBJECT_ROW(image_definition)
TESSARK_OBJECT_ROW(image_definition_reactor)
TESSARK_OBJECT_ROW(scale)
TESSARK_OBJECT_ROW(sort_entities_table)
TESSARK_OBJECT_ROW(raster_variables)
TESSARK_OBJECT_ROW(db_color)
TESSARK_OBJECT_ROW(wipeout_variables)
TESSARK_OBJECT_ROW(underlay_definition)
TESSARK_OBJECT_ROW(visual_style)
TESSARK_OBJECT_ROW(material)
TESSARK_OBJECT_ROW(table_style)
TESSARK_OBJECT_ROW(line_style)
TESSARK_OBJECT_ROW(stub)

#undef TESSARK_OBJECT_ROW

}  // namespace tessark::object_records
