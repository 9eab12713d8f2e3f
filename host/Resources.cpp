#include "core/KelLogEngine.h"
#include "core/SFunctions.h"
#include "host/ResourceItems.h"
#include "host/main.h"
#include "platform/fs/Path.h"
#include "renderer/KelTextureEngine3D.h"
#include "script/ScriptArgs.h"
#include "settings/FileNames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr D3DFORMAT kLowColourFormat = D3DFMT_A4R4G4B4;

// Items without their extension: texture files are named without one.
std::vector<std::string> TextureItems(const std::string& list) {
    std::vector<std::string> items = SplitToList(list, ";");
    for (std::string& item : items) item = item.substr(0, item.find('.'));
    return items;
}

// The texture file of a picture: ".png" or ".jpg" as its name says.
std::string TextureFileName(const std::string& texture, const std::string& pictureName) {
    std::string name = texture;
    if (pictureName.find(".png") != std::string::npos) name += ".png";
    if (pictureName.find(".jpg") != std::string::npos) name += ".jpg";
    return name;
}

int32_t Percent(size_t i, size_t count) {
    return int32_t(std::nearbyint(i * 100.0 / count));
}

// For each entry, whether a later entry of the same name is loaded.
std::vector<bool> LoadedLater(const std::vector<tTexSurface>& Table) {
    std::vector<bool> later(Table.size());
    std::unordered_set<std::string_view> loaded;
    for (size_t i = Table.size(); i-- > 0;) {
        later[i] = loaded.count(Table[i].Name) > 0;
        if (Table[i].Loaded) loaded.insert(Table[i].Name);
    }
    return later;
}

std::string SplashPattern(const TKelSurfaceEngine3D& engine) {
    std::string pattern;
    if (engine.FullScreen) {
        int32_t w = engine.FullScreenSize.Width, h = engine.FullScreenSize.Height;
        bool known = (w == 1366 && h == 768) || (w == 1280 && h == 800) ||
                     (w == 1280 && h == 1024) || (w == 1024 && h == 768);
        if (known) {
            pattern = "*" + std::to_string(w) + "x" + std::to_string(h) + ".*";
        } else {
            double aspect = h != 0 ? double(w) / h : 0;
            pattern = "*1024x768.*";
            const std::pair<double, const char*> tests[] = {{4.0 / 3, "*1024x768.*"},
                                                            {1.25, "*1280x1024.*"},
                                                            {16.0 / 9, "*1366x768.*"},
                                                            {1.6, "*1280x800.*"}};
            for (const auto& [value, name] : tests)
                if (std::fabs(aspect - value) < 0.1) pattern = name;
        }
    } else {
        pattern = "*" + std::to_string(engine.WindowedWidth) + "x" +
                  std::to_string(engine.WindowedHeight) + ".*";
    }
    return pattern == "*1280x1024.*" ? "*1024x768.*" : pattern;
}

} // namespace

// Draws a progress frame when the percentage moved on by the given step.
void TMainForm::ProgressFrame(int32_t Percentage, int32_t& Last, int32_t Step) {
    LoadingProgress = Percentage;
    if (Percentage / Step != Last / Step) {
        Last = Percentage;
        Draw();
    }
}

int32_t TMainForm::LoadTextures(lua_State* L) {
    int count = lua_gettop(L);
    Loading = true;
    LoadingProgress = 0;
    int32_t last = 0;
    bool progress = ArgBool(L, 2), lowColour = ArgBool(L, 4);
    bool freeGiven = count >= 2;
    bool freeChoice = count == 2 ? ArgBool(L, 2) : ArgBool(L, 3);
    D3DFORMAT format = lowColour ? kLowColourFormat : D3DFMT_UNKNOWN;
    std::vector<std::string> items = TextureItems(ArgString(L, 1));
    if (progress) Draw();
    for (size_t i = 0; i < TexSurfaces.size(); ++i) {
        if (progress) ProgressFrame(Percent(i, TexSurfaces.size()), last, 5);
        tTexSurface& entry = TexSurfaces[i];
        if (std::find(items.begin(), items.end(), entry.Texture) == items.end()) continue;
        if (SurfaceEngine)
            SurfaceEngine->CreateSufaceFromTexture(
                entry.Name, TextureFileName(entry.Texture, entry.Name),
                RectOfSize(entry.PosX, entry.PosY, entry.Width, entry.Height), true, entry.Rotate,
                format, freeGiven ? freeChoice : entry.FreeStream);
        entry.Loaded = true;
    }
    Loading = false;
    return 0;
}

int32_t TMainForm::ReLoadTextures(lua_State* L) {
    // Each listing of a texture file removes once more.
    std::unordered_map<std::string, size_t> listings;
    for (const std::string& item : TextureItems(ArgString(L, 1))) ++listings[item];
    std::vector<bool> laterLoaded = LoadedLater(TexSurfaces);
    std::vector<std::string> removed;
    for (size_t i = 0; i < TexSurfaces.size(); ++i) {
        tTexSurface& entry = TexSurfaces[i];
        auto listed = listings.find(entry.Texture);
        if (listed == listings.end() || laterLoaded[i]) continue;
        removed.insert(removed.end(), listed->second, entry.Name);
        entry.Loaded = false;
    }
    if (SurfaceEngine) SurfaceEngine->DeleteSurfaces(removed);
    return 0;
}

bool TMainForm::ReadPictureItem(const std::string& Item, TPictureItem& Picture) {
    Picture.Name = Item.substr(0, Item.find('|'));
    int32_t entry = IndexOfSurface(Picture.Name);
    if (entry == -1) return ReadPictureFields(Item, Picture);
    const tTexSurface& e = TexSurfaces[size_t(entry)];
    Picture.Texture = e.Texture;
    Picture.X = e.PosX;
    Picture.Y = e.PosY;
    Picture.W = e.Width;
    Picture.H = e.Height;
    Picture.Rotate = e.Rotate;
    return true;
}

int32_t TMainForm::LoadPictures(lua_State* L) {
    if (!SurfaceEngine || !SurfaceEngine->g_pd3dDevice) return 0;
    Loading = true;
    LoadingProgress = 0;
    int32_t last = 0;
    bool progress = ArgBool(L, 2), freeStream = ArgBool(L, 3), lowColour = ArgBool(L, 4);
    D3DFORMAT format = lowColour ? kLowColourFormat : D3DFMT_UNKNOWN;
    std::string list = ArgString(L, 1);
    std::vector<std::string> items = SplitToList(list, ";");
    LogEngine->AddHint("Length(Pics)=" + std::to_string(list.size()));
    if (progress) Draw();
    for (size_t i = 0; i < items.size(); ++i) {
        if (progress) ProgressFrame(Percent(i, items.size()), last, 1);
        TPictureItem picture;
        if (!ReadPictureItem(items[i], picture)) {
            LogEngine->AddWarning("TMainForm.LoadPictures skipped " + items[i] +
                                  ": a number is no integer");
            continue;
        }
        int32_t entry = IndexOfSurface(picture.Name);
        if (entry != -1) TexSurfaces[size_t(entry)].FreeStream = freeStream;
        const TPictureItem& p = picture;
        bool complete = !p.Texture.empty() && p.X != -1 && p.Y != -1 && p.W != -1 && p.H != -1;
        // The engine may be replaced inside a progress frame: take it afresh.
        if (complete && SurfaceEngine)
            SurfaceEngine->CreateSufaceFromTexture(p.Name, TextureFileName(p.Texture, p.Name),
                                                   RectOfSize(p.X, p.Y, p.W, p.H), true, p.Rotate,
                                                   format, freeStream);
        if (entry != -1) TexSurfaces[size_t(entry)].Loaded = true;
    }
    Loading = false;
    return 0;
}

int32_t TMainForm::ReLoadPictures(lua_State* L) {
    for (const std::string& item : SplitToList(ArgString(L, 1), ";"))
        if (SurfaceEngine) SurfaceEngine->DeleteSurface(item);
    return 0;
}

int32_t TMainForm::LoadSplash(lua_State* L) {
    TKelSurfaceEngine3D* engine = SurfaceEngine.get();
    if (!engine || !engine->g_pd3dDevice) return 0;
    SplashNames = std::vector<std::string>();
    // Before the per-user set-up the folder would be "\Splash" alone, which holds none of the
    // game's pictures; the scripts ask again once the folder is set.
    if (ProgramFolder.empty()) return 0;
    std::string folder = ProgramFolder + "Splash";
    if (!fsys::DirectoryExists(folder)) return 0;
    std::string pattern = SplashPattern(*engine);
    int32_t pushed = 0;
    for (const std::string& name :
         GameNames(fsys::ListDirectory(folder, fsys::TEntries::Files), "TMainForm.LoadSplash")) {
        if (!MatchesPattern(name, pattern)) continue;
        std::string lower = AsciiLower(name);
        if (lower.find(".png") == std::string::npos && lower.find(".jpg") == std::string::npos)
            continue;
        if (!lua_checkstack(L, 1)) break;
        lua_pushstring(L, name.c_str());
        ++pushed;
        engine->CreateSufaceFromTexture(name, name, TRect{}, true, false, D3DFMT_UNKNOWN, false);
        SplashNames->push_back(name);
    }
    return pushed;
}

int32_t TMainForm::ReLoadSplash(lua_State*) {
    if (SplashNames && SurfaceEngine)
        for (const std::string& name : *SplashNames) SurfaceEngine->DeleteSurface(name);
    SplashNames.reset();
    return 0;
}

int32_t TMainForm::LoadAllTextures(lua_State*) {
    TKelSurfaceEngine3D* engine = SurfaceEngine.get();
    if (!engine) return 0;
    std::string folder = ProgramDir + "/Textures";
    std::vector<std::string> names;
    if (fsys::DirectoryExists(folder))
        names = GameNames(fsys::ListDirectory(folder, fsys::TEntries::Both),
                          "TMainForm.LoadAllTextures");
    engine->ReplaceTextures(names);
    return 0;
}

int32_t TMainForm::SaveCurrentSurfaces(lua_State*) {
    std::vector<std::string> lines;
    std::vector<const tTexSurface*> loaded;
    for (const tTexSurface& entry : TexSurfaces) {
        if (!entry.Loaded) continue;
        loaded.push_back(&entry);
        lines.push_back(entry.Name + "    " + entry.Texture + "    " + std::to_string(entry.Width) +
                        "x" + std::to_string(entry.Height));
    }
    lines.push_back("count Surfaces=" + std::to_string(loaded.size()));
    std::vector<std::string> textures;
    for (const tTexSurface* entry : loaded) {
        if (std::find(textures.begin(), textures.end(), entry->Texture) != textures.end()) continue;
        std::string line = entry->Texture;
        if (const TTexture* t =
                SurfaceEngine ? SurfaceEngine->TextureUnder(entry->Texture) : nullptr)
            line += "  " + std::to_string(t->Width) + "x" + std::to_string(t->Height);
        textures.push_back(line);
    }
    lines.insert(lines.end(), textures.begin(), textures.end());
    lines.push_back("count Textures=" + std::to_string(textures.size()));
    if (!fsys::WriteWholeFile("Surfaces.txt", LinesToText(lines)))
        LogEngine->AddError("TMainForm.SaveCurrentSurfaces cannot write Surfaces.txt");
    return 0;
}
