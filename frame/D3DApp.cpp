#include "frame/D3DApp.h"

#include "core/KelLogEngine.h"
#include "frame/DXUtil.h"
#include "host/ProcessState.h"
#include "host/main.h"
#include "platform/audio/Bass.h"
#include "platform/fs/Path.h"
#include "renderer/KelTextureEngine3D.h"

CD3DApplication* g_pD3DApp = nullptr;
uint32_t PauseCount = 0;

namespace {

constexpr uint32_t kWindowStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr uint32_t kFullScreenStyle = WS_POPUP | WS_VISIBLE;
// What a captioned frame adds to the windowed back-buffer size.
constexpr int kFrameWidth = 6, kFrameHeight = 32;
// The fixed window used when the screen less the taskbar is not taller than the game.
constexpr int kFixedWidth = 800, kFixedHeight = 600;

const char* const kSurveyFile = "survey.url";

// Placements are worked out in 64 bits and kept as the 32-bit values a window takes: sizes
// the scripts give near the limits wrap as 32-bit sums do, and nothing overflows.
int32_t Sum32(int64_t a, int64_t b) {
    return int32_t(a + b);
}
// Where a span of `size` starts when centred on `screen`; a larger span starts before 0.
int32_t Centred(int64_t screen, int64_t size) {
    return int32_t((screen - size) / 2);
}

} // namespace

const char* DeviceErrorName(HRESULT Code) {
    switch (uint32_t(Code)) {
    case 0x88760866u: return "D3DERR_NOTFOUND";
    case 0x88760867u: return "D3DERR_MOREDATA";
    case 0x88760868u: return "D3DERR_DEVICELOST";
    case 0x88760869u: return "D3DERR_DEVICENOTRESET";
    case 0x8876086Au: return "D3DERR_NOTAVAILABLE";
    case 0x8876017Cu: return "D3DERR_OUTOFVIDEOMEMORY";
    case 0x8876086Bu: return "D3DERR_INVALIDDEVICE";
    case 0x8876086Cu: return "D3DERR_INVALIDCALL";
    case 0x8876086Du: return "D3DERR_DRIVERINVALIDCALL";
    case 0x8876021Cu: return "D3DERR_WASSTILLDRAWING";
    default: return nullptr;
    }
}

LRESULT WndProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam) {
    return g_pD3DApp ? g_pD3DApp->MsgProc(Window, Message, wParam, lParam)
                     : DefWindowProc(Window, Message, wParam, lParam);
}

CD3DApplication::CD3DApplication() : CD3DApplication(new TMainForm()) {}

CD3DApplication::CD3DApplication(TMainForm* MainForm) : m_bWindowed(MainForm->FullScreenMode) {
    g_pD3DApp = this;
    Link(MainForm);
}

CD3DApplication::~CD3DApplication() {
    if (g_pD3DApp == this) g_pD3DApp = nullptr;
}

void CD3DApplication::Link(TMainForm* MainForm) {
    m_MainForm = MainForm;
    m_MainForm->Frame = this;
}

HRESULT CD3DApplication::OneTimeSceneInit() {
    return S_OK;
}
HRESULT CD3DApplication::Render() {
    return S_OK;
}
HRESULT CD3DApplication::FinalCleanup() {
    return S_OK;
}

HRESULT CD3DApplication::Create_(void*, int32_t Width, int32_t Height) {
    RegisterClass("D3D Window", WndProc);

    // The outer size assumes a menu bar, which the window does not have; the placement
    // below gives the final size.
    RECT rect{0, 0, int32_t(m_dwCreationWidth), int32_t(m_dwCreationHeight)};
    AdjustWindowRect(&rect, kWindowStyle, true);
    m_hWnd = CreateWindow("D3D Window", m_strWindowTitle, kWindowStyle, CW_USEDEFAULT,
                          CW_USEDEFAULT, rect.right - rect.left, rect.bottom - rect.top);
    // The creation goes on without a window, as it does on any platform result.
    if (!m_hWnd) LogEngine->AddError("CD3DApplication.Create_ the window cannot be created");
    SetWindowText(m_hWnd, m_strWindowTitle);

    m_dwWindowStyle = GetWindowLong(m_hWnd, GWL_STYLE);
    GetWindowRect(m_hWnd, &m_rcWindowBounds);
    GetClientRect(m_hWnd, &m_rcWindowClient);

    DXUtil_Timer(TIMER_START);
    OneTimeSceneInit();

    m_MainForm->WindowHandle = m_hWnd;
    StartFullScreen = m_bWindowed ? 0 : 1;
    m_MainForm->FormCreate(this);
    m_MainForm->OverrideWidth = Width;
    m_MainForm->OverrideHeight = Height;
    m_MainForm->CreateResources_Testing();

    PlaceWindow();
    AdjustWindowForChange();
    m_bReady = true;
    LogEngine->AddHint("CD3DApplication.Create_ m_bReady:= True");
    return S_OK;
}

int32_t CD3DApplication::Run() {
    MSG msg;
    PeekMessage(&msg, false);
    while (msg.message != WM_QUIT) {
        bool taken = m_bActive ? PeekMessage(&msg, true) : (GetMessage(&msg), true);
        if (taken) {
            if (msg.message == WM_QUIT) break;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            continue;
        }
        if (m_bReady) Render3DEnvironment();
        // A pass that presented nothing (no device, paused) waits for the next message
        // instead of spinning; a presented frame was paced by the display.
        if (!TakePresented()) WaitMessage(10);
    }
    return int32_t(msg.wParam);
}

HRESULT CD3DApplication::Render3DEnvironment() {
    TKelSurfaceEngine3D* engine = m_MainForm->SurfaceEngine.get();
    if (!engine || !engine->g_pd3dDevice) {
        // The scripts set no mode, or no device could take it: say so once, not per pass.
        if (!m_bNoDeviceWarned)
            LogEngine->AddWarning("CD3DApplication.Render3DEnvironment no device, nothing can "
                                  "be drawn");
        m_bNoDeviceWarned = true;
        return S_OK;
    }
    m_bNoDeviceWarned = false;

    HRESULT hr = engine->g_pd3dDevice->TestCooperativeLevel();
    if (FAILED(hr)) {
        if (const char* name = DeviceErrorName(hr)) LogEngine->AddError(name);
        if (hr == D3DERR_DEVICELOST) {
            BASS_Pause();
            m_bSoundPausedByLostDevice = true;
            return S_OK;
        }
        bool windowed = false;
        if (engine->InitD3D(m_MainForm->WindowHandle, engine->RequestedWidth,
                            engine->RequestedHeight, windowed) != S_OK)
            return 1;
        m_MainForm->Call_A_ChangeResolution();
        // The scripts may have replaced the renderer in that call.
        if (TKelSurfaceEngine3D* current = m_MainForm->SurfaceEngine.get())
            current->SetDeviceParams(current->GameWidth, current->GameHeight);
        AdjustWindowForChange();
        return S_OK;
    }
    if (m_bSoundPausedByLostDevice) {
        m_bSoundPausedByLostDevice = false;
        BASS_Start();
    }
    return Render();
}

void CD3DApplication::Pause(bool Pausing) {
    PauseCount += Pausing ? 1u : uint32_t(-1);
    m_bReady = PauseCount == 0;
    if (Pausing && PauseCount == 1 && m_bFrameMoving) DXUtil_Timer(TIMER_STOP);
    if (PauseCount == 0 && m_bFrameMoving) DXUtil_Timer(TIMER_START);
}

HRESULT CD3DApplication::Cleanup3DEnvironment() {
    m_bActive = false;
    m_bReady = false;
    return FinalCleanup();
}

LRESULT CD3DApplication::MsgProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam) {
    switch (Message) {
    case WM_SIZE: m_bActive = !(wParam == SIZE_MINIMIZED || wParam == SIZE_MAXHIDE); break;
    case WM_CLOSE: Close(); return 0;
    case WM_SETCURSOR:
        // In full screen the cursor the scripts chose stays: no class cursor is set.
        if (m_bActive && m_bReady && !m_bWindowed) return TRUE;
        break;
    case WM_NCHITTEST:
        if (!m_bWindowed) return HTCLIENT;
        break;
    case WM_SYSCOMMAND:
        if (!m_bWindowed && (wParam == SC_SIZE || wParam == SC_MOVE || wParam == SC_MAXIMIZE ||
                             wParam == SC_KEYMENU || wParam == SC_MONITORPOWER))
            return 1;
        break;
    case WM_ENTERMENULOOP:
    case WM_ENTERSIZEMOVE: Pause(true); break;
    case WM_EXITMENULOOP: Pause(false); break;
    case WM_POWERBROADCAST:
        if (wParam == 0 || wParam == 7) return 1;
        break;
    case WM_EXITSIZEMOVE:
        Pause(false);
        ExitSizeMove();
        break;
    default: break;
    }
    return DefWindowProc(Window, Message, wParam, lParam);
}

void CD3DApplication::ExitSizeMove() {
    if (!m_bActive || !m_bWindowed) return;
    RECT oldClient = m_rcWindowClient;
    GetWindowRect(m_hWnd, &m_rcWindowBounds);
    GetClientRect(m_hWnd, &m_rcWindowClient);
    if (oldClient.right - oldClient.left != m_rcWindowClient.right - m_rcWindowClient.left ||
        oldClient.bottom - oldClient.top != m_rcWindowClient.bottom - m_rcWindowClient.top) {
        // The resize step has nothing of its own to resize: the frame is ready again at once.
        m_bReady = true;
    }
}

void CD3DApplication::Close() {
    if (!m_MainForm->SurveyOpened && fsys::FileExists(kSurveyFile)) {
        m_MainForm->OpenUrlByString(kSurveyFile);
        m_MainForm->SurveyOpened = true;
    }
    Cleanup3DEnvironment();
    DestroyWindow(m_hWnd);
    PostQuitMessage(0);
}

HRESULT CD3DApplication::AdjustWindowForChange() {
    SetWindowLong(m_hWnd, GWL_STYLE, m_bWindowed ? m_dwWindowStyle : kFullScreenStyle);
    return S_OK;
}

void CD3DApplication::PlaceWindow() {
    int32_t screenWidth = GetSystemMetrics(SM_CXSCREEN),
            screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int32_t taskbarHeight = m_MainForm->TaskbarRect.bottom - m_MainForm->TaskbarRect.top;
    TKelSurfaceEngine3D* engine = m_MainForm->SurfaceEngine.get();
    int32_t windowedWidth = engine ? engine->WindowedWidth : 0;
    int32_t windowedHeight = engine ? engine->WindowedHeight : 0;
    int32_t backWidth = engine ? engine->ScreenWidth : 0,
            backHeight = engine ? engine->ScreenHeight : 0;

    if (!m_bWindowed)
        SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, screenWidth, screenHeight, SWP_FRAMECHANGED);
    else if (screenHeight - taskbarHeight > windowedHeight)
        SetWindowPos(m_hWnd, HWND_NOTOPMOST, Centred(screenWidth, backWidth),
                     Centred(screenHeight, backHeight), Sum32(windowedWidth, kFrameWidth),
                     Sum32(windowedHeight, kFrameHeight), SWP_FRAMECHANGED);
    else
        SetWindowPos(m_hWnd, HWND_NOTOPMOST, Centred(screenWidth, kFixedWidth), 0, kFixedWidth,
                     kFixedHeight, SWP_FRAMECHANGED);
}

void CD3DApplication::ToggleWindowMode() {
    // The device is re-created while the window still has its old style and place. The host's
    // change of mode is m_bWindowed's too.
    m_MainForm->ChangeWindowMode();
    AdjustWindowForChange();
    PlaceWindow();
}

HWND CD3DApplication::Window() const {
    return m_hWnd;
}

RECT CD3DApplication::WindowBounds() const {
    return m_rcWindowBounds;
}
