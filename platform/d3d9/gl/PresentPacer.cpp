#include "platform/d3d9/gl/PresentPacer.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace d3d9::gl {

namespace {

using Steady = std::chrono::steady_clock;

// Swaps that block for half a refresh, this many in a row, show that the display paces them.
constexpr int kLongSwapsOfAWaitingSwap = 3;

} // namespace

bool PacedPresentWanted(const char* setting) {
    return !setting || std::strcmp(setting, "0") != 0;
}

PresentPacer::PresentPacer()
    : PresentPacer(
          PacedPresentWanted(std::getenv("GAME_PACED_PRESENT")),
          [] {
              return int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 Steady::now().time_since_epoch())
                                 .count());
          },
          [](int64_t until) {
              std::this_thread::sleep_until(Steady::time_point(std::chrono::nanoseconds(until)));
          }) {}

PresentPacer::PresentPacer(bool on, Clock clock, SleepUntil sleepUntil)
    : on_(on), clock_(std::move(clock)), sleepUntil_(std::move(sleepUntil)) {}

void PresentPacer::SetRate(int hertz) {
    const int rate = hertz > 0 ? hertz : 60;
    if (rate == hertz_) return;
    hertz_ = rate;
    started_ = false; // new ticks from the next present
}

void PresentPacer::Present(const std::function<void()>& swap) {
    if (on_) WaitForTick();
    const int64_t start = clock_();
    swap();
    if (on_) NoteSwap(clock_() - start);
}

void PresentPacer::WaitForTick() {
    const int64_t now = clock_();
    if (!started_) {
        started_ = true;
        first_ = now;
        frame_ = 0;
        return;
    }
    ++frame_;
    // A late frame goes out at once; the ticks keep their phase and skip what it missed.
    if (Tick(frame_) <= now) {
        frame_ = (now - first_) * hertz_ / 1000000000;
        return;
    }
    sleepUntil_(Tick(frame_));
}

void PresentPacer::NoteSwap(int64_t nanoseconds) {
    longSwaps_ = nanoseconds * 2 >= 1000000000 / hertz_ ? longSwaps_ + 1 : 0;
    if (longSwaps_ >= kLongSwapsOfAWaitingSwap) on_ = false;
}

} // namespace d3d9::gl
