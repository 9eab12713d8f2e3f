#include "online/DeviceId.h"

#include "core/md5.h"
#include "platform/win/Machine.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(DeviceId, IsTheDigestOfTheVolumeSerialAndTheComputerName) {
    EXPECT_EQ(GetWindowsFolder(), "C:\\");
    DWORD serial = 0;
    ASSERT_TRUE(GetVolumeInformationA("C:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", serial);
    EXPECT_EQ(GetVolumeSerialHex('C'), hex);
    char name[16];
    DWORD size = sizeof name;
    ASSERT_TRUE(GetComputerNameA(name, &size));
    EXPECT_EQ(GetComputerNameStr(), std::string(name, size));

    std::string id = GetDeviceIdentifier();
    EXPECT_EQ(id, DigestToHex(MD5OfString(hex + std::string(name, size))));
    EXPECT_EQ(GetDeviceIdentifier(), id);
}

TEST(DeviceId, AVolumeThatCannotBeAskedHasTheSerialZero) {
    EXPECT_EQ(GetVolumeSerialHex('Q'), "00000000");
}

} // namespace
