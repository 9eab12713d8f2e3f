#include "GameProcess.h"

#include "common/HttpServer.h"
#include "common/QuietEvents.h"

#include <gtest/gtest.h>

namespace {

const std::string kEvents = kQuietEvents + R"(
function G_EndGame() io.open("end.txt", "w"):close() end
function Keep(t) local f = io.open("reply.txt", "w") f:write(t) f:close() end
)";

// The program on a bundle of the quiet events and `scripts`, talking to `server`.
RunResult RunScripts(const ProgramFolder& folder, const TestHttpServer& server,
                     const std::string& scripts, const std::string& closeWhenReply,
                     int timeoutMs = RunOptions{}.timeoutMs) {
    folder.Write("data/AllLua.lua", kEvents + scripts);
    RunOptions options{
        .arguments = {"-w"},
        .environment = {"GAME_HTTP_PORT=" + std::to_string(server.Port()), "no_proxy=*"},
        .timeoutMs = timeoutMs};
    if (!closeWhenReply.empty()) {
        options.closeWhenFile = "reply.txt";
        options.closeWhenText = closeWhenReply;
    }
    return RunGame(folder, options);
}

// The program on a bundle whose "A_Init" is `init`.
RunResult RunPosting(const ProgramFolder& folder, const TestHttpServer& server,
                     const std::string& init, const std::string& closeWhenReply = "") {
    return RunScripts(folder, server, "function A_Init() " + init + " end\n", closeWhenReply);
}

// The fields before "done" of a "reply.txt" of the form "a;b;...;done".
std::vector<std::string> Fields(const std::string& text) {
    std::vector<std::string> fields;
    for (size_t pos = 0, end; (end = text.find(';', pos)) != std::string::npos; pos = end + 1)
        fields.push_back(text.substr(pos, end - pos));
    return fields;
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

TEST(Online, AReplyWithoutAStatusLineReachesTheReplyFunctionOnce) {
    for (const char* background : {"true", "false"}) {
        SCOPED_TRACE(background);
        TestHttpServer server({{.Action = TestHttpServer::Behaviour::Echo, .Raw = true}});
        ProgramFolder folder;
        RunResult run = RunPosting(folder, server,
                                   std::string("PostUrl('Keep', 'Keep', '127.0.0.1', 'raw.php', "
                                               "'no status line', false, ") +
                                       background + ")",
                                   "line");
        EXPECT_EQ(run.exitCode, 0) << run.standardError;
        EXPECT_EQ(folder.Read("reply.txt"), "no status line"); // the echo, decoded
        EXPECT_EQ(server.Connections(), 1u);
    }
}

TEST(Online, AHashInThePathIsEncoded) {
    struct Case {
        const char* useGet;
        const char* path;
        const char* target;
    } cases[] = {{"false", "/a#b.php", "/a%23b.php"}, {"true", "c#d", "/c%23d"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TestHttpServer server;
        ProgramFolder folder;
        RunResult run = RunPosting(folder, server,
                                   std::string("function Done() Keep('done') end "
                                               "PostUrl('Done', 'Done', '127.0.0.1', '") +
                                       c.path + "', '', " + c.useGet + ")",
                                   "done");
        EXPECT_EQ(run.exitCode, 0) << run.standardError;
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(server.Requests()[0].Target, c.target);
    }
}

// Requests to a server that answers a byte a second hold their open files for as long as the
// game runs. Under a low limit of open files (raised at start up to the hard limit) the
// requests take turns, and every save of the parameters still lands.
TEST(Online, ASlowServerCostsNoSave) {
    struct Case {
        unsigned long soft, hard;
        bool allAtOnce; // the limit leaves room for every request at once
    } cases[] = {{64, 64, false}, {64, 1024, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.soft) + " of " + std::to_string(c.hard));
        TestHttpServer server(
            {{.Action = TestHttpServer::Behaviour::Trickle, .BodyDelayMs = 1000}});
        ProgramFolder folder;
        folder.Write("data/AllLua.lua", kQuietEvents + R"(
function Got() end
function A_Init()
  SetSystemResolution(320, 240, 320, 240)
  CreateAppDataFolder("Game")
  for i = 1, 100 do PostUrl('Got', 'Got', '127.0.0.1', 'slow.php', 'x') end
end
saves = 0
function A_Update(time)
  if saves < 0 then return end
  saves = saves + 1
  SetParamsToCode("Saves=" .. saves .. ";")
  if time < 2000 then return end
  local f = io.open("done.txt", "w") f:write(saves, ";done") f:close()
  saves = -1
end
)");
        RunResult run =
            RunGame(folder, {.arguments = {"-w"},
                             .environment = {"APPDATA=" + folder.Path() + "/appdata",
                                             "GAME_HTTP_PORT=" + std::to_string(server.Port()),
                                             "no_proxy=*"},
                             .closeWhenFile = "done.txt",
                             .closeWhenText = "done",
                             .openFilesSoft = c.soft,
                             .openFilesHard = c.hard});
        EXPECT_EQ(run.exitCode, 0) << run.standardError;
        std::string saves = folder.Read("done.txt");
        saves = saves.substr(0, saves.find(';'));
        EXPECT_EQ(folder.Read("appdata/Brightfen/Game/GameParams.txt"), "Saves=" + saves + "\r\n");
        std::string log = folder.Read("appdata/Brightfen/Game/Game.log");
        EXPECT_EQ(log.find("cannot"), std::string::npos) << log;
        if (c.allAtOnce)
            EXPECT_EQ(server.Connections(), 100u);
        else
            EXPECT_LT(server.Connections(), c.soft / 3); // three open files each
    }
}

// The real limits of a server that takes the request and never answers. These cases last
// up to 40 s; scripts/test runs them beside the rest.

// Frames give the game time: the post starts in one frame, and the next frame shows how long
// the window thread was held.
const std::string kFrameTimes = R"(
function A_Init() SetSystemResolution(320, 240, 320, 240) end
frames = 0
function A_Update(time)
  frames = frames + 1
  now = time
  if frames == 3 then
    posted = time
    Post()
  elseif frames == 4 and blocking then
    Keep(string.format("%d;%s;done", time - posted, reply))
  end
end
function Got(t) reply = t end
function Failed(t) Keep(string.format("%d;%d;%s;done", now - posted, frames, t)) end
)";

TEST(OnlineTimeLimits, ABlockingRequestHoldsTheFramesForItsLimitAndNoLonger) {
    TestHttpServer server({{.Action = TestHttpServer::Behaviour::NeverAnswer}});
    ProgramFolder folder;
    RunResult run = RunScripts(folder, server,
                               kFrameTimes + "blocking = true\n"
                                             "function Post() PostUrl('Got', 'Failed', "
                                             "'127.0.0.1', 'silent.php', 'x', false, false) end\n",
                               "done", 45000);
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    std::vector<std::string> fields = Fields(folder.Read("reply.txt"));
    ASSERT_EQ(fields.size(), 2u) << folder.Read("reply.txt");
    EXPECT_GT(std::stol(fields[0]), 15000); // no frame while it sent
    EXPECT_LT(std::stol(fields[0]), 17000); // and frames again once the limit ran out
    EXPECT_EQ(fields[1], "");               // what was read: nothing
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(OnlineTimeLimits, ABackgroundRequestFailsAfterSevenTriesOfItsLimit) {
    TestHttpServer server({{.Action = TestHttpServer::Behaviour::NeverAnswer}});
    ProgramFolder folder;
    RunResult run = RunScripts(folder, server,
                               kFrameTimes + "function Post() PostUrl('Got', 'Failed', "
                                             "'127.0.0.1', 'silent.php', 'x') end\n",
                               "done", 60000);
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    std::vector<std::string> fields = Fields(folder.Read("reply.txt"));
    ASSERT_EQ(fields.size(), 3u) << folder.Read("reply.txt");
    EXPECT_GT(std::stol(fields[0]), 34900); // seven tries of 5000 ms, less a frame
    EXPECT_LT(std::stol(fields[0]), 42000);
    EXPECT_GT(std::stol(fields[1]), 10); // the frames went on meanwhile
    EXPECT_EQ(fields[2], "Error with sending request");
    EXPECT_EQ(server.Requests().size(), 7u);
    EXPECT_EQ(server.Connections(), 7u);
}

} // namespace
