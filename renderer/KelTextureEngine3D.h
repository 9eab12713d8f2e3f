// The renderer object: the device, its display modes, the sizes the rest of the host reads,
// and the textures, surfaces, lines and triangles drawn through it.
#pragma once

#include "core/KelHash.h"
#include "core/SFunctions.h"
#include "core/Stamps.h"
#include "core/WindowMode.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/state/RefCounted.h"
#include "platform/d3dx/D3DX9.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct TSize {
    int32_t Width = 0;
    int32_t Height = 0;
};

// The vertex as the device reads it (FVF 0x142): colour blue, green, red, alpha in memory.
struct TVertex {
    float X = 0, Y = 0, Z = 0;
    uint32_t Color = 0;
    float U = 0, V = 0;
};
static_assert(sizeof(TVertex) == 24);

// The clip rectangle of one sprite draw, in pixels of the picture as drawn.
struct TFloatRect {
    long double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TKelSurface;

// What a quad is made of: equal sources give equal vertices.
struct TQuadSource {
    std::optional<TFloatRect> Clip;
    TRect Src;
    int32_t TextureWidth = 1, TextureHeight = 1; // 1 without a texture object
    bool Rotated = false, GroupScaled = false;
    uint8_t Alpha = 0, ColorR = 0, ColorG = 0, ColorB = 0, ColorPower = 0;
    // Whether this is the source of a surface's quad with that clip on a texture of that size.
    bool Of(const TKelSurface& Surface, const TFloatRect* clip, int32_t TextureWidth,
            int32_t TextureHeight) const;
};

// A named sprite: a rectangle of one texture with its own colour, alpha and quad.
struct TKelSurface {
    std::string Name;
    uint8_t Alpha = 255;
    uint8_t ColorB = 255, ColorG = 255, ColorR = 255;
    std::string TextureName;
    int32_t TextureIndex = 0;
    TRect SrcRect;
    int32_t Width = 0, Height = 0;
    d3d9::ComPtr<IDirect3DVertexBuffer9> VB;
    uint8_t ColorPower = 0;
    uint32_t LastColor = 0xFFFFFF;
    bool VBReady = false;
    std::optional<TQuadSource> Filled; // what VB holds, when it is known
    bool Rotated = false;
    double GroupScaleX = 0, GroupScaleY = 0;
};

// One texture file: its bytes and the texture made from them.
struct TTexture {
    std::string Name; // file name with its extension
    d3d9::ComPtr<IDirect3DTexture9> Texture;
    std::unique_ptr<std::string> Stream; // the file's bytes, or none
    bool Loaded = false;
    int32_t Width = 0, Height = 0;
    D3DFORMAT Format = D3DFMT_UNKNOWN; // the format it was last made in, kept for reloads
};

// A cached line or filled rectangle, found again by the exact arguments of its draw.
struct TLine {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    uint8_t Alpha = 0;
    int32_t Color = 0;
    d3d9::ComPtr<IDirect3DVertexBuffer9> VB;
    bool Filled = false;
    uint64_t LastUse = 0; // for the bound of the cache
};

struct TTriangle {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0, Y3 = 0;
    uint8_t Alpha1 = 0, Alpha2 = 0, Alpha3 = 0;
    int32_t Color1 = 0, Color2 = 0, Color3 = 0;
    d3d9::ComPtr<IDirect3DVertexBuffer9> VB;
    bool Filled = false;
};

class TKelSurfaceEngine3D {
public:
    // `FullScreen` shares the mode it is given: the host's, or a plain value of its own.
    TKelSurfaceEngine3D(int32_t Width, int32_t Height, TFullScreenFlag FullScreen,
                        int32_t OverrideWidth, int32_t OverrideHeight, int32_t WindowedWidth,
                        int32_t WindowedHeight, const std::string& DataPath);
    virtual ~TKelSurfaceEngine3D();
    TKelSurfaceEngine3D(const TKelSurfaceEngine3D&) = delete;
    TKelSurfaceEngine3D& operator=(const TKelSurfaceEngine3D&) = delete;

    TKelHash SurfaceHash;
    TKelHash TextureHash;
    int32_t OverrideWidth = 0, OverrideHeight = 0;
    int32_t WindowedWidth = 0, WindowedHeight = 0;
    TSize FullScreenSize;
    int32_t SplashWidth = 0, SplashHeight = 0;
    int32_t GameWidth = 0, GameHeight = 0;
    int32_t RequestedWidth = 0, RequestedHeight = 0;
    std::vector<TTriangle> Triangles;
    std::vector<TLine> Lines;
    std::vector<TKelSurface> Surfaces;
    std::vector<TTexture> Textures;
    int32_t ScreenWidth = 0, ScreenHeight = 0;
    d3d9::ComPtr<IDirect3D9> pD3D;
    d3d9::ComPtr<IDirect3DDevice9> g_pd3dDevice;
    D3DDISPLAYMODE d3ddm;
    std::vector<D3DDISPLAYMODE> DisplayModes;
    D3DPRESENT_PARAMETERS PresentParams;
    HWND DeviceWindow = nullptr;
    TFullScreenFlag FullScreen;
    d3d9::ComPtr<ID3DXFont> Font;
    int32_t FilterMode = 0;
    int32_t MaxAnisotropy = 1;
    bool PreLoadInMemory = true;
    int32_t VidMem = 0;
    bool ForceFilter = false;
    double ScreenScaleX = 0, ScreenScaleY = 0;
    std::string DataPath;

    // Device and display modes.
    virtual HRESULT InitD3D(HWND Window, int32_t Width, int32_t Height, bool& Windowed);
    virtual void SetDeviceParams(int32_t Width, int32_t Height);
    // The logical size that fills the back buffer: the projection's, the scale factors' and
    // the clip rectangles'.
    TSize ProjectionSize() const;
    HRESULT BuildDeviceList();
    static std::string D3DFormatToString(uint32_t Format);

    // Textures and surfaces.
    void AddTexture(const std::string& Name);
    void CreateSufaceFromTexture(const std::string& SurfaceName, const std::string& TextureName,
                                 const TRect& SrcRect, bool LoadNow, bool Rotated, D3DFORMAT Format,
                                 bool FreeStream);
    int32_t FindSurface(const std::string& Name) const;
    // Changes whenever FindSurface may answer otherwise: a surface made or deleted, a new
    // renderer object. Callers that remember its answers keep it with them.
    uint64_t SurfacesStamp() const { return surfacesStamp_; }
    int32_t FindTexture(const std::string& Name) const;
    void GetSurfaceSize(const std::string& Name, TPoint& Size) const;
    void DeleteSurface(const std::string& Name);
    // DeleteSurface of each name in turn, in time linear in the surfaces and names.
    void DeleteSurfaces(const std::vector<std::string>& Names);
    void OutText(const std::string& Text, ID3DXFont* Font, int32_t X, int32_t Y, uint32_t Color);

    // The texture record a surface is made on; null when its index is outside the list.
    TTexture* TextureOf(const TKelSurface& Surface);
    // Records by index; null outside the lists.
    const TTexture* TextureAt(int32_t Index) const;
    const TKelSurface* SurfaceAt(int32_t Index) const;
    // The texture record of the first surface made on the texture of that name, or null.
    const TTexture* TextureUnder(const std::string& TextureName) const;
    // The texture list anew from the files of a folder; surfaces keep the records they were
    // made on, texture and bytes included, after the new list.
    void ReplaceTextures(const std::vector<std::string>& Names);
    // The size of a record's texture object at level 0; false when it has none.
    static bool LevelSize(const TTexture& Texture, int32_t& Width, int32_t& Height);

    // The quad of a surface.
    bool SetVBForSurfaces(TKelSurface& Surface, const TFloatRect* Clip);
    // Writes the quad of a surface on a texture of that size into its buffer.
    bool WriteQuad(TKelSurface& Surface, const TFloatRect* Clip, int32_t TextureWidth,
                   int32_t TextureHeight);

    // Sprites. DrawAt draws the surface at an index that FindSurface gave, as Draw does
    // after its lookup.
    void Draw(const std::string& SurfaceName, uint8_t Alpha, double X, double Y, double Angle,
              double ScaleX, double ScaleY, int32_t Color, uint8_t ColorPower, uint8_t OutputMode,
              const TFloatRect* Clip, double GroupX, double GroupY, double GroupScaleX,
              double GroupScaleY, double PivotX, double PivotY, bool Filter, double GroupPivotX,
              double GroupPivotY);
    void DrawAt(int32_t Index, uint8_t Alpha, double X, double Y, double Angle, double ScaleX,
                double ScaleY, int32_t Color, uint8_t ColorPower, uint8_t OutputMode,
                const TFloatRect* Clip, double GroupX, double GroupY, double GroupScaleX,
                double GroupScaleY, double PivotX, double PivotY, bool Filter, double GroupPivotX,
                double GroupPivotY);
    void DrawSurface(TKelSurface& Surface, int32_t Color, double X, double Y, double Angle,
                     double ScaleX, double ScaleY, uint8_t ColorPower, uint8_t OutputMode,
                     const TFloatRect* Clip, double GroupX, double GroupY, double GroupScaleX,
                     double GroupScaleY, double PivotX, double PivotY, bool Filter,
                     double GroupPivotX, double GroupPivotY);

    // Lines and filled rectangles.
    void DrawLine(uint8_t Alpha, int32_t Color, double X1, double Y1, double X2, double Y2,
                  bool Filled);
    int32_t FindLine(uint8_t Alpha, int32_t Color, double X1, double Y1, double X2, double Y2,
                     bool Filled);
    void CreateLine(uint8_t Alpha, int32_t Color, double X1, double Y1, double X2, double Y2,
                    bool Filled);

    // Triangles.
    void DrawTriangle(uint8_t Alpha1, int32_t Color1, double X1, double Y1, double X2, double Y2,
                      double X3, double Y3, bool Filled, uint8_t Alpha2, uint8_t Alpha3,
                      int32_t Color2, int32_t Color3, const std::string& SurfaceName, double U1,
                      double V1, double U2, double V2, double U3, double V3, int32_t OutputMode);
    void CreateTriangle(uint8_t Alpha1, int32_t Color1, double X1, double Y1, double X2, double Y2,
                        double X3, double Y3, bool Filled, uint8_t Alpha2, uint8_t Alpha3,
                        int32_t Color2, int32_t Color3, const std::string& SurfaceName, double U1,
                        double V1, double U2, double V2, double U3, double V3);

    // Lines by their arguments; see the cache bound in DrawLine.
    std::unordered_map<std::string, int32_t> LineIndex;

private:
    bool ChooseDisplayMode(bool Windowed, int32_t Width, int32_t Height);
    void ReleaseDeviceResources();
    // Makes a surface's four-vertex buffer; false when there is no device or it fails.
    bool CreateQuadBuffer(TKelSurface& Surface);
    // Makes a texture record's texture from its bytes or its file; sets Loaded.
    bool LoadTextureLazily(TTexture& Texture);
    HRESULT CreateFromStream(TTexture& Texture, D3DFORMAT Format);
    HRESULT CreateFromFile(TTexture& Texture, const std::string& File, D3DFORMAT Format);
    // Takes a texture made for a record; a success marks it loaded in that format.
    HRESULT AdoptTexture(TTexture& Texture, IDirect3DTexture9* Made, HRESULT Result,
                         D3DFORMAT Format);
    // A warning logged once per name: a draw that cannot happen on this renderer.
    void WarnOnce(const std::string& Name, const std::string& Text);
    // A draw of a missing picture, or of one without its texture, warns once until a surface
    // is made, a texture is made or the texture files are registered again: such pictures are
    // drawn every frame, and the log folds only repeats in a row, not the alternating
    // warnings of several pictures.
    void WarnUntilLoad(const std::string& Text);
    uint64_t lineUses_ = 0;
    uint64_t surfacesStamp_ = NewStamp();
    std::unordered_set<std::string> warned_;
    std::unordered_set<std::string> warnedUntilLoad_;
};
