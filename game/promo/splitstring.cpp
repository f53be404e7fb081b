#include "game/promo/splitstring.h"

namespace game {

std::vector<std::string> splitstring::androidSpliteString(std::string text) {
    std::vector<std::string> parts;
    for (auto at = text.find(kSeparator); at != std::string::npos; at = text.find(kSeparator)) {
        parts.push_back(text.substr(0, at));
        text.erase(0, at + 1);
    }
    parts.push_back(text);
    return parts;
}

} // namespace game
