#include "platform/d3d9/record/RecordingDevice.h"

HRESULT RecordingDevice::TestCooperativeLevel() {
    ++cooperativeLevelTests;
    if (cooperativeLevels.empty()) return D3D_OK;
    HRESULT result = cooperativeLevels.front();
    cooperativeLevels.pop_front();
    return result;
}
