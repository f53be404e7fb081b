/*
 * Appends each host message to a growing list with a time stamp; readers can look at the whole
 * list or take just what is new.
 */
#include "host/bridge/recording_transport.h"

#include "engine/core/director.h"

namespace host {

RecordingTransport::RecordingTransport(std::function<double()> clock) : clock_(std::move(clock)) {}

void RecordingTransport::deliver(const std::string& name,
                                 const std::optional<game::HostParams>& params) {
    double time = clock_ ? clock_() : engine::Director::shared().totalTime();
    messages_.push_back({name, params, time});
}

std::vector<HostMessage> RecordingTransport::takeMessages() {
    // Copies from the mark to the end, then moves the mark. Nothing is removed, so the full
    // history stays readable after a take.
    std::vector<HostMessage> result(messages_.begin() + static_cast<std::ptrdiff_t>(taken_),
                                    messages_.end());
    taken_ = messages_.size();
    return result;
}

std::vector<std::string> RecordingTransport::names() const {
    std::vector<std::string> result;
    for (const auto& m : messages_)
        result.push_back(m.name);
    return result;
}

} // namespace host
