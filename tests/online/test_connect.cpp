#include "online/KelUrlConnect.h"

#include "common/HttpServer.h"
#include "core/ProcessState.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>

namespace {

using Behaviour = TestHttpServer::Behaviour;

struct Outcome {
    std::string Tag, Text;
    bool operator==(const Outcome&) const = default;
};

void Record(void* Context, const std::string& Tag, const std::string& Text) {
    static_cast<std::vector<Outcome>*>(Context)->push_back({Tag, Text});
}

// A game clock that gives these readings in turn, the last one repeating.
TGameClock Readings(std::vector<uint32_t> values) {
    auto next = std::make_shared<std::atomic<size_t>>(0);
    return [values, next] { return values[std::min<size_t>((*next)++, values.size() - 1)]; };
}

// A game clock that moves on by `step` at every reading.
TGameClock Stepping(uint32_t step) {
    auto now = std::make_shared<std::atomic<uint32_t>>(0);
    return [step, now] { return now->fetch_add(step); };
}

class ConnectTest : public ::testing::Test {
protected:
    void TearDown() override {
        vcl::TThread::TerminateAll();
        ResetCoreState();
        ::unsetenv("GAME_HTTP_PORT");
    }
    // Dispatches the window thread's messages until `count` outcomes have arrived.
    void WaitForOutcomes(size_t count) {
        MSG msg;
        while (outcomes.size() < count && GetMessage(&msg)) DispatchMessage(&msg);
    }
    void Start(const std::string& host, const std::string& path, std::vector<std::string> body,
               bool useGet, TGameClock clock = Readings({0})) {
        new TKelConnect(&outcomes, Record, "ok", "failed", host, path, std::move(body), useGet,
                        std::move(clock));
    }
    Outcome Background(const std::string& host, const std::string& path,
                       std::vector<std::string> body, bool useGet,
                       TGameClock clock = Readings({0})) {
        Start(host, path, std::move(body), useGet, std::move(clock));
        WaitForOutcomes(outcomes.size() + 1);
        return outcomes.back();
    }

    std::vector<Outcome> outcomes;
};

TEST(BodyText, LinesEndedByCrLfLessTheLastCutAtZero) {
    struct Case {
        std::vector<std::string> lines;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{""}, "\r\n"},
        {{"", ""}, "\r\n"},
        {{"a"}, "a"},
        {{"a", "b"}, "a\r\nb"},
        {{"x\r\n"}, "x\r\n"},
        {{std::string("ab\0cd", 5), "e"}, "ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(BodyText(c.lines), c.text) << c.lines.size();
}

TEST(RequestTurns, AtMostTheBoundAtOnceAndTheOthersInTheirOrder) {
    TRequestTurns turns([] { return size_t(2); });
    std::atomic<bool> terminated{false};
    ASSERT_TRUE(turns.Take(terminated));
    ASSERT_TRUE(turns.Take(terminated));
    std::mutex lock;
    std::vector<int> order; // of the threads that got their turn, which they keep
    auto entered = [&] {
        std::lock_guard<std::mutex> guard(lock);
        return order;
    };
    constexpr int kWaiting = 6;
    std::vector<std::thread> threads;
    for (int i = 0; i < kWaiting; ++i) {
        threads.emplace_back([&, i] {
            if (!turns.Take(terminated)) return;
            std::lock_guard<std::mutex> guard(lock);
            order.push_back(i);
        });
        while (turns.Waiting() < size_t(i) + 1) std::this_thread::yield();
    }
    EXPECT_TRUE(entered().empty());
    // Each turn given back lets in the first in line, and only that one.
    std::vector<int> expected;
    for (int i = 0; i < kWaiting - 1; ++i) {
        turns.Leave();
        expected.push_back(i);
        while (entered().size() < expected.size()) std::this_thread::yield();
        EXPECT_EQ(turns.Waiting(), size_t(kWaiting - 1 - i));
    }
    EXPECT_EQ(entered(), expected);
    // The last one gives up its place when its thread ends.
    terminated = true;
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(turns.Waiting(), 0u);
    EXPECT_EQ(entered(), expected);
}

TEST_F(ConnectTest, APostDeliversItsReplyWithTheSuccessTag) {
    TestHttpServer server({{.Body = "the reply"}});
    server.ServePort80();
    EXPECT_EQ(Background("127.0.0.1", "/game/post.php", {"abc"}, false),
              (Outcome{"ok", "the reply"}));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(IsGameRequest(server.Requests()[0], {.Target = "/game/post.php", .Body = "abc"}));
}

TEST_F(ConnectTest, BodiesGoOnTheWireAsTheirText) {
    TestHttpServer server;
    server.ServePort80();
    Background("127.0.0.1", "/", {""}, false);
    Background("127.0.0.1", "/", {}, false);
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[0].Body, "\r\n");
    EXPECT_EQ(server.Requests()[1].Header("Content-Length"), "0");
}

TEST_F(ConnectTest, AttemptsAndTheirTimeOnTheGameClock) {
    InternetSetOption(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, 50);
    struct Case {
        const char* name;
        std::vector<TestHttpServer::Reply> script;
        TGameClock clock;
        size_t connections;
        Outcome outcome;
    } cases[] = {
        // Two sends per attempt: 3000 ms after the first, 6000 after the second.
        {"a server that never answers",
         {{.Action = Behaviour::NeverAnswer}},
         Stepping(3000),
         14,
         {"failed", "Error with sending request"}},
        {"a first attempt that fails",
         {{.Action = Behaviour::Close}, {.Body = "fine"}},
         Readings({0, 6000}),
         2,
         {"ok", "fine"}},
        {"a send that succeeds too late",
         {{.Body = "late"}, {.Body = "in time"}},
         Readings({0, 6000}),
         2,
         {"ok", "in time"}},
        {"a clock that stepped back",
         {{.Action = Behaviour::Close}, {.Action = Behaviour::Close}, {.Body = "fine"}},
         Readings({1000, 500, 400}),
         3,
         {"ok", "fine"}},
        {"an empty reply", {{.Body = ""}}, Readings({0}), 1, {"ok", ""}},
        {"a reply of any status",
         {{.Body = "oops", .Status = "500 Internal Server Error"}},
         Readings({0}),
         1,
         {"ok", "oops"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer server(c.script);
        server.ServePort80();
        outcomes.clear();
        EXPECT_EQ(Background("127.0.0.1", "/", {"x"}, false, c.clock), c.outcome);
        EXPECT_EQ(server.Connections(), c.connections);
    }
}

TEST_F(ConnectTest, AGetFetchesTheUrlAndIgnoresTheBody) {
    TestHttpServer server({{.Body = "page"}});
    server.ServePort80();
    EXPECT_EQ(Background("127.0.0.1", "scores/list.php?top=10", {"ignored"}, true),
              (Outcome{"ok", "page"}));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(IsGameRequest(server.Requests()[0],
                              {.Method = "GET", .Target = "/scores/list.php?top=10"}));
}

TEST_F(ConnectTest, RequestsThatCannotBeMadeReportTheirError) {
    ::setenv("GAME_HTTP_PORT", std::to_string(TestHttpServer::ClosedPort()).c_str(), 1);
    EXPECT_EQ(Background("127.0.0.1", "x", {}, true),
              (Outcome{"failed", "Error with creating connect"}));
    EXPECT_EQ(Background("", "/", {"x"}, false),
              (Outcome{"failed", "Error with creating connect"}));
}

TEST_F(ConnectTest, OutcomesArriveInTheOrderTheRequestsFinish) {
    TestHttpServer server({{.Action = Behaviour::AnswerWhenReleased, .Body = "asked first"},
                           {.Body = "asked second"}});
    server.ServePort80();
    Start("127.0.0.1", "/", {"1"}, false);
    server.WaitForRequests(1);
    Start("127.0.0.1", "/", {"2"}, false);
    WaitForOutcomes(1);
    server.Release();
    WaitForOutcomes(2);
    EXPECT_EQ(outcomes, (std::vector<Outcome>{{"ok", "asked second"}, {"ok", "asked first"}}));
}

TEST_F(ConnectTest, ATerminatedRequestEndsUnreported) {
    TestHttpServer server({{.Action = Behaviour::NeverAnswer}});
    server.ServePort80();
    Start("127.0.0.1", "/", {"x"}, false);
    server.WaitForRequests(1);
    vcl::TThread::TerminateAll(); // returns although the server never answers
    MSG msg;
    while (PeekMessage(&msg, true)) DispatchMessage(&msg);
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(ConnectTest, ABlockingPostGivesItsReplyOrWhatItHas) {
    InternetSetOption(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, 50);
    struct Case {
        const char* name;
        std::vector<TestHttpServer::Reply> script;
        std::string host;
        TGameClock clock;
        size_t connections;
        std::string reply;
    } cases[] = {
        {"a reply", {{.Body = "the reply"}}, "127.0.0.1", Readings({0}), 1, "the reply"},
        // Sends after 0, 6000 and 12000 ms; the clock stands at 18000 after the third.
        {"no reply", {{.Action = Behaviour::NeverAnswer}}, "127.0.0.1", Stepping(6000), 3, ""},
        {"a clock that stepped back",
         {{.Action = Behaviour::Close}},
         "127.0.0.1",
         Readings({1000, 500}),
         1,
         ""},
        {"no connection", {{}}, "", Readings({0}), 0, "Error"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer server(c.script);
        server.ServePort80();
        std::string reply = "before";
        HttpPostSync(c.host, "/sync", {"body"}, reply, c.clock);
        EXPECT_EQ(reply, c.reply);
        EXPECT_EQ(server.Connections(), c.connections);
    }
}

TEST_F(ConnectTest, ABlockingPostSendsLikeABackgroundOne) {
    TestHttpServer server;
    server.ServePort80();
    std::string reply;
    HttpPostSync("127.0.0.1", "/sync", {"a", "b"}, reply, Readings({0}));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(IsGameRequest(server.Requests()[0], {.Target = "/sync", .Body = "a\r\nb"}));
}

} // namespace
