#include "GameProcess.h"

#include <gtest/gtest.h>

namespace {

TEST(Startup, SceneOptionAloneEndsAtOnce) {
    ProgramFolder folder;
    RunResult run = RunGame(folder, {.arguments = {"-s"}});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(folder.Exists("Log.txt")); // nothing was logged, no window was opened
}

TEST(Startup, WindowSizeThatIsNoIntegerIsAnUnhandledError) {
    ProgramFolder folder;
    RunResult run = RunGame(folder, {.arguments = {"[800,600"}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.standardError.find("Application Error: '' is not a valid integer value"),
              std::string::npos)
        << run.standardError;
}

TEST(Startup, HeadlessStartAndCloseWritesTheMainLog) {
    ProgramFolder folder;
    RunResult run = RunGame(
        folder,
        {.arguments = {"-w"}, .closeWhenFile = "Log.txt", .closeWhenText = "m_bReady:= True"});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    std::string log = folder.Read("Log.txt");
    EXPECT_EQ(log.substr(0, 82), std::string(80, '=') + "\r\n");
    EXPECT_EQ(log.find("\r\n", 82), 82u + 80u); // the second header line is 80 characters
    EXPECT_NE(log.find("  Processor     : "), std::string::npos);
    EXPECT_NE(log.find("  OS            : "), std::string::npos);
    EXPECT_NE(log.find(")  CD3DApplication.Create_ m_bReady:= True\r\n"), std::string::npos);
    EXPECT_NE(log.find("\r\n[ Errors : 0 ,  Warnings : 0 ,  Hints : 1 ]\r\n"), std::string::npos);
}

} // namespace
