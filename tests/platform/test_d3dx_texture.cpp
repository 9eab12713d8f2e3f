// Textures from PNG and JPEG images, made by the tests, on the recording and OpenGL devices.
#include "common/ImageFiles.h"
#include "test_d3d9_support.h"

#include "platform/d3d9/Reports.h"
#include "platform/d3d9/record/RecordingDevice.h"

#include <turbojpeg.h>

#include <malloc.h>
#include <set>
#include <sys/resource.h>
#if defined(__SANITIZE_ADDRESS__)
// From the address sanitizer's run time; g++ ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace d3d9test;
using d3d9::record::Recording;
using d3dxtest::ImageFolder;
using d3dxtest::PngChunk;
using d3dxtest::PngFile;
using d3dxtest::PngRows;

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

// Every pixel of a texture of 32-bit pixels.
std::vector<D3DCOLOR> AllPixels(IDirect3DTexture9* texture) {
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<D3DCOLOR> pixels(size_t(desc.Width) * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y)
        std::memcpy(&pixels[size_t(y) * desc.Width],
                    static_cast<const BYTE*>(locked.pBits) + ptrdiff_t(y) * locked.Pitch,
                    4 * desc.Width);
    texture->UnlockRect(0);
    return pixels;
}

// The pixels SDL2_image gives for a file, as textures of that format hold them.
std::vector<D3DCOLOR> ImageLibraryPixels(const std::string& bytes, D3DFORMAT format) {
    SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    EXPECT_NE(loaded, nullptr) << SDL_GetError();
    if (!loaded) return {};
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    std::vector<D3DCOLOR> pixels;
    for (int y = 0; y < argb->h; ++y)
        for (int x = 0; x < argb->w; ++x) {
            D3DCOLOR pixel;
            std::memcpy(&pixel, static_cast<const BYTE*>(argb->pixels) + y * argb->pitch + 4 * x,
                        4);
            pixels.push_back(format == D3DFMT_X8R8G8B8 ? pixel | 0xFF000000u : pixel);
        }
    SDL_FreeSurface(argb);
    SDL_FreeSurface(loaded);
    return pixels;
}

std::string TurboJpeg(int width, int height, int pixelFormat, int subsampling,
                      const std::function<uint8_t(int)>& byte) {
    std::vector<unsigned char> pixels(size_t(width) * height * tjPixelSize[pixelFormat]);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = byte(int(i));
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(tjCompress2(tj, pixels.data(), width, 0, height, pixelFormat, &jpeg, &size,
                          subsampling, 90, 0),
              0);
    std::string bytes(reinterpret_cast<const char*>(jpeg), size);
    tjFree(jpeg);
    tjDestroy(tj);
    return bytes;
}

// A JPEG whose frame header claims another size.
std::string WithJpegSize(std::string jpeg, uint16_t width, uint16_t height) {
    size_t frame = jpeg.find("\xFF\xC0");
    EXPECT_NE(frame, std::string::npos);
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width);
    return jpeg;
}

// Bytes the heap holds now, give or take kHeapSlack: glibc counts the chunks that each thread
// keeps for reuse as held; the address sanitizer counts exactly.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kHeapSlack = 0;
size_t HeapInUse() {
    return __sanitizer_get_current_allocated_bytes();
}
#else
constexpr size_t kHeapSlack = 4096;
size_t HeapInUse() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
#endif

// The most this process has ever held, in KiB.
long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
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

TEST_F(D3DXTextureTest, DecodesPixelsAsTheImageLibraryDid) {
    auto wave = [](int y, int i) { return uint8_t(y * 37 + i * 11 + (i * i) % 13); };
    const std::string palette = PngChunk("PLTE", std::string("\x10\x20\x30\xF0\xE0\xD0"
                                                             "\x00\xFF\x00\x80\x80\x80",
                                                             12));
    auto indices = [](int y, int i) { return uint8_t((y + i) % 4); };
    struct Case {
        const char* name;
        std::string bytes;
        D3DFORMAT format;
    } cases[] = {
        {"RGBA", images_.Make("f.png", 37, 21, ImageFolder::kPngWithAlpha, Pattern),
         D3DFMT_A8R8G8B8},
        {"RGB", images_.Make("g.png", 37, 21, ImageFolder::kPngWithoutAlpha, Pattern),
         D3DFMT_X8R8G8B8},
        {"grey", PngFile(9, 7, 8, 0, PngRows(7, 9, wave)), D3DFMT_X8R8G8B8},
        {"grey and alpha", PngFile(9, 7, 8, 4, PngRows(7, 18, wave)), D3DFMT_A8R8G8B8},
        {"grey of 1 bit", PngFile(17, 3, 1, 0, PngRows(3, 3, wave)), D3DFMT_X8R8G8B8},
        {"palette", PngFile(6, 5, 8, 3, PngRows(5, 6, indices), palette), D3DFMT_X8R8G8B8},
        {"palette with alphas",
         PngFile(6, 5, 8, 3, PngRows(5, 6, indices), palette + PngChunk("tRNS", "\xFF\x80\x00")),
         D3DFMT_A8R8G8B8},
        {"palette with a colour key",
         PngFile(6, 5, 8, 3, PngRows(5, 6, indices),
                 palette + PngChunk("tRNS", std::string("\xFF\x00", 2))),
         D3DFMT_A8R8G8B8},
        {"RGB with a text", images_.Make("h.png", 5, 4, ImageFolder::kPngWithoutAlpha, Pattern),
         D3DFMT_X8R8G8B8},
        {"JPEG", images_.Make("i.jpg", 37, 21, ImageFolder::kJpeg, Pattern), D3DFMT_X8R8G8B8},
        {"JPEG in grey", TurboJpeg(19, 13, TJPF_GRAY, TJSAMP_GRAY, [](int i) { return i * 7; }),
         D3DFMT_X8R8G8B8},
        {"JPEG 4:2:2", TurboJpeg(19, 13, TJPF_RGB, TJSAMP_422, [](int i) { return i * 5; }),
         D3DFMT_X8R8G8B8},
    };
    // A text chunk after the header, which the decoders skip.
    std::string& texted = cases[8].bytes;
    texted.insert(33, PngChunk("tEXt", std::string("Comment\0made by a test", 23)));
    for (const Case& c : cases) {
        ComPtr<IDirect3DTexture9> texture = Load(&device_, c.bytes);
        ASSERT_TRUE(texture) << c.name;
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Format, c.format) << c.name;
        EXPECT_EQ(AllPixels(texture.get()), ImageLibraryPixels(c.bytes, c.format)) << c.name;
    }
}

TEST_F(D3DXTextureTest, BrokenFilesFailAtOnceAndLeaveNothing) {
    const std::string png = images_.Make("j.png", 40, 30, ImageFolder::kPngWithAlpha, Pattern);
    const std::string jpeg = images_.Make("k.jpg", 40, 30, ImageFolder::kJpeg, Pattern);
    const std::string pixels = PngRows(1, 4, [](int, int) { return 0x7F; });
    const std::string header = d3dxtest::kPngSignature + d3dxtest::PngHeader(30000, 30000, 8, 6);
    std::string badText = PngChunk("tEXt", std::string("Comment\0cut short", 18));
    struct Case {
        std::string name;
        std::string bytes;
        HRESULT expected;
        const char* warning = nullptr;
    };
    std::vector<Case> cases = {
        {"a text chunk cut short",
         d3dxtest::kPngSignature + d3dxtest::PngHeader(16, 16, 8, 6) + badText.substr(0, 9),
         D3DXERR_INVALIDDATA},
        {"30000 by 30000 in 69 bytes", PngFile(30000, 30000, 8, 6, pixels), D3DERR_NOTAVAILABLE},
        {"only the header of 30000 by 30000", header, D3DXERR_INVALIDDATA},
        {"wider than the device", PngFile(8193, 1, 8, 6, pixels), D3DERR_NOTAVAILABLE},
        {"taller than the device", PngFile(1, 8193, 8, 6, pixels), D3DERR_NOTAVAILABLE},
        {"0 by 0", PngFile(0, 0, 8, 6, ""), D3DXERR_INVALIDDATA},
        {"fewer pixels than the header says", PngFile(40, 30, 8, 6, pixels), D3DXERR_INVALIDDATA},
        {"a JPEG of 30000 by 30000", WithJpegSize(jpeg, 30000, 30000), D3DERR_NOTAVAILABLE},
        {"a JPEG of 0 by 0", WithJpegSize(jpeg, 0, 0), D3DXERR_INVALIDDATA},
        {"a JPEG cut in its pixels", jpeg.substr(0, jpeg.size() - 40), D3DXERR_INVALIDDATA,
         "Premature end of JPEG file"},
        {"a JPEG cut in its header", jpeg.substr(0, 100), D3DXERR_INVALIDDATA},
    };
    // The file cut at the start of each chunk and in the middle of it, up to the last pixels.
    for (size_t chunk = 8; png.compare(chunk + 4, 4, "IEND") != 0;) {
        const uint32_t length = uint32_t(uint8_t(png[chunk])) << 24 |
                                uint32_t(uint8_t(png[chunk + 1])) << 16 |
                                uint32_t(uint8_t(png[chunk + 2])) << 8 | uint8_t(png[chunk + 3]);
        const std::string type = png.substr(chunk + 4, 4);
        cases.push_back({"cut before " + type, png.substr(0, chunk), D3DXERR_INVALIDDATA});
        cases.push_back(
            {"cut inside " + type, png.substr(0, chunk + 6 + length / 2), D3DXERR_INVALIDDATA});
        chunk += 12 + length;
    }
    std::vector<std::string> warnings;
    d3d9::SetReportSink(
        [&](d3d9::TReportKind, const std::string& text) { warnings.push_back(text); });
    Recording& log = device_.recording();
    for (const Case& c : cases) {
        // Tried again and again, as a draw does: each try the same and as cheap.
        const long peak = PeakKiB();
        size_t heap = 0;
        for (int attempt = 0; attempt < 3; ++attempt) {
            warnings.clear();
            log.calls.clear();
            if (attempt == 1) heap = HeapInUse();
            testing::internal::CaptureStderr();
            EXPECT_FALSE(Load(&device_, c.bytes, D3DFMT_UNKNOWN, 0, nullptr, c.expected)) << c.name;
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
            for (const auto& call : log.calls) EXPECT_NE(call.name, "CreateTexture") << c.name;
            EXPECT_EQ(warnings,
                      c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{})
                << c.name;
        }
        warnings.clear();
        EXPECT_LE(HeapInUse(), heap + kHeapSlack) << c.name;
        EXPECT_LT(PeakKiB() - peak, 64 * 1024) << c.name;
    }
    d3d9::SetReportSink({});
}

TEST_F(D3DXTextureTest, WarningsOfAGoodFileGoToTheHandler) {
    std::string png = images_.Make("l.png", 4, 4, ImageFolder::kPngWithAlpha, Pattern);
    std::string text = PngChunk("tEXt", std::string("Comment\0damaged", 15));
    text[text.size() - 1] ^= 1;
    png.insert(33, text);
    std::vector<std::string> warnings;
    d3d9::SetReportSink(
        [&](d3d9::TReportKind, const std::string& line) { warnings.push_back(line); });
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Load(&device_, png));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(warnings, std::vector<std::string>{"tEXt: CRC error"});
    d3d9::SetReportSink({});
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
