// An X server for the trials that only show on one: Xvfb on a display number of its own, with
// or without a window manager, and what the server knows of the program's windows.
#pragma once

#include <ostream>
#include <string>
#include <sys/types.h>

// Xlib's display, declared as Xlib does: its header's macros would clash with the tests'.
typedef struct _XDisplay Display;

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;

// Xvfb for the lifetime of the object. Servers started at the same moment elsewhere can take
// the number it tried: it tries again.
class HeadlessX {
public:
    HeadlessX();
    ~HeadlessX();
    ::Display* display() const { return display_; }
    const std::string& name() const { return name_; }

    // Starts openbox on the server and waits until it manages windows; false when it cannot.
    bool StartWindowManager();
    // Where the window manager's frame puts the client area of a captioned window, from the
    // frame's top-left; 0, 0 without a window manager.
    int frameLeft() const { return frameLeft_; }
    int frameTop() const { return frameTop_; }

private:
    void Start();
    void Stop();

    bool LearnFrame();

    pid_t pid_ = -1, windowManager_ = -1;
    int frameLeft_ = 0, frameTop_ = 0;
    std::string name_;
    ::Display* display_ = nullptr;
};

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& b);

// The client area, in screen coordinates, of the viewable window of the program titled
// `title` ("" for the game's own, untitled window); empty when there is none.
Box ProgramWindow(::Display* display, const std::string& title = "");

// Whether the program's window titled `title` has the keyboard's focus.
bool HasFocus(::Display* display, const std::string& title);

// Waits, a bounded time, until the window has the box.
bool WindowBecomes(::Display* display, const Box& expected, Box* seen);

// How many pixels of the screen are pure white.
int WhitePixels(::Display* display);

// Runs xdotool on the display with the arguments; true when it succeeds.
bool Xdotool(const std::string& display, const std::string& arguments);
bool Click(const std::string& display, int x, int y);

// Whether a tool can be run.
bool Installed(const char* tool);
