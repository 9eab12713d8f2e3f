#include "platform/d3d9/gl/VideoMemory.h"

#include "platform/d3d9/gl/GlFunctions.h"

#include <SDL2/SDL.h>

#include <cstring>

namespace d3d9::gl {

namespace {

constexpr GLenum kNvidiaDedicatedKiB = 0x9047; // GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX
constexpr GLenum kAtiTextureFreeKiB = 0x87FC;  // GL_TEXTURE_FREE_MEMORY_ATI
constexpr int kMesaVideoMemoryMiB = 0x8187;    // GLX_RENDERER_VIDEO_MEMORY_MESA

// Mesa answers through GLX only, so only on X11.
uint64_t MesaReport() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return 0;
    using CurrentDisplay = void* (*)();
    using Extensions = const char* (*)(void*, int);
    using RendererInteger = int (*)(int, unsigned int*);
    auto display = reinterpret_cast<CurrentDisplay>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
    auto extensions =
        reinterpret_cast<Extensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    auto query = reinterpret_cast<RendererInteger>(
        SDL_GL_GetProcAddress("glXQueryCurrentRendererIntegerMESA"));
    if (!display || !extensions || !query || !display()) return 0;
    const char* names = extensions(display(), 0);
    if (!names || !std::strstr(names, "GLX_MESA_query_renderer")) return 0;
    unsigned int mib = 0;
    return query(kMesaVideoMemoryMiB, &mib) ? uint64_t(mib) << 20 : 0;
}

uint64_t ExtensionReport() {
    GlFunctions gl;
    if (!gl.Load()) return 0;
    while (gl.GetError() != GL_NO_ERROR) {
    }
    GLint kib[4] = {};
    if (gl.HasExtension("GL_NVX_gpu_memory_info"))
        gl.GetIntegerv(kNvidiaDedicatedKiB, kib);
    else if (gl.HasExtension("GL_ATI_meminfo"))
        gl.GetIntegerv(kAtiTextureFreeKiB, kib);
    return gl.GetError() == GL_NO_ERROR && kib[0] > 0 ? uint64_t(kib[0]) << 10 : 0;
}

} // namespace

uint64_t ReportedVideoMemory() {
    if (!SDL_GL_GetCurrentContext()) return 0;
    if (uint64_t bytes = MesaReport()) return bytes;
    return ExtensionReport();
}

} // namespace d3d9::gl
