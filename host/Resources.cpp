#include "host/main.h"

#include "platform/fs/Path.h"
#include "renderer/KelTextureEngine3D.h"

#include <algorithm>
#include <map>
#include <strings.h>

namespace {

// Folder listings are sorted without regard to letter case, so every machine loads in the
// same order.
std::vector<std::string> SortedListing(const std::string& folder) {
    std::vector<std::string> names = fsys::ListDirectory(folder, false);
    std::vector<std::string> folders = fsys::ListDirectory(folder, true);
    names.insert(names.end(), folders.begin(), folders.end());
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return ::strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    return names;
}

} // namespace

int32_t TMainForm::LoadAllTextures(lua_State*) {
    TKelSurfaceEngine3D* engine = SurfaceEngine.get();
    if (!engine) return 0;
    std::vector<TTexture> previous = std::move(engine->Textures);
    engine->Textures.clear();
    engine->TextureHash = TKelHash();
    std::string folder = ProgramDir + "/Textures";
    if (fsys::DirectoryExists(folder))
        for (const std::string& name : SortedListing(folder)) engine->AddTexture(name);
    // Surfaces keep the records they were made on, texture and bytes included, after the
    // new list; a name the folder does not hold finds its record again.
    std::map<int32_t, int32_t> kept;
    for (TKelSurface& surface : engine->Surfaces) {
        if (surface.TextureIndex < 0 || size_t(surface.TextureIndex) >= previous.size()) continue;
        auto [entry, first] =
            kept.try_emplace(surface.TextureIndex, int32_t(engine->Textures.size()));
        if (first) {
            TTexture& texture = previous[size_t(surface.TextureIndex)];
            if (engine->FindTexture(texture.Name) == -1)
                engine->TextureHash.SetValue(texture.Name, entry->second);
            engine->Textures.push_back(std::move(texture));
        }
        surface.TextureIndex = entry->second;
    }
    return 0;
}
