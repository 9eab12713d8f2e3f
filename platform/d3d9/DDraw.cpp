#include "platform/d3d9/DDraw.h"

#include "platform/d3d9/gl/VideoMemory.h"
#include "platform/d3d9/state/RefCounted.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace d3d9 {

DWORD VideoMemoryFigure(uint64_t reportedBytes) {
    constexpr uint64_t kUnreported = 256ull << 20;
    constexpr uint64_t kLargest = uint64_t(std::numeric_limits<int32_t>::max());
    return DWORD(std::min(reportedBytes ? reportedBytes : kUnreported, kLargest));
}

namespace {

class DirectDraw : public RefCounted<IDirectDraw7> {
public:
    explicit DirectDraw(DWORD bytes) : bytes_(bytes) {}

    HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) override {
        if (!caps) return DDERR_INVALIDPARAMS;
        if (total) *total = bytes_;
        if (free) *free = bytes_;
        return D3D_OK;
    }

private:
    DWORD bytes_;
};

} // namespace

} // namespace d3d9

HRESULT DirectDrawCreateEx(GUID* driver, void** directDraw, REFIID iid, IUnknown* outer) {
    if (driver || outer || !directDraw || std::memcmp(&iid, &IID_IDirectDraw7, sizeof iid) != 0)
        return DDERR_INVALIDPARAMS;
    *directDraw = static_cast<IDirectDraw7*>(
        new d3d9::DirectDraw(d3d9::VideoMemoryFigure(d3d9::gl::ReportedVideoMemory())));
    return D3D_OK;
}
