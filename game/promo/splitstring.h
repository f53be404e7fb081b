// Splits the promotion lists that the settings store keeps joined with "$" back into values.
#pragma once

#include <string>
#include <vector>

namespace game {

class splitstring {
  public:
    splitstring() = delete;

    // The parts between the "$" separators, in order: two separators give three parts, two in a
    // row give an empty part between them, and a text without one (even "") gives one part.
    static std::vector<std::string> androidSpliteString(std::string text);

    static constexpr char kSeparator = '$';
};

} // namespace game
