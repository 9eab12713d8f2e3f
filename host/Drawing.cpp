#include "core/KelLogEngine.h"
#include "core/SFunctions.h"
#include "core/Stamps.h"
#include "host/Clock.h"
#include "host/main.h"
#include "renderer/KelTextureEngine3D.h"
#include "renderer/Stacks.h"
#include "script/ScriptArgs.h"
#include "script/StringMemo.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace {

// Only the low 8 bits of a script integer count.
uint8_t Low8(int32_t value) {
    return uint8_t(value & 0xFF);
}

// A script alpha times the groups' alpha, rounded, 8-bit.
uint8_t GroupedAlpha(uint8_t alpha) {
    return Low8(ToInt32(alpha * Stacks.GroupAlpha));
}

// The keys of DrawPicture, the most asked first; any other key is skipped with its value.
enum TPictureKey : int32_t {
    kSrc,
    kX,
    kY,
    kAngle,
    kAlpha,
    kColor,
    kColorPower,
    kOutputMode,
    kScaleX,
    kScaleY,
    kTransX,
    kTransY,
    kFilter,
    kSplash,
    kRect,
    kOtherKey
};
constexpr std::string_view kPictureKeys[] = {
    "src",    "x",      "y",      "angle",  "alpha",  "color",  "colorpower", "outputmode",
    "scalex", "scaley", "transx", "transy", "filter", "splash", "rect"};

// The key of the text at a stack index; "dest", "bump" and unknown keys are kOtherKey.
int32_t PictureKeyAt(lua_State* L, int Index, TStringMemo* Known) {
    const char* text = lua_tolstring(L, Index, nullptr);
    if (!text) return kOtherKey;
    if (Known)
        if (const int32_t* key = Known->Find(text, 0)) return *key;
    int32_t key = 0;
    while (key < kOtherKey && !EqualsAsciiLower(text, kPictureKeys[key])) ++key;
    if (Known) Known->Store(Index, text, key, 0);
    return key;
}

// The arguments of DrawPicture: key and value pairs, "rect" taking four values.
struct TPictureArgs {
    const char* Name = nullptr; // the script's string, which stays on the stack
    int NameIndex = 0;
    double X = 0, Y = 0;
    uint8_t Alpha = 255;
    int32_t Color = 16777215;
    uint8_t ColorPower = 0, OutputMode = 0;
    double Angle = 0; // radians
    double ScaleX = 1, ScaleY = 1;
    double PivotX = -1, PivotY = -1;
    bool Filter = false, Splash = false;
    bool HasRect = false;
    double Rect[4]; // read only with HasRect
};

TPictureArgs ReadPictureArgs(lua_State* L, TStringMemo* Keys) {
    TPictureArgs a;
    const TCallArgs args(L);
    for (int p = 1; p <= args.Count; p += 2) {
        const int v = p + 1;
        switch (PictureKeyAt(L, p, Keys)) {
        case kSrc:
            a.Name = v <= args.Count ? lua_tolstring(L, v, nullptr) : nullptr;
            a.NameIndex = v;
            break;
        case kX: a.X = args.Number(v); break;
        case kY: a.Y = args.Number(v); break;
        case kAngle: a.Angle = args.Number(v); break;
        case kAlpha: a.Alpha = Low8(args.Int(v)); break;
        case kColor: a.Color = args.Int(v); break;
        case kColorPower: a.ColorPower = Low8(args.Int(v)); break;
        case kOutputMode: a.OutputMode = Low8(args.Int(v)); break;
        case kScaleX: a.ScaleX = args.Number(v); break;
        case kScaleY: a.ScaleY = args.Number(v); break;
        case kTransX: a.PivotX = args.Number(v); break;
        case kTransY: a.PivotY = args.Number(v); break;
        case kFilter: a.Filter = args.Bool(v); break;
        case kSplash: a.Splash = args.Bool(v); break;
        case kRect:
            a.HasRect = true;
            for (int k = 0; k < 4; ++k) a.Rect[k] = args.Number(v + k);
            p += 3; // "rect" takes five positions
            break;
        }
    }
    return a;
}

// The colour of four fractions limited to 0..1, as 0xAARRGGBB.
uint32_t ColorOfFractions(double r, double g, double b, double a) {
    auto byte = [](double f) { return uint32_t(std::clamp(f, 0.0, 1.0) * 255 + 0.5); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

} // namespace

std::string_view TMainForm::DrawnName(std::string_view Picture) const {
    // Without duplicates the renderer's lookup of the name is the only one.
    if (!AnyCopiedSurface()) return Picture;
    int32_t e = IndexOfSurface(std::string(Picture));
    if (e == -1 || TexSurfaces[size_t(e)].SourceIndex == -1) return Picture;
    return TexSurfaces[size_t(TexSurfaces[size_t(e)].SourceIndex)].Name;
}

uint64_t TMainForm::NamesStamp() {
    TNamesState now{SurfaceEngine->SurfacesStamp(), TableStamp, TexSurfaces.size(),
                    NamesState.Stamp};
    if (now.Surfaces != NamesState.Surfaces || now.Table != NamesState.Table ||
        now.Pictures != NamesState.Pictures) {
        now.Stamp = NewStamp();
        NamesState = now;
    }
    return NamesState.Stamp;
}

int32_t TMainForm::SurfaceToDraw(lua_State* L, int Index, const char* Text) {
    TStringMemo* known = PictureNames && PictureNames->State() == L ? PictureNames.get() : nullptr;
    const uint64_t stamp = known ? NamesStamp() : 0;
    if (known)
        if (const int32_t* surface = known->Find(Text, stamp)) return *surface;
    int32_t surface = SurfaceEngine->FindSurface(std::string(DrawnName(Text)));
    // A missing surface warns at every draw: only those found are remembered.
    if (known && surface != -1) known->Store(Index, Text, surface, stamp);
    return surface;
}

int32_t TMainForm::DrawPicture(lua_State* L) {
    if (FirstPictureTime == 0) {
        FirstPictureTime = GameTickCount();
        LogEngine->AddHint("ShowTitleTime start");
    }
    TPictureArgs a =
        ReadPictureArgs(L, PictureKeys && PictureKeys->State() == L ? PictureKeys.get() : nullptr);
    TKelSurfaceEngine3D* engine = SurfaceEngine.get();
    if (a.Alpha == 0 || !a.Name || !*a.Name || !engine) return 0;

    if (a.ColorPower == 255) a.ColorPower = 254;
    const int32_t surface = SurfaceToDraw(L, a.NameIndex, a.Name);
    // The name of what is drawn, for the splash picture's texture and a missing surface.
    auto name = [&]() -> std::string_view {
        return surface != -1 ? engine->Surfaces[size_t(surface)].Name : DrawnName(a.Name);
    };

    double gx = Stacks.CurrentScaleX, gy = Stacks.CurrentScaleY;
    if (a.Splash) {
        const TTexture* t = engine->TextureAt(engine->FindTexture(std::string(name())));
        // A texture without a size (not loaded) gives no splash scale: no division by 0. The
        // draw still closes the groups, and the renderer reports the texture.
        if (t && t->Width > 0 && t->Height > 0) {
            double tw = t->Width, th = t->Height;
            if (!engine->FullScreen) {
                gx = engine->SplashWidth / tw;
                gy = engine->SplashHeight / th;
            } else if (engine->GameHeight <= 600) {
                gx = 1024 / tw;
                gy = 768 / th;
            } else {
                gx = engine->GameWidth / tw;
                gy = engine->GameHeight / th;
            }
        }
    }
    bool filter = a.Filter || a.ScaleX != 1 || a.ScaleY != 1 || a.Angle != 0;
    if (a.Splash) {
        tGroup splash;
        splash.Name = "splash";
        splash.ScaleX = gx;
        splash.ScaleY = gy;
        splash.CenterX = splash.CenterY = 0;
        Stacks.GroupStack.assign(1, splash);
        Stacks.CurrentGroup = 0;
    }
    const uint8_t alpha = GroupedAlpha(a.Alpha);
    const double angle = a.Angle * 180 / M_PI;
    auto draw = [&](const TFloatRect* clip) {
        if (surface != -1)
            engine->DrawAt(surface, alpha, a.X, a.Y, angle, a.ScaleX, a.ScaleY, a.Color,
                           a.ColorPower, a.OutputMode, clip, Stacks.CurrentOffsetX,
                           Stacks.CurrentOffsetY, gx, gy, a.PivotX, a.PivotY, filter,
                           Stacks.CurrentCenterX, Stacks.CurrentCenterY);
        else
            engine->Draw(std::string(name()), alpha, a.X, a.Y, angle, a.ScaleX, a.ScaleY, a.Color,
                         a.ColorPower, a.OutputMode, clip, Stacks.CurrentOffsetX,
                         Stacks.CurrentOffsetY, gx, gy, a.PivotX, a.PivotY, filter,
                         Stacks.CurrentCenterX, Stacks.CurrentCenterY);
    };
    // The clip's extended precision is made only for a draw that has one.
    if (a.HasRect) {
        const TFloatRect rect{a.Rect[0], a.Rect[1], a.Rect[2], a.Rect[3]};
        draw(&rect);
    } else {
        draw(nullptr);
    }
    if (a.Splash) Stacks.GroupStack.clear();

    if (ShowOverlay) {
        if (const TKelSurface* s = engine->SurfaceAt(surface)) {
            int32_t t = s->TextureIndex;
            if (std::find(DrawnTextures.begin(), DrawnTextures.end(), t) == DrawnTextures.end())
                DrawnTextures.push_back(t);
        }
    }
    return 0;
}

int32_t TMainForm::DrawText(lua_State* L) {
    int count = lua_gettop(L);
    TDrawText text;
    text.Text = ArgString(L, 1);
    text.X = ArgInt(L, 2);
    text.Y = ArgInt(L, 3);
    text.Color = count >= 4 ? ArgInt(L, 4) : 16777215;
    int32_t alpha = count >= 5 ? ArgInt(L, 5) : 255;
    text.R = (text.Color & 255) / 255.0;
    text.G = ((text.Color >> 8) & 255) / 255.0;
    text.B = ((text.Color >> 16) & 255) / 255.0;
    text.A = alpha / 255.0;
    DrawTexts.assign(1, text);
    if (SurfaceEngine)
        SurfaceEngine->OutText(text.Text, SurfaceEngine->Font.get(), text.X, text.Y,
                               ColorOfFractions(text.R, text.G, text.B, text.A));
    return 0;
}

int32_t TMainForm::OutTextXY(lua_State* L) {
    int count = lua_gettop(L);
    std::string text = ArgString(L, 1);
    int32_t x = count >= 2 ? ArgInt(L, 2) : 0, y = count >= 3 ? ArgInt(L, 3) : 0;
    if (SurfaceEngine) SurfaceEngine->OutText(text, SurfaceEngine->Font.get(), x, y, 0xFFFFFFFF);
    return 0;
}

int32_t TMainForm::DrawPoligon(lua_State* L) {
    TPoints points = StrToPoints(ArgString(L, 1));
    int32_t color = lua_gettop(L) >= 2 ? ArgInt(L, 2) : 255;
    if (points.size() < 2 || !SurfaceEngine) return 0;
    // The outline draws opaque: the groups' alpha does not apply.
    for (size_t i = 0; i + 1 < points.size(); ++i)
        SurfaceEngine->DrawLine(255, color, points[i].X, points[i].Y, points[i + 1].X,
                                points[i + 1].Y, false);
    SurfaceEngine->DrawLine(255, color, points.front().X, points.front().Y, points.back().X,
                            points.back().Y, false);
    return 0;
}

int32_t TMainForm::DrawTriangle(lua_State* L) {
    int count = lua_gettop(L);
    double x[3] = {ArgNumber(L, 1), ArgNumber(L, 3), ArgNumber(L, 5)};
    double y[3] = {ArgNumber(L, 2), ArgNumber(L, 4), ArgNumber(L, 6)};
    int32_t color1 = count >= 7 ? ArgInt(L, 7) : 255;
    uint8_t alpha1 = count >= 8 ? Low8(ArgInt(L, 8)) : 255;
    bool filled = count >= 9 && ArgBool(L, 9);
    int32_t color2 = count >= 10 ? ArgInt(L, 10) : color1;
    uint8_t alpha2 = count >= 11 ? Low8(ArgInt(L, 11)) : alpha1;
    int32_t color3 = count >= 12 ? ArgInt(L, 12) : color1;
    uint8_t alpha3 = count >= 13 ? Low8(ArgInt(L, 13)) : alpha1;
    // The texture and its coordinates come only with 20 arguments, the mode with 21; absent
    // ones read as 0 and the empty name.
    bool textured = count >= 20;
    std::string name = textured ? ArgString(L, 14) : "";
    double uv[6] = {};
    for (int k = 0; k < 6 && textured; ++k) uv[k] = ArgNumber(L, 15 + k);
    int32_t mode = count >= 21 ? ArgInt(L, 21) : 0;
    if (SurfaceEngine)
        SurfaceEngine->DrawTriangle(GroupedAlpha(alpha1), color1, x[0], y[0], x[1], y[1], x[2],
                                    y[2], filled, GroupedAlpha(alpha2), GroupedAlpha(alpha3),
                                    color2, color3, name, uv[0], uv[1], uv[2], uv[3], uv[4], uv[5],
                                    mode);
    return 0;
}

int32_t TMainForm::DrawLine(lua_State* L) {
    int count = lua_gettop(L);
    double x1 = ArgNumber(L, 1), y1 = ArgNumber(L, 2), x2 = ArgNumber(L, 3), y2 = ArgNumber(L, 4);
    int32_t color = count >= 5 ? ArgInt(L, 5) : 255;
    uint8_t alpha = count >= 6 ? Low8(ArgInt(L, 6)) : 255;
    bool filled = count >= 7 && ArgBool(L, 7);
    if (SurfaceEngine) SurfaceEngine->DrawLine(GroupedAlpha(alpha), color, x1, y1, x2, y2, filled);
    return 0;
}
