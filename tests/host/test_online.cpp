#include "HostFixture.h"

#include "common/HttpServer.h"
#include "core/CUnit.h"
#include "online/DeviceId.h"
#include "online/PostBody.h"
#include "online/ZipStream.h"
#include "platform/inet/Internet.h"

namespace {

using Behaviour = TestHttpServer::Behaviour;

const char* const kReplyFunctions = R"(
replies = {}
function OnReply(t) replies[#replies + 1] = "reply:" .. t end
function OnError(t) replies[#replies + 1] = "error:" .. t end
)";

const std::string kMark = "\xEF\xBB\xBF";

// A text as a Lua string literal, every byte written as a decimal escape.
std::string LuaLiteral(const std::string& bytes) {
    std::string literal = "\"";
    for (unsigned char c : bytes) literal += "\\" + std::to_string(c);
    return literal + "\"";
}

class OnlineHost : public HostFixture {
protected:
    void TearDown() override {
        ::unsetenv("GAME_HTTP_PORT");
        HostFixture::TearDown();
    }
    // The replies the scripts have received, once there are `count` of them.
    std::string WaitForReplies(int count) {
        MSG msg;
        while (std::stoi(Eval("return #replies")) < count && GetMessage(&msg))
            DispatchMessage(&msg);
        return Eval("return table.concat(replies, '|')");
    }
    // The game clock moves on by `step` at every reading, on any thread.
    void StepTheClock(uint32_t step) {
        auto now = std::make_shared<std::atomic<uint32_t>>(GetTickCount());
        SetTickSource([now, step] { return now->fetch_add(step); });
    }
    bool Logged(const std::string& text) const {
        for (const std::string& line : log.Lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(OnlineHost, ABackgroundPostsReplyArrivesDecodedThroughTheMessageLoop) {
    TestHttpServer server({{.Body = kMark + EncodePostBody("Hello, player") + '\0'}});
    server.ServePort80();
    Start(kReplyFunctions);
    EXPECT_EQ(Eval("return select('#', PostUrl('OnReply', 'OnError', '127.0.0.1', "
                   "'/score.php', 'name=Ann&score=10'))"),
              "0");
    EXPECT_EQ(WaitForReplies(1), "reply:Hello, player");
    EXPECT_TRUE(Logged("ERROR !!! Hello, player"));

    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(IsGameRequest(server.Requests()[0], {.Target = "/score.php",
                                                     .Body = EncodePostBody("name=Ann&score=10")}));
    EXPECT_NE(server.Requests()[0].Body, "name=Ann&score=10");
}

TEST_F(OnlineHost, TheLastTwoArgumentsChooseGetAndBlocking) {
    TestHttpServer server({{.Body = EncodePostBody("ok")}});
    server.ServePort80();
    Start(kReplyFunctions);
    struct Case {
        const char* arguments;
        const char* method;
        const char* target;
        bool blocking;
    } cases[] = {
        {"", "POST", "/p", false},
        {", true", "GET", "/p", false},
        {", false, false", "POST", "/p", true},
        {", true, false", "POST", "/p", true}, // a blocking request always posts
        {", true, true", "GET", "/p", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        size_t before = server.Requests().size();
        Eval("replies = {}");
        Eval(std::string("PostUrl('OnReply', 'OnError', '127.0.0.1', 'p', 'body'") + c.arguments +
             ")");
        EXPECT_EQ(Eval("return #replies"), c.blocking ? "1" : "0");
        EXPECT_EQ(WaitForReplies(1), "reply:ok");
        ASSERT_EQ(server.Requests().size(), before + 1);
        EXPECT_EQ(server.Requests().back().Method, c.method);
        EXPECT_EQ(server.Requests().back().Target, c.target);
    }
}

TEST_F(OnlineHost, RepliesAreDecodedUnlessTheyBeginWithError) {
    Start(kReplyFunctions);
    struct Case {
        std::string reply;
        bool blocking;
        std::string received;
    } cases[] = {
        {"Error: busy", false, "Error: busy"},
        {"Error: busy", true, "Error: busy"},
        {"Err", false, DecodePostReply("Err")},
        // The mark goes before the test in a blocking request, after it in the background.
        {kMark + "Error", true, "Error"},
        {kMark + "Error", false, DecodePostReply("Error")},
        {kMark, true, ""},
        {kMark.substr(0, 2), false, DecodePostReply(kMark.substr(0, 2))},
        {std::string("ab\0", 3), true, DecodePostReply("ab")},
        {std::string("a\0b", 3), false, DecodePostReply("a")}, // a text ends at its zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply + (c.blocking ? " blocking" : " background"));
        TestHttpServer server({{.Body = c.reply}});
        server.ServePort80();
        Eval("replies = {}");
        Eval(std::string("PostUrl('OnReply', 'OnError', '127.0.0.1', '/', '', false, ") +
             (c.blocking ? "false" : "true") + ")");
        EXPECT_EQ(WaitForReplies(1), "reply:" + c.received);
    }
}

TEST_F(OnlineHost, ABlockingPostThatGetsNoReplyHandsOnWhatItHas) {
    Start(kReplyFunctions);
    ::setenv("GAME_HTTP_PORT", std::to_string(TestHttpServer::ClosedPort()).c_str(), 1);
    StepTheClock(6000); // the sending gives up after more than 15000 ms
    Eval("PostUrl('OnReply', 'OnError', '127.0.0.1', '/', 'x', false, false)");
    Eval("PostUrl('OnReply', 'OnError', '', '/', 'x', false, false)");
    EXPECT_EQ(Eval("return table.concat(replies, '|')"), "reply:|reply:Error");
}

TEST_F(OnlineHost, ABackgroundPostThatGetsNoReplyCallsTheErrorFunctionOnce) {
    TestHttpServer server({{.Action = Behaviour::NeverAnswer}});
    server.ServePort80();
    InternetSetOption(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, 50);
    Start(kReplyFunctions);
    StepTheClock(3000);
    Eval("PostUrl('OnReply', 'OnError', '127.0.0.1', '/', 'x')");
    EXPECT_EQ(WaitForReplies(1), "error:Error with sending request");
    EXPECT_GE(server.Connections(), 7u); // seven attempts, each sending at least once
    EXPECT_TRUE(Logged("ERROR !!! Error with sending request"));
}

TEST_F(OnlineHost, CoroutinesPostLikeTheMainScript) {
    TestHttpServer server({{.Body = EncodePostBody("ok")}});
    server.ServePort80();
    Start(kReplyFunctions);
    // The background request's coroutine is gone by the time its reply arrives.
    Eval("coroutine.wrap(function() PostUrl('OnReply', 'OnError', '127.0.0.1', '/', 'a') end)() "
         "collectgarbage()");
    EXPECT_EQ(WaitForReplies(1), "reply:ok");
    Eval("coroutine.wrap(function() "
         "PostUrl('OnReply', 'OnError', '127.0.0.1', '/', 'b', false, false) end)()");
    EXPECT_EQ(Eval("return table.concat(replies, '|')"), "reply:ok|reply:ok");
}

TEST_F(OnlineHost, AHostThatGoesEndsItsRequestsUnreported) {
    TestHttpServer server({{.Action = Behaviour::NeverAnswer}});
    server.ServePort80();
    Write("data/AllLua.lua", std::string(kQuietEvents) + kReplyFunctions);
    auto other = std::make_unique<TMainForm>();
    other->ProgramDir = folder;
    other->FormCreate(nullptr);
    other->CreateResources_Testing();
    other->ScriptEngine->DoString("PostUrl('OnReply', 'OnError', '127.0.0.1', '/', 'x')");
    server.WaitForRequests(1);
    other.reset(); // returns although the server never answers
    MSG msg;
    while (PeekMessage(&msg, true)) DispatchMessage(&msg); // nothing reaches the freed state
    // The request ended at its first attempt, and neither a reply nor an error was handed on:
    // every outcome of a request is logged before it goes to the scripts.
    EXPECT_EQ(server.Connections(), 1u);
    EXPECT_FALSE(Logged("ERROR !!!"));
}

TEST_F(OnlineHost, TheCodecs) {
    Start();
    std::string packed;
    ASSERT_TRUE(ZCompress("packed", packed));
    struct Case {
        std::string chunk, result;
    } cases[] = {
        {"return DecryptStr(CryptStr('secret text', 'k1', 'k2'), 'k1', 'k2')", "secret text"},
        {"return DecryptStr(CryptStr('secret text', '', ''), '', '')", "secret text"},
        {"return DecryptStr(CryptStr('secret text', 'k1', 'k2'), 'k2', 'k1')", ""},
        {"return DecryptStr('not six-bit text', 'k1', 'k2')", ""},
        {"return CryptPOST('abc'), CryptPOST('a'), CryptPOST('')", "WUHb,WO,"},
        {"return DecryptPOST(CryptPOST('a\\128\\255b'))", "a\x80\xFF"
                                                          "b"},
        {"return DecryptPOST(CryptPOST('a\\0b'))", "a"}, // arguments end at their zero
        {"return DepostNZip(CryptPOST('no zlib stream'))", ""},
        {"return DepostNZip(" + LuaLiteral(EncodeText6(packed)) + ")", "packed"},
        {"return GetMD5(''), GetMD5('abc')",
         "d41d8cd98f00b204e9800998ecf8427e,900150983cd24fb0d6963f7d28e17f72"},
        {"return GetDeviceID(1, 2, 3)", GetDeviceIdentifier()},
        {"return select('#', GetDeviceID(1, 2, 3)), select('#', CryptStr('a', 'b', 'c', 'd'))",
         "1,1"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.chunk), c.result) << c.chunk;
    EXPECT_TRUE(Logged("ERROR !!! mydezip"));
    EXPECT_FALSE(Logged("myzip"));
}

TEST_F(OnlineHost, ACryptStrWhosePackingFailsEnciphersTheTextItself) {
    Start();
    std::filesystem::create_directories(folder + "/1.tmp/full");
    std::string crypted = Eval("return CryptStr('plain', 'k1', 'k2')");
    EXPECT_EQ(CryptStream(DecodeText6(crypted), "k1", "k2", false), "plain");
    EXPECT_TRUE(Logged("ERROR !!! myzip"));
}

} // namespace
