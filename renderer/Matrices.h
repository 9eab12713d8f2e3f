// The world-matrix factors of the renderer's draws, built from 64-bit values as 32-bit
// matrices the way every draw builds them.
#pragma once

#include "platform/d3dx/D3DX9.h"

#include <cmath>
#include <cstdint>
#include <cstring>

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
        if (!m.entries_.Finite()) m.MakeFull(Translation(x, y));
        return m;
    }

    // m × Translation(x, y)
    void Translate(double x, double y) {
        const float tx = float(x), ty = float(y);
        // Adding +0 keeps a value finite: only the moved entries can overflow.
        Then(
            std::isfinite(tx) && std::isfinite(ty),
            [&](const Flat& m) {
                return Flat{m.m00 + 0.0f, m.m01 + 0.0f,        m.m10 + 0.0f,
                            m.m11 + 0.0f, (m.m30 + 0.0f) + tx, (m.m31 + 0.0f) + ty};
            },
            [](const Flat& m) { return std::isfinite(m.m30) && std::isfinite(m.m31); },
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
            [](const Flat& m) { return m.Finite(); }, [&] { return Scaling(x, y); });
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
            [](const Flat& m) { return m.Finite(); }, [&] { return rotation; });
    }
    D3DXMATRIX Matrix() const {
        if (full_) return fullMatrix_.Matrix();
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
        bool Finite() const {
            return std::isfinite(m00) && std::isfinite(m01) && std::isfinite(m10) &&
                   std::isfinite(m11) && std::isfinite(m30) && std::isfinite(m31);
        }
    };
    TWorldMatrix() = default;
    // The full matrix of a flat translation.
    void MakeFull(const D3DXMATRIX& translation) {
        D3DXMATRIX m = translation;
        m.m[2][2] = 0;
        Keep(m);
    }
    // Keeps the product of the flat form, or when that would not be exact, the full product.
    template <typename Step, typename Finite, typename Factor>
    void Then(bool finite, Step step, Finite stillFinite, Factor factor) {
        if (!full_ && finite) {
            const Flat next = step(entries_);
            if (stillFinite(next)) {
                entries_ = next;
                return;
            }
        }
        Keep(Multiply(Matrix(), factor()));
    }
    void Keep(const D3DXMATRIX& m) {
        std::memcpy(fullMatrix_.floats, m.m, sizeof fullMatrix_.floats);
        full_ = true;
    }

    // A matrix's floats as they are: a D3DXMATRIX starts zeroed, which every sprite would pay
    // for a matrix it never makes.
    struct Full {
        D3DXMATRIX Matrix() const {
            D3DXMATRIX m;
            std::memcpy(m.m, floats, sizeof floats);
            return m;
        }
        float floats[4][4];
    };
    Flat entries_; // while flat
    bool full_ = false;
    Full fullMatrix_; // once not flat
};

// Nearest integer, halves to the even neighbour, held within 32 bits.
inline int32_t RoundToInt(double value) {
    double rounded = std::nearbyint(value);
    if (!(rounded > -2147483648.0)) return INT32_MIN;
    if (!(rounded < 2147483647.0)) return INT32_MAX;
    return int32_t(rounded);
}
