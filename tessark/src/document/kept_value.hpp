#pragma once
// A value as a DWG record stored it where the model computes it on writing
// or does not hold it at all, so that the record written back for its own
// version gives its own bits. Documents read from DXF or made from scratch
// hold none, and the writer computes the value as it always did.
//
// It is the record's stored form, not part of what the model says: two
// models compare equal unless both hold a stored form and the forms differ.
#include <optional>
#include <utility>

namespace tessark {

template <class T>
struct KeptValue {
    std::optional<T> stored;

    bool operator==(const KeptValue& o) const { return !stored || !o.stored || *stored == *o.stored; }
};

}  // namespace tessark
