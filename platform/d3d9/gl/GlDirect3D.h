// The Direct3D object on SDL's displays, making devices on OpenGL.
#pragma once

#include "platform/d3d9/D3D9.h"

namespace d3d9::gl {

// Null when SDL's video cannot start.
IDirect3D9* CreateDirect3D();

} // namespace d3d9::gl
