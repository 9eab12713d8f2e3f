// Textures from PNG and JPEG images, made by the tests, on the recording and OpenGL devices.
#include "common/ImageFiles.h"
#include "test_d3d9_support.h"

#include "platform/d3d9/record/RecordingDevice.h"

#include <set>

using namespace d3d9test;
using d3d9::record::Recording;
using d3dxtest::ImageFolder;

namespace {

uint32_t Pattern(int x, int y) {
    return uint32_t(x * 7) << 24 | uint32_t(x * 5) << 16 | uint32_t(y * 11) << 8 | 0x33;
}

ComPtr<IDirect3DTexture9> Load(IDirect3DDevice9* device, const std::string& bytes,
                               D3DFORMAT format = D3DFMT_UNKNOWN, D3DCOLOR colorKey = 0,
                               D3DXIMAGE_INFO* info = nullptr, HRESULT expected = D3D_OK) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(
                  device, bytes.data(), UINT(bytes.size()), 0, 0, 0, 0, format, D3DPOOL_MANAGED,
                  D3DX_DEFAULT, D3DX_FILTER_NONE, colorKey, info, nullptr, &texture),
              expected);
    return ComPtr<IDirect3DTexture9>::Adopt(texture);
}

D3DCOLOR At(IDirect3DTexture9* texture, UINT x, UINT y) {
    D3DLOCKED_RECT locked;
    RECT one{LONG(x), LONG(y), LONG(x + 1), LONG(y + 1)};
    EXPECT_EQ(texture->LockRect(0, &locked, &one, D3DLOCK_READONLY), D3D_OK);
    D3DCOLOR pixel;
    std::memcpy(&pixel, locked.pBits, 4);
    texture->UnlockRect(0);
    return pixel;
}

class D3DXTextureTest : public ::testing::Test {
protected:
    ImageFolder images_;
    RecordingDevice device_;
};

} // namespace

TEST_F(D3DXTextureTest, KeepsTheImagesOwnSizeAndPixels) {
    std::string png = images_.Make("a.png", 37, 21, ImageFolder::kPngWithAlpha, Pattern);
    D3DXIMAGE_INFO info;
    ComPtr<IDirect3DTexture9> texture = Load(&device_, png, D3DFMT_UNKNOWN, 0, &info);
    ASSERT_TRUE(texture);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 37u);
    EXPECT_EQ(desc.Height, 21u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    EXPECT_EQ(info.Width, 37u);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
    for (UINT y : {0u, 9u, 20u})
        for (UINT x : {0u, 17u, 36u}) {
            EXPECT_EQ(At(texture.get(), x, y), Pattern(int(x), int(y))) << x << "," << y;
            EXPECT_EQ(texture->GetAlpha(x, y), Pattern(int(x), int(y)) >> 24);
        }
}

TEST_F(D3DXTextureTest, TakesTheFormatFromTheImage) {
    auto grey = [](int, int) { return 0xFF808080u; };
    struct Case {
        const char* name;
        ImageFolder::Kind kind;
        D3DFORMAT format;
        D3DXIMAGE_FILEFORMAT file;
    } cases[] = {
        {"b.png", ImageFolder::kPngWithAlpha, D3DFMT_A8R8G8B8, D3DXIFF_PNG},
        {"c.png", ImageFolder::kPngWithoutAlpha, D3DFMT_X8R8G8B8, D3DXIFF_PNG},
        {"d.jpg", ImageFolder::kJpeg, D3DFMT_X8R8G8B8, D3DXIFF_JPG},
    };
    for (const Case& c : cases) {
        D3DXIMAGE_INFO info;
        ComPtr<IDirect3DTexture9> texture =
            Load(&device_, images_.Make(c.name, 24, 10, c.kind, grey), D3DFMT_UNKNOWN, 0, &info);
        ASSERT_TRUE(texture) << c.name;
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Format, c.format) << c.name;
        EXPECT_EQ(info.ImageFileFormat, c.file) << c.name;
        EXPECT_EQ(desc.Width, 24u) << c.name;
        EXPECT_TRUE(Near(At(texture.get(), 5, 5), 0xFF808080, 2)) << c.name;
        EXPECT_EQ(texture->GetAlpha(5, 5), 0xFF) << c.name;
    }
}

TEST_F(D3DXTextureTest, SixteenBitsKeepTheNearestOfSixteenLevels) {
    auto ramp = [](int x, int) { return uint32_t(x) * 0x01010101u; };
    ComPtr<IDirect3DTexture9> texture =
        Load(&device_, images_.Make("ramp.png", 256, 1, ImageFolder::kPngWithAlpha, ramp),
             D3DFMT_A4R4G4B4);
    ASSERT_TRUE(texture);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int x = 0; x < 256; ++x) {
        uint16_t pixel;
        std::memcpy(&pixel, static_cast<BYTE*>(locked.pBits) + 2 * x, 2);
        const int level = (x * 15 + 127) / 255;
        EXPECT_EQ(pixel, level * 0x1111) << x;
    }
    texture->UnlockRect(0);
    EXPECT_EQ(texture->GetAlpha(255, 0), 255);
    EXPECT_EQ(texture->GetAlpha(128, 0), 136);
}

TEST_F(D3DXTextureTest, TurnsTheColourKeyTransparent) {
    auto stripes = [](int x, int) { return x % 2 ? 0xFFFF00FFu : 0xFF00FF00u; };
    ComPtr<IDirect3DTexture9> texture =
        Load(&device_, images_.Make("key.png", 4, 2, ImageFolder::kPngWithoutAlpha, stripes),
             D3DFMT_A8R8G8B8, 0xFFFF00FF);
    ASSERT_TRUE(texture);
    EXPECT_EQ(At(texture.get(), 0, 0), 0xFF00FF00u);
    EXPECT_EQ(At(texture.get(), 1, 0), 0u);
}

TEST_F(D3DXTextureTest, FailsWithoutLeavingATexture) {
    std::string png = images_.Make("e.png", 8, 8, ImageFolder::kPngWithAlpha, Pattern);
    std::string bmp(64, 'B');
    bmp[1] = 'M';
    Recording& log = device_.recording();
    struct Case {
        const char* name;
        std::string bytes;
        UINT width;
        D3DFORMAT format;
        const char* scriptedCall;
        HRESULT expected;
    } cases[] = {
        {"not an image", "not an image", 0, D3DFMT_UNKNOWN, nullptr, D3DXERR_INVALIDDATA},
        {"a cut image", png.substr(0, 40), 0, D3DFMT_UNKNOWN, nullptr, D3DXERR_INVALIDDATA},
        {"another image kind", bmp, 0, D3DFMT_UNKNOWN, nullptr, D3DXERR_INVALIDDATA},
        {"another size", png, 16, D3DFMT_UNKNOWN, nullptr, D3DERR_NOTAVAILABLE},
        {"another format", png, 0, D3DFMT_R5G6B5, nullptr, D3DERR_NOTAVAILABLE},
        {"no texture made", png, 0, D3DFMT_UNKNOWN, "CreateTexture", D3DERR_OUTOFVIDEOMEMORY},
        {"no lock", png, 0, D3DFMT_UNKNOWN, "LockRect", D3DERR_INVALIDCALL},
        {"no unlock", png, 0, D3DFMT_UNKNOWN, "UnlockRect", D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) {
        if (c.scriptedCall) log.results[c.scriptedCall] = {c.expected};
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(
                      &device_, c.bytes.data(), UINT(c.bytes.size()), c.width, 0, 0, 0, c.format,
                      D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_FILTER_NONE, 0, nullptr, nullptr,
                      &texture),
                  c.expected)
            << c.name;
        EXPECT_EQ(texture, nullptr) << c.name;
        EXPECT_EQ(log.live.textures, 0) << c.name;
    }
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(&device_, png.data(), 0, &texture),
              D3DERR_INVALIDCALL);
}

TEST_F(D3DXTextureTest, ReadsFilesByTheNamesTheGameWrites) {
    images_.Make("Textures/Pic.png", 5, 3, ImageFolder::kPngWithAlpha, Pattern);
    const std::string folder = images_.Path().string();
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(
        D3DXCreateTextureFromFileA(&device_, (folder + "\\TEXTURES\\pic.PNG").c_str(), &texture),
        D3D_OK);
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 5u);
    texture->Release();
    EXPECT_EQ(D3DXCreateTextureFromFileA(&device_, (folder + "\\missing.png").c_str(), &texture),
              D3DXERR_INVALIDDATA);
}

// Drawn one texel a pixel, a 16-bit ramp shows exactly 16 levels.
TEST_F(GlDeviceTest, SixteenBitTexturesShowSixteenLevels) {
    ImageFolder images;
    auto ramp = [](int x, int) { return 0xFF000000u | uint32_t(2 * x) * 0x010101u; };
    ComPtr<IDirect3DTexture9> texture =
        Load(device_.get(), images.Make("ramp.png", 128, 1, ImageFolder::kPngWithoutAlpha, ramp),
             D3DFMT_A4R4G4B4);
    ASSERT_TRUE(texture);
    device_->SetTexture(0, texture.get());
    Fill(0xFF0000FF);
    device_->BeginScene();
    DrawStrip(device_.get(), Quad(-0.5f, -0.5f, 127.5f, 0.5f, 0xFFFFFFFF));
    device_->EndScene();
    std::vector<D3DCOLOR> pixels = Pixels();
    std::set<D3DCOLOR> levels(pixels.begin(), pixels.begin() + 128);
    EXPECT_EQ(levels.size(), 16u);
    for (int x = 0; x < 128; ++x)
        EXPECT_EQ(pixels[size_t(x)], 0xFF000000u | ((2 * x * 15 + 127) / 255) * 17 * 0x010101u)
            << x;
}
