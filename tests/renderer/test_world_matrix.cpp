// World matrices composed step by step against the full products, bit for bit: zeros of
// either sign, values that overflow, infinities and NaN.
#include "renderer/Matrices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

namespace {

TEST(WorldMatrix, GivesTheBitsOfTheFullProducts) {
    const double inf = std::numeric_limits<double>::infinity();
    // The list mixes values whose products overflow a float (1e20 times -1e30), one too small for
    // a normal float (-1e-42) and one that has no exact binary form (123.456).
    const double values[] = {0,    -0.0,  1,    -1,  0.5,  -3.25, 16,      1e-30,   -1e-42,
                             1e20, -1e30, 3e38, inf, -inf, NAN,   123.456, 2.5e-20, -7};
    // A fixed seed repeats the same chains in every run, so a reported chain number can be found
    // again.
    std::mt19937 random(16);
    auto pick = [&] { return values[random() % std::size(values)]; };
    for (int chain = 0; chain < 50000; ++chain) {
        D3DXMATRIX expected;
        TWorldMatrix world = TWorldMatrix(Identity());
        switch (random() % 3) {
        case 0: {
            double x = pick(), y = pick();
            expected = Translation(x, y);
            // A flat matrix has 0 instead of 1 here, so z is lost; the default branch starts from
            // the full identity instead.
            expected.m[2][2] = 0;
            world = TWorldMatrix::FlatTranslation(x, y);
            break;
        }
        case 1:
            expected = FlatIdentity();
            world = TWorldMatrix(expected);
            break;
        default: expected = Identity();
        }
        // Zero to six steps; with none, the starting matrix itself is compared.
        for (int step = 0, steps = int(random() % 7); step < steps; ++step) {
            double x = pick(), y = pick();
            switch (random() % 3) {
            case 0:
                expected = Multiply(expected, Translation(x, y));
                world.Translate(x, y);
                break;
            case 1:
                expected = Multiply(expected, Scaling(x, y));
                world.Scale(x, y);
                break;
            default: {
                D3DXMATRIX rotation;
                D3DXMatrixRotationZ(&rotation, float(x));
                expected = Multiply(expected, rotation);
                world.Rotate(rotation);
            }
            }
        }
        D3DXMATRIX made = world.Matrix();
        // Comparing bytes is deliberate: == would accept 0 for -0.0 and reject a NaN that equals
        // its counterpart bit for bit.
        ASSERT_EQ(std::memcmp(&made, &expected, sizeof made), 0) << "chain " << chain;
    }
}

} // namespace
