#include "platform/win/Machine.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

TEST(Machine, TheSystemFolderIsTheRootOfDriveC) {
    char buffer[144];
    EXPECT_EQ(GetWindowsDirectoryA(buffer, sizeof buffer), 3u);
    EXPECT_STREQ(buffer, "C:\\");
    char small[3] = {'x', 'x', 'x'};
    EXPECT_EQ(GetWindowsDirectoryA(small, sizeof small), 4u); // the size it needs
    EXPECT_EQ(small[0], 'x');
}

TEST(Machine, TheVolumeSerialIsTheRootFileSystemsIdentifier) {
    struct statvfs facts;
    ASSERT_EQ(::statvfs("/", &facts), 0);
    char name[261] = "x";
    DWORD serial = 0, length = 0, flags = 1;
    ASSERT_TRUE(
        GetVolumeInformationA("C:\\", name, sizeof name, &serial, &length, &flags, nullptr, 0));
    EXPECT_EQ(serial, DWORD(facts.f_fsid));
    EXPECT_EQ(length, DWORD(facts.f_namemax));
    EXPECT_STREQ(name, "");
    EXPECT_TRUE(GetVolumeInformationA("c:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
    for (const char* root : {"D:\\", "C:", "/", ""})
        EXPECT_FALSE(GetVolumeInformationA(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
            << root;
}

TEST(Machine, TheComputerNameIsTheHostsFirstLabelInUpperCase) {
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    std::string expected(host, std::min<size_t>(std::strcspn(host, "."), 15));
    for (char& c : expected) c = char(std::toupper(static_cast<unsigned char>(c)));

    char buffer[16];
    DWORD size = sizeof buffer;
    ASSERT_TRUE(GetComputerNameA(buffer, &size));
    EXPECT_EQ(std::string(buffer, size), expected);
    EXPECT_EQ(buffer[size], 0);

    DWORD tooSmall = DWORD(expected.size());
    EXPECT_FALSE(GetComputerNameA(buffer, &tooSmall));
    EXPECT_EQ(tooSmall, expected.size() + 1);
}

} // namespace
