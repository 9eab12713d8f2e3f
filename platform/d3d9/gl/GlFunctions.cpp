#include "platform/d3d9/gl/GlFunctions.h"

#include <SDL2/SDL_video.h>

#include <cstring>

namespace d3d9::gl {

bool GlFunctions::Load() {
    bool complete = true;
#define GAME_GL_LOAD(type, name)                                                                   \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                              \
    complete = complete && name != nullptr;
    GAME_GL_FUNCTIONS(GAME_GL_LOAD)
#undef GAME_GL_LOAD
    return complete;
}

bool GlFunctions::HasExtension(const char* name) const {
    GLint count = 0;
    GetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        auto* extension = reinterpret_cast<const char*>(GetStringi(GL_EXTENSIONS, GLuint(i)));
        if (extension && std::strcmp(extension, name) == 0) return true;
    }
    return false;
}

} // namespace d3d9::gl
