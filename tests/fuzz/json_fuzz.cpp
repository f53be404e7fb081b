// Feeds arbitrary bytes to the automation protocol's JSON parser: it must never crash, and
// whatever it accepts must write out as text that parses back to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/desktop/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto value = host::Json::parse(text, &error);
    if (!value) return 0;
    std::string written = value->dump();
    auto again = host::Json::parse(written);
    if (!again || again->dump() != written) std::abort();
    return 0;
}
