// The matrix helpers: 32-bit floats, row vectors, Direct3D's left-handed projection.
#include "platform/d3d9/state/DeviceState.h"
#include "platform/d3dx/D3DX9.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

d3d9::Float4 Apply(const D3DXMATRIX& m, float x, float y, float z) {
    return d3d9::TransformPoint(x, y, z, m);
}

} // namespace

TEST(D3DXMatrix, MovesPointsAsRowVectors) {
    D3DXMATRIX m;
    struct Case {
        const char* name;
        D3DXMATRIX matrix;
        float x, y, z;
        d3d9::Float4 expected;
    } cases[] = {
        {"translation", *D3DXMatrixTranslation(&m, 1, 2, 3), 4, 5, 6, {5, 7, 9, 1}},
        {"scaling", *D3DXMatrixScaling(&m, 2, 3, 0), 4, 5, 6, {8, 15, 0, 1}},
        {"identity", *D3DXMatrixIdentity(&m), 4, 5, 6, {4, 5, 6, 1}},
        // A quarter turn: with Y down the screen, clockwise.
        {"rotation",
         *D3DXMatrixRotationZ(&m, float(M_PI / 2)),
         99.5f,
         0.5f,
         0,
         {-0.5f, 99.5f, 0, 1}},
        {"projection of the top left",
         *D3DXMatrixOrthoOffCenterLH(&m, 0, 1024, 768, 0, -1, 1),
         0,
         0,
         0,
         {-1, 1, 0.5f, 1}},
        {"projection of the bottom right", m, 1024, 768, 1, {1, -1, 1, 1}},
        {"projection of the near plane", m, 512, 384, -1, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        d3d9::Float4 p = Apply(c.matrix, c.x, c.y, c.z);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4) << c.name;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4) << c.name;
        EXPECT_NEAR(p.z, c.expected.z, 1e-4) << c.name;
        EXPECT_NEAR(p.w, c.expected.w, 1e-4) << c.name;
    }
}

TEST(D3DXMatrix, MultipliesLeftFactorFirstEvenInPlace) {
    D3DXMATRIX move, scale, m;
    D3DXMatrixTranslation(&move, 10, 0, 0);
    D3DXMatrixScaling(&scale, 2, 2, 1);
    D3DXMatrixMultiply(&m, &move, &scale); // move, then scale
    EXPECT_EQ(Apply(m, 1, 1, 0).x, 22);
    m = move;
    D3DXMatrixMultiply(&m, &m, &scale); // the output may be an input
    EXPECT_EQ(Apply(m, 1, 1, 0).x, 22);
    D3DXMatrixMultiply(&m, &scale, &m);
    EXPECT_EQ(Apply(m, 1, 1, 0).x, 24);
}

// Leaving out an identity view changes no float of the product but the sign of a zero.
TEST(D3DXMatrix, WorldViewProjectionIsTheProductOfAllThree) {
    D3DXMATRIX turn, move, identity, projection;
    D3DXMatrixRotationZ(&turn, 0.7f);
    D3DXMatrixTranslation(&move, -3.25f, 1e30f, 0.1f);
    D3DXMatrixIdentity(&identity);
    D3DXMatrixOrthoOffCenterLH(&projection, 0, 1024, 768, 0, 0, 1);
    D3DXMATRIX negativeZero = identity, infinite = turn, notANumber = turn;
    negativeZero.m[1][0] = -0.0f;
    infinite.m[3][0] = INFINITY;
    notANumber.m[2][1] = NAN;
    const struct {
        D3DXMATRIX world, view;
    } cases[] = {{turn, identity},     {move, identity},       {negativeZero, identity},
                 {infinite, identity}, {notANumber, identity}, {turn, move}};
    for (const auto& c : cases) {
        d3d9::DeviceState state;
        state.world = c.world;
        state.view = c.view;
        state.projection = projection;
        const D3DMATRIX got = d3d9::WorldViewProjection(state);
        const D3DMATRIX want = d3d9::Multiply(d3d9::Multiply(c.world, c.view), projection);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_TRUE(got.m[i][j] == want.m[i][j] ||
                            (std::isnan(got.m[i][j]) && std::isnan(want.m[i][j])))
                    << i << "," << j << ": " << got.m[i][j] << " " << want.m[i][j];
    }
}
