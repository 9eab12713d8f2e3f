// One call puts back what the host keeps for the whole process beside its object, and what
// the renderer keeps.
#include "host/ProcessState.h"

#include "renderer/Stacks.h"

#include <gtest/gtest.h>

namespace {

TEST(ProcessState, ResetHostStatePutsBackTheModeTheClockTheFrameCountersAndTheStacks) {
    StartFullScreen = 1;
    BaseTick = 5;
    LoadingStartTick = 5;
    EpochOffset = 5;
    WallClockMs = 5;
    FrameCounter = 5;
    FpsClock = 5;
    FpsWindowStart = 5;
    FPS = 5;
    Stacks.GroupStack.resize(1);
    ResetHostState();
    EXPECT_EQ(StartFullScreen, 0);
    EXPECT_EQ(BaseTick, 0u);
    EXPECT_EQ(LoadingStartTick, 0u);
    EXPECT_EQ(EpochOffset, 0u);
    EXPECT_EQ(WallClockMs, 0u);
    EXPECT_EQ(FrameCounter, 0u);
    EXPECT_EQ(FpsClock, 0u);
    EXPECT_EQ(FpsWindowStart, 0u);
    EXPECT_EQ(FPS, 0);
    EXPECT_TRUE(Stacks.GroupStack.empty()); // the renderer's, through ResetRendererState
}

} // namespace
