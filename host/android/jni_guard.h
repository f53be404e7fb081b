// The rule for every exported entry point: no C++ exception unwinds into the VM's frames, which
// would abort the app. The body runs inside `guardedEntry`, which logs what was thrown and
// answers the entry point's neutral value, so the game carries on.
#pragma once

#include <exception>
#include <utility>

#include "engine/base/log.h"

namespace host {

template <typename Result, typename Body>
Result guardedEntry(const char* entry, Result fallback, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception& e) {
        engine::logAt(engine::LogLevel::Error, "JNI: %s failed: %s", entry, e.what());
    } catch (...) {
        engine::logAt(engine::LogLevel::Error, "JNI: %s failed: an unknown exception", entry);
    }
    return fallback;
}

// The same for an entry point that returns nothing.
template <typename Body> void guardedEntry(const char* entry, Body&& body) noexcept {
    guardedEntry(entry, 0, [&] {
        std::forward<Body>(body)();
        return 0;
    });
}

} // namespace host
