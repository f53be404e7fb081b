/*
 * Checks a link from left to right, from its characters through scheme and host to the port, and
 * returns the reason at the first failure. Later steps rely on earlier ones having passed.
 */
#include "game/promo/store_link.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace game {

namespace {

constexpr std::array<const char*, 4> kStoreSchemes = {"http", "https", "market", "itms-apps"};

bool isHostCharacter(unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '-';
}

} // namespace

std::string storeLinkRefusal(const std::string& link) {
    if (link.empty()) return "it is empty";
    for (unsigned char c : link) {
        // Read as unsigned, so bytes of 0x80 and above compare as large values, not negative ones.
        if (c <= 0x20 || c >= 0x7F) return "it holds a space, a control or a non-ASCII character";
    }
    std::size_t colon = link.find(':');
    if (colon == std::string::npos) return "it has no scheme";
    std::string scheme = link.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (std::find(kStoreSchemes.begin(), kStoreSchemes.end(), scheme) == kStoreSchemes.end())
        return "\"" + scheme + ":\" is not a store's scheme";
    // A link that ends at its colon is refused here too: comparing from the very end is allowed
    // and finds no "//".
    if (link.compare(colon + 1, 2, "//") != 0) return "it names no host";
    std::size_t start = colon + 3;
    std::size_t end = link.find_first_of("/?#", start);
    std::string authority = link.substr(start, end == std::string::npos ? end : end - start);
    if (authority.find('@') != std::string::npos) return "it carries user info";
    std::size_t portAt = authority.find(':');
    std::string host = authority.substr(0, portAt);
    if (host.empty()) return "it names no host";
    if (!std::isalnum(static_cast<unsigned char>(host.front())) ||
        !std::all_of(host.begin(), host.end(), isHostCharacter))
        return "its host \"" + host + "\" is not a host name";
    if (portAt != std::string::npos) {
        std::string port = authority.substr(portAt + 1);
        if (port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
            return "its port is not a number";
    }
    return {};
}

} // namespace game
