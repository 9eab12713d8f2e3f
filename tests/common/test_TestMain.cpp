// The test main's own checks: every way out before the summary but an announced Halt fails the
// program, and each way out takes the temporary folders of the leaving process with it.
#include "common/ExpectHalt.h"
#include "common/TempFolder.h"

#include "platform/win/Halt.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// Folders of /tmp whose names begin with the prefix.
int FoldersNamed(const std::string& prefix) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/tmp"))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) ++count;
    return count;
}

} // namespace

TEST(TestMain, EveryWayOutRemovesTheFoldersOfTheLeavingProcess) {
    const std::string prefix = "exitcheck" + std::to_string(::getpid()) + "-";
    std::string kept = testfs::MakeTempFolder(prefix); // the parent's: a child leaves it
    struct Case {
        const char* name;
        std::function<void()> leave;
        int code;
        const char* message;
    } cases[] = {
        {"exit", [] { std::exit(0); }, 1, "exit before the summary, not through Halt"},
        {"announced exit",
         [] {
             ::testexit::ExpectHalt();
             std::exit(0);
         },
         1, "exit before the summary, not through Halt"},
        {"Halt", [] { Halt(0); }, 1, "Halt\\(0\\) outside EXPECT_HALT"},
        {"announced Halt",
         [] {
             ::testexit::ExpectHalt();
             Halt(3);
         },
         3, "^$"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                testfs::MakeTempFolder(prefix);
                c.leave();
            },
            ::testing::ExitedWithCode(c.code), c.message)
            << c.name;
        EXPECT_EQ(FoldersNamed(prefix), 1) << c.name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(kept));
    testfs::RemoveTempFolder(kept);
    EXPECT_EQ(FoldersNamed(prefix), 0);
}
