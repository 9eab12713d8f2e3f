// The game's frame: forwards input and focus changes and the per-frame call to the host.
#pragma once

#include "frame/D3DApp.h"

class CD3DGame : public CD3DApplication {
public:
    CD3DGame();
    explicit CD3DGame(TMainForm* MainForm);

    bool m_bShiftDown = false;

    HRESULT Render() override;
    HRESULT Create_(void* Instance, int32_t Width, int32_t Height) override;
    LRESULT MsgProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam) override;

private:
    void SetGameDefaults();
    void KeyDown(uint32_t Key);
    void Character(uint8_t Byte);
    void Paste();
};
