#include "platform/vcl/Thread.h"

#include "platform/win/Win.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

// A thread that runs a function as its Execute and can hand calls to the window thread.
class Worker final : public vcl::TThread {
public:
    explicit Worker(std::function<void(Worker&)> body, bool freeItself = false,
                    std::atomic<bool>* deleted = nullptr)
        : body_(std::move(body)), freeItself_(freeItself), deleted_(deleted) {}
    ~Worker() override {
        if (deleted_) *deleted_ = true;
    }
    using vcl::TThread::Synchronize;

protected:
    void Execute() override {
        FreeOnTerminate = freeItself_;
        body_(*this);
    }

private:
    std::function<void(Worker&)> body_;
    bool freeItself_;
    std::atomic<bool>* deleted_;
};

// Dispatches what is waiting; true when something was.
bool DispatchWaiting() {
    MSG msg;
    bool any = false;
    while (PeekMessage(&msg, true)) {
        DispatchMessage(&msg);
        any = true;
    }
    return any;
}

void WaitForPostedMessage() {
    MSG msg;
    while (!PeekMessage(&msg, false)) std::this_thread::yield();
}

// Starts each test with an empty message queue, so that a waiting message is its own.
class ThreadTest : public ::testing::Test {
protected:
    void SetUp() override { DispatchWaiting(); }
};

TEST_F(ThreadTest, SynchronizeRunsTheCallOnTheDispatchingThreadAndWaitsForIt) {
    std::vector<std::string> order;
    std::mutex orderLock;
    auto note = [&](const std::string& what) {
        std::lock_guard<std::mutex> lock(orderLock);
        order.push_back(what);
    };
    std::thread::id ranOn;
    Worker worker([&](Worker& self) {
        self.Synchronize([&] {
            ranOn = std::this_thread::get_id();
            note("call");
        });
        note("returned");
    });
    worker.Start();
    WaitForPostedMessage();
    EXPECT_TRUE(order.empty()); // nothing runs before the window thread dispatches
    DispatchWaiting();
    worker.WaitFor();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(order, (std::vector<std::string>{"call", "returned"}));
}

TEST_F(ThreadTest, CallsRunInTheOrderTheThreadsAsked) {
    std::vector<int> order;
    Worker first([&](Worker& self) { self.Synchronize([&] { order.push_back(1); }); });
    Worker second([&](Worker& self) { self.Synchronize([&] { order.push_back(2); }); });
    first.Start();
    WaitForPostedMessage();
    second.Start();
    while (order.size() < 2) DispatchWaiting();
    first.WaitFor();
    second.WaitFor();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(ThreadTest, ATerminatedThreadGivesUpItsCallUnrun) {
    bool ran = false;
    Worker waiting([&](Worker& self) { self.Synchronize([&] { ran = true; }); });
    waiting.Start();
    WaitForPostedMessage();
    waiting.Terminate();
    waiting.WaitFor();
    DispatchWaiting();
    EXPECT_FALSE(ran);

    Worker late([&](Worker& self) {
        self.Terminate();
        self.Synchronize([&] { ran = true; }); // returns at once
    });
    late.Start();
    late.WaitFor();
    EXPECT_FALSE(DispatchWaiting());
    EXPECT_FALSE(ran);
}

TEST_F(ThreadTest, TerminateAllEndsEveryThreadAndWaitsForThem) {
    std::atomic<bool> deleted[3] = {false, false, false};
    std::atomic<int> started{0};
    for (auto& flag : deleted) {
        auto* worker = new Worker(
            [&](Worker& self) {
                ++started;
                while (!self.Terminated()) std::this_thread::yield();
                self.Synchronize([] { FAIL() << "a terminated thread's call ran"; });
            },
            true, &flag);
        worker->Start();
    }
    while (started < 3) std::this_thread::yield();
    vcl::TThread::TerminateAll();
    for (auto& flag : deleted) EXPECT_TRUE(flag); // each freed itself before the call returned
    DispatchWaiting();
}

TEST_F(ThreadTest, ALowerPriorityIsOneNiceStepDown) {
    int base = ::getpriority(PRIO_PROCESS, ::getpid());
    int seen = -100;
    Worker worker([&](Worker& self) {
        self.SetPriority(vcl::TThreadPriority::Lower);
        seen = ::getpriority(PRIO_PROCESS, ::gettid());
    });
    worker.Start();
    worker.WaitFor();
    EXPECT_EQ(seen, std::min(base + 1, 19));
}

} // namespace
