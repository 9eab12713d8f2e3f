// Whether a recording device's projection puts logical pixels width by height over the whole
// back buffer, origin at the top left.
#pragma once

#include "platform/d3d9/record/RecordingDevice.h"

#include <gtest/gtest.h>

inline void ExpectProjects(const RecordingDevice& device, int32_t width, int32_t height) {
    const D3DMATRIX& projection = device.State().projection;
    d3d9::Float4 topLeft = d3d9::TransformPoint(0, 0, 1, projection);
    d3d9::Float4 bottomRight = d3d9::TransformPoint(float(width), float(height), 1, projection);
    EXPECT_FLOAT_EQ(topLeft.x, -1);
    EXPECT_FLOAT_EQ(topLeft.y, 1);
    EXPECT_FLOAT_EQ(bottomRight.x, 1);
    EXPECT_FLOAT_EQ(bottomRight.y, -1);
}
