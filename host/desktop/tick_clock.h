// Turns wall-clock time into whole fixed ticks for the window's loop: steady steps while work
// goes on, no backlog from idle time, and a long stall clamped instead of replayed in a burst.
#pragma once

namespace host {

class TickClock {
  public:
    TickClock(double tickSeconds, int maxCatchUpTicks)
        : tick_(tickSeconds), maxCatchUp_(maxCatchUpTicks) {}

    // Work begins (or resumes after idling) at `now`: the first tick is due at once.
    void restart(double now) { next_ = now; }
    // How many ticks to run at `now`, and counts them as run. Up to the catch-up limit the
    // ticks keep their schedule; beyond it one tick runs and the schedule starts again from now.
    int takeDueTicks(double now);
    // Seconds from `now` until the next tick is due; 0 when one is due already.
    double secondsUntilNext(double now) const { return next_ > now ? next_ - now : 0; }

  private:
    double tick_;
    int maxCatchUp_;
    double next_ = 0;
};

} // namespace host
