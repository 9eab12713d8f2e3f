#include "platform/d3d9/record/RecordingResources.h"

namespace d3d9::record {

RecordingVertexBuffer::RecordingVertexBuffer(std::shared_ptr<Recording> log, UINT length)
    : CpuVertexBuffer(length), log_(std::move(log)) {
    ++log_->live.vertexBuffers;
}

RecordingVertexBuffer::~RecordingVertexBuffer() {
    --log_->live.vertexBuffers;
}

HRESULT RecordingVertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    return log_->Run({"Lock", {offset, size, flags}, this},
                     [&] { return CpuVertexBuffer::Lock(offset, size, data, flags); });
}

HRESULT RecordingVertexBuffer::Unlock() {
    return log_->Run({"Unlock", {}, this}, [&] { return CpuVertexBuffer::Unlock(); });
}

RecordingTexture::RecordingTexture(std::shared_ptr<Recording> log, UINT width, UINT height,
                                   D3DFORMAT format, DWORD usage, D3DPOOL pool)
    : CpuTexture(width, height, format, usage, pool), log_(std::move(log)) {
    ++log_->live.textures;
}

RecordingTexture::~RecordingTexture() {
    --log_->live.textures;
}

HRESULT RecordingTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    return log_->Run({"GetLevelDesc", {level}, this},
                     [&] { return CpuTexture::GetLevelDesc(level, desc); });
}

HRESULT RecordingTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                   DWORD flags) {
    std::vector<int64_t> args{level, flags};
    if (rect) args.insert(args.end(), {rect->left, rect->top, rect->right, rect->bottom});
    return log_->Run({"LockRect", args, this},
                     [&] { return CpuTexture::LockRect(level, locked, rect, flags); });
}

HRESULT RecordingTexture::UnlockRect(UINT level) {
    return log_->Run({"UnlockRect", {level}, this}, [&] { return CpuTexture::UnlockRect(level); });
}

} // namespace d3d9::record
