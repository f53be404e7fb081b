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
    // A real generator passes within a try or two; a replaced one that keeps giving a rejected
    // value (a test's constant) must not hang the game, so the last try is taken as it is.
    std::uint32_t threshold = static_cast<std::uint32_t>(-bound) % bound;
    constexpr int kTries = 64;
    std::uint32_t r = 0;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        r = next32();
        if (r >= threshold) break;
    }
    return r % bound;
}

void RandomSource::setGenerator(std::function<std::uint32_t()> generator) {
    generator_ = std::move(generator);
}

void RandomSource::seed(std::uint64_t seed) {
    // splitmix64: a 64-bit state stepped by a constant and mixed on the way out. The seed is the
    // state itself: had it been a multiple of the step, seed n + 1 would be seed n one value on,
    // and neighbouring seeds would soon play the same run.
    std::uint64_t state = seed;
    generator_ = [state]() mutable {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
    };
}

void RandomSource::reset() {
    generator_ = nullptr;
}

} // namespace engine
