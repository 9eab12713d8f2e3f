#include "frame/ProcessState.h"

#include "frame/D3DApp.h"
#include "frame/DXUtil.h"
#include "host/ProcessState.h"

void ResetFrameState() {
    PauseCount = 0;
    DXUtil_Timer(TIMER_RESET);
    ResetHostState();
}
