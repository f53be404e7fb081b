// Engine-wide notifications: named posts with an optional object, delivered at once to every
// observer of that name, in the order they were added.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ref.h"

namespace engine {

class NotificationCenter {
  public:
    using Handler = std::function<void(Ref* object)>;

    static NotificationCenter& shared();

    // `owner` identifies the observer for removal; one owner may observe several names, and the
    // same (owner, name) added again replaces the handler.
    void addObserver(void* owner, const std::string& name, Handler handler);
    void removeObserver(void* owner, const std::string& name);
    void removeAllObservers(void* owner);
    // Observers may add or remove observers while a post runs; removed ones get no more calls.
    void postNotification(const std::string& name, Ref* object = nullptr);
    std::size_t observerCount() const;
    void clear();

  private:
    struct Observer {
        void* owner;
        std::string name;
        Handler handler;
        bool removed = false;
    };
    NotificationCenter() = default;
    std::vector<std::shared_ptr<Observer>> observers_;
};

} // namespace engine
