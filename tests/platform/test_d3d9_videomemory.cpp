// The video-memory figure in place of DirectDraw's.
#include "test_d3d9_support.h"

#include "platform/d3d9/DDraw.h"
#include "platform/d3d9/gl/VideoMemory.h"

#include <limits>

using namespace d3d9test;

TEST(VideoMemory, FitsASigned32BitNumber) {
    struct {
        uint64_t reported;
        DWORD figure;
    } cases[] = {
        {0, 256u << 20},        // nothing reported
        {1ull << 30, 1u << 30}, //
        {(1ull << 31) - 1, 0x7FFFFFFF},
        {1ull << 31, 0x7FFFFFFF}, // would read negative
        {64ull << 30, 0x7FFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(d3d9::VideoMemoryFigure(c.reported), c.figure) << c.reported;
}

TEST(VideoMemory, IsWhatTheCurrentContextsDriverReports) {
    HWND window = MakeWindow(16, 16); // its context is current
    ASSERT_NE(window, nullptr);
    void* made = nullptr;
    ASSERT_EQ(DirectDrawCreateEx(nullptr, &made, IID_IDirectDraw7, nullptr), D3D_OK);
    auto* directDraw = static_cast<IDirectDraw7*>(made);
    DDSCAPS2 caps;
    caps.dwCaps = DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
    DWORD total = 0, free = 0;
    ASSERT_EQ(directDraw->GetAvailableVidMem(&caps, &total, &free), D3D_OK);
    EXPECT_EQ(total, d3d9::VideoMemoryFigure(d3d9::gl::ReportedVideoMemory()));
    EXPECT_GT(total, 0u);
    EXPECT_LE(total, DWORD(std::numeric_limits<int32_t>::max()));
    EXPECT_EQ(directDraw->GetAvailableVidMem(nullptr, &total, &free), DDERR_INVALIDPARAMS);
    EXPECT_EQ(directDraw->Release(), 0u);

    GUID other = IID_IDirectDraw7;
    other.Data1 ^= 1;
    EXPECT_EQ(DirectDrawCreateEx(nullptr, &made, other, nullptr), DDERR_INVALIDPARAMS);
}
