// Vertex buffers and textures of a recording device: they log their locks, which a test can
// make fail.
#pragma once

#include "platform/d3d9/record/Recording.h"
#include "platform/d3d9/state/Resources.h"

#include <memory>

namespace d3d9::record {

class RecordingVertexBuffer : public CpuVertexBuffer {
public:
    RecordingVertexBuffer(std::shared_ptr<Recording> log, UINT length);
    ~RecordingVertexBuffer() override;

    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;

private:
    std::shared_ptr<Recording> log_;
};

class RecordingTexture : public CpuTexture {
public:
    RecordingTexture(std::shared_ptr<Recording> log, UINT width, UINT height, D3DFORMAT format,
                     DWORD usage, D3DPOOL pool);
    ~RecordingTexture() override;

    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

private:
    std::shared_ptr<Recording> log_;
};

} // namespace d3d9::record
