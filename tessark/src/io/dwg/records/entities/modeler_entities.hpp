#pragma once
// The descriptors of the three entity kinds that carry an ACIS body and
// nothing else: REGION (type 37), 3DSOLID (type 38) and BODY (type 39).
// Their fields are the modeler-data block (modeler_data_fields.hpp) and,
// for the solid and the body, the history handle.
#include <cstdint>
#include <string_view>

#include "entities/entity.hpp"
#include "io/dwg/records/entities/modeler_data_fields.hpp"
#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

// Which of the three kinds a record is: they differ only in the history
// handle after the block.
enum class ModelerEntityForm : std::uint8_t { Region, Solid, Body };

template <class C, class K>
void modeler_entity_fields(C& c, K& k, ModelerEntityForm form) {
    modeler_data_fields(c, k, ModelerFieldsContext{.in_data_store = k.common.has_ds_data, .surface = false});
    // The model's history handle, whichever form stores it.
    if constexpr (visits_handles<C>) {
        c.h(k.history_handle, 4);
        return;
    }
    // The history handle: the solid's from AC1021, the body's from AC1021
    // when its body is not in the data store.
    const bool history = c.ctx().r2007_plus() &&
                         (form == ModelerEntityForm::Solid || (form == ModelerEntityForm::Body && !k.common.has_ds_data));
    if (history) {
        // Written with the code the record stored it with (real files
        // store 3), else with 4.
        HandleReference ref;
        if constexpr (!C::kReading) ref = {k.history_code.stored.value_or(std::uint8_t{4}), k.history_handle.value_or(0)};
        c.h(ref);
        if constexpr (C::kReading) {
            k.history_handle = ref.handle != 0 ? std::optional<Handle>(ref.handle) : std::nullopt;
            k.history_code.stored = ref.code <= 5 ? ref.code : std::uint8_t{4};  // offsets are written as pointers
        }
    }
}

// The point of a record that stores none: the centre of the body's points,
// else the translation of its first transform.
void derive_modeler_point(ModelerGeometry& g);

// The record of a modeler entity: the data-store bit and the body's form
// decided for the target, the common data, the fields, the close.
void write_modeler_entity(ObjectWriter& w, std::uint16_t code, const Solid3DData& k, ModelerEntityForm form);

template <class Model, ModelerEntityForm Form>
struct ModelerEntityDescriptor {
    using Model_ = Model;
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static constexpr bool kept_when_cut = true;
    template <class C, class K>
    static void fields(C& c, K& k) { modeler_entity_fields(c, k, Form); }
    static void after_read(Model& k, EntityReadArgs&) { derive_modeler_point(k); }
    static void write(ObjectWriter& w, const EntityRow&, std::uint16_t code, const Model& k) {
        write_modeler_entity(w, code, k, Form);
    }
};

struct RegionDescriptor : ModelerEntityDescriptor<Region, ModelerEntityForm::Region> {
    using Model = Region;
    static constexpr std::uint16_t type_code = 37;
    static constexpr std::string_view name = "REGION";
};
struct Solid3DDescriptor : ModelerEntityDescriptor<Solid3D, ModelerEntityForm::Solid> {
    using Model = Solid3D;
    static constexpr std::uint16_t type_code = 38;
    static constexpr std::string_view name = "3DSOLID";
};
struct BodyDescriptor : ModelerEntityDescriptor<Body, ModelerEntityForm::Body> {
    using Model = Body;
    static constexpr std::uint16_t type_code = 39;
    static constexpr std::string_view name = "BODY";
};

}  // namespace tessark
