#include "host/ProcessState.h"

#include "renderer/ProcessState.h"

int32_t StartFullScreen = 0;

std::atomic<uint32_t> BaseTick{0};
std::atomic<uint32_t> LoadingStartTick{0};
std::atomic<uint32_t> EpochOffset{0};
std::atomic<uint32_t> WallClockMs{0};

uint32_t FrameCounter = 0;
uint32_t FpsClock = 0;
uint32_t FpsWindowStart = 0;
double FPS = 0;

void ResetHostState() {
    StartFullScreen = 0;
    BaseTick = 0;
    LoadingStartTick = 0;
    EpochOffset = 0;
    WallClockMs = 0;
    FrameCounter = 0;
    FpsClock = 0;
    FpsWindowStart = 0;
    FPS = 0;
    ResetRendererState();
}
