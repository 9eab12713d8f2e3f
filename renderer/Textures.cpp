#include "renderer/KelTextureEngine3D.h"

#include "core/KelLogEngine.h"
#include "platform/fs/Path.h"

#include <map>

namespace {

const char* const kTextures = "Textures\\";
const char* const kSplash = "Splash\\";

std::unique_ptr<std::string> ReadStream(const std::string& name) {
    auto stream = std::make_unique<std::string>();
    if (fsys::FileExists(name)) fsys::ReadWholeFile(name, *stream);
    return stream;
}

} // namespace

void TKelSurfaceEngine3D::AddTexture(const std::string& Name) {
    TTexture texture;
    texture.Name = Name;
    texture.Stream = ReadStream(fsys::DiskName(kTextures + Name));
    Textures.push_back(std::move(texture));
    TextureHash.SetValue(Name, int32_t(Textures.size()) - 1);
}

HRESULT TKelSurfaceEngine3D::CreateFromStream(TTexture& Texture, D3DFORMAT Format) {
    if (!g_pd3dDevice || !Texture.Stream) return E_FAIL;
    IDirect3DTexture9* made = nullptr;
    const std::string& bytes = *Texture.Stream;
    HRESULT hr =
        Format == D3DFMT_UNKNOWN
            ? D3DXCreateTextureFromFileInMemory(g_pd3dDevice.get(), bytes.data(),
                                                UINT(bytes.size()), &made)
            : D3DXCreateTextureFromFileInMemoryEx(
                  g_pd3dDevice.get(), bytes.data(), UINT(bytes.size()), 0, 0, 0, 0, Format,
                  D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_FILTER_NONE, 0, nullptr, nullptr, &made);
    return AdoptTexture(Texture, made, hr, Format);
}

HRESULT TKelSurfaceEngine3D::CreateFromFile(TTexture& Texture, const std::string& File,
                                            D3DFORMAT Format) {
    if (!g_pd3dDevice) return E_FAIL;
    IDirect3DTexture9* made = nullptr;
    HRESULT hr = Format == D3DFMT_UNKNOWN
                     ? D3DXCreateTextureFromFileA(g_pd3dDevice.get(), File.c_str(), &made)
                     : D3DXCreateTextureFromFileExA(g_pd3dDevice.get(), File.c_str(), 0, 0, 0, 0,
                                                    Format, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                    D3DX_FILTER_NONE, 0, nullptr, nullptr, &made);
    return AdoptTexture(Texture, made, hr, Format);
}

HRESULT TKelSurfaceEngine3D::AdoptTexture(TTexture& Texture, IDirect3DTexture9* Made,
                                          HRESULT Result, D3DFORMAT Format) {
    Texture.Texture = d3d9::ComPtr<IDirect3DTexture9>::Adopt(Made);
    if (SUCCEEDED(Result)) {
        Texture.Loaded = true;
        Texture.Format = Format; // a lazy reload makes it in this format again
    }
    return Result;
}

void TKelSurfaceEngine3D::CreateSufaceFromTexture(const std::string& SurfaceName,
                                                  const std::string& TextureName,
                                                  const TRect& SrcRect, bool LoadNow, bool Rotated,
                                                  D3DFORMAT Format, bool FreeStream) {
    if (FindSurface(SurfaceName) != -1) return;
    TKelSurface surface;
    surface.Name = SurfaceName;
    surface.TextureName = TextureName;
    surface.Rotated = Rotated;

    std::string path = fsys::DiskName(DataPath + kTextures + TextureName);
    std::string splashPath = fsys::DiskName(kSplash + TextureName);
    int32_t t = FindTexture(TextureName);
    // A picture found only under "Splash\" takes its whole texture, also when its texture
    // record is left from an earlier load.
    bool inData = fsys::FileExists(path);
    bool splash = !inData && fsys::FileExists(splashPath);
    if (t == -1) {
        TTexture texture;
        texture.Name = TextureName;
        if (inData) {
            texture.Stream = ReadStream(path);
        } else if (splash) {
            texture.Stream = ReadStream(splashPath);
        } else {
            texture.Stream = std::make_unique<std::string>();
            LogEngine->AddWarning("CreateSufaceFromTexture file data\\Textures\\" + TextureName +
                                  " not exists");
        }
        Textures.push_back(std::move(texture));
        t = int32_t(Textures.size()) - 1;
        TextureHash.SetValue(TextureName, t);
        TTexture& record = Textures.back();
        if (LoadNow && g_pd3dDevice) {
            HRESULT hr = PreLoadInMemory && Format != D3DFMT_UNKNOWN
                             ? CreateFromStream(record, Format)
                             : CreateFromFile(record, path, D3DFMT_UNKNOWN);
            // The bytes go only after a load succeeded: a picture found only under
            // "Splash\" still needs them for the second attempt.
            if (PreLoadInMemory && FreeStream && SUCCEEDED(hr)) record.Stream.reset();
        }
    }

    TTexture& texture = Textures[size_t(t)];
    if (LoadNow && !texture.Loaded && g_pd3dDevice) {
        if (PreLoadInMemory) {
            if (!texture.Stream) texture.Stream = ReadStream(path);
            if (SUCCEEDED(CreateFromStream(texture, Format)) && FreeStream) texture.Stream.reset();
        } else {
            CreateFromFile(texture, fsys::DiskName(kTextures + texture.Name), D3DFMT_UNKNOWN);
        }
        if (!LevelSize(texture, texture.Width, texture.Height)) texture.Width = texture.Height = 0;
    }

    surface.TextureIndex = t;
    surface.SrcRect = splash ? TRect{0, 0, texture.Width, texture.Height} : SrcRect;
    surface.Width = RectWidth(surface.SrcRect);
    surface.Height = RectHeight(surface.SrcRect);
    if (!CreateQuadBuffer(surface)) return; // no surface without its buffer
    bool loaded = texture.Loaded;
    Surfaces.push_back(std::move(surface));
    SurfaceHash.SetValue(SurfaceName, int32_t(Surfaces.size()) - 1);
    warnedUntilLoad_.clear();
    if (loaded) SetVBForSurfaces(Surfaces.back(), nullptr);
}

TTexture* TKelSurfaceEngine3D::TextureOf(const TKelSurface& Surface) {
    return const_cast<TTexture*>(TextureAt(Surface.TextureIndex));
}

const TTexture* TKelSurfaceEngine3D::TextureAt(int32_t Index) const {
    return Index >= 0 && size_t(Index) < Textures.size() ? &Textures[size_t(Index)] : nullptr;
}

const TKelSurface* TKelSurfaceEngine3D::SurfaceAt(int32_t Index) const {
    return Index >= 0 && size_t(Index) < Surfaces.size() ? &Surfaces[size_t(Index)] : nullptr;
}

const TTexture* TKelSurfaceEngine3D::TextureUnder(const std::string& TextureName) const {
    for (const TKelSurface& surface : Surfaces)
        if (surface.TextureName == TextureName) return TextureAt(surface.TextureIndex);
    return nullptr;
}

void TKelSurfaceEngine3D::ReplaceTextures(const std::vector<std::string>& Names) {
    std::vector<TTexture> previous = std::move(Textures);
    Textures.clear();
    TextureHash = TKelHash();
    warnedUntilLoad_.clear();
    for (const std::string& name : Names) AddTexture(name);
    // A name the folder does not hold finds its record again.
    std::map<int32_t, int32_t> kept;
    for (TKelSurface& surface : Surfaces) {
        if (surface.TextureIndex < 0 || size_t(surface.TextureIndex) >= previous.size()) continue;
        auto [entry, first] = kept.try_emplace(surface.TextureIndex, int32_t(Textures.size()));
        if (first) {
            TTexture& texture = previous[size_t(surface.TextureIndex)];
            if (FindTexture(texture.Name) == -1) TextureHash.SetValue(texture.Name, entry->second);
            Textures.push_back(std::move(texture));
        }
        surface.TextureIndex = entry->second;
    }
}

bool TKelSurfaceEngine3D::LevelSize(const TTexture& Texture, int32_t& Width, int32_t& Height) {
    D3DSURFACE_DESC desc;
    if (!Texture.Texture || FAILED(Texture.Texture->GetLevelDesc(0, &desc))) return false;
    Width = int32_t(desc.Width);
    Height = int32_t(desc.Height);
    return true;
}

bool TKelSurfaceEngine3D::CreateQuadBuffer(TKelSurface& Surface) {
    if (!g_pd3dDevice) return false;
    IDirect3DVertexBuffer9* buffer = nullptr;
    if (FAILED(g_pd3dDevice->CreateVertexBuffer(4 * sizeof(TVertex), 0, kVertexFvf, D3DPOOL_MANAGED,
                                                &buffer, nullptr)) ||
        !buffer)
        return false;
    Surface.VB = d3d9::ComPtr<IDirect3DVertexBuffer9>::Adopt(buffer);
    Surface.Filled.reset();
    return true;
}

int32_t TKelSurfaceEngine3D::FindSurface(const std::string& Name) const {
    if (Surfaces.empty()) return -1;
    int32_t bucket = 0, index = 0;
    if (!SurfaceHash.Find(Name, bucket, index)) return -1;
    return SurfaceHash.Buckets[size_t(bucket)][size_t(index)].Value;
}

int32_t TKelSurfaceEngine3D::FindTexture(const std::string& Name) const {
    if (Textures.empty()) return -1;
    int32_t bucket = 0, index = 0;
    if (!TextureHash.Find(Name, bucket, index)) return -1;
    return TextureHash.Buckets[size_t(bucket)][size_t(index)].Value;
}

void TKelSurfaceEngine3D::GetSurfaceSize(const std::string& Name, TPoint& Size) const {
    int32_t i = FindSurface(Name);
    if (i != -1) Size = {Surfaces[size_t(i)].Width, Surfaces[size_t(i)].Height};
}

void TKelSurfaceEngine3D::DeleteSurface(const std::string& Name) {
    DeleteSurfaces({Name});
}

void TKelSurfaceEngine3D::DeleteSurfaces(const std::vector<std::string>& Names) {
    // The surfaces on each texture record, counted once at the first removal: a texture goes
    // with the last surface on it.
    std::vector<size_t> users;
    bool counted = false;
    for (const std::string& name : Names) {
        int32_t i = FindSurface(name);
        if (i == -1) continue;
        if (!counted) {
            users.resize(Textures.size());
            for (const TKelSurface& surface : Surfaces)
                if (TextureOf(surface)) ++users[size_t(surface.TextureIndex)];
            counted = true;
        }
        // The texture the surface was made on, by its index: a name registered again points at
        // another record.
        TTexture* texture = TextureOf(Surfaces[size_t(i)]);
        int32_t t = Surfaces[size_t(i)].TextureIndex;
        if (size_t(i) + 1 != Surfaces.size()) Surfaces[size_t(i)] = std::move(Surfaces.back());
        Surfaces.pop_back();
        SurfaceHash.Remove(name);
        if (size_t(i) < Surfaces.size()) SurfaceHash.SetValue(Surfaces[size_t(i)].Name, i);

        if (texture && --users[size_t(t)] == 0) {
            texture->Texture = {};
            texture->Loaded = false;
        }
    }
}

void TKelSurfaceEngine3D::OutText(const std::string& Text, ID3DXFont* Font, int32_t X, int32_t Y,
                                  uint32_t Color) {
    if (!Font) return;
    Font->AddRef(); // held for the length of the call
    RECT rect{X, Y, 0, 0};
    Font->DrawTextA(nullptr, Text.c_str(), -1, &rect, DT_NOCLIP, Color);
    Font->Release();
}

bool TKelSurfaceEngine3D::LoadTextureLazily(TTexture& Texture) {
    if (!g_pd3dDevice) return false;
    if (PreLoadInMemory && !Texture.Stream) {
        std::string path = fsys::DiskName(DataPath + kTextures + Texture.Name);
        if (fsys::FileExists(path)) Texture.Stream = ReadStream(path);
    }
    if (Texture.Stream) {
        Texture.Texture = {};
        CreateFromStream(Texture, Texture.Format);
    }
    if (!PreLoadInMemory) {
        Texture.Texture = {};
        // Loaded says whether a texture object is there.
        Texture.Loaded = SUCCEEDED(
            CreateFromFile(Texture, fsys::DiskName(kTextures + Texture.Name), Texture.Format));
    }
    return Texture.Loaded;
}

void TKelSurfaceEngine3D::WarnOnce(const std::string& Name, const std::string& Text) {
    if (warned_.insert(Name).second) LogEngine->AddWarning(Text);
}

void TKelSurfaceEngine3D::WarnUntilLoad(const std::string& Text) {
    if (warnedUntilLoad_.insert(Text).second) LogEngine->AddWarning(Text);
}
