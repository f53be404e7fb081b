/*
 * Prepares picture memory ahead of its use and checks who may take it: take returns the picture
 * for the matching size and an empty one otherwise.
 */
#include "engine/render/prepared_image.h"

#include <gtest/gtest.h>

namespace {

using engine::PreparedImage;

// The prepared memory is handed over only at the size asked for, cleared, and only once.
TEST(PreparedImage, IsTakenOnceAndOnlyAtItsOwnSize) {
    struct Case {
        const char* what;
        int width, height;
        bool taken;
    };
    for (const Case& c :
         {Case{"the size asked for", 4, 3, true}, Case{"another width", 5, 3, false},
          Case{"another height", 4, 2, false}}) {
        PreparedImage prepared;
        prepared.prepare(4, 3);
        EXPECT_TRUE(prepared.isPending()) << c.what;
        engine::Image pixels = prepared.take(c.width, c.height);
        // A take at the wrong size also ends the preparation, so the memory is not kept for a
        // later request; that is why the matching take below comes back empty in every case.
        EXPECT_FALSE(prepared.isPending()) << c.what;
        EXPECT_EQ(!pixels.empty(), c.taken) << c.what;
        if (c.taken) {
            ASSERT_EQ(pixels.width(), 4);
            ASSERT_EQ(pixels.height(), 3);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 4; ++x)
                    EXPECT_EQ(pixels.pixel(x, y), 0u);
        }
        EXPECT_TRUE(prepared.take(4, 3).empty()) << c.what << ": taken twice";
    }
    // Taking without preparing first is allowed and gives an empty picture.
    PreparedImage never;
    EXPECT_TRUE(never.take(4, 3).empty());
    EXPECT_FALSE(never.isReady());
}

} // namespace
