// Splits arbitrary text at "$": the parts must join back to the text, one more part than
// separators, and no part may hold a separator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/promo/splitstring.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto parts = game::splitstring::androidSpliteString(text);
    std::size_t separators = 0;
    for (char c : text)
        separators += c == game::splitstring::kSeparator ? 1 : 0;
    if (parts.size() != separators + 1) std::abort();
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].find(game::splitstring::kSeparator) != std::string::npos) std::abort();
        if (i > 0) joined += game::splitstring::kSeparator;
        joined += parts[i];
    }
    if (joined != text) std::abort();
    return 0;
}
