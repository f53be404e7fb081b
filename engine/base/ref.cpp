#include "engine/base/ref.h"

#include <vector>

namespace engine {

Ref::~Ref() = default;

void Ref::release() {
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::shared().add(this);
    return this;
}

struct AutoreleasePool::Impl {
    std::vector<Ref*> objects;
};

AutoreleasePool::AutoreleasePool() : impl_(std::make_unique<Impl>()) {}

AutoreleasePool::~AutoreleasePool() = default;

AutoreleasePool& AutoreleasePool::shared() {
    // Never destroyed: objects that other statics free at exit may still autorelease.
    static auto* pool = new AutoreleasePool;
    return *pool;
}

void AutoreleasePool::add(Ref* object) {
    impl_->objects.push_back(object);
}

void AutoreleasePool::drain() {
    // Releasing may autorelease more objects; keep draining until the pool is empty.
    while (!impl_->objects.empty()) {
        std::vector<Ref*> batch;
        batch.swap(impl_->objects);
        for (Ref* object : batch)
            object->release();
    }
}

std::size_t AutoreleasePool::size() const {
    return impl_->objects.size();
}

} // namespace engine
