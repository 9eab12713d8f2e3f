#include "host/main.h"

#include "renderer/KelTextureEngine3D.h"
#include "script/MyLua.h"
#include "script/ScriptArgs.h"

#include <cmath>

namespace {

// The fixed window's client size, used when the screen is too low for the windowed size.
constexpr double kFixedClientWidth = 794, kFixedClientHeight = 568;

double Round(double value) {
    return std::nearbyint(value);
}

} // namespace

void TMainForm::GameCoordinates(int32_t X, int32_t Y, double& GameX, double& GameY) const {
    const TKelSurfaceEngine3D* engine = SurfaceEngine.get();
    if (!engine) {
        GameX = X;
        GameY = Y;
        return;
    }
    if (engine->FullScreen) {
        GameX = Round(X * engine->ScreenScaleX);
        GameY = Round(Y * engine->ScreenScaleY);
        return;
    }
    int32_t available = GetSystemMetrics(SM_CYSCREEN) - (TaskbarRect.bottom - TaskbarRect.top);
    double width = kFixedClientWidth, height = kFixedClientHeight;
    if (available > engine->WindowedHeight) {
        width = engine->WindowedWidth;
        height = engine->WindowedHeight;
    }
    // A windowed size of 0 maps nothing: no division by zero.
    GameX = width != 0 ? Round(double(int32_t(uint32_t(engine->ScreenWidth) * uint32_t(X))) / width)
                       : 0;
    GameY = height != 0
                ? Round(double(int32_t(uint32_t(engine->ScreenHeight) * uint32_t(Y))) / height)
                : 0;
}

void TMainForm::FormMouseDown(THostFrame*, int32_t Button, TShiftState, int32_t X, int32_t Y) {
    if (Loading) return;
    double x, y;
    GameCoordinates(X, Y, x, y);
    if (ScriptEngine && Button == 0) ScriptEngine->SendMouseDown(x, y, 0, 0);
}

void TMainForm::FormMouseUp(THostFrame*, int32_t Button, TShiftState, int32_t X, int32_t Y) {
    if (Loading) return;
    double x, y;
    GameCoordinates(X, Y, x, y);
    if (ScriptEngine && Button == 0) ScriptEngine->SendMouseUp(x, y, 0, 0);
}

void TMainForm::FormMouseMove(THostFrame*, TShiftState, int32_t X, int32_t Y) {
    if (!ScriptEngine) return;
    double x, y;
    GameCoordinates(X, Y, x, y);
    ScriptEngine->MouseMove(PrevMouseX, PrevMouseY, x, y, 0, 0, 0, 0);
    PrevMouseX = x;
    PrevMouseY = y;
}

void TMainForm::FormMouseWheel(THostFrame*, TShiftState, int32_t WheelValue, int32_t Y) {
    if (ScriptEngine) ScriptEngine->SendMouseWhell(WheelValue, Y);
}

void TMainForm::FormKeyDown(THostFrame*, uint16_t Key, TShiftState, char16_t Char) {
    if (ScriptEngine) ScriptEngine->SendKeyDown(Key, uint16_t(Char));
    if (!DebugMode) return;
    if (Char == u'F' || Char == u'f') ShowOverlay = !ShowOverlay;
    if (Char == u'G' || Char == u'g') SaveCurrentSurfaces(ScriptEngine ? ScriptEngine->L : nullptr);
}

void TMainForm::FormKeyPress(THostFrame*, char& Key) {
    if (ScriptEngine) ScriptEngine->SendKeyPress(Key);
}

void TMainForm::FormKeyUp(THostFrame*, uint16_t& Key, TShiftState) {
    if (ScriptEngine) ScriptEngine->SendKeyUp(Key);
}

void TMainForm::WOptions_OK_MouseUp_fromCode() {
    if (GetSystemMetrics(SM_CYSCREEN) > 600 && ScriptEngine)
        ScriptEngine->SendEvent("A_WOptions_OK_MouseUp_fromCode", TErrorPolicy::LogAndExit);
}

int32_t TMainForm::SetoffsetXY(lua_State* L) {
    int count = lua_gettop(L);
    if (count >= 1) OffsetX = ArgInt(L, 1);
    if (count >= 2) OffsetY = ArgInt(L, 2);
    return 0;
}

int32_t TMainForm::SetCursor(lua_State* L) {
    std::string name = ArgString(L, 1);
    TStockCursor cursor = TStockCursor::Arrow;
    if (name == "finger" || name == "gears" || name == "hand") cursor = TStockCursor::Hand;
    for (const char* up : {"FR", "FL", "Forward", "Back", "Down", "L", "R", "Up"})
        if (name == up) cursor = TStockCursor::UpArrow;
    if (name == "lupa" || name == "cloud") cursor = TStockCursor::Help;
    if (name == "memoryBack" || name == "memoryReturn") cursor = TStockCursor::AppStarting;
    SetStockCursor(cursor);
    return 0;
}
