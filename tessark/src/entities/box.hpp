#pragma once
#include <memory>
#include <utility>

namespace tessark {

// An owned value on the heap that is copied deeply with its owner. Entity
// kinds that hold other kinds (dimensions, attribute text, embedded curves,
// nested modeler data) keep them in a Box, so that the copy made before a
// shared entity is changed shares nothing with the original. T may be
// incomplete where the Box is declared.
template <typename T>
class Box {
public:
    Box() : p_(std::make_unique<T>()) {}
    Box(T value) : p_(std::make_unique<T>(std::move(value))) {}  // NOLINT: implicit by design
    Box(const Box& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
    Box(Box&& o) noexcept : p_(std::move(o.p_)) {}
    Box& operator=(const Box& o) {
        if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
        return *this;
    }
    Box& operator=(Box&& o) noexcept {
        p_ = std::move(o.p_);
        return *this;
    }
    ~Box() = default;

    // A moved-from Box holds nothing; every other Box holds a value.
    T& operator*() { return *p_; }
    const T& operator*() const { return *p_; }
    T* operator->() { return p_.get(); }
    const T* operator->() const { return p_.get(); }
    T* get() { return p_.get(); }
    const T* get() const { return p_.get(); }

    friend bool operator==(const Box& a, const Box& b) {
        if (!a.p_ || !b.p_) return a.p_ == b.p_;
        return *a.p_ == *b.p_;
    }

private:
    std::unique_ptr<T> p_;
};

// An owned value on the heap that is only allocated once something is put in
// it: while empty it reads as T{} and costs one pointer. It copies deeply like
// Box, and an empty SparseBox equals one that holds T{} (equality compares the
// values read), so whether a value was ever set there makes no difference.
template <typename T>
class SparseBox {
public:
    SparseBox() = default;
    SparseBox(const SparseBox& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
    SparseBox(SparseBox&& o) noexcept = default;
    SparseBox& operator=(const SparseBox& o) {
        if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
        return *this;
    }
    SparseBox& operator=(SparseBox&& o) noexcept = default;
    ~SparseBox() = default;

    // The value, or T{} while none was put here.
    const T& get() const { return p_ ? *p_ : kEmpty; }
    // The value to change; allocates it on first use.
    T& edit() {
        if (!p_) p_ = std::make_unique<T>();
        return *p_;
    }
    // The stored value or nullptr: no allocation.
    T* get_if() { return p_.get(); }
    const T* get_if() const { return p_.get(); }

    friend bool operator==(const SparseBox& a, const SparseBox& b) {
        if (a.p_ == b.p_) return true;
        return a.get() == b.get();
    }

private:
    // What an empty box reads as. Constant-initialised, so reading it takes
    // no guard of a local static (an entity's rare data is read for every
    // record).
    static constinit inline const T kEmpty{};
    std::unique_ptr<T> p_;
};

}  // namespace tessark
