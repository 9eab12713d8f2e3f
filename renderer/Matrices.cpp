#include "renderer/Matrices.h"

#include <bit>
#include <cmath>

namespace {

bool PlusZero(float value) {
    return std::bit_cast<uint32_t>(value) == 0;
}

} // namespace

TWorldMatrix::TWorldMatrix(const D3DXMATRIX& m) {
    const float(&e)[4][4] = m.m;
    Flat f{e[0][0], e[0][1], e[1][0], e[1][1], e[3][0], e[3][1]};
    const bool flat = PlusZero(e[0][2]) && PlusZero(e[0][3]) && PlusZero(e[1][2]) &&
                      PlusZero(e[1][3]) && PlusZero(e[2][0]) && PlusZero(e[2][1]) &&
                      PlusZero(e[2][2]) && PlusZero(e[2][3]) && PlusZero(e[3][2]) && e[3][3] == 1 &&
                      f.Finite();
    if (flat)
        entries_ = f;
    else
        Keep(m);
}
