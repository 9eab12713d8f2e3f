#include "renderer/Matrices.h"

#include <bit>
#include <cmath>

namespace {

bool PlusZero(float value) {
    return std::bit_cast<uint32_t>(value) == 0;
}

bool Finite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

} // namespace

TWorldMatrix::TWorldMatrix(const D3DXMATRIX& m) : full_(m) {
    const float(&e)[4][4] = m.m;
    flat_ = PlusZero(e[0][2]) && PlusZero(e[0][3]) && PlusZero(e[1][2]) && PlusZero(e[1][3]) &&
            PlusZero(e[2][0]) && PlusZero(e[2][1]) && PlusZero(e[2][2]) && PlusZero(e[2][3]) &&
            PlusZero(e[3][2]) && e[3][3] == 1 &&
            Finite({e[0][0], e[0][1], e[1][0], e[1][1], e[3][0], e[3][1]});
    if (!flat_) return;
    m00_ = e[0][0], m01_ = e[0][1], m10_ = e[1][0], m11_ = e[1][1], m30_ = e[3][0], m31_ = e[3][1];
}

TWorldMatrix TWorldMatrix::FlatTranslation(double x, double y) {
    TWorldMatrix m;
    m.flat_ = true;
    m.m30_ = float(x);
    m.m31_ = float(y);
    if (!Finite({m.m30_, m.m31_})) {
        D3DXMATRIX full = Translation(x, y);
        full.m[2][2] = 0;
        return TWorldMatrix(full);
    }
    return m;
}

template <typename Flat, typename Factor>
void TWorldMatrix::Then(bool finite, Flat flat, Factor factor) {
    if (flat_ && finite) {
        TWorldMatrix next = *this;
        flat(next);
        if (Finite({next.m00_, next.m01_, next.m10_, next.m11_, next.m30_, next.m31_})) {
            *this = next;
            return;
        }
    }
    full_ = Multiply(Matrix(), factor());
    flat_ = false;
}

void TWorldMatrix::Translate(double x, double y) {
    float tx = float(x), ty = float(y);
    Then(
        Finite({tx, ty}),
        [&](TWorldMatrix& m) {
            m.m00_ += 0.0f, m.m01_ += 0.0f, m.m10_ += 0.0f, m.m11_ += 0.0f;
            m.m30_ = (m.m30_ + 0.0f) + tx;
            m.m31_ = (m.m31_ + 0.0f) + ty;
        },
        [&] { return Translation(x, y); });
}

void TWorldMatrix::Scale(double x, double y) {
    float sx = float(x), sy = float(y);
    Then(
        Finite({sx, sy}),
        [&](TWorldMatrix& m) {
            m.m00_ = m.m00_ * sx + 0.0f, m.m01_ = m.m01_ * sy + 0.0f;
            m.m10_ = m.m10_ * sx + 0.0f, m.m11_ = m.m11_ * sy + 0.0f;
            m.m30_ = m.m30_ * sx + 0.0f, m.m31_ = m.m31_ * sy + 0.0f;
        },
        [&] { return Scaling(x, y); });
}

void TWorldMatrix::Rotate(const D3DXMATRIX& rotation) {
    const float(&r)[4][4] = rotation.m;
    Then(
        Finite({r[0][0], r[0][1], r[1][0], r[1][1]}),
        [&](TWorldMatrix& m) {
            auto row = [&](float& x, float& y) {
                float a = x, b = y;
                x = (a * r[0][0] + b * r[1][0]) + 0.0f;
                y = (a * r[0][1] + b * r[1][1]) + 0.0f;
            };
            row(m.m00_, m.m01_);
            row(m.m10_, m.m11_);
            row(m.m30_, m.m31_);
        },
        [&] { return rotation; });
}

D3DXMATRIX TWorldMatrix::Matrix() const {
    if (!flat_) return full_;
    D3DXMATRIX m;
    m.m[0][0] = m00_, m.m[0][1] = m01_, m.m[1][0] = m10_, m.m[1][1] = m11_;
    m.m[3][0] = m30_, m.m[3][1] = m31_, m.m[3][3] = 1;
    return m;
}
