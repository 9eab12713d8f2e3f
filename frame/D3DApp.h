// The frame object: the render window, the message loop, the device test before every frame
// step and the pause nesting. It carries every event into the host object.
#pragma once

#include "core/WindowMode.h"
#include "host/HostFrame.h"
#include "platform/win/Win.h"

#include <string>

class TMainForm;

class CD3DApplication : public THostFrame {
public:
    CD3DApplication();                             // creates the host object and links the two
    explicit CD3DApplication(TMainForm* MainForm); // links an existing host object
    virtual ~CD3DApplication();

    bool m_bActive = false;
    bool m_bReady = false;
    bool m_bFrameMoving = true;
    TWindowedFlag m_bWindowed; // a view of the host's FullScreenMode
    bool m_bSoundPausedByLostDevice = false;
    bool m_bNoDeviceWarned = false; // since the last step with a device
    TMainForm* m_MainForm = nullptr;
    HWND m_hWnd = nullptr;
    uint32_t m_dwWindowStyle = 0;
    RECT m_rcWindowBounds;
    RECT m_rcWindowClient;
    std::string m_strWindowTitle = "D3D8 Application";
    uint32_t m_dwCreationWidth = 800;
    uint32_t m_dwCreationHeight = 600;
    bool m_bClipCursorWhenFullscreen = true;

    virtual HRESULT AdjustWindowForChange();
    virtual HRESULT OneTimeSceneInit();
    virtual HRESULT Render();
    virtual HRESULT FinalCleanup();
    virtual HRESULT Create_(void* Instance, int32_t Width, int32_t Height);
    virtual int32_t Run();
    virtual LRESULT MsgProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam);
    virtual void Pause(bool Pausing);

    HRESULT Render3DEnvironment();
    HRESULT Cleanup3DEnvironment();
    void PlaceWindow();
    void ToggleWindowMode() override;

    HWND Window() const override;
    RECT WindowBounds() const override;

private:
    void Link(TMainForm* MainForm);
    void ExitSizeMove();
    void Close();
};

// The one frame object, read by the window procedure.
extern CD3DApplication* g_pD3DApp;
// Nesting count of Pause around the platform's modal loops.
extern uint32_t PauseCount;

LRESULT WndProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam);

// The name of a device result code that the frame logs, or nullptr.
const char* DeviceErrorName(HRESULT Code);
