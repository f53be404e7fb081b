// The game's link to the app around it: named messages with an optional dictionary of strings
// go out through a transport, and the host's answers come back as named callbacks.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/background_work.h"
#include "engine/base/ref.h"

namespace game {

using HostParams = std::map<std::string, std::string>;

// Carries messages to the host: a recording one in tests, the desktop services, or the phone.
class HostTransport {
  public:
    virtual ~HostTransport() = default;
    // `params` is empty for a message sent without parameters; an empty dictionary is a value.
    virtual void deliver(const std::string& name, const std::optional<HostParams>& params) = 0;
};

class HostBridge {
  public:
    using Callback = std::function<void(engine::Ref* sender, const std::string& jsonData)>;

    static HostBridge& shared();

    // Fire-and-forget; without a transport the message is logged and dropped.
    void send(const std::string& name);
    void send(const std::string& name, const HostParams& params);
    // Messages sent while `job` is still on its way first finish it (BackgroundWork::finishNow):
    // a message its result sends (a written picture's) keeps its place before them.
    void keepOrderWith(engine::BackgroundWork::Handle job);

    // The handler runs when the host calls `name`; `target` is kept alive from now on, since no
    // callback is ever removed.
    void addCallback(const std::string& group, const std::string& name, engine::Ref* target,
                     Callback handler);
    // Runs every handler registered under `name`, in the order they were added; returns whether
    // there was one. Main thread only: a host on another thread posts to the MainThreadQueue.
    bool call(const std::string& name, const std::string& jsonData);
    bool hasCallback(const std::string& name) const;

    void setTransport(std::unique_ptr<HostTransport> transport);
    HostTransport* transport() const { return transport_.get(); }

    // Forgets every callback (tests and the automation harness, between runs).
    void clearCallbacks() { callbacks_.clear(); }

  private:
    struct Entry {
        std::string group;
        std::string name;
        engine::RefPtr<engine::Ref> target;
        Callback handler;
    };

    void deliver(const std::string& name, const std::optional<HostParams>& params);
    // Finishes what keepOrderWith holds back that must go before the message being sent.
    void finishJobsAhead();

    std::unique_ptr<HostTransport> transport_;
    std::vector<Entry> callbacks_;
    std::vector<engine::BackgroundWork::Handle> ahead_;
};

} // namespace game
