// Reads any bytes as a store file, plain and scrambled, and as parameter text: no crash and no
// undefined behaviour; whatever was read is written and read back to the same pairs, control
// bytes as blanks.
#include "core/KelLogEngine.h"
#include "settings/AssArray.h"
#include "settings/ParamText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

// What was read, as a save writes it: a line read from a file holds no line break, and every
// other control byte but TAB becomes a blank.
std::vector<tAssItem> AsWritten(std::vector<tAssItem> items) {
    for (tAssItem& item : items)
        for (std::string* text : {&item.Key, &item.Value})
            for (char& c : *text)
                if (static_cast<unsigned char>(c) < 32 && c != '\t') c = ' ';
    return items;
}

void RoundTrip(tAssArray& store, std::string_view bytes) {
    store.LoadFromBytes(bytes, 1);
    tAssArray back;
    back.Plain = store.Plain;
    back.LoadFromBytes(store.FileBytes(), 1);
    if (back.Items != AsWritten(store.Items)) __builtin_trap();
}

} // namespace

// A save's warning for each control byte would fill the log beside the target.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    LogEngine->MainLog->Disabled = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tAssArray plain, scrambled;
    plain.Plain = true;
    RoundTrip(plain, bytes);
    RoundTrip(scrambled, bytes);

    tAssArray rebuilt;
    RebuildFromItems(rebuilt, bytes);
    for (const tAssItem& item : rebuilt.Items)
        if (rebuilt.IndexOf(item.Key) != int32_t(&item - rebuilt.Items.data())) __builtin_trap();
    ExtractParamValue("fullscreen", bytes);
    return 0;
}
