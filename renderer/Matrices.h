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

// A world matrix built by products with translations, scalings and rotations about Z, each
// giving the floats that Multiply gives. While the matrix is flat (Z scale 0, every entry but
// the 2D ones +0 and the last 1) and its values finite, a product touches the 2D entries
// only: the terms that multiply a zero entry add +0 there, which only turns -0 into +0.
class TWorldMatrix {
public:
    explicit TWorldMatrix(const D3DXMATRIX& m);
    // Translation(x, y) with a Z scale of 0.
    static TWorldMatrix FlatTranslation(double x, double y);

    void Translate(double x, double y);      // m × Translation(x, y)
    void Scale(double x, double y);          // m × Scaling(x, y)
    void Rotate(const D3DXMATRIX& rotation); // m × a rotation about Z
    D3DXMATRIX Matrix() const;

private:
    // The 2D entries of a flat matrix.
    struct Flat {
        float m00 = 1, m01 = 0, m10 = 0, m11 = 1, m30 = 0, m31 = 0;
        bool Finite() const;
    };
    TWorldMatrix() = default;
    // Keeps the product of the flat form, or when that would not be exact, the full product.
    template <typename Step, typename Factor> void Then(bool finite, Step step, Factor factor);

    bool flat_ = false;
    Flat entries_;    // while flat
    D3DXMATRIX full_; // while not
};

// Nearest integer, halves to the even neighbour, held within 32 bits.
inline int32_t RoundToInt(double value) {
    double rounded = std::nearbyint(value);
    if (!(rounded > -2147483648.0)) return INT32_MIN;
    if (!(rounded < 2147483647.0)) return INT32_MAX;
    return int32_t(rounded);
}
