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
// Inline: every sprite is placed by one.
class TWorldMatrix {
public:
    explicit TWorldMatrix(const D3DXMATRIX& m);
    // Translation(x, y) with a Z scale of 0.
    static TWorldMatrix FlatTranslation(double x, double y) {
        TWorldMatrix m;
        m.entries_.m30 = float(x);
        m.entries_.m31 = float(y);
        m.flat_ = m.entries_.Finite();
        if (!m.flat_) m.MakeFull(Translation(x, y));
        return m;
    }

    // m × Translation(x, y)
    void Translate(double x, double y) {
        const float tx = float(x), ty = float(y);
        Then(
            std::isfinite(tx) && std::isfinite(ty),
            [&](const Flat& m) {
                return Flat{m.m00 + 0.0f, m.m01 + 0.0f,        m.m10 + 0.0f,
                            m.m11 + 0.0f, (m.m30 + 0.0f) + tx, (m.m31 + 0.0f) + ty};
            },
            [&] { return Translation(x, y); });
    }
    // m × Scaling(x, y)
    void Scale(double x, double y) {
        const float sx = float(x), sy = float(y);
        Then(
            std::isfinite(sx) && std::isfinite(sy),
            [&](const Flat& m) {
                return Flat{m.m00 * sx + 0.0f, m.m01 * sy + 0.0f, m.m10 * sx + 0.0f,
                            m.m11 * sy + 0.0f, m.m30 * sx + 0.0f, m.m31 * sy + 0.0f};
            },
            [&] { return Scaling(x, y); });
    }
    // m × a rotation about Z
    void Rotate(const D3DXMATRIX& rotation) {
        const float(&r)[4][4] = rotation.m;
        Then(
            std::isfinite(r[0][0]) && std::isfinite(r[0][1]) && std::isfinite(r[1][0]) &&
                std::isfinite(r[1][1]),
            [&](const Flat& m) {
                auto x = [&](float a, float b) { return (a * r[0][0] + b * r[1][0]) + 0.0f; };
                auto y = [&](float a, float b) { return (a * r[0][1] + b * r[1][1]) + 0.0f; };
                return Flat{x(m.m00, m.m01), y(m.m00, m.m01), x(m.m10, m.m11),
                            y(m.m10, m.m11), x(m.m30, m.m31), y(m.m30, m.m31)};
            },
            [&] { return rotation; });
    }
    D3DXMATRIX Matrix() const {
        if (!flat_) return full_;
        const Flat& f = entries_;
        D3DXMATRIX m;
        m.m[0][0] = f.m00, m.m[0][1] = f.m01, m.m[1][0] = f.m10, m.m[1][1] = f.m11;
        m.m[3][0] = f.m30, m.m[3][1] = f.m31, m.m[3][3] = 1;
        return m;
    }

private:
    // The 2D entries of a flat matrix.
    struct Flat {
        float m00 = 1, m01 = 0, m10 = 0, m11 = 1, m30 = 0, m31 = 0;
        // A finite value times 0 is 0, any other NaN, and a sum with NaN is NaN.
        bool Finite() const {
            return m00 * 0.0f + m01 * 0.0f + m10 * 0.0f + m11 * 0.0f + m30 * 0.0f + m31 * 0.0f ==
                   0.0f;
        }
    };
    TWorldMatrix() = default;
    // The full matrix of a flat translation.
    void MakeFull(const D3DXMATRIX& translation) {
        full_ = translation;
        full_.m[2][2] = 0;
    }
    // Keeps the product of the flat form, or when that would not be exact, the full product.
    template <typename Step, typename Factor> void Then(bool finite, Step step, Factor factor) {
        if (flat_ && finite) {
            const Flat next = step(entries_);
            if (next.Finite()) {
                entries_ = next;
                return;
            }
        }
        full_ = Multiply(Matrix(), factor());
        flat_ = false;
    }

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
