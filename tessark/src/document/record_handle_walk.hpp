#pragma once
// A walk over the references a record holds, handed to the document
// operations that rewrite references (renumbering) by the layer that knows
// each kind's fields. The document layer names only this interface; the
// record descriptions that drive it live with the file formats.
#include <cstdint>
#include <type_traits>

#include "document/handle.hpp"

namespace tessark {

struct EntityType;
struct NonGraphicalObject;

// What a reference names, as far as a rewrite of references cares: an
// object (or anything that may take another handle), or a table entry, a
// block record or an entity, which keep their handles when a document's
// handles are renumbered.
enum class ReferenceTarget : std::uint8_t { Object, KeptRecord };
inline constexpr ReferenceTarget kNamesKeptRecord = ReferenceTarget::KeptRecord;

// A visitor of references: the handle (mutable), the reference code the
// record stores it with, and what it names. It refers to a callable that
// outlives it.
class HandleVisitor {
public:
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, HandleVisitor>)
    HandleVisitor(F& f)  // NOLINT: made from the lambda it calls
        : target_(&f), call_([](void* t, Handle& h, std::uint8_t code, ReferenceTarget r) {
              (*static_cast<F*>(t))(h, code, r);
          }) {}
    void operator()(Handle& h, std::uint8_t code, ReferenceTarget r) const { call_(target_, h, code, r); }

private:
    void* target_;
    void (*call_)(void*, Handle&, std::uint8_t, ReferenceTarget);
};

// The references of an entity's kind-specific fields and of an object
// (its owner, its own reactors and extension dictionary among them), each
// once. The entity's common data (owner, extension dictionary, reactors
// and the objects it names) is not among them: it is the same for every
// kind and walked where it is used.
struct RecordHandleWalk {
    void (*entity)(EntityType&, HandleVisitor) = nullptr;
    void (*object)(NonGraphicalObject&, HandleVisitor) = nullptr;
};

}  // namespace tessark
