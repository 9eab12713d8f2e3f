// Reads any bytes as a store file, plain and scrambled, and as parameter text: no crash and no
// undefined behaviour; whatever was read is written and read back to the same pairs.
#include "settings/AssArray.h"
#include "settings/ParamText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void RoundTrip(tAssArray& store, std::string_view bytes) {
    store.LoadFromBytes(bytes, 1);
    tAssArray back;
    back.Plain = store.Plain;
    back.LoadFromBytes(store.FileBytes(), 1);
    if (back.Items != store.Items) __builtin_trap();
}

} // namespace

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
