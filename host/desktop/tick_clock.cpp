#include "host/desktop/tick_clock.h"

#include <cmath>

namespace host {

int TickClock::takeDueTicks(double now) {
    // A hair of tolerance, so a wake-up right on a tick boundary counts that tick.
    double behind = (now - next_) / tick_ + 1e-6;
    if (behind < 0) return 0;
    int due = static_cast<int>(std::floor(std::min(behind, 1e6))) + 1;
    if (due > maxCatchUp_) {
        next_ = now + tick_;
        return 1;
    }
    next_ += due * tick_;
    return due;
}

} // namespace host
