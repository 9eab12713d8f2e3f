#include "renderer/Matrices.h"

#include <bit>
#include <cmath>

namespace {

bool PlusZero(float value) {
    return std::bit_cast<uint32_t>(value) == 0;
}

} // namespace

bool TWorldMatrix::Flat::Finite() const {
    return std::isfinite(m00) && std::isfinite(m01) && std::isfinite(m10) && std::isfinite(m11) &&
           std::isfinite(m30) && std::isfinite(m31);
}

TWorldMatrix::TWorldMatrix(const D3DXMATRIX& m) : full_(m) {
    const float(&e)[4][4] = m.m;
    Flat f{e[0][0], e[0][1], e[1][0], e[1][1], e[3][0], e[3][1]};
    flat_ = PlusZero(e[0][2]) && PlusZero(e[0][3]) && PlusZero(e[1][2]) && PlusZero(e[1][3]) &&
            PlusZero(e[2][0]) && PlusZero(e[2][1]) && PlusZero(e[2][2]) && PlusZero(e[2][3]) &&
            PlusZero(e[3][2]) && e[3][3] == 1 && f.Finite();
    if (flat_) entries_ = f;
}

TWorldMatrix TWorldMatrix::FlatTranslation(double x, double y) {
    TWorldMatrix m;
    m.entries_.m30 = float(x);
    m.entries_.m31 = float(y);
    m.flat_ = m.entries_.Finite();
    if (!m.flat_) {
        m.full_ = Translation(x, y);
        m.full_.m[2][2] = 0;
    }
    return m;
}

template <typename Step, typename Factor>
void TWorldMatrix::Then(bool finite, Step step, Factor factor) {
    if (flat_ && finite) {
        Flat next = step(entries_);
        if (next.Finite()) {
            entries_ = next;
            return;
        }
    }
    full_ = Multiply(Matrix(), factor());
    flat_ = false;
}

void TWorldMatrix::Translate(double x, double y) {
    float tx = float(x), ty = float(y);
    Then(
        std::isfinite(tx) && std::isfinite(ty),
        [&](const Flat& m) {
            return Flat{m.m00 + 0.0f, m.m01 + 0.0f,        m.m10 + 0.0f,
                        m.m11 + 0.0f, (m.m30 + 0.0f) + tx, (m.m31 + 0.0f) + ty};
        },
        [&] { return Translation(x, y); });
}

void TWorldMatrix::Scale(double x, double y) {
    float sx = float(x), sy = float(y);
    Then(
        std::isfinite(sx) && std::isfinite(sy),
        [&](const Flat& m) {
            return Flat{m.m00 * sx + 0.0f, m.m01 * sy + 0.0f, m.m10 * sx + 0.0f,
                        m.m11 * sy + 0.0f, m.m30 * sx + 0.0f, m.m31 * sy + 0.0f};
        },
        [&] { return Scaling(x, y); });
}

void TWorldMatrix::Rotate(const D3DXMATRIX& rotation) {
    const float(&r)[4][4] = rotation.m;
    bool finite = std::isfinite(r[0][0]) && std::isfinite(r[0][1]) && std::isfinite(r[1][0]) &&
                  std::isfinite(r[1][1]);
    Then(
        finite,
        [&](const Flat& m) {
            auto x = [&](float a, float b) { return (a * r[0][0] + b * r[1][0]) + 0.0f; };
            auto y = [&](float a, float b) { return (a * r[0][1] + b * r[1][1]) + 0.0f; };
            return Flat{x(m.m00, m.m01), y(m.m00, m.m01), x(m.m10, m.m11),
                        y(m.m10, m.m11), x(m.m30, m.m31), y(m.m30, m.m31)};
        },
        [&] { return rotation; });
}

D3DXMATRIX TWorldMatrix::Matrix() const {
    if (!flat_) return full_;
    const Flat& f = entries_;
    D3DXMATRIX m;
    m.m[0][0] = f.m00, m.m[0][1] = f.m01, m.m[1][0] = f.m10, m.m[1][1] = f.m11;
    m.m[3][0] = f.m30, m.m[3][1] = f.m31, m.m[3][3] = 1;
    return m;
}
