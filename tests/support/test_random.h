// Random numbers for tests, reproducible by default: the seed every game fixture gives the game's
// random source, and a printed seed for a test that wants fresh randomness on every run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace test_random {

// The sequence every game fixture installs, so a screen test plays the same way on every run.
inline constexpr std::uint64_t kFixedSeed = 12345;

// A seed for a test that wants randomness: BOLTWICK_TEST_SEED when set (to replay a run), else a
// fresh one. It is printed and recorded as the test's "seed" property; the caller names it in a
// SCOPED_TRACE too, so that every failure message carries it.
inline std::uint32_t freshSeed() {
    std::uint32_t seed = 0;
    if (const char* given = std::getenv("BOLTWICK_TEST_SEED")) {
        seed = static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10));
    } else {
        seed = std::random_device{}();
    }
    std::printf("seed %u (replay with BOLTWICK_TEST_SEED=%u)\n", seed, seed);
    testing::Test::RecordProperty("seed", std::to_string(seed));
    return seed;
}

} // namespace test_random
