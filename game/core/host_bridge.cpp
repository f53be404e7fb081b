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

void HostBridge::deliver(const std::string& name, const std::optional<HostParams>& params) {
    // Taken out first: what a finished job sends comes back here and must not wait for itself.
    for (const auto& job : std::exchange(ahead_, {}))
        engine::BackgroundWork::shared().finishNow(job);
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
