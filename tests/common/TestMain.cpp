// The main of every test program. A program that ends before the summary of its tests fails:
// through Halt unless the test said so with EXPECT_HALT, through exit always, since the
// program's one way out is Halt.
#include "common/ExpectHalt.h"
#include "common/TempFolder.h"

#include "platform/win/Halt.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

bool haltExpected = false;
bool finished = false;

int CheckHalt(int exitCode) {
    testfs::RemoveTempFolders();
    if (haltExpected) return exitCode;
    std::fprintf(stderr, "Halt(%d) outside EXPECT_HALT: the test program ends before its summary\n",
                 exitCode);
    return 1;
}

void CheckExit() {
    testfs::RemoveTempFolders();
    if (finished) return;
    std::fprintf(stderr, "exit before the summary, not through Halt: the test program fails\n");
    std::fflush(stderr);
    ::_exit(1);
}

} // namespace

namespace testexit {

void ExpectHalt() {
    haltExpected = true;
}

} // namespace testexit

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    SetExitCheck(CheckHalt);
    std::atexit(CheckExit);
    int result = RUN_ALL_TESTS();
    finished = true;
    return result;
}
