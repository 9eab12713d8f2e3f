// Windows and their messages, the message queue, message boxes, the clipboard, screen
// metrics and tick counts, shaped like the calls the frame and the host make and backed by
// SDL2, and the way out (Halt.h). Message numbers, parameter packing and result codes are the
// ones the window procedure reads.
#pragma once

#include "platform/win/Halt.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct SDL_Window;

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using BOOL = int32_t;
using HANDLE = void*;
constexpr BOOL FALSE = 0, TRUE = 1;
using UINT = uint32_t;
using WPARAM = uint32_t;
using LPARAM = int32_t;
using LRESULT = int32_t;
using HRESULT = int32_t;
using HWND = struct WindowObject*;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
inline bool FAILED(HRESULT hr) {
    return hr < 0;
}
inline bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}

struct RECT {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const RECT&) const = default;
};
struct POINT {
    int32_t x = 0, y = 0;
};

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // The modifier keys held when a key message was made: TranslateMessage reads the keys as
    // they were then, not as they are when the message is taken.
    uint16_t keyMods = 0;
};

inline uint32_t LOWORD(uint32_t v) {
    return v & 0xFFFF;
}
inline uint32_t HIWORD(uint32_t v) {
    return (v >> 16) & 0xFFFF;
}
inline LPARAM MAKELPARAM(uint32_t low, uint32_t high) {
    return LPARAM((low & 0xFFFF) | (high << 16));
}

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSEHWHEEL = 0x020E;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_POWERBROADCAST = 0x0218;
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_USER = 0x0400;

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
constexpr WPARAM SIZE_MAXHIDE = 4;

// WM_ACTIVATE states (low word).
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;

// Button and key flags of mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr int WHEEL_DELTA = 120;

// Key message flags (high word of lParam): Alt is held.
constexpr uint32_t KF_ALTDOWN = 0x2000;

// Virtual keys.
constexpr uint32_t VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17,
                   VK_MENU = 18, VK_PAUSE = 19, VK_CAPITAL = 20, VK_ESCAPE = 27, VK_SPACE = 32,
                   VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38,
                   VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46, VK_F1 = 112,
                   VK_F4 = 115, VK_F10 = 121;

// System commands.
constexpr WPARAM SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_MAXIMIZE = 0xF030, SC_CLOSE = 0xF060,
                 SC_KEYMENU = 0xF100, SC_MONITORPOWER = 0xF170;

// Hit-test result.
constexpr LRESULT HTCLIENT = 1;

// Window styles.
constexpr uint32_t WS_POPUP = 0x80000000u, WS_VISIBLE = 0x10000000u, WS_CAPTION = 0x00C00000u,
                   WS_SYSMENU = 0x00080000u, WS_THICKFRAME = 0x00040000u,
                   WS_MINIMIZEBOX = 0x00020000u, WS_MAXIMIZEBOX = 0x00010000u;
constexpr int GWL_STYLE = -16;
constexpr int CW_USEDEFAULT = int(0x80000000u);

// SetWindowPos.
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(intptr_t(-1));
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(intptr_t(-2));
constexpr UINT SWP_NOSIZE = 0x0001, SWP_NOMOVE = 0x0002, SWP_NOZORDER = 0x0004,
               SWP_FRAMECHANGED = 0x0020, SWP_SHOWWINDOW = 0x0040;

// Screen metrics.
constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1;

// Message boxes.
constexpr UINT MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_RETRYCANCEL = 0x5, MB_ICONERROR = 0x10,
               MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1, IDCANCEL = 2, IDRETRY = 4;

// The window class: a name and its procedure.
bool RegisterClass(const std::string& className, WNDPROC proc);

// Creates a window of a registered class with the outer size given (CW_USEDEFAULT for the
// position lets the platform choose). A window without WS_VISIBLE is created hidden. Its
// OpenGL context is created with it and lives until the process ends; WM_CREATE and the
// first WM_SIZE reach the procedure before the call returns.
HWND CreateWindow(const std::string& className, const std::string& title, uint32_t style, int x,
                  int y, int width, int height);
bool DestroyWindow(HWND window); // hides it; the window and its context stay for the process
bool IsWindow(HWND window);      // created and not destroyed
// SW_HIDE or SW_SHOW; false for no window.
constexpr int SW_HIDE = 0, SW_SHOW = 5;
bool ShowWindow(HWND window, int command);
bool SetWindowText(HWND window, const std::string& title); // title in the system code page
bool SetWindowTextW(HWND window, std::u16string_view title);
uint32_t GetWindowLong(HWND window, int index);
uint32_t SetWindowLong(HWND window, int index, uint32_t value);
bool GetWindowRect(HWND window, RECT* rect); // outer rectangle, screen coordinates
bool GetClientRect(HWND window, RECT* rect); // (0, 0, client width, client height)
bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// Grows a client rectangle to the outer rectangle of a window of that style.
bool AdjustWindowRect(RECT* rect, uint32_t style, bool menu);

SDL_Window* SdlWindowOf(HWND window);
void* GlContextOf(HWND window); // SDL_GLContext; null when the context could not be made

// The window thread's message queue.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam); // any thread
void PostQuitMessage(int exitCode);
bool PeekMessage(MSG* msg, bool remove);
bool GetMessage(MSG* msg);            // waits; false when the message taken is WM_QUIT
bool WaitMessage(uint32_t timeoutMs); // true when a message is waiting
bool TranslateMessage(const MSG* msg);
// A message posted to no window (a thread message) goes to the handler registered for its
// number; register on the window thread.
LRESULT DispatchMessage(const MSG* msg);
void SetThreadMessageHandler(UINT message, std::function<void(WPARAM, LPARAM)> handler);

// Screen.
int GetSystemMetrics(int index);
// The desktop's logical density. Linux desktops scale in the compositor, so the unscaled 96
// is what the program sees.
int ScreenPixelsPerInch();
bool GetWorkArea(RECT* rect);    // the primary screen less the taskbar
bool GetTaskbarRect(RECT* rect); // the band of the primary screen outside the work area

// Message boxes, with the text and caption in UTF-8 (MessageBoxUtf8) or in the system code
// page. The box's buttons choose by their underlined letter ("&Retry"), Return and Escape too.
// With the environment variable GAME_MESSAGEBOX_ANSWERS set (a comma list of "ok", "cancel",
// "retry"; the last one repeats) boxes are answered from it; then, and when no box can be
// shown, the caption and text go to standard error.
int MessageBoxUtf8(HWND window, const std::string& text, const std::string& caption, UINT type);
int MessageBox(HWND window, const std::string& text, const std::string& caption, UINT type);

// The clipboard's text in the system code page; empty when it holds none.
std::string GetClipboardText();

// The cursor: a show count as the platform keeps it (shown while it is 0 or more), and the
// cursor's screen position.
int ShowCursor(bool show);
// The stock cursors the scripts can pick, and the one shown last (none before video starts),
// which tests read since a headless display shows no cursor.
enum class TStockCursor { Arrow, Hand, UpArrow, Help, AppStarting };
void SetStockCursor(TStockCursor cursor);
std::optional<TStockCursor> ShownCursor();
bool GetCursorPos(POINT* point);

// Tick counts.
uint32_t GetTickCount();
bool QueryPerformanceFrequency(int64_t* frequency);
bool QueryPerformanceCounter(int64_t* counter);
uint32_t timeGetTime();
// Tests replace the tick source; an empty function restores the clock.
void SetTickSource(std::function<uint32_t()> source);

// Frame pacing: a device notes each present; the loop asks whether a pass presented, so that
// a pass that drew nothing waits for messages instead of spinning.
void NotePresented();
bool TakePresented();
