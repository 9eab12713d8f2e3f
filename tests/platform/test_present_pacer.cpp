// The present's wait for the display's refresh where the swap does not wait, on a fake clock.
#include "platform/d3d9/gl/PresentPacer.h"

#include <gtest/gtest.h>

#include <vector>

using d3d9::gl::PresentPacer;

namespace {

constexpr int64_t kSecond = 1000000000;

// A clock that moves only when the pacer sleeps, a frame draws or a swap takes time.
struct FakeTime {
    int64_t now = 5 * kSecond;
    int sleeps = 0;
    std::vector<int64_t> swaps; // when each swap began
    PresentPacer Pacer(bool on) {
        return PresentPacer(
            on, [this] { return now; },
            [this](int64_t until) {
                ++sleeps;
                if (until > now) now = until;
            });
    }
    // One frame: drawing takes `draw`, then the present, whose swap takes `swap`.
    void Frame(PresentPacer& pacer, int64_t draw, int64_t swap = 0) {
        now += draw;
        pacer.Present([&] {
            swaps.push_back(now);
            now += swap;
        });
    }
};

TEST(PresentPacer, FramesGoOutAtTheRefreshTicks) {
    FakeTime time;
    PresentPacer pacer = time.Pacer(true);
    pacer.SetRate(60);
    const int64_t drawing[] = {1000000, 9000000, 16000000, 300000};
    for (int i = 0; i < 40; ++i) time.Frame(pacer, drawing[i % 4], 200000);
    const int64_t first = time.swaps[0];
    for (size_t i = 0; i < time.swaps.size(); ++i)
        EXPECT_EQ(time.swaps[i], first + int64_t(i) * kSecond / 60) << "frame " << i;
}

TEST(PresentPacer, NoDriftOverManyFrames) {
    FakeTime time;
    PresentPacer pacer = time.Pacer(true);
    pacer.SetRate(0); // unknown: 60
    for (int i = 0; i < 60 * 600; ++i) time.Frame(pacer, 1000000 + (i % 7) * 1000000);
    // Ten minutes of ticks later, to the nanosecond.
    EXPECT_EQ(time.swaps.back() - time.swaps.front(), (60 * 600 - 1) * kSecond / 60);
    EXPECT_EQ(time.swaps[60 * 300] - time.swaps.front(), 300 * kSecond);
}

TEST(PresentPacer, ALateFrameGoesOutAtOnceAndTheTicksKeepTheirPhase) {
    FakeTime time;
    PresentPacer pacer = time.Pacer(true);
    pacer.SetRate(50); // 20 ms
    time.Frame(pacer, 0);
    const int64_t first = time.swaps[0];
    time.Frame(pacer, 45000000); // late by 25 ms: past the ticks at 20 and 40 ms
    time.Frame(pacer, 1000000);
    EXPECT_EQ(time.swaps[1], first + 45000000);
    EXPECT_EQ(time.swaps[2], first + 60000000);
}

TEST(PresentPacer, NoWaitWhenTurnedOffOrWhenTheSwapWaits) {
    FakeTime off;
    PresentPacer unpaced = off.Pacer(false);
    for (int i = 0; i < 10; ++i) off.Frame(unpaced, 1000000);
    EXPECT_EQ(off.sleeps, 0);
    EXPECT_EQ(off.swaps.back() - off.swaps.front(), 9 * 1000000);

    // Swaps that block for most of a refresh are paced by the display: after three in a row
    // the pacer no longer waits.
    FakeTime display;
    PresentPacer pacer = display.Pacer(true);
    pacer.SetRate(60);
    for (int i = 0; i < 3; ++i) display.Frame(pacer, 1000000, 15000000);
    const int sleeps = display.sleeps;
    for (int i = 0; i < 10; ++i) display.Frame(pacer, 1000000, 15000000);
    EXPECT_EQ(display.sleeps, sleeps);
}

// Headless runs are paced like windowed ones; only the setting turns pacing off.
TEST(PresentPacer, WantedUnlessTurnedOff) {
    struct Case {
        const char* setting;
        bool wanted;
    } cases[] = {{nullptr, true}, {"1", true}, {"", true}, {"0", false}};
    for (const Case& c : cases)
        EXPECT_EQ(d3d9::gl::PacedPresentWanted(c.setting), c.wanted)
            << (c.setting ? c.setting : "unset");
}

} // namespace
