// One call puts back what the renderer keeps for the whole process, and what core keeps.
#include "renderer/ProcessState.h"

#include "core/Random.h"
#include "renderer/Stacks.h"

#include <gtest/gtest.h>

namespace {

TEST(ProcessState, ResetRendererStateEmptiesTheStacksAndPutsBackCore) {
    Stacks.GroupStack.resize(2);
    Stacks.ClipStack.resize(1);
    Stacks.CurrentGroup = 1;
    Stacks.CurrentOffsetX = Stacks.CurrentOffsetY = 3;
    Stacks.CurrentScaleX = Stacks.CurrentScaleY = 2;
    Stacks.CurrentCenterX = Stacks.CurrentCenterY = 4;
    Stacks.GroupAlpha = 0.5;
    RandSeed = 5;
    ResetRendererState();
    EXPECT_TRUE(Stacks.GroupStack.empty());
    EXPECT_TRUE(Stacks.ClipStack.empty());
    EXPECT_EQ(Stacks.CurrentGroup, -1);
    EXPECT_EQ(Stacks.CurrentOffsetX, 0);
    EXPECT_EQ(Stacks.CurrentOffsetY, 0);
    EXPECT_EQ(Stacks.CurrentScaleX, 1);
    EXPECT_EQ(Stacks.CurrentScaleY, 1);
    EXPECT_EQ(Stacks.CurrentCenterX, -1);
    EXPECT_EQ(Stacks.CurrentCenterY, -1);
    EXPECT_EQ(Stacks.GroupAlpha, 1);
    EXPECT_EQ(RandSeed, 0u); // core's, through ResetCoreState
}

} // namespace
