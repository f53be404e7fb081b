/*
 * Cuts a text at its separators in one forward scan, copying parts out until the text or the part
 * limit ends.
 */
#include "game/promo/splitstring.h"

namespace game {

std::vector<std::string> splitstring::androidSpliteString(std::string_view text,
                                                          std::size_t maxParts) {
    std::vector<std::string> parts;
    if (maxParts == 0) return parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(kSeparator); at != std::string_view::npos;
         at = text.find(kSeparator, start)) {
        parts.emplace_back(text.substr(start, at - start));
        start = at + 1;
        // With a limit of 2, "a$b$c" returns "a" and "b" here, before the tail is added.
        if (parts.size() == maxParts) return parts;
    }
    parts.emplace_back(text.substr(start));
    return parts;
}

} // namespace game
