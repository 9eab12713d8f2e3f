// The window mode, full screen or windowed, is one value. The host holds it as
// `FullScreenMode` (1 or 0), its renderer as `FullScreen` and the frame as `m_bWindowed`; each
// of these fields is a view of the host's value, so that none of them can disagree with
// another. A view made from another view shares its value; one made from a plain value (a
// renderer or a host on its own, in tests) starts a value of its own. Assigning to a view
// writes the value.
#pragma once

#include <cstdint>
#include <memory>

class TWindowMode {
protected:
    explicit TWindowMode(bool fullScreen) : fullScreen_(std::make_shared<bool>(fullScreen)) {}
    TWindowMode(const TWindowMode&) = default;
    TWindowMode& operator=(const TWindowMode&) = delete;

    bool FullScreen() const { return *fullScreen_; }
    void SetFullScreen(bool fullScreen) { *fullScreen_ = fullScreen; }

private:
    std::shared_ptr<bool> fullScreen_;
};

// True in full screen.
class TFullScreenFlag : public TWindowMode {
public:
    TFullScreenFlag(bool fullScreen = false) : TWindowMode(fullScreen) {}
    TFullScreenFlag(const TWindowMode& mode) : TWindowMode(mode) {}
    TFullScreenFlag(const TFullScreenFlag& mode) = default;
    operator bool() const { return FullScreen(); }
    TFullScreenFlag& operator=(bool fullScreen) {
        SetFullScreen(fullScreen);
        return *this;
    }
    TFullScreenFlag& operator=(const TFullScreenFlag& other) { return *this = bool(other); }
};

// 1 in full screen, 0 windowed.
class TFullScreenMode : public TWindowMode {
public:
    TFullScreenMode(int32_t mode = 0) : TWindowMode(mode != 0) {}
    TFullScreenMode(const TFullScreenMode& mode) = default;
    operator int32_t() const { return FullScreen() ? 1 : 0; }
    TFullScreenMode& operator=(int32_t mode) {
        SetFullScreen(mode != 0);
        return *this;
    }
    TFullScreenMode& operator=(const TFullScreenMode& other) { return *this = int32_t(other); }
};

// True windowed.
class TWindowedFlag : public TWindowMode {
public:
    TWindowedFlag(const TWindowMode& mode) : TWindowMode(mode) {}
    TWindowedFlag(const TWindowedFlag& mode) = default;
    operator bool() const { return !FullScreen(); }
    TWindowedFlag& operator=(bool windowed) {
        SetFullScreen(!windowed);
        return *this;
    }
    TWindowedFlag& operator=(const TWindowedFlag& other) { return *this = bool(other); }
};
