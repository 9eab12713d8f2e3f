// The world-matrix factors of the renderer's draws, built from 64-bit values as 32-bit
// matrices the way every draw builds them.
#pragma once

#include "platform/d3dx/D3DX9.h"

#include <cmath>
#include <cstdint>

inline D3DXMATRIX Multiply(const D3DXMATRIX& m, const D3DXMATRIX& factor) {
    D3DXMATRIX out;
    D3DXMatrixMultiply(&out, &m, &factor);
    return out;
}

inline D3DXMATRIX Translation(double x, double y) {
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, float(x), float(y), 0);
    return m;
}

inline D3DXMATRIX Scaling(double x, double y) {
    D3DXMATRIX m;
    D3DXMatrixScaling(&m, float(x), float(y), 0);
    return m;
}

inline D3DXMATRIX Identity() {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

// The identity whose Z scale is 0: every vertex leaves the world transform at Z = 0.
inline D3DXMATRIX FlatIdentity() {
    D3DXMATRIX m = Identity();
    m.m[2][2] = 0;
    return m;
}

// Nearest integer, halves to the even neighbour, held within 32 bits.
inline int32_t RoundToInt(double value) {
    double rounded = std::nearbyint(value);
    if (!(rounded > -2147483648.0)) return INT32_MIN;
    if (!(rounded < 2147483647.0)) return INT32_MAX;
    return int32_t(rounded);
}
