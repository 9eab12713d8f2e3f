#include "frame/App.h"

#include "core/Random.h"
#include "host/main.h"
#include "platform/win/CodePage.h"

#include <string>

namespace {

// Keys that reach the host as keys; the same numbers, as typed characters, are dropped.
bool IsEditingKey(uint32_t Code) {
    switch (Code) {
    case VK_BACK:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE: return true;
    default: return false;
    }
}

constexpr char16_t kCtrlV = 22;

int32_t MouseX(LPARAM lParam) {
    return int32_t(LOWORD(uint32_t(lParam)));
}
int32_t MouseY(LPARAM lParam) {
    return int32_t(HIWORD(uint32_t(lParam)));
}

} // namespace

CD3DGame::CD3DGame() {
    SetGameDefaults();
}

CD3DGame::CD3DGame(TMainForm* MainForm) : CD3DApplication(MainForm) {
    SetGameDefaults();
}

void CD3DGame::SetGameDefaults() {
    m_bFrameMoving = true;
    m_bWindowed = false;
    m_bClipCursorWhenFullscreen = false;
}

HRESULT CD3DGame::Create_(void* Instance, int32_t Width, int32_t Height) {
    Randomize();
    m_strWindowTitle.clear();
    return CD3DApplication::Create_(Instance, Width, Height);
}

HRESULT CD3DGame::Render() {
    bool done = false;
    m_MainForm->AppIdle(this, done);
    return S_OK;
}

LRESULT CD3DGame::MsgProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam) {
    TMainForm* host = m_MainForm;
    switch (Message) {
    case WM_ACTIVATE:
        if (HIWORD(wParam) != 0)
            host->Pause();
        else
            host->RePause();
        break;
    case WM_ACTIVATEAPP:
        if (wParam != 0)
            host->RePause();
        else
            host->Pause();
        break;
    case WM_KEYDOWN: KeyDown(LOWORD(wParam)); break;
    case WM_KEYUP:
        if (LOWORD(wParam) == VK_SHIFT) m_bShiftDown = false;
        break;
    case WM_CHAR: Character(uint8_t(wParam & 0xFF)); break;
    case WM_SYSKEYDOWN:
        if (wParam == VK_RETURN) host->WOptions_OK_MouseUp_fromCode();
        break;
    case WM_MOUSEMOVE: host->FormMouseMove(this, 0, MouseX(lParam), MouseY(lParam)); break;
    case WM_LBUTTONDOWN: host->FormMouseDown(this, 0, 0, MouseX(lParam), MouseY(lParam)); break;
    case WM_LBUTTONUP: host->FormMouseUp(this, 0, 0, MouseX(lParam), MouseY(lParam)); break;
    case WM_RBUTTONDOWN: host->FormMouseDown(this, 1, 0, MouseX(lParam), MouseY(lParam)); break;
    case WM_RBUTTONUP: host->FormMouseUp(this, 1, 0, MouseX(lParam), MouseY(lParam)); break;
    case WM_MBUTTONDOWN: host->FormMouseDown(this, 2, 0, MouseX(lParam), MouseY(lParam)); break;
    case WM_MBUTTONUP: host->FormMouseUp(this, 2, 0, MouseX(lParam), MouseY(lParam)); break;
    case WM_MOUSEWHEEL: host->FormMouseWheel(this, 0, int32_t(wParam), MouseY(lParam)); break;
    default: break;
    }
    return CD3DApplication::MsgProc(Window, Message, wParam, lParam);
}

void CD3DGame::KeyDown(uint32_t Key) {
    if (Key == VK_SHIFT) m_bShiftDown = true;
    if (Key == VK_INSERT && m_bShiftDown) {
        Paste();
        return;
    }
    if (IsEditingKey(Key)) m_MainForm->FormKeyDown(this, uint16_t(Key), 0, 0);
}

void CD3DGame::Character(uint8_t Byte) {
    std::u16string units = codepage::ToUtf16(std::string(1, char(Byte)));
    if (units.empty()) return;
    char16_t unit = units[0];
    if (unit == kCtrlV) {
        Paste();
        return;
    }
    if (IsEditingKey(unit)) return;
    m_MainForm->FormKeyDown(this, 0, 0, unit);
}

void CD3DGame::Paste() {
    // Pasted characters are not filtered: a pasted full stop does arrive.
    for (char16_t unit : codepage::ToUtf16(GetClipboardText()))
        m_MainForm->FormKeyDown(this, 0, 0, unit);
}
