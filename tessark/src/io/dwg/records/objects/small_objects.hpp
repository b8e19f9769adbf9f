/*
 * Gives each record kind three body overloads, chosen by codec type, and a descriptor that ties
 * its model type to the record's number and name. Reading and visiting take the model by mutable
 * reference, while writing takes it const. The descriptors hold only compile-time data, except the
 * underlay one, which also maps between a form and the model's kind because three record names
 * share one model.
 */
#pragma once
// The short object records: placeholders, image definitions and their
// reactors, scales, draw-order tables, raster and wipeout variables, book
// colours and underlay definitions.
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/objects/described_objects.hpp"
#include "objects/small_objects.hpp"

namespace tessark {

// The forward declaration is enough here, since the visit overloads only take the codec by
// reference.
class RecordHandleCodec;

void read_body(RecordReadCodec& c, PlaceHolder& o);
void write_body(RecordWriteCodec& c, const PlaceHolder& o);
void visit_body(RecordHandleCodec& c, PlaceHolder& o);
// Reading normalises as it goes: sizes pass through `pixel_count`, and unit codes other than 2 and
// 5 become 0.
void read_body(RecordReadCodec& c, ImageDefinition& o);
void write_body(RecordWriteCodec& c, const ImageDefinition& o);
void visit_body(RecordHandleCodec& c, ImageDefinition& o);
void read_body(RecordReadCodec& c, ImageDefinitionReactor& o);
void write_body(RecordWriteCodec& c, const ImageDefinitionReactor& o);
void visit_body(RecordHandleCodec& c, ImageDefinitionReactor& o);
void read_body(RecordReadCodec& c, Scale& o);
void write_body(RecordWriteCodec& c, const Scale& o);
void visit_body(RecordHandleCodec& c, Scale& o);
// Replaces the table's earlier entries and index with those of the record.
void read_body(RecordReadCodec& c, SortEntitiesTable& o);
// Leaves out entries with a zero entity handle or an entity the target does not receive, so fewer
// entries may be written than the model holds.
void write_body(RecordWriteCodec& c, const SortEntitiesTable& o);
void visit_body(RecordHandleCodec& c, SortEntitiesTable& o);
void read_body(RecordReadCodec& c, RasterVariables& o);
void write_body(RecordWriteCodec& c, const RasterVariables& o);
void visit_body(RecordHandleCodec& c, RasterVariables& o);
// Fills the colour and book names only from the 2004 format on. Older bodies give just an indexed
// colour.
void read_body(RecordReadCodec& c, DbColor& o);
// For a target before the 2004 format only a colour number is written, so the names do not survive
// such a save.
void write_body(RecordWriteCodec& c, const DbColor& o);
void visit_body(RecordHandleCodec& c, DbColor& o);
void read_body(RecordReadCodec& c, WipeoutVariables& o);
void write_body(RecordWriteCodec& c, const WipeoutVariables& o);
void visit_body(RecordHandleCodec& c, WipeoutVariables& o);
void read_body(RecordReadCodec& c, UnderlayDefinition& o);
void write_body(RecordWriteCodec& c, const UnderlayDefinition& o);
void visit_body(RecordHandleCodec& c, UnderlayDefinition& o);

// An image size in pixels from its stored double: truncated toward zero,
// negative and not-a-number values 0, values above 4294967295 that value.
std::uint32_t pixel_count(double v);

namespace object_descriptors {

struct PlaceHolderDescriptor {
    using Model = PlaceHolder;
    // This form gives a third value, equal to its first. The other forms in this header give only
    // a number and a name.
    static constexpr ObjectForm forms[] = {{80, "ACDBPLACEHOLDER", 80}};
};

// The descriptors with a single form need no mapping functions, as the record name alone settles
// the model.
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
    // The position in this array is the value kept in `kind`: 136, DWFDEFINITION, is kind 1.
    // Reordering the entries would change the meaning of kinds already held by models.
    static constexpr ObjectForm forms[] = {{135, "PDFDEFINITION"}, {136, "DWFDEFINITION"}, {137, "DGNDEFINITION"}};
    // Stores the position of the matched form in the model, the only place the kind is kept.
    static void set_form(UnderlayDefinition& u, std::size_t form);
    // The reverse of `set_form`. It never returns an empty optional, since a kind outside the
    // array gives form 0.
    static std::optional<std::size_t> form_of(const UnderlayDefinition& u);
};

}  // namespace object_descriptors

}  // namespace tessark
