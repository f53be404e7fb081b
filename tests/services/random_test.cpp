#include "engine/services/random.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(RandomSource, AReplacedGeneratorIsUsedUntilReset) {
    auto& random = engine::RandomSource::shared();
    std::uint32_t next = 10;
    random.setGenerator([&] { return next++; });
    EXPECT_EQ(random.next32(), 10u);
    EXPECT_EQ(random.next32(), 11u);
    EXPECT_EQ(random.uniform(4), 12u % 4);
    random.reset();
    std::set<std::uint32_t> seen;
    for (int i = 0; i < 16; ++i)
        seen.insert(random.next32());
    EXPECT_GT(seen.size(), 8u) << "the system generator repeats itself";
}

TEST(RandomSource, ASeedGivesTheSameSequenceOnEveryProcessor) {
    // Worked out by hand from splitmix64 in 64-bit arithmetic: a 32-bit processor must give the
    // same values, or a monkey seed or the demo would replay differently on the phone.
    auto& random = engine::RandomSource::shared();
    random.seed(1);
    EXPECT_EQ(random.next32(), 2433363436u);
    EXPECT_EQ(random.next32(), 3203108257u);
    EXPECT_EQ(random.next32(), 4170425070u);
    random.seed(0);
    EXPECT_EQ(random.next32(), 0xE220A839u) << "splitmix64's first value from 0, high half";
    random.seed(1);
    EXPECT_EQ(random.next32(), 2433363436u) << "seeding again starts the sequence over";
    random.reset();
}

// A campaign runs seeds 1, 2, 3...: a seed must not be its neighbour a few values on, or the
// runs soon fall in step and the campaign plays one run many times.
TEST(RandomSource, NeighbouringSeedsGiveUnrelatedSequences) {
    auto& random = engine::RandomSource::shared();
    constexpr int kValues = 256;
    for (std::uint64_t seed : {0ull, 1ull, 17ull, 12345ull}) {
        SCOPED_TRACE(seed);
        random.seed(seed);
        std::set<std::uint32_t> values;
        for (int i = 0; i < kValues; ++i)
            values.insert(random.next32());
        random.seed(seed + 1);
        int shared = 0;
        for (int i = 0; i < kValues; ++i)
            shared += values.count(random.next32()) ? 1 : 0;
        EXPECT_EQ(shared, 0);
    }
    random.reset();
}

TEST(RandomSource, UniformStaysBelowItsBoundAndSkipsBiasedValues) {
    auto& random = engine::RandomSource::shared();
    // 0 lies below the rejection threshold for bound 3 (2^32 mod 3 == 1), so it is skipped.
    std::uint32_t values[] = {0u, 7u};
    int i = 0;
    random.setGenerator([&] { return values[i++ % 2]; });
    EXPECT_EQ(random.uniform(3), 7u % 3);
    EXPECT_EQ(random.uniform(0), 0u);
    EXPECT_EQ(random.uniform(1), 0u);
    random.reset();
    for (int n = 0; n < 100; ++n)
        EXPECT_LT(random.uniform(5), 5u);
}

TEST(RandomSource, UniformEndsWithAGeneratorThatOnlyGivesRejectedValues) {
    auto& random = engine::RandomSource::shared();
    int calls = 0;
    random.setGenerator([&] {
        ++calls;
        return 0u;
    });
    EXPECT_EQ(random.uniform(3), 0u);
    EXPECT_GT(calls, 1) << "a rejected value is tried again first";
    random.reset();
}

} // namespace
