#include "platform/vcl/Thread.h"

#include "platform/win/Win.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace vcl {

namespace {

struct TSyncCall {
    const std::function<void()>* Method;
    enum { Queued, Running, Done } State = Queued;
};

struct TShared {
    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<TSyncCall*> Calls; // in the order the threads asked
    std::set<TThread*> Running;   // threads whose Execute has not returned
    size_t Alive = 0;             // threads whose object may still be in use
    bool Ending = false;          // the process is ending: nothing more runs
};

// Never destroyed: a thread may still be running while the process ends.
TShared& Shared() {
    static TShared* shared = new TShared;
    return *shared;
}

void SetUpOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        SetThreadMessageHandler(WM_NULL, [](WPARAM, LPARAM) { CheckSynchronize(); });
        AddExitHandler([] {
            TShared& shared = Shared();
            std::lock_guard<std::mutex> lock(shared.Lock);
            shared.Ending = true;
            shared.Changed.notify_all();
        });
    });
}

} // namespace

void TThread::Start() {
    SetUpOnce();
    TShared& shared = Shared();
    {
        std::lock_guard<std::mutex> lock(shared.Lock);
        shared.Running.insert(this);
        ++shared.Alive;
    }
    try {
        std::thread(&TThread::Run, this).detach();
    } catch (...) {
        std::lock_guard<std::mutex> lock(shared.Lock);
        shared.Running.erase(this);
        --shared.Alive;
        throw;
    }
}

void TThread::Run(TThread* Thread) {
    Thread->Execute();
    TShared& shared = Shared();
    bool free = false;
    {
        std::lock_guard<std::mutex> lock(shared.Lock);
        shared.Running.erase(Thread);
        free = Thread->FreeOnTerminate;
        Thread->Finished_ = true;
    }
    shared.Changed.notify_all();
    if (free) delete Thread;
    {
        std::lock_guard<std::mutex> lock(shared.Lock);
        --shared.Alive;
    }
    shared.Changed.notify_all();
}

void TThread::Terminate() {
    TShared& shared = Shared();
    {
        std::lock_guard<std::mutex> lock(shared.Lock);
        TerminatedFlag_ = true;
    }
    shared.Changed.notify_all();
}

void TThread::SetPriority(TThreadPriority Priority) {
    static const int kSteps[] = {19, 2, 1, 0}; // nice values above the process's own
    int base = ::getpriority(PRIO_PROCESS, ::getpid());
    int step = kSteps[int(Priority)];
    ::setpriority(PRIO_PROCESS, ::gettid(), std::min(base + step, 19));
}

void TThread::WaitFor() {
    TShared& shared = Shared();
    std::unique_lock<std::mutex> lock(shared.Lock);
    shared.Changed.wait(lock, [this] { return Finished_; });
}

void TThread::TerminateAll() {
    TShared& shared = Shared();
    std::unique_lock<std::mutex> lock(shared.Lock);
    for (TThread* thread : shared.Running) thread->TerminatedFlag_ = true;
    shared.Changed.notify_all();
    shared.Changed.wait(lock, [&] { return shared.Alive == 0; });
}

void TThread::Synchronize(const std::function<void()>& Method) {
    TShared& shared = Shared();
    TSyncCall call{&Method};
    std::unique_lock<std::mutex> lock(shared.Lock);
    if (shared.Ending || TerminatedFlag_) return;
    shared.Calls.push_back(&call);
    // Posted under the lock, so that the process's end cannot overlap the posting.
    PostMessage(nullptr, WM_NULL, 0, 0);
    shared.Changed.wait(lock, [&] {
        return call.State == TSyncCall::Done ||
               (call.State == TSyncCall::Queued && (TerminatedFlag_ || shared.Ending));
    });
    if (call.State == TSyncCall::Queued)
        shared.Calls.erase(std::find(shared.Calls.begin(), shared.Calls.end(), &call));
}

void CheckSynchronize() {
    TShared& shared = Shared();
    std::unique_lock<std::mutex> lock(shared.Lock);
    if (shared.Ending || shared.Calls.empty()) return;
    TSyncCall* call = shared.Calls.front();
    shared.Calls.pop_front();
    call->State = TSyncCall::Running;
    lock.unlock();
    (*call->Method)();
    lock.lock();
    call->State = TSyncCall::Done;
    lock.unlock();
    shared.Changed.notify_all();
}

} // namespace vcl
