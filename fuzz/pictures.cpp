// Each line of the input as an entry line of the picture table and as an item of
// LoadPictures: no crash and no undefined behaviour, and every rectangle gives its size back.
#include "host/Pictures.h"
#include "core/SFunctions.h"
#include "host/ResourceItems.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void CheckRectangle(int32_t X, int32_t Y, int32_t W, int32_t H) {
    TRect rect = RectOfSize(X, Y, W, H);
    if (RectWidth(rect) != W || RectHeight(rect) != H) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::string& line : TextToLines(text)) {
        tTexSurface entry;
        if (ReadTextureEntry(line, entry))
            CheckRectangle(entry.PosX, entry.PosY, entry.Width, entry.Height);
        TPictureItem item;
        if (ReadPictureFields(line, item)) CheckRectangle(item.X, item.Y, item.W, item.H);
        if (item.Name != line.substr(0, line.find('|'))) __builtin_trap();
    }
    return 0;
}
