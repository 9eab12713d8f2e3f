// The device on OpenGL 3.3 core in the context of its window. The back buffer is a
// framebuffer object of the back-buffer size; Present stretches it onto the window. Draws
// are transformed on the CPU and batched: consecutive draws with the same effective state
// become one GL draw, issued at the first change of state, at EndScene and at Present.
#pragma once

#include "platform/d3d9/gl/GlContext.h"
#include "platform/d3d9/state/DeviceBase.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace d3d9::gl {

class GlDevice : public DeviceBase {
public:
    // `params` have been completed.
    static HRESULT Create(HWND window, D3DFORMAT desktopFormat, const D3DPRESENT_PARAMETERS& params,
                          IDirect3DDevice9** device);
    ~GlDevice() override;

    HRESULT ReadBackBuffer(std::vector<D3DCOLOR>* pixels, UINT* width, UINT* height) override;

    // Not Direct3D calls. Without batching every draw is a GL draw of its own (tests compare
    // the two; what reaches the back buffer is the same).
    void SetBatching(bool on) { batching_ = on; }
    // GL draws issued in this device's context so far.
    uint64_t DrawCalls() const { return context_->DrawCalls(); }

protected:
    HRESULT ResetTarget(const D3DPRESENT_PARAMETERS& params) override;
    void Draw(D3DPRIMITIVETYPE type, const VertexRange& vertices) override;
    void DrawText(std::string_view text, D3DCOLOR color, const GlyphQuad* quads,
                  UINT count) override;
    void ClearTarget(const RECT& area, D3DCOLOR color) override;
    HRESULT PresentFrame() override;
    void SceneEnded() override { context_->Flush(); }
    bool Accepts(IDirect3DBaseTexture9* texture) const override;
    UINT LargestTexture() const override { return largestTexture_; }
    IDirect3DTexture9* MakeTexture(UINT width, UINT height, D3DFORMAT format, DWORD usage,
                                   D3DPOOL pool) override;

private:
    GlDevice(HWND window, std::shared_ptr<GlContext> context, D3DFORMAT desktopFormat,
             const D3DPRESENT_PARAMETERS& params);
    HRESULT MakeTarget(const D3DPRESENT_PARAMETERS& params);
    DrawState TargetState() const;
    DrawState StateOf(D3DPRIMITIVETYPE type) const;
    // StateOf, built again only when its inputs differ from the last draw's.
    const DrawState& StateOfDraw(D3DPRIMITIVETYPE type);

    std::shared_ptr<GlContext> context_;
    GLuint framebuffer_ = 0, colorBuffer_ = 0;
    GLsizei width_ = 0, height_ = 0;
    UINT largestTexture_ = 0;
    bool alpha_ = false; // the back buffer keeps alpha
    bool batching_ = true;
    std::vector<GLuint> indices_; // of the primitives of the draw being queued
    // The last draw's state, with the device states it was made from.
    struct StateInputs {
        D3DPRIMITIVETYPE type;
        uintptr_t texture;
        DWORD blend, sourceBlend, destBlend, colorOp, colorArg1, colorArg2, alphaOp, alphaArg1,
            alphaArg2, magFilter, minFilter, addressU, addressV, factor, scissorTest;
        RECT scissor;
        // Whether these are what a draw of that type in that state is made from.
        bool Of(const DeviceState& s, D3DPRIMITIVETYPE type) const;
    };
    static StateInputs InputsOf(const DeviceState& s, D3DPRIMITIVETYPE type);
    struct StateMemo {
        StateInputs inputs;
        DrawState state;
        uint64_t batch; // the last batch queued in this state, 0 when none
    };
    std::optional<StateMemo> memo_;
};

} // namespace d3d9::gl
