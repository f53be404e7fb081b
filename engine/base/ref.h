// Intrusive reference counting shared by every engine object, plus the owning smart pointer.
// Objects start with one reference; `autorelease()` hands that reference to the pool drained each
// tick.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Ref {
  public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++refCount_; }
    // Drops one reference and deletes the object when none is left.
    void release();
    // Queues one release for the end of the current tick (see AutoreleasePool).
    Ref* autorelease();

    std::uint32_t referenceCount() const { return refCount_; }

  private:
    std::uint32_t refCount_ = 1;
};

// Owning reference: retains on construction and assignment, releases on destruction.
template <typename T> class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(T* object) : object_(object) { // NOLINT(google-explicit-constructor)
        if (object_) object_->retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ~RefPtr() { reset(); }

    // Copy and swap: assigning a pointer to itself retains before it releases.
    RefPtr& operator=(const RefPtr& other) { // NOLINT(bugprone-unhandled-self-assignment)
        RefPtr(other).swap(*this);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        RefPtr(std::move(other)).swap(*this);
        return *this;
    }
    RefPtr& operator=(T* object) {
        RefPtr(object).swap(*this);
        return *this;
    }

    void reset() {
        if (object_) std::exchange(object_, nullptr)->release();
    }
    void swap(RefPtr& other) noexcept { std::swap(object_, other.object_); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    // Wraps an object whose initial reference the caller hands over (no extra retain).
    static RefPtr adopt(T* object) {
        RefPtr p;
        p.object_ = object;
        return p;
    }

  private:
    T* object_ = nullptr;
};

// The engine's one way to create a reference-counted object, in two forms: `autoreleased` for an
// object the current tick owns (the pool drops it unless someone retains it) and `owned` for one
// the caller keeps. Both take a freshly made object's first reference and, when given `init` (a
// callable on T& returning whether setup succeeded), run it: a failed init frees the object and
// gives back null, so a half-built object is never used.
template <typename T> [[nodiscard]] RefPtr<T> owned(T* fresh) {
    return RefPtr<T>::adopt(fresh);
}

template <typename T, typename Init> [[nodiscard]] RefPtr<T> owned(T* fresh, Init&& init) {
    RefPtr<T> object = RefPtr<T>::adopt(fresh);
    if (object && !std::invoke(std::forward<Init>(init), *object)) return {};
    return object;
}

template <typename T> [[nodiscard]] T* autoreleased(T* fresh) {
    if (fresh) fresh->autorelease();
    return fresh;
}

template <typename T, typename Init> [[nodiscard]] T* autoreleased(T* fresh, Init&& init) {
    if (!fresh) return nullptr;
    if (!std::invoke(std::forward<Init>(init), *fresh)) {
        fresh->release();
        return nullptr;
    }
    fresh->autorelease();
    return fresh;
}

// Holds the references handed over by `autorelease()` until `drain()`, which the director runs
// once at the end of every tick.
class AutoreleasePool {
  public:
    static AutoreleasePool& shared();
    void add(Ref* object);
    void drain();
    std::size_t size() const;

  private:
    struct Impl;
    AutoreleasePool();
    ~AutoreleasePool();
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
