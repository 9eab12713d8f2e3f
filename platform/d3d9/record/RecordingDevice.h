// A device without GL that records what is asked of it and answers as a test tells it.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <deque>

class RecordingDevice : public IDirect3DDevice9 {
public:
    // Results that TestCooperativeLevel gives in turn; D3D_OK once they are used up.
    std::deque<HRESULT> cooperativeLevels;
    int cooperativeLevelTests = 0;

    HRESULT TestCooperativeLevel() override;
};
