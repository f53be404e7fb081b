// The game's source of random numbers: the system's arc4random, behind a seam that tests replace
// with a fixed sequence.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

class RandomSource {
  public:
    static RandomSource& shared();

    std::uint32_t next32();
    // A uniform value in [0, bound) without modulo bias; 0 when bound is 0.
    std::uint32_t uniform(std::uint32_t bound);

    // Replaces the generator (tests); an empty function or reset() restores arc4random.
    void setGenerator(std::function<std::uint32_t()> generator);
    // Replaces the generator with the fixed sequence of `seed` (splitmix64), the same on every
    // processor: a seeded run (the monkey, the demo) replays exactly, here and on the phone.
    void seed(std::uint64_t seed);
    void reset();
    // A generator or seed replaces arc4random now.
    bool isReplaced() const { return static_cast<bool>(generator_); }

  private:
    RandomSource() = default;
    std::function<std::uint32_t()> generator_;
};

} // namespace engine
