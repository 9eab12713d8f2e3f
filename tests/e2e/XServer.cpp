/*
 * Runs a private Xvfb, optionally with openbox on it, and inspects or drives the windows there
 * through Xlib and xdotool. The HeadlessX object owns both child processes and the display
 * connection; the free functions work on that connection or on the display's name. Window lookups
 * walk the tree from the root each time and keep no handles, so a window that appears, moves or
 * vanishes is simply seen on the next poll.
 */
#include "XServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Waiting after the signal reaps the child. Resetting to -1 makes a second call do nothing, and
// the check keeps kill from getting 0 or -1, which address whole groups of processes.
void EndChild(pid_t& pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

// A property of a window as bytes; empty when it has none.
std::string Property(::Display* display, ::Window window, const char* name, Atom type) {
    Atom actual;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string bytes;
    // The length 1024 counts 32-bit units, so at most 4096 bytes of property data are fetched. A
    // property of another type returns no items and so reads as empty.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type,
                           &actual, &format, &count, &after, &data) == Success &&
        data) {
        // Xlib hands 32-bit items over as longs.
        bytes.assign(reinterpret_cast<char*>(data),
                     count * (format == 32 ? sizeof(long) : size_t(format / 8)));
        XFree(data);
    }
    return bytes;
}

bool OfAProgram(::Display* display, ::Window window) {
    return !Property(display, window, "_NET_WM_PID", XA_CARDINAL).empty();
}

std::string Title(::Display* display, ::Window window) {
    return Property(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False));
}

// The first viewable window of a program with the title, searched below `window`. A titled
// window is taken by its title alone: boxes from a process of their own may not name one.
bool Find(::Display* display, ::Window window, const std::string& title, ::Window* found) {
    XWindowAttributes a;
    // An empty title equals that of every window lacking _NET_WM_NAME, so an untitled match must
    // also carry a process id.
    if (XGetWindowAttributes(display, window, &a) && a.map_state == IsViewable &&
        (!title.empty() || OfAProgram(display, window)) && Title(display, window) == title) {
        *found = window;
        return true;
    }
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    bool hit = false;
    // XQueryTree lists children from bottom to top; counting down tries the topmost window first.
    if (XQueryTree(display, window, &root, &parent, &children, &count))
        for (unsigned i = count; i-- > 0 && !hit;) hit = Find(display, children[i], title, found);
    if (children) XFree(children);
    return hit;
}

} // namespace

HeadlessX::HeadlessX() {
    // A failed Start has already ended its server and cleared the name, so the next attempt begins
    // afresh. After three failures display_ stays null, which callers must check.
    for (int attempt = 0; attempt < 3 && !display_; ++attempt) Start();
    // A window can go between listing and asking; Xlib would end the process.
    if (display_) XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
}

HeadlessX::~HeadlessX() {
    // The window manager and this connection are both clients of the server, so they go before it:
    // Xlib ends the process when it finds its connection broken.
    EndChild(windowManager_);
    if (display_) XCloseDisplay(display_);
    Stop();
}

void HeadlessX::Start() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        std::string screen =
            std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
        // With -displayfd the server picks a free display number itself and writes it to the pipe
        // once it is ready.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's write end closed, a child that dies early closes the pipe, and poll
    // returns at once instead of waiting the full ten seconds.
    close(fds[1]);
    pollfd ready{fds[0], POLLIN, 0};
    char number[16] = {};
    // Reading at most 15 bytes leaves a terminating zero, and atoi stops at the newline: "99\n"
    // becomes ":99".
    if (pid_ > 0 && poll(&ready, 1, 10000) == 1 && read(fds[0], number, 15) > 0)
        name_ = ":" + std::to_string(std::atoi(number));
    close(fds[0]);
    if (!name_.empty()) display_ = XOpenDisplay(name_.c_str());
    if (!display_) Stop();
}

void HeadlessX::Stop() {
    EndChild(pid_);
    name_.clear();
}

bool HeadlessX::StartWindowManager() {
    if (!display_ || !Installed("openbox")) return false;
    windowManager_ = fork();
    if (windowManager_ == 0) {
        setenv("DISPLAY", name_.c_str(), 1);
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    // A managing window manager names its check window on the root.
    for (int i = 0; i < 250 && windowManager_ > 0; ++i) {
        // Polled every 20 ms up to 250 times, about five seconds, before openbox is given up and
        // ended.
        if (!Property(display_, DefaultRootWindow(display_), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW)
                 .empty())
            return LearnFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EndChild(windowManager_);
    return false;
}

// The frame extents that the window manager gives a window the test maps. A window mapped
// while the manager is still starting can go unmanaged: then another one is tried.
bool HeadlessX::LearnFrame() {
    std::string extents;
    // Each probe gets 25 waits of 20 ms, half a second, before a fresh one replaces it. Four longs
    // are needed, 32 bytes where a long has eight.
    for (int attempt = 0; attempt < 10 && extents.size() < 4 * sizeof(long); ++attempt) {
        ::Window probe =
            XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 100, 100, 0, 0, 0);
        XMapWindow(display_, probe);
        // Sends the buffered map request and waits until the server has processed it, so the
        // polling below starts from a mapped request.
        XSync(display_, False);
        for (int i = 0; i < 25 && extents.size() < 4 * sizeof(long); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            extents = Property(display_, probe, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        }
        XDestroyWindow(display_, probe);
        XSync(display_, False);
    }
    if (extents.size() < 4 * sizeof(long)) return false;
    const long* values = reinterpret_cast<const long*>(extents.data()); // left, right, top, bottom
    // Only the left and top extents shift the client area from the frame's corner: extents of 1,
    // 1, 20, 5 give 1 and 20.
    frameLeft_ = int(values[0]);
    frameTop_ = int(values[2]);
    return true;
}

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << b.width << "x" << b.height << "+" << b.x << "+" << b.y;
}

Box ProgramWindow(::Display* display, const std::string& title) {
    ::Window root = DefaultRootWindow(display), window, child;
    XWindowAttributes a;
    Box box;
    // The window's own x and y are relative to its parent, which may be the manager's frame, so
    // its origin is translated to the root. If a step fails, width and height stay 0.
    if (Find(display, root, title, &window) && XGetWindowAttributes(display, window, &a) &&
        XTranslateCoordinates(display, window, root, 0, 0, &box.x, &box.y, &child)) {
        box.width = a.width;
        box.height = a.height;
    }
    return box;
}

// The focus must be on the found window itself; focus on one of its children does not count.
bool HasFocus(::Display* display, const std::string& title) {
    ::Window window, focus;
    int revert;
    return Find(display, DefaultRootWindow(display), title, &window) &&
           XGetInputFocus(display, &focus, &revert) && focus == window;
}

// Polls for about five seconds. `seen` keeps the last box found, so a failing test can print where
// the window really was.
bool WindowBecomes(::Display* display, const Box& expected, Box* seen) {
    for (int i = 0; i < 250; ++i) {
        if ((*seen = ProgramWindow(display)) == expected) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Reads the root window, so everything visible on the screen counts. The mask drops bits above the
// 24 of colour; 0 also stands for a failed capture.
int WhitePixels(::Display* display) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, kScreenWidth,
                              kScreenHeight, AllPlanes, ZPixmap);
    if (!image) return 0;
    int white = 0;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if ((XGetPixel(image, x, y) & 0xFFFFFF) == 0xFFFFFF) ++white;
    XDestroyImage(image);
    return white;
}

// The arguments pass through a shell, which splits them into words. DISPLAY is set for this one
// command, leaving the test's own environment unchanged.
bool Xdotool(const std::string& display, const std::string& arguments) {
    std::string command = "DISPLAY=" + display + " xdotool " + arguments;
    return std::system(command.c_str()) == 0;
}

// Moving and clicking share one xdotool call, so the pointer is placed before button 1 is pressed;
// x and y are screen coordinates.
bool Click(const std::string& display, int x, int y) {
    return Xdotool(display,
                   "mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

// `command -v` is built into the shell and succeeds when the name resolves, without starting the
// tool.
bool Installed(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null").c_str()) == 0;
}
