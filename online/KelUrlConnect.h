// The two ways an HTTP request of the scripts travels: TKelConnect, a worker thread that
// makes one request in the background and hands its outcome to the window thread, and
// HttpPostSync, the same POST made on the calling thread.
#pragma once

#include "platform/inet/Internet.h"
#include "platform/vcl/Thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The game clock that a request times its sending with.
using TGameClock = std::function<uint32_t()>;

// Receives a background request's outcome on the window thread: the success tag with the
// reply, or the error tag with an error text.
using TConnectDone = void (*)(void* Context, const std::string& Tag, const std::string& Text);

// The request body as it goes on the wire: the lines, each ended by CR LF, less the last
// CR LF when anything is left before it; cut at the first zero byte.
std::string BodyText(const std::vector<std::string>& Body);

// The reply's bytes as they come, until none are ready or a query or read fails.
std::string ReadReply(HINTERNET File);

// Background requests take turns at holding their descriptors: at most Bound() at once; the
// others wait, in the order in which they came, until one of those leaves.
class TRequestTurns {
public:
    explicit TRequestTurns(std::function<size_t()> Bound) : Bound_(std::move(Bound)) {}
    // Waits for the turn; false, without one, once Terminated holds.
    bool Take(const std::atomic<bool>& Terminated);
    void Leave();
    size_t Waiting(); // how many wait for their turn

private:
    std::function<size_t()> Bound_;
    std::mutex Lock_;
    std::condition_variable Changed_;
    std::deque<uint64_t> Waiting_; // tickets, first come first
    uint64_t NextTicket_ = 0;
    size_t Holding_ = 0;
};

class TKelConnect final : public vcl::TThread {
public:
    // Copies everything it is given and starts at once; the object frees itself once its
    // outcome has been handed over, and the caller never touches it again.
    TKelConnect(void* Context, TConnectDone OnDone, std::string SuccessTag, std::string ErrorTag,
                std::string Host, std::string Path, std::vector<std::string> Body, bool UseGet,
                TGameClock Clock);

protected:
    void Execute() override;

private:
    // Opens the session of one attempt; false, with the error, when it cannot.
    bool OpenSession();
    void DoPost();
    void DoGet();
    void CloseHandles();
    void Done();

    int32_t Attempts = 0;
    TConnectDone OnDone;
    void* Context;
    std::string SuccessTag;
    std::string ErrorTag;
    std::string Host; // UTF-8
    std::string Path;
    std::vector<std::string> Body;
    HINTERNET InternetHandle = nullptr;
    HINTERNET RequestHandle = nullptr;
    HINTERNET ConnectHandle = nullptr; // the URL's handle of a GET
    std::string Response;
    std::string Error;
    bool UseGet;
    TGameClock Clock;
};

// One POST on the calling thread: Reply receives the reply, or "Error" when no connection
// or request could be opened, and stays as it was when no internet handle could be.
void HttpPostSync(const std::string& Host, const std::string& Path,
                  const std::vector<std::string>& Body, std::string& Reply,
                  const TGameClock& Clock);
