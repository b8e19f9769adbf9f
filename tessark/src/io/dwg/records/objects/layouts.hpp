#pragma once
// Page setups and layouts: PLOTSETTINGS and LAYOUT bodies.
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/codec/record_contract.hpp"
#include "io/dwg/records/objects/described_objects.hpp"
#include "objects/layout.hpp"

namespace tessark {

class RecordHandleCodec;

// The page-setup part that both records begin with, as the record holds it.
void read_body(RecordReadCodec& c, PlotSettingsData& p);
void write_body(RecordWriteCodec& c, const PlotSettingsData& p);

// A PLOTSETTINGS body: read, its codes normalised and its window put in
// order (the values as read kept in `as_read`); written from the held values.
void read_body(RecordReadCodec& c, PlotSettings& p);
void write_body(RecordWriteCodec& c, const PlotSettings& p);
void visit_body(RecordHandleCodec& c, PlotSettings& p);

// A LAYOUT body: the page-setup part as read, then the layout's own fields.
// Writing sets the model-type flag for a layout named exactly "Model".
void read_body(RecordReadCodec& c, Layout& l);
void write_body(RecordWriteCodec& c, const Layout& l);
void visit_body(RecordHandleCodec& c, Layout& l);

// After reading: an empty plot-view name of a page setup that names a plot
// view takes that view's name from the lookups.
void resolve_plot_view_name(PlotSettingsData& p, const RecordLookups& lookups);

namespace object_descriptors {

// A layout is numbered by its class before AC1018 when the drawing has one.
// The model-space layout names its owner relative to its own handle, as
// every real file of AC1018 and later does (readers of such files rely on
// it); the other layouts name it absolutely.
struct LayoutDescriptor {
    using Model = Layout;
    static constexpr ObjectForm forms[] = {{82, "LAYOUT", 82, FormatFamily::AC18}};
    static void after_read(Layout& l, ObjectReadArgs& a);
    static void before_write(Layout& l, const ObjectWriter& w);
    static bool relative_owner(const ObjectWriter& w, const Layout& l);
};

struct PlotSettingsDescriptor {
    using Model = PlotSettings;
    static constexpr ObjectForm forms[] = {{122, "PLOTSETTINGS"}};
    static void after_read(PlotSettings& p, ObjectReadArgs& a);
    static void before_write(PlotSettings& p, const ObjectWriter& w);
};

}  // namespace object_descriptors

}  // namespace tessark
