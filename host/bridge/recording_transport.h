// A host that only listens: it keeps every message the game sends, with its game time, for
// tests and the automation protocol.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/core/host_bridge.h"

namespace host {

struct HostMessage {
    std::string name;
    std::optional<game::HostParams> params;
    double time = 0;
};

class RecordingTransport : public game::HostTransport {
  public:
    // `clock` stamps each message; without one, the director's total time is used.
    explicit RecordingTransport(std::function<double()> clock = {});

    void deliver(const std::string& name, const std::optional<game::HostParams>& params) override;

    const std::vector<HostMessage>& messages() const { return messages_; }
    // The messages received since the previous take.
    std::vector<HostMessage> takeMessages();
    // Names of every message so far, in order (handy in assertions).
    std::vector<std::string> names() const;

  private:
    std::function<double()> clock_;
    std::vector<HostMessage> messages_;
    size_t taken_ = 0;
};

} // namespace host
