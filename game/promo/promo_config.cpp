/*
 * Holds the one shared promotion configuration and builds request addresses from it, encoding a
 * value only when percentEncode() is called on it first.
 */
#include "game/promo/promo_config.h"

namespace game {

PromoConfig& PromoConfig::shared() {
    static PromoConfig config;
    return config;
}

std::string PromoConfig::baseUrl() const {
    std::string base = server;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    if (base.rfind("http://", 0) != 0 && base.rfind("https://", 0) != 0) base = "http://" + base;
    return base;
}

std::string PromoConfig::url(const std::string& path,
                             const std::vector<std::pair<std::string, std::string>>& query) const {
    std::string result = baseUrl() + path;
    // The first pair is led by "?" and later ones by "&"; an empty query adds neither.
    char separator = '?';
    for (const auto& [key, value] : query) {
        result += separator;
        result += key;
        result += '=';
        result += value;
        separator = '&';
    }
    return result;
}

std::string PromoConfig::percentEncode(const std::string& value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high half of the byte comes first: "/" is 0x2F, giving 2 and F, so "%2F".
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

} // namespace game
