/*
 * Replaces the shared stacks with fresh ones, then resets core's state.
 */
#include "renderer/ProcessState.h"

#include "core/ProcessState.h"
#include "renderer/Stacks.h"

void ResetRendererState() {
    Stacks = TStacks();
    ResetCoreState();
}
