/*
 * Keeps one flat list of observers in the order they were added and calls the matching handlers
 * synchronously from the post. Removal both flags an entry and erases it, because a post in
 * progress walks its own copy of the list and can only learn of the removal through the flag.
 */
#include "engine/core/notification_center.h"

#include <algorithm>

namespace engine {

NotificationCenter& NotificationCenter::shared() {
    // Never deleted, so it stays usable while other static objects are destroyed.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

void NotificationCenter::addObserver(void* owner, const std::string& name, Handler handler) {
    // A replaced handler moves to the end of the order: A, B, then A again runs B before A.
    removeObserver(owner, name);
    observers_.push_back(std::make_shared<Observer>(Observer{owner, name, std::move(handler)}));
}

void NotificationCenter::removeObserver(void* owner, const std::string& name) {
    for (auto& o : observers_) {
        if (o->owner == owner && o->name == name) o->removed = true;
    }
    std::erase_if(observers_, [](const auto& o) { return o->removed; });
}

void NotificationCenter::removeAllObservers(void* owner) {
    for (auto& o : observers_) {
        if (o->owner == owner) o->removed = true;
    }
    std::erase_if(observers_, [](const auto& o) { return o->removed; });
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    // A snapshot keeps each observer alive through its call, whatever the call changes.
    RefPtr<Ref> keep(object);
    // Observers added by a handler are not in this copy and first hear the next post.
    auto snapshot = observers_;
    for (auto& o : snapshot) {
        if (!o->removed && o->name == name) o->handler(object);
    }
}

std::size_t NotificationCenter::observerCount() const {
    return observers_.size();
}

void NotificationCenter::clear() {
    for (auto& o : observers_)
        o->removed = true;
    observers_.clear();
}

} // namespace engine
