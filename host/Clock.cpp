#include "host/Clock.h"

#include "host/ProcessState.h"
#include "platform/win/Win.h"

#include <ctime>
#include <sys/time.h>

uint32_t LocalEpochMilliseconds() {
    timeval now;
    gettimeofday(&now, nullptr);
    tm local;
    time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    int64_t localSeconds = int64_t(seconds) + local.tm_gmtoff;
    return uint32_t(uint64_t(localSeconds * 1000 + now.tv_usec / 1000));
}

uint32_t GameTickCount() {
    if (EpochOffset == 0) EpochOffset = LocalEpochMilliseconds();
    WallClockMs = GetTickCount() + EpochOffset - BaseTick;
    return GameTickCountFromWorker();
}

uint32_t GameTickCountFromWorker() {
    return GetTickCount() - BaseTick;
}
