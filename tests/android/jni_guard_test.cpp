/*
 * Checks the wrapper that keeps C++ exceptions from leaving a native entry point. A body that
 * throws must be logged under the entry's name and give the caller's fallback value; a body that
 * returns must keep its own value and log nothing.
 */
#include "host/android/jni_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(JniGuard, ABodyThatThrowsIsLoggedAndAnswersTheNeutralValue) {
    struct Case {
        const char* what;
        void (*thrower)();
        const char* line;
    };
    const Case cases[] = {
        {"a standard exception", [] { throw std::runtime_error("the store is gone"); },
         "JNI: nativeRender failed: the store is gone"},
        {"anything else", [] { throw 42; }, "JNI: nativeRender failed: an unknown exception"},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        int calls = 0;
        // The fallback -7 differs from the 1 after the throw, so the result shows which path was
        // taken.
        EXPECT_EQ(host::guardedEntry("nativeRender", -7,
                                     [&] {
                                         ++calls;
                                         c.thrower();
                                         return 1;
                                     }),
                  -7)
            << c.what;
        EXPECT_EQ(calls, 1) << c.what;
        EXPECT_TRUE(log.contains(c.line)) << c.what;
        // The void form catches the same way.
        log.clear();
        // The log has to be empty here, or the line from the call above would satisfy the check
        // below.
        host::guardedEntry("nativeRender", [&] { c.thrower(); });
        EXPECT_TRUE(log.contains(c.line)) << c.what;
    }
}

TEST(JniGuard, ABodyThatReturnsIsPassedThroughSilently) {
    engine::LogCapture log;
    EXPECT_EQ(host::guardedEntry("nativeCopyFrame", 0, [] { return 4096; }), 4096);
    bool ran = false;
    host::guardedEntry("nativeOnPause", [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
