// The text form in which the phone's Java part receives a host message's parameters: one JSON
// value per message, so the Java side needs no knowledge of each message's keys.
#pragma once

#include <optional>
#include <string>

#include "game/core/host_bridge.h"

namespace host {

// "null" for a message sent without parameters, "{}" for an empty dictionary, otherwise a JSON
// object of strings in key order. Quotes, backslashes, control characters and DEL are escaped;
// every other byte passes unchanged, so UTF-8 text stays UTF-8.
std::string encodeHostParams(const std::optional<game::HostParams>& params);

// One JSON string literal, quotes included.
std::string jsonQuote(const std::string& text);

} // namespace host
