// Splits the promotion lists that the settings store keeps joined with "$" back into values.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class splitstring {
  public:
    splitstring() = delete;

    // The parts between the "$" separators, in order: two separators give three parts, two in a
    // row give an empty part between them, and a text without one (even "") gives one part.
    // At most `maxParts` parts are returned, the rest of the text is not looked at; the time
    // taken grows with the length of the text, never with its square.
    static std::vector<std::string>
    androidSpliteString(std::string_view text,
                        std::size_t maxParts = std::numeric_limits<std::size_t>::max());

    static constexpr char kSeparator = '$';
};

} // namespace game
