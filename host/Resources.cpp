#include "host/main.h"

#include "platform/fs/Path.h"
#include "renderer/KelTextureEngine3D.h"

#include <algorithm>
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
    engine->Textures.clear();
    engine->TextureHash = TKelHash();
    std::string folder = ProgramDir + "/Textures";
    if (fsys::DirectoryExists(folder))
        for (const std::string& name : SortedListing(folder)) engine->AddTexture(name);
    // Surfaces bind again by their texture names, so none keeps an index past the list.
    for (TKelSurface& surface : engine->Surfaces) {
        int32_t t = engine->FindTexture(surface.TextureName);
        if (t == -1) {
            engine->AddTexture(surface.TextureName);
            t = int32_t(engine->Textures.size()) - 1;
        }
        surface.TextureIndex = t;
    }
    return 0;
}
