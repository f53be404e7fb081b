#include "game/core/host_bridge.h"

#include <utility>

#include "engine/base/log.h"

namespace game {

HostBridge& HostBridge::shared() {
    static HostBridge bridge;
    return bridge;
}

void HostBridge::send(const std::string& name) {
    deliver(name, std::nullopt);
}

void HostBridge::send(const std::string& name, const HostParams& params) {
    deliver(name, params);
}

void HostBridge::keepOrderWith(engine::BackgroundWork::Handle job) {
    std::erase_if(ahead_, engine::BackgroundWork::isDelivered);
    if (!engine::BackgroundWork::isDelivered(job)) ahead_.push_back(std::move(job));
}

void HostBridge::finishJobsAhead() {
    // A message sent by a job's own answer waits only for the jobs handed over before that job;
    // any other waits for them all. Oldest first, and from the start again after each, since an
    // answer sends (and comes back here) in between.
    const engine::BackgroundWork::Job* sender = engine::BackgroundWork::delivering();
    for (std::size_t i = 0; i < ahead_.size() && ahead_[i].get() != sender;) {
        if (engine::BackgroundWork::isDelivered(ahead_[i])) {
            ++i;
            continue;
        }
        engine::BackgroundWork::Handle job = ahead_[i];
        engine::BackgroundWork::shared().finishNow(job);
        i = 0;
    }
}

void HostBridge::deliver(const std::string& name, const std::optional<HostParams>& params) {
    finishJobsAhead();
    if (!transport_) {
        engine::log("HostBridge: no host to receive \"%s\"", name.c_str());
        return;
    }
    transport_->deliver(name, params);
}

void HostBridge::addCallback(const std::string& group, const std::string& name, engine::Ref* target,
                             Callback handler) {
    callbacks_.push_back({group, name, target, std::move(handler)});
}

bool HostBridge::call(const std::string& name, const std::string& jsonData) {
    // A handler may add callbacks; run only those present now, by value, so none is skipped.
    std::vector<Entry> matching;
    for (const auto& entry : callbacks_) {
        if (entry.name == name) matching.push_back(entry);
    }
    for (const auto& entry : matching) {
        if (entry.handler) entry.handler(entry.target.get(), jsonData);
    }
    return !matching.empty();
}

bool HostBridge::hasCallback(const std::string& name) const {
    for (const auto& entry : callbacks_) {
        if (entry.name == name) return true;
    }
    return false;
}

void HostBridge::setTransport(std::unique_ptr<HostTransport> transport) {
    transport_ = std::move(transport);
}

} // namespace game
