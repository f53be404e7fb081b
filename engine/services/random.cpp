#include "engine/services/random.h"

#include <cstdlib>

namespace engine {

RandomSource& RandomSource::shared() {
    static RandomSource source;
    return source;
}

std::uint32_t RandomSource::next32() {
    return generator_ ? generator_() : ::arc4random();
}

std::uint32_t RandomSource::uniform(std::uint32_t bound) {
    if (bound < 2) return 0;
    // Rejects the few values that would make the low results more likely than the high ones.
    std::uint32_t threshold = static_cast<std::uint32_t>(-bound) % bound;
    for (;;) {
        std::uint32_t r = next32();
        if (r >= threshold) return r % bound;
    }
}

void RandomSource::setGenerator(std::function<std::uint32_t()> generator) {
    generator_ = std::move(generator);
}

void RandomSource::reset() {
    generator_ = nullptr;
}

} // namespace engine
