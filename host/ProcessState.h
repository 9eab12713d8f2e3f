// What the host keeps for the whole process beside its object: the mode the frame starts in,
// the game clock's values and the frame counters. The group and clip stacks that the host
// fills are the renderer's (renderer/Stacks.h), which reads them on every draw.
#pragma once

#include <atomic>
#include <cstdint>

// 1 when the frame starts in full screen, 0 when windowed; FormCreate copies it.
extern int32_t StartFullScreen;

// The game clock's values (Clock.h), all wrapping modulo 2^32; worker threads read them too.
extern std::atomic<uint32_t> BaseTick;         // the tick count at game time 0
extern std::atomic<uint32_t> LoadingStartTick; // after a loading phase's first call; 0 if none
extern std::atomic<uint32_t> EpochOffset;      // the local wall time of the first reading
extern std::atomic<uint32_t> WallClockMs;      // refreshed by every reading on the window thread

// AppIdle's measure of the frame rate: frames since the last update of FPS, the time it is
// measured at and the start of the stretch being measured.
extern uint32_t FrameCounter;
extern uint32_t FpsClock;
extern uint32_t FpsWindowStart;
extern double FPS;

// Puts every value above back to 0, then the renderer's and those below it
// (ResetRendererState).
void ResetHostState();
