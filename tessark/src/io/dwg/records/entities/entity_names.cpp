#include "io/dwg/records/entities/entity_names.hpp"

#include "document/unicode_upper.hpp"

namespace tessark {

const RecordLookups& lookups_of(const EntityReadArgs& a) {
    static const RecordLookups kEmpty;
    return a.context.lookups ? *a.context.lookups : kEmpty;
}

std::string name_or(const HandleMap<std::string>& names, Handle h, std::string_view fallback) {
    const auto it = names.find(h);
    return it != names.end() ? it->second : std::string(fallback);
}

std::string lookup_block_name(const RecordLookups& lookups, Handle handle) {
    // A null reference names no block (a drawing may well hold a block
    // named *U0, which a made-up name would then name).
    if (handle == 0) return {};
    const auto it = lookups.block_names.find(handle);
    return it != lookups.block_names.end() ? it->second : "*U" + std::to_string(handle);
}

std::string record_class_dxf_name(const EntityReadArgs& a) {
    if (!a.context.classes) return {};
    const auto& names = a.context.classes->class_dxf_names_by_number;
    const auto it = names.find(static_cast<std::int16_t>(a.entry.raw_type));
    return it != names.end() ? to_upper_full(it->second) : std::string();
}

}  // namespace tessark
