// An SDL surface that frees itself.
#pragma once

#include <SDL2/SDL_surface.h>

#include <memory>

struct SdlSurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SdlSurface = std::unique_ptr<SDL_Surface, SdlSurfaceDeleter>;
