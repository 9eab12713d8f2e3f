// The class library's thread: Execute runs on a thread of its own, and Synchronize hands a
// call to the window thread and waits there until it has run.
#pragma once

#include <atomic>
#include <functional>

namespace vcl {

// The steps below normal that a thread may take; raising a thread needs privileges.
enum class TThreadPriority { Idle, Lowest, Lower, Normal };

class TThread {
public:
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;
    // A thread that does not free itself is deleted only after WaitFor.
    virtual ~TThread() = default;

    // When set by the time Execute returns, the thread deletes the object.
    bool FreeOnTerminate = false;

    // Runs Execute on a new thread. Start threads on the window thread.
    void Start();
    // Asks Execute to stop; a call waiting in Synchronize is then given up unrun.
    void Terminate();
    bool Terminated() const { return TerminatedFlag_; }
    const std::atomic<bool>& TerminatedFlag() const { return TerminatedFlag_; }
    // For the calling thread, which must be this one.
    void SetPriority(TThreadPriority Priority);
    // Waits until Execute has returned; not for a thread that frees itself.
    void WaitFor();

    // Terminates every running thread and waits until all have ended.
    static void TerminateAll();

protected:
    TThread() = default;
    virtual void Execute() = 0;
    // Runs Method on the window thread, when it next dispatches its messages, and waits
    // until it has run. Returns at once, without running it, once the thread is terminated
    // or the process is ending.
    void Synchronize(const std::function<void()>& Method);

private:
    static void Run(TThread* Thread);
    std::atomic<bool> TerminatedFlag_{false};
    bool Finished_ = false; // guarded by the shared lock
};

// Runs the next call waiting in Synchronize; the window thread's message dispatch calls it.
void CheckSynchronize();

} // namespace vcl
