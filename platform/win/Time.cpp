// Tick counts and frame pacing.
#include "platform/win/Win.h"

#include <atomic>
#include <ctime>

namespace {

std::function<uint32_t()>& TickSource() {
    static std::function<uint32_t()> source;
    return source;
}

uint64_t MonotonicNanoseconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

} // namespace

uint32_t GetTickCount() {
    if (TickSource()) return TickSource()();
    return uint32_t(MonotonicNanoseconds() / 1000000u);
}

bool QueryPerformanceFrequency(int64_t* frequency) {
    *frequency = 1000000000;
    return true;
}

bool QueryPerformanceCounter(int64_t* counter) {
    *counter = int64_t(MonotonicNanoseconds());
    return true;
}

uint32_t timeGetTime() {
    return GetTickCount();
}

void SetTickSource(std::function<uint32_t()> source) {
    TickSource() = std::move(source);
}

namespace {
std::atomic<bool> presented{false};
} // namespace

void NotePresented() {
    presented = true;
}
bool TakePresented() {
    return presented.exchange(false);
}
