#pragma once
// The object kinds described by their own record fields, one descriptor
// each (see described_objects.hpp): the model, its stored forms and the
// rules the kind has beyond its fields. objects/object_rows.cpp makes the
// dispatch rows from these; the hooks are in object_descriptors.cpp.
#include <cstddef>
#include <optional>
#include <string_view>

#include "io/dwg/records/objects/described_objects.hpp"

namespace tessark::object_descriptors {

using FF = FormatFamily;

// --- dictionaries ----------------------------------------------------------

struct DictionaryDescriptor {
    using Model = Dictionary;
    static constexpr ObjectForm forms[] = {{42, "DICTIONARY", 42}};
    // Entries without a record in the target are left out; an R13/R14 file
    // written from another version does not take some root names.
    static void before_write(Dictionary& d, const ObjectWriter& w);
    static void after_write(ObjectWriter& w, const Dictionary& d);
};

struct DictionaryWithDefaultDescriptor {
    using Model = DictionaryWithDefault;
    static constexpr ObjectForm forms[] = {{120, "ACDBDICTIONARYWDFLT"}};
    static void before_write(DictionaryWithDefault& d, const ObjectWriter& w);
    static void after_write(ObjectWriter& w, const DictionaryWithDefault& d);
};

struct DictionaryVariableDescriptor {
    using Model = DictionaryVariable;
    static constexpr ObjectForm forms[] = {{121, "DICTIONARYVAR"}};
};

// --- page setups and layouts ----------------------------------------------------

// A layout is numbered by its class before AC1018 when the drawing has one.
// The model-space layout names its owner relative to its own handle, as
// every real file of AC1018 and later does (readers of such files rely on
// it); the other layouts name it absolutely.
struct LayoutDescriptor {
    using Model = Layout;
    static constexpr ObjectForm forms[] = {{82, "LAYOUT", 82, FF::AC18}};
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

// --- styles and groups -----------------------------------------------------------

struct GroupDescriptor {
    using Model = Group;
    static constexpr ObjectForm forms[] = {{72, "GROUP", 72}};
};

// The elements' line types: names in the model, indexes or handles in the record.
struct MLineStyleDescriptor {
    using Model = MLineStyle;
    static constexpr ObjectForm forms[] = {{73, "MLINESTYLE", 73}};
    static void after_read(MLineStyle& s, ObjectReadArgs& a);
    static void before_write(MLineStyle& s, const ObjectWriter& w);
};

struct MultiLeaderStyleDescriptor {
    using Model = MultiLeaderStyle;
    static constexpr ObjectForm forms[] = {{123, "MLEADERSTYLE"}};
};

struct TableStyleDescriptor {
    using Model = TableStyle;
    static constexpr ObjectForm forms[] = {{106, "TABLESTYLE"}};
};

// --- extended records ------------------------------------------------------------

// Numbered by its class before AC1015 when the drawing has one. A record
// that is unchanged is copied as read into its own version; an
// "ADVMATERIAL" record takes its material's advanced values.
struct XRecordDescriptor {
    using Model = XRecord;
    static constexpr ObjectForm forms[] = {{79, "XRECORD", 79, FF::AC15}};
    static void after_read(XRecord& x, ObjectReadArgs& a);
    static bool copied(ObjectWriter& w, const XRecord& x);
    static bool changes_before_write(const XRecord& x, const ObjectWriter& w);
    static void before_write(XRecord& x, const ObjectWriter& w);
    static void after_write(ObjectWriter& w, const XRecord& x);
};

// --- the small objects --------------------------------------------------------------

struct PlaceHolderDescriptor {
    using Model = PlaceHolder;
    static constexpr ObjectForm forms[] = {{80, "ACDBPLACEHOLDER", 80}};
};

struct ImageDefinitionDescriptor {
    using Model = ImageDefinition;
    static constexpr ObjectForm forms[] = {{124, "IMAGEDEF"}};
};

struct ImageDefinitionReactorDescriptor {
    using Model = ImageDefinitionReactor;
    static constexpr ObjectForm forms[] = {{125, "IMAGEDEF_REACTOR"}};
};

struct ScaleDescriptor {
    using Model = Scale;
    static constexpr ObjectForm forms[] = {{126, "SCALE"}};
};

struct SortEntitiesTableDescriptor {
    using Model = SortEntitiesTable;
    static constexpr ObjectForm forms[] = {{127, "SORTENTSTABLE"}};
};

struct RasterVariablesDescriptor {
    using Model = RasterVariables;
    static constexpr ObjectForm forms[] = {{128, "RASTERVARIABLES"}};
};

struct DbColorDescriptor {
    using Model = DbColor;
    static constexpr ObjectForm forms[] = {{129, "DBCOLOR"}};
};

struct WipeoutVariablesDescriptor {
    using Model = WipeoutVariables;
    static constexpr ObjectForm forms[] = {{130, "WIPEOUTVARIABLES"}};
};

// The three underlay kinds in the order of `UnderlayDefinition::kind`.
struct UnderlayDefinitionDescriptor {
    using Model = UnderlayDefinition;
    static constexpr ObjectForm forms[] = {{135, "PDFDEFINITION"}, {136, "DWFDEFINITION"}, {137, "DGNDEFINITION"}};
    static void set_form(UnderlayDefinition& u, std::size_t form);
    static std::optional<std::size_t> form_of(const UnderlayDefinition& u);
};

// --- geographic data and spatial filters --------------------------------------------

struct GeoDataDescriptor {
    using Model = GeoData;
    static constexpr ObjectForm forms[] = {{131, "GEODATA"}};
};

struct SpatialFilterDescriptor {
    using Model = SpatialFilter;
    static constexpr ObjectForm forms[] = {{134, "SPATIAL_FILTER"}};
};

// --- visual styles and materials ----------------------------------------------------

// The two render kinds are written from AC1015 on (real AC1015 and AC1018
// files hold them, a visual style in its fixed 24-value form), or into their
// own version.
struct VisualStyleDescriptor {
    using Model = VisualStyle;
    static constexpr ObjectForm forms[] = {{140, "VISUALSTYLE"}};
    static constexpr DwgVersion first_version = DwgVersion::AC1015;
};

struct MaterialDescriptor {
    using Model = Material;
    static constexpr ObjectForm forms[] = {{141, "MATERIAL"}};
    static constexpr DwgVersion first_version = DwgVersion::AC1015;
};

// --- line styles ---------------------------------------------------------------------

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

// --- stub objects -------------------------------------------------------------------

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

}  // namespace tessark::object_descriptors
