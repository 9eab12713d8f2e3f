#include "platform/inet/Internet.h"

#include "common/HttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

const char kHeaders[] = "Content-Type: text/plain";

// Handles closed in the order the host closes them.
struct Handles {
    HINTERNET internet = nullptr, connect = nullptr, request = nullptr;
    ~Handles() {
        for (HINTERNET h : {request, connect, internet})
            if (h) InternetCloseHandle(h);
    }
};

std::string ReadAll(HINTERNET file, DWORD step = 3) {
    std::string reply;
    DWORD count = 0;
    while (InternetQueryDataAvailable(file, &count, 0, 0) && count > 0) {
        std::string chunk(std::min(count, step), '\0');
        DWORD read = 0;
        if (!InternetReadFile(file, chunk.data(), DWORD(chunk.size()), &read) || read == 0) break;
        reply.append(chunk, 0, read);
    }
    return reply;
}

// A port of 127.0.0.1 whose queue of connections waiting to be accepted is full, so that a
// new connection is never set up.
class StalledListener {
public:
    StalledListener() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 0);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        ::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    ~StalledListener() {
        ::close(filler_);
        ::close(listener_);
    }
    uint16_t Port() const { return port_; }

private:
    int listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int filler_ = ::socket(AF_INET, SOCK_STREAM, 0);
    uint16_t port_ = 0;
};

class InternetTest : public ::testing::Test {
protected:
    void TearDown() override {
        ResetInternetOptions();
        ::unsetenv("GAME_HTTP_PORT");
    }
    // Opens a POST of `path` to `server`, whose port 80 is served by `port`.
    Handles Post(uint16_t port, const char* path, const char16_t* server = u"127.0.0.1") {
        ::setenv("GAME_HTTP_PORT", std::to_string(port).c_str(), 1);
        ::setenv("no_proxy", "*", 1);
        Handles h;
        h.internet =
            InternetOpenA("StoneHarborsClient", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        h.connect = InternetConnectW(h.internet, server, INTERNET_DEFAULT_HTTP_PORT, nullptr,
                                     nullptr, INTERNET_SERVICE_HTTP, 0, 1);
        h.request = HttpOpenRequestA(h.connect, "POST", path, nullptr, nullptr, nullptr,
                                     INTERNET_FLAG_KEEP_CONNECTION, 1);
        return h;
    }
    static BOOL Send(HINTERNET request, const std::string& body) {
        return HttpSendRequestA(request, kHeaders, 24, body.data(), DWORD(body.size()));
    }
};

TEST_F(InternetTest, PostSendsItsRequestLineHeadersAndBody) {
    TestHttpServer server({{.Body = "the reply"}});
    Handles h = Post(server.Port(), "/a b/\xFC#1?x=1");
    ASSERT_NE(h.request, nullptr);
    ASSERT_TRUE(Send(h.request, std::string("he\0llo", 6)));
    EXPECT_EQ(ReadAll(h.request), "the reply");

    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(IsGameRequest(server.Requests()[0],
                              {.Target = "/a%20b/%FC%231?x=1", .Body = std::string("he\0llo", 6)}));
}

TEST_F(InternetTest, ObjectNamesGetTheirLeadingSlash) {
    TestHttpServer server;
    for (const char* path : {"api.php", static_cast<const char*>(nullptr)}) {
        Handles h = Post(server.Port(), path);
        ASSERT_TRUE(Send(h.request, ""));
    }
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[0].Target, "/api.php");
    EXPECT_EQ(server.Requests()[1].Target, "/");
    EXPECT_EQ(server.Requests()[1].Header("Content-Length"), "0");
}

TEST_F(InternetTest, RepliesAreReadWhateverTheirStatusAndSize) {
    std::string large(300000, 'x');
    for (size_t i = 0; i < large.size(); ++i) large[i] = char(i * 7);
    TestHttpServer server({{.Body = "gone", .Status = "404 Not Found"},
                           {.Body = ""},
                           {.Body = large},
                           {.Body = "no status line", .Raw = true}});
    for (const std::string& expected :
         {std::string("gone"), std::string(), large, std::string("no status line")}) {
        Handles h = Post(server.Port(), "/");
        ASSERT_TRUE(Send(h.request, "x"));
        EXPECT_EQ(ReadAll(h.request, 70000), expected);
        DWORD count = 1;
        EXPECT_TRUE(InternetQueryDataAvailable(h.request, &count, 0, 0)); // the end, again
        EXPECT_EQ(count, 0u);
    }
}

TEST_F(InternetTest, EachSendIsANewRequest) {
    TestHttpServer server({{.Action = TestHttpServer::Behaviour::Close}, {.Body = "second"}});
    Handles h = Post(server.Port(), "/");
    EXPECT_FALSE(Send(h.request, "a"));
    ASSERT_TRUE(Send(h.request, "b"));
    EXPECT_EQ(ReadAll(h.request), "second");
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[1].Body, "b");
}

TEST_F(InternetTest, SendingFailsWithoutAReply) {
    InternetSetOption(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, 100);
    TestHttpServer closing({{.Action = TestHttpServer::Behaviour::Close}});
    TestHttpServer silent({{.Action = TestHttpServer::Behaviour::NeverAnswer}});
    struct Case {
        const char* name;
        uint16_t port;
        const char16_t* server;
    } cases[] = {
        {"nothing listens", TestHttpServer::ClosedPort(), u"127.0.0.1"},
        {"closed without reply", closing.Port(), u"127.0.0.1"},
        {"no reply in time", silent.Port(), u"127.0.0.1"},
        {"a port in the name", closing.Port(), u"127.0.0.1:81"},
        {"a path in the name", closing.Port(), u"127.0.0.1/x"},
        {"credentials in the name", closing.Port(), u"me@127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handles h = Post(c.port, "/", c.server);
        ASSERT_NE(h.request, nullptr);
        EXPECT_FALSE(Send(h.request, "x"));
        DWORD count = 0;
        EXPECT_FALSE(InternetQueryDataAvailable(h.request, &count, 0, 0));
    }
    EXPECT_EQ(closing.Connections(), 1u); // the bad names reached no server
}

TEST_F(InternetTest, ASendIsGivenUpAtItsTimeOut) {
    TestHttpServer silent({{.Action = TestHttpServer::Behaviour::NeverAnswer}});
    StalledListener stalled;
    for (uint16_t port : {silent.Port(), stalled.Port()}) {
        SCOPED_TRACE(port);
        Handles h = Post(port, "/");
        ASSERT_TRUE(InternetSetOption(h.request, INTERNET_OPTION_SEND_TIMEOUT, 300));
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(Send(h.request, "x"));
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, std::chrono::milliseconds(300));
        EXPECT_LT(took, std::chrono::milliseconds(2000));
    }
    EXPECT_EQ(silent.Requests().size(), 1u);
}

// The defaults that a null handle sets hold until ResetInternetOptions puts back those of the
// start: 60 s to connect, 30 s without progress.
TEST_F(InternetTest, ResetPutsBackTheDefaultTimeOuts) {
    StalledListener stalled;
    TestHttpServer late({{.Body = "late", .BodyDelayMs = 300}});
    InternetSetOption(nullptr, INTERNET_OPTION_CONNECT_TIMEOUT, 100);
    InternetSetOption(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, 100);
    ResetInternetOptions();
    {
        Handles h = Post(stalled.Port(), "/");
        ASSERT_TRUE(InternetSetOption(h.request, INTERNET_OPTION_SEND_TIMEOUT, 400));
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(Send(h.request, "x"));
        // Given up at the send's own time-out, not at a connect time-out of 100 ms.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    }
    Handles h = Post(late.Port(), "/");
    ASSERT_TRUE(Send(h.request, "x"));
    EXPECT_EQ(ReadAll(h.request), "late");
}

TEST_F(InternetTest, TheSendTimeOutLeavesTheReadingAlone) {
    TestHttpServer server({{.Body = "slow body", .BodyDelayMs = 500}});
    Handles h = Post(server.Port(), "/");
    ASSERT_TRUE(InternetSetOption(h.request, INTERNET_OPTION_SEND_TIMEOUT, 200));
    ASSERT_TRUE(Send(h.request, "x"));
    EXPECT_EQ(ReadAll(h.request), "slow body");
}

TEST_F(InternetTest, HandlesRefuseWhatIsNotOffered) {
    HINTERNET internet = InternetOpenA("a", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    ASSERT_NE(internet, nullptr);
    EXPECT_EQ(InternetOpenA("a", 1, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(InternetConnectW(internet, u"", 80, nullptr, nullptr, 3, 0, 1), nullptr);
    EXPECT_EQ(InternetConnectW(internet, nullptr, 80, nullptr, nullptr, 3, 0, 1), nullptr);
    EXPECT_EQ(InternetConnectW(internet, u"h", 80, nullptr, nullptr, 1, 0, 1), nullptr);
    EXPECT_EQ(InternetConnectW(internet, u"h", 80, u"me", nullptr, 3, 0, 1), nullptr);
    HINTERNET connect = InternetConnectW(internet, u"h", 80, nullptr, nullptr, 3, 0, 1);
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(HttpOpenRequestA(connect, "GET", "/", nullptr, nullptr, nullptr, 0, 1), nullptr);
    EXPECT_EQ(HttpOpenRequestA(internet, "POST", "/", nullptr, nullptr, nullptr, 0, 1), nullptr);
    EXPECT_FALSE(HttpSendRequestA(connect, kHeaders, 24, "", 0));
    EXPECT_FALSE(InternetSetOption(internet, INTERNET_OPTION_RECEIVE_TIMEOUT, 1));
    EXPECT_FALSE(InternetSetOption(nullptr, 99, 1));
    EXPECT_FALSE(InternetSetOption(nullptr, INTERNET_OPTION_SEND_TIMEOUT, 1));
    EXPECT_FALSE(InternetSetOption(connect, INTERNET_OPTION_SEND_TIMEOUT, 1));
    EXPECT_FALSE(InternetSetAbortFlag(connect, nullptr));
    EXPECT_TRUE(InternetCloseHandle(connect));
    EXPECT_TRUE(InternetCloseHandle(internet));
    EXPECT_FALSE(InternetCloseHandle(nullptr));
}

TEST_F(InternetTest, UrlsAreFetchedWithGet) {
    TestHttpServer server({{.Body = "page"}});
    server.ServePort80();
    HINTERNET internet = InternetOpenA("StoneHarborsClient", 0, nullptr, nullptr, 0);
    HINTERNET file = InternetOpenUrlW(internet, u"http://127.0.0.1/p q/\u00e9#1?x=1", u"", 0,
                                      INTERNET_FLAG_KEEP_CONNECTION, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), "page");
    InternetCloseHandle(file);
    InternetCloseHandle(internet);

    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(
        IsGameRequest(server.Requests()[0], {.Method = "GET", .Target = "/p%20q/%C3%A9%231?x=1"}));
}

TEST_F(InternetTest, UrlsThatCannotBeFetchedGiveNoHandle) {
    ::setenv("GAME_HTTP_PORT", std::to_string(TestHttpServer::ClosedPort()).c_str(), 1);
    HINTERNET internet = InternetOpenA("a", 0, nullptr, nullptr, 0);
    for (const char16_t* url : {u"http://127.0.0.1/x", u"http:///x", u"ftp://127.0.0.1/x", u""})
        EXPECT_EQ(InternetOpenUrlW(internet, url, u"", 0, 0, 0), nullptr);
    InternetCloseHandle(internet);
}

TEST_F(InternetTest, TheAbortFlagEndsASendUnderWay) {
    TestHttpServer server({{.Action = TestHttpServer::Behaviour::NeverAnswer}});
    std::atomic<bool> abort{false};
    ::setenv("GAME_HTTP_PORT", std::to_string(server.Port()).c_str(), 1);
    HINTERNET internet = InternetOpenA("a", 0, nullptr, nullptr, 0);
    ASSERT_TRUE(InternetSetAbortFlag(internet, &abort));
    Handles h;
    h.connect = InternetConnectW(internet, u"127.0.0.1", 80, nullptr, nullptr, 3, 0, 1);
    h.request = HttpOpenRequestA(h.connect, "POST", "/", nullptr, nullptr, nullptr, 0, 1);
    InternetCloseHandle(internet); // what the later handles need, they keep
    std::thread stopper([&] {
        server.WaitForRequests(1);
        abort = true;
    });
    EXPECT_FALSE(Send(h.request, "x"));
    stopper.join();
}

} // namespace
