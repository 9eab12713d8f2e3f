#include "DeviceHost.h"

namespace {

// One row of three pixels with the alphas 0, 102 and 103.
uint32_t Row(int x, int) {
    static const uint32_t alphas[] = {0, 102, 103};
    return alphas[x] << 24 | 0xFFFFFF;
}

class HitTests : public DeviceHost {
protected:
    void SetUp() override {
        DeviceHost::SetUp();
        Texture("hit.png", 3, 1, Row);
        StartWithDevice();
        Eval("LoadPictures('pic.png|hit|0|0|3|1|false;rot.png|hit|0|0|3|1|true;')");
        ASSERT_EQ(Engine().Surfaces.size(), 2u);
    }
};

TEST_F(HitTests, AlphaAroundThePoint) {
    struct Case {
        const char* call;
        const char* result;
    };
    const Case cases[] = {
        {"InsidePicture('pic.png', 10, 20, 12, 20, 0)", "true"},  // alpha 103
        {"InsidePicture('pic.png', 10, 20, 11, 20, 0)", "false"}, // 102 is not above 102
        {"InsidePicture('pic.png', 10, 20, 10, 20, 0)", "false"},
        {"InsidePicture('pic.png', 10, 20, 10, 20, 1)", "false"}, // 0 and 102
        {"InsidePicture('pic.png', 10, 20, 11, 20, 1)", "true"},
        {"InsidePicture('pic.png', 10, 20, 13, 20, 0)", "false"}, // one pixel right of it
        {"InsidePicture('pic.png', 10, 20, 13, 20, 1)", "true"},
        {"InsidePicture('pic.png', 10, 20, 8, 20, 1)", "false"}, // farther than the radius
        {"InsidePicture('pic.png', 10, 20, 10, 30)", "true"},    // the 21 by 21 square
        {"InsidePicture('pic.png', 10, 20, 10, 31)", "false"},
        {"InsidePicture('pic.png', 10, 20, 12, 20, 0, 103)", "false"}, // a threshold of 103
        {"InsidePicture('rot.png', 0, 0, 0, 1, 0)", "true"},           // tested at (3 - 1, 0)
        {"InsidePicture('rot.png', 0, 0, 0, 3, 0)", "false"},          // at (0, 0)
        {"InsidePicture('nothing', 0, 0, 0, 0)", "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval("return " + std::string(c.call)), c.result) << c.call;
}

TEST_F(HitTests, TextureNotLoaded) {
    Engine().Textures[size_t(Engine().Surfaces[0].TextureIndex)].Texture = {};
    EXPECT_EQ(Eval("return InsidePicture('pic.png', 0, 0, 2, 0, 0)"), "false");
}

TEST_F(HitTests, FailedLockCountsAsAHit) {
    recording->results["LockRect"] = {D3DERR_INVALIDCALL};
    EXPECT_EQ(Eval("return InsidePicture('pic.png', 0, 0, 0, 0, 0)"), "true");
    std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(lines.back(), ".ERROR !!! TGame.GetAlphaFromSurf(pic.png, 0, 0)");
}

TEST_F(HitTests, RectanglesSizesAndCentres) {
    struct Case {
        const char* call;
        const char* result;
    };
    const Case cases[] = {
        {"InsideRect(15, 25, 5, 5, 10, 20)", "true"}, // the far corner belongs to it
        {"InsideRect(16, 25, 5, 5, 10, 20)", "false"},
        {"InsideRect(5, 5, 5, 5, 0, 0)", "true"},
        {"InsideRect(5, 5, 5, 5, -1, 0)", "false"},
        {"GetPictureSize('pic.png')", "3,1"},
        {"GetPictureSize('nothing')", "0,0"},
        {"GetMassCenter('(0,0)(3,0)')", "2,0"},
        {"GetMassCenter('')", "0,0"},
        {"SetPictureWidth('pic.png')", "false"},
        {"GetPictureWidth()", "false,0"},
    };
    for (const Case& c : cases) {
        std::string chunk = "local r = {" + std::string(c.call) +
                            "} for i = 1, #r do r[i] = tostring(r[i]) end "
                            "return table.concat(r, ',')";
        EXPECT_EQ(Eval(chunk), c.result) << c.call;
    }
}

} // namespace
