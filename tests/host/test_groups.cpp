#include "HostFixture.h"

#include "host/Groups.h"
#include "renderer/Stacks.h"

namespace {

class Groups : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        GroupStack.clear();
        ClipStack.clear();
        Start();
    }
    void TearDown() override {
        GroupStack.clear();
        ClipStack.clear();
        HostFixture::TearDown();
    }
};

TEST_F(Groups, NestedGroupsAndAlphaProducts) {
    Eval("GroupBegin('A', 10, 20, 1, 1, 0.5) GroupBegin('B', 5, 0, 2, 2, 0.5)");
    ASSERT_EQ(GroupStack.size(), 2u);
    EXPECT_EQ(GroupStack[0].Name, "A");
    EXPECT_EQ(GroupStack[1].OffsetX, 5);
    EXPECT_EQ(GroupStack[1].ScaleY, 2);
    EXPECT_EQ(CurrentGroup, 1);
    EXPECT_DOUBLE_EQ(GroupAlpha, 0.25);
    Eval("GroupEnd('A')");
    EXPECT_DOUBLE_EQ(GroupAlpha, 0.5);
    EXPECT_EQ(CurrentGroup, 0);
    EXPECT_EQ(CurrentOffsetX, 5);
    Eval("GroupEnd('B')");
    EXPECT_EQ(CurrentGroup, -1);
    EXPECT_DOUBLE_EQ(GroupAlpha, 1);
}

TEST_F(Groups, DefaultsAndArgumentCounts) {
    Eval("GroupBegin('A')");
    ASSERT_EQ(GroupStack.size(), 1u);
    const tGroup& g = GroupStack[0];
    EXPECT_EQ(g.OffsetX, 0);
    EXPECT_EQ(g.ScaleX, 1);
    EXPECT_EQ(g.Alpha, 1);
    EXPECT_EQ(g.CenterX, -1);
    Eval("GroupBegin('A', 1, 2, 3, 4, 0.5, 6, 7)");
    EXPECT_EQ(GroupStack.size(), 1u);
    EXPECT_EQ(GroupStack[0].CenterY, 7);
    EXPECT_EQ(CurrentCenterX, 6);
}

TEST_F(Groups, BeginningTheOuterGroupAgainUpdatesItInPlace) {
    host.PrevMouseX = 30;
    host.PrevMouseY = 40;
    Eval("GroupBegin('A', 0, 0) GroupBegin('B', 10, 20, 2, 4) GroupBegin('A', 7, 7)");
    ASSERT_EQ(GroupStack.size(), 2u);
    EXPECT_EQ(GroupStack[0].OffsetX, 7);
    EXPECT_EQ(CurrentGroup, 0);
    // The mouse goes into the space of the last group, B.
    EXPECT_DOUBLE_EQ(host.GroupMouseX, 10);
    EXPECT_DOUBLE_EQ(host.GroupMouseY, 5);
}

TEST_F(Groups, EndingANameThatIsNotOpen) {
    Eval("GroupBegin('A', 1) GroupBegin('B', 2)");
    Eval("GroupEnd('nothing')");
    EXPECT_EQ(GroupStack.size(), 2u);
    EXPECT_EQ(CurrentGroup, 1);
    EXPECT_EQ(CurrentOffsetX, 2);
    Eval("GroupEnd('B') GroupEnd('A') GroupBegin('C') GroupEnd('C')");
    EXPECT_EQ(CurrentGroup, -1);
    Eval("GroupEnd('C')"); // nothing begun: nothing happens
    EXPECT_TRUE(GroupStack.empty());
}

} // namespace
