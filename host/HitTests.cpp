#include "core/KelLogEngine.h"
#include "core/SFunctions.h"
#include "host/main.h"
#include "renderer/KelTextureEngine3D.h"
#include "script/ScriptArgs.h"

#include <algorithm>

bool TMainForm::GetAlphaFromSurf(const std::string& Name, int32_t X, int32_t Y, int32_t Radius,
                                 int32_t Threshold) {
    TKelSurfaceEngine3D* engine = SurfaceEngine.get();
    const TKelSurface* found = engine ? engine->SurfaceAt(engine->FindSurface(Name)) : nullptr;
    if (!found) return false;
    const TKelSurface& surface = *found;
    int64_t w = surface.Width, h = surface.Height, r = Radius, x = X, y = Y;
    if (surface.Rotated) {
        x = w - Y;
        y = X;
    }
    if (x < -r || x > w - 1 + r || y < -r || y > h - 1 + r) return false;
    const TTexture* record = engine->TextureOf(surface);
    IDirect3DTexture9* texture = record ? record->Texture.get() : nullptr;
    if (!texture) return false;

    auto failed = [&] {
        LogEngine->AddError("TGame.GetAlphaFromSurf(" + Name + ", " + std::to_string(x) + ", " +
                            std::to_string(y) + ")");
        return true;
    };
    RECT rect{surface.SrcRect.Left, surface.SrcRect.Top, surface.SrcRect.Right,
              surface.SrcRect.Bottom};
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, &rect, 0))) return failed();
    // The alpha comes in the texture's own format and never from outside the image.
    bool hit = true; // a window without any pixel counts as a hit
    for (int64_t px = std::max<int64_t>(x - r, 0); px <= std::min<int64_t>(x + r, w - 1); ++px) {
        for (int64_t py = std::max<int64_t>(y - r, 0); py <= std::min<int64_t>(y + r, h - 1);
             ++py) {
            hit = false;
            BYTE alpha =
                texture->GetAlpha(UINT(surface.SrcRect.Left + px), UINT(surface.SrcRect.Top + py));
            if (alpha > Threshold) {
                texture->UnlockRect(0);
                return true;
            }
        }
    }
    texture->UnlockRect(0);
    return hit;
}

int32_t TMainForm::InsideRect(lua_State* L) {
    int32_t px = ArgInt(L, 1), py = ArgInt(L, 2), x = ArgInt(L, 3), y = ArgInt(L, 4);
    int32_t w = ArgInt(L, 5), h = ArgInt(L, 6);
    // Edges belong to the rectangle; the far edges are computed without overflow.
    bool inside =
        int64_t(x) <= px && px <= int64_t(x) + w && int64_t(y) <= py && py <= int64_t(y) + h;
    lua_pushboolean(L, inside);
    return 1;
}

int32_t TMainForm::InsidePicture(lua_State* L) {
    int count = lua_gettop(L);
    std::string name = ArgString(L, 1);
    int32_t x = ArgInt(L, 2), y = ArgInt(L, 3), px = ArgInt(L, 4), py = ArgInt(L, 5);
    int32_t radius = count >= 6 ? ArgInt(L, 6) : 10;
    int32_t threshold = count >= 7 ? ArgInt(L, 7) : 102;
    lua_pushboolean(L, GetAlphaFromSurf(name, int32_t(int64_t(px) - x), int32_t(int64_t(py) - y),
                                        radius, threshold));
    return 1;
}

int32_t TMainForm::GetPictureSize(lua_State* L) {
    TPoint size; // an unknown name gives 0 and 0
    if (SurfaceEngine) SurfaceEngine->GetSurfaceSize(ArgString(L, 1), size);
    lua_pushnumber(L, size.X);
    lua_pushnumber(L, size.Y);
    return 2;
}

int32_t TMainForm::GetMassCenter(lua_State* L) {
    TPoint center = MassCenter(StrToPoints(ArgString(L, 1)));
    lua_pushnumber(L, center.X);
    lua_pushnumber(L, center.Y);
    return 2;
}

int32_t TMainForm::SetPictureWidth(lua_State* L) {
    lua_pushboolean(L, false);
    return 1;
}

int32_t TMainForm::GetPictureWidth(lua_State* L) {
    lua_pushboolean(L, false);
    lua_pushnumber(L, 0);
    return 2;
}
