// Text between the game, which speaks UTF-8, and the Java VM, which speaks UTF-16. The VM's own
// "modified UTF-8" differs from UTF-8 for NUL and for characters beyond the basic plane, so every
// string crosses the boundary as UTF-16.
#pragma once

#include <string>

namespace host {

// Malformed input (a stray continuation byte, an overlong form, a surrogate, a cut-off sequence)
// becomes U+FFFD, so text from outside can never make an invalid Java string.
std::u16string utf8ToUtf16(const std::string& text);
// A lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(const std::u16string& text);

} // namespace host
