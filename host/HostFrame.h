// What the host asks of the frame that runs it; the frame implements it, so the host needs
// nothing of the frame's own headers.
#pragma once

#include "platform/win/Win.h"

class THostFrame {
public:
    virtual HWND Window() const = 0;
    virtual RECT WindowBounds() const = 0;
    // The window-mode switch: the host's mode change, then the window's style and place.
    virtual void ToggleWindowMode() = 0;

protected:
    ~THostFrame() = default;
};
