// Which links the promotion may hand to the host to open: a store's page and nothing else, so a
// server cannot make the app run a script, dial, send a message or open a local file.
#pragma once

#include <string>

namespace game {

// Why `link` is not a store link, or empty when it is one. A store link is http, https, market
// or itms-apps, followed by "//" and a host (letters, digits, dots and dashes, an optional
// port), with no user info and no space, control or non-ASCII character anywhere.
std::string storeLinkRefusal(const std::string& link);

} // namespace game
