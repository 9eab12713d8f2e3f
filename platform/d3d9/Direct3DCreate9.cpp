#include "platform/d3d9/D3D9.h"

#include "platform/d3d9/gl/GlDirect3D.h"

namespace {

std::function<IDirect3D9*(UINT)>& Factory() {
    static std::function<IDirect3D9*(UINT)> factory;
    return factory;
}

} // namespace

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    // The high bit asks for the debug runtime; versions 31 and 32 share this interface.
    UINT version = sdkVersion & 0x7FFFFFFFu;
    if (version != 31 && version != D3D_SDK_VERSION) return nullptr;
    return Factory() ? Factory()(sdkVersion) : d3d9::gl::CreateDirect3D();
}

void SetDirect3DFactory(std::function<IDirect3D9*(UINT)> factory) {
    Factory() = std::move(factory);
}
