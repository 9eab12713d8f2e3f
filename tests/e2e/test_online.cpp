#include "GameProcess.h"

#include "common/HttpServer.h"
#include "common/QuietEvents.h"

#include <gtest/gtest.h>

namespace {

const std::string kEvents = kQuietEvents + R"(
function G_EndGame() io.open("end.txt", "w"):close() end
function Keep(t) local f = io.open("reply.txt", "w") f:write(t) f:close() end
)";

// The program on a bundle whose "A_Init" is `init`, talking to a server that echoes.
RunResult RunPosting(const ProgramFolder& folder, const TestHttpServer& server,
                     const std::string& init, const std::string& closeWhenReply = "") {
    folder.Write("data/AllLua.lua", kEvents + "function A_Init() " + init + " end\n");
    RunOptions options{
        .arguments = {"-w"},
        .environment = {"GAME_HTTP_PORT=" + std::to_string(server.Port()), "no_proxy=*"}};
    if (!closeWhenReply.empty()) {
        options.closeWhenFile = "reply.txt";
        options.closeWhenText = closeWhenReply;
    }
    return RunGame(folder, options);
}

TEST(Online, ABackgroundReplyReachesTheScriptsThroughTheMessageLoop) {
    TestHttpServer server({{.Action = TestHttpServer::Behaviour::Echo}});
    ProgramFolder folder;
    RunResult run =
        RunPosting(folder, server,
                   "PostUrl('Keep', 'Keep', '127.0.0.1', 'echo.php', 'hello, server')", "server");
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(folder.Read("reply.txt"), "hello, server"); // encoded there, decoded back
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Target, "/echo.php");
    EXPECT_EQ(server.Requests()[0].Body.size(), 13u);
    EXPECT_NE(server.Requests()[0].Body, "hello, server");
    EXPECT_TRUE(folder.Exists("end.txt")); // the game went on until the window closed
}

TEST(Online, AFailingBackgroundReplyFunctionEndsTheGameWithoutALog) {
    TestHttpServer server({{.Action = TestHttpServer::Behaviour::Echo}});
    ProgramFolder folder;
    RunResult run = RunPosting(folder, server,
                               "PostUrl('Failing', 'Failing', '127.0.0.1', '/', 'the reply') "
                               "function Failing(t) error('boom') end");
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    std::string log = folder.Read("Log.txt");
    EXPECT_NE(log.find("ERROR !!! the reply\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("boom"), std::string::npos) << log;
    EXPECT_FALSE(folder.Exists("end.txt"));
}

TEST(Online, AFailingBlockingReplyFunctionIsLoggedAndEndsTheGame) {
    TestHttpServer server({{.Action = TestHttpServer::Behaviour::Echo}});
    ProgramFolder folder;
    RunResult run = RunPosting(folder, server,
                               "function Failing(t) Keep(t) error('boom') end "
                               "PostUrl('Failing', 'Keep', '127.0.0.1', '/', 'sync', true, false)");
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(folder.Read("reply.txt"), "sync");
    EXPECT_NE(folder.Read("Log.txt").find("boom"), std::string::npos);
    EXPECT_FALSE(folder.Exists("end.txt"));
}

} // namespace
