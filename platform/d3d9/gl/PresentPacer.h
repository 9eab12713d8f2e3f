// Keeps presents one display refresh apart where the swap does not wait for the display
// (a software renderer, an X server without retrace): before a swap it waits for the next
// tick of the refresh rate, ticks counted from the first present so that they never drift.
// Where swaps are seen to wait for the display themselves, it stays out of the way.
#pragma once

#include <cstdint>
#include <functional>

namespace d3d9::gl {

// Whether presents are paced, from the setting GAME_PACED_PRESENT ("0" turns it off, for
// benchmarks and tests that need speed). Headless runs are paced too: a game that nobody
// sees must not take a core for frames nobody looks at.
bool PacedPresentWanted(const char* setting);

class PresentPacer {
public:
    using Clock = std::function<int64_t()>;          // monotonic nanoseconds
    using SleepUntil = std::function<void(int64_t)>; // on that clock

    // The steady clock; on as the environment says.
    PresentPacer();
    PresentPacer(bool on, Clock clock, SleepUntil sleepUntil);

    // Refreshes per second of the display mode; 0 (unknown) counts as 60.
    void SetRate(int hertz);
    // Waits for the next tick when pacing, then swaps and notes how long the swap took.
    void Present(const std::function<void()>& swap);

private:
    int64_t Tick(int64_t frame) const { return first_ + frame * 1000000000 / hertz_; }
    void WaitForTick();
    void NoteSwap(int64_t nanoseconds);

    bool on_;
    Clock clock_;
    SleepUntil sleepUntil_;
    int hertz_ = 60;
    bool started_ = false;
    int64_t first_ = 0, frame_ = 0; // the first tick and the count of ticks since
    int longSwaps_ = 0;             // in a row
};

} // namespace d3d9::gl
