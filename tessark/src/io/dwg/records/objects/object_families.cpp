/*
 * Resolves a record's class number to an upper-cased program name and gives an object read by a
 * family row its handle, owner and links.
 */
#include "io/dwg/records/objects/object_families.hpp"

namespace tessark {

namespace {

// An object of a family's model with the record's handle, owner and links.
template <class Family>
NonGraphicalObject family_object(const ObjectReadArgs& a, typename Family::Value&&) {
    typename Family::Model o;
    o.handle = a.entry.handle;
    o.owner_handle = a.common.owner;
    o.links.reactors = a.common.reactors;
    o.links.xdictionary = a.common.xdictionary;
    return NonGraphicalObject(std::move(o));
}

// A record declined by the row reader stays declined here, which lets the caller try the next
// route.
template <class Family>
std::optional<NonGraphicalObject> read_family_object(std::span<const FamilyRow<Family>> rows, ObjectReadArgs& a) {
    auto member = read_family_member(rows, a);
    if (!member) return std::nullopt;
    return family_object<Family>(a, std::move(member->second));
}

}  // namespace

std::string record_program_class_name(const ObjectReadArgs& a) {
    if (!a.context.classes) return {};
    const auto number = static_cast<std::int16_t>(a.entry.raw_type);
    // Class numbers begin at 500. The signed cast also sends a raw type of 0xFFFF here as -1,
    // which yields an empty name.
    if (number < 500) return {};
    const auto& names = a.context.classes->class_names_by_number;
    const auto it = names.find(number);
    return it != names.end() ? to_upper_full(it->second) : std::string();
}

}  // namespace tessark
