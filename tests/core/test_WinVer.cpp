#include "core/CPUInfo.h"
#include "core/WinVer.h"

#include <gtest/gtest.h>

TEST(SystemTexts, ProcessorText) {
    struct Case {
        const char* brand;
        uint8_t features;
        const char* text;
    };
    const Case cases[] = {
        {"Brand", cfMMX | cfSSE | cfSSE2, "Brand (MMX SSE SSE2)"},
        {"Brand", cfCX8 | cfCMOV, "Brand ()"},
        {"", cfMMX | cfSSE, "(MMX SSE)"},
        {"Brand", 0, "Brand"},
        {"B", 0xFF, "B (MMX SSE SSE2 MMX2 3DNow 3DNow2)"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProcessorText(c.brand, c.features), c.text);
}

TEST(SystemTexts, Megabytes) {
    EXPECT_EQ(MegabytesText(1048575), "0 Mb");
    EXPECT_EQ(MegabytesText(1048576), "1 Mb");
    EXPECT_EQ(MegabytesText(uint64_t(64) << 30), "65536 Mb"); // beyond 32 bits, not wrapped
}

TEST(SystemTexts, ThisMachine) {
    EXPECT_FALSE(GetWindowsName().empty());
    EXPECT_NE(GetWindowsName().find(" (Build "), std::string::npos);
    TCPUInfo info;
    GetCPUInfo(info);
    if (HasCPUID()) {
        EXPECT_EQ(info.Vendor.size(), 12u);
        EXPECT_TRUE(info.Features & cfSSE2);
    }
}
