#include "frame/DXUtil.h"

#include "platform/win/Win.h"

namespace {

struct TimerState {
    bool initialised = false;
    bool usingCounter = false;
    int64_t frequency = 0;
    // Counter ticks, or seconds without a counter.
    double base = 0, last = 0, stop = 0;
    bool stopped = false;
};

TimerState timer;

double Now() {
    if (timer.usingCounter) {
        int64_t counter = 0;
        QueryPerformanceCounter(&counter);
        return double(counter);
    }
    return timeGetTime() * 0.001;
}

double ToSeconds(double span) {
    return timer.usingCounter ? span / double(timer.frequency) : span;
}

} // namespace

float DXUtil_Timer(uint32_t Command) {
    if (!timer.initialised) {
        timer.initialised = true;
        timer.usingCounter = QueryPerformanceFrequency(&timer.frequency) && timer.frequency > 0;
    }
    bool readClock = !timer.stopped || Command == TIMER_START || Command == TIMER_GETABSOLUTETIME;
    double now = readClock ? Now() : timer.stop;

    switch (Command) {
    case TIMER_RESET:
        timer.base = timer.last = now;
        timer.stop = 0;
        timer.stopped = false;
        return 0;
    case TIMER_START:
        if (timer.stopped) timer.base += now - timer.stop;
        timer.stop = 0;
        timer.stopped = false;
        timer.last = now;
        return 0;
    case TIMER_STOP:
        timer.stop = now;
        timer.last = now;
        timer.stopped = true;
        return 0;
    case TIMER_ADVANCE:
        timer.stop += timer.usingCounter ? double(timer.frequency) / 10 : 0.1;
        return 0;
    case TIMER_GETABSOLUTETIME: return float(ToSeconds(now));
    case TIMER_GETAPPTIME: return float(ToSeconds(now - timer.base));
    case TIMER_GETELAPSEDTIME: {
        double elapsed = now - timer.last;
        timer.last = now;
        return float(ToSeconds(elapsed));
    }
    default: return -1.0f;
    }
}
