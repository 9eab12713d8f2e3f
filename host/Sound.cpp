// The scripts' sound functions: thin calls of the audio library. The scripts keep the stream
// handles; the host keeps no table of sounds.
#include "core/KelLogEngine.h"
#include "core/SFunctions.h"
#include "host/main.h"
#include "platform/audio/Bass.h"
#include "platform/fs/Path.h"
#include "script/ScriptArgs.h"

#include <cmath>
#include <optional>

namespace {

constexpr DWORD kFrequency = 44100;

// A handle from the scripts: the number rounded, its low 32 bits.
DWORD ArgHandle(lua_State* L, int Index) {
    return DWORD(ArgInt(L, Index));
}

void SetVolume(lua_State* L) {
    BASS_ChannelSetAttribute(ArgHandle(L, 1), BASS_ATTRIB_VOL, float(ArgInt(L, 2) / 100.0));
}

} // namespace

int32_t TMainForm::InitSound(lua_State* L) {
    bool opened = BASS_Init(-1, kFrequency, 0, WindowHandle);
    if (opened)
        LogEngine->AddHint("Bass_Init");
    else
        LogEngine->AddError("Bass_Init not bass init");
    lua_pushboolean(L, opened);
    return 1;
}

int32_t TMainForm::LoadSound(lua_State* L) {
    std::string name = fsys::DiskName(ArgString(L, 1));
    // The prefix ends with a separator already; the doubled one is harmless.
    std::string path =
        fsys::FileExists(name) ? name : fsys::DiskName(DataPath + "\\sounds\\") + name;
    if (!fsys::FileExists(path)) {
        lua_pushnumber(L, 0);
        lua_pushnumber(L, 0);
        return 2;
    }
    HSTREAM handle = BASS_StreamCreateFile(false, path, 0, 0, 0);
    QWORD bytes = BASS_ChannelGetLength(handle, BASS_POS_BYTE);
    double seconds = BASS_ChannelBytes2Seconds(handle, bytes);
    lua_pushnumber(L, handle);
    lua_pushnumber(L, std::nearbyint(seconds * 1000)); // halves to the even neighbour
    return 2;
}

int32_t TMainForm::SetVolumeSound(lua_State* L) {
    SetVolume(L);
    return 0;
}

int32_t TMainForm::PlaySound(lua_State* L) {
    SetVolume(L);
    BASS_ChannelPlay(ArgHandle(L, 1), true);
    return 0;
}

int32_t TMainForm::StopSound(lua_State* L) {
    DWORD handle = ArgHandle(L, 1);
    BASS_ChannelStop(handle);
    BASS_ChannelSetPosition(handle, 0, BASS_POS_BYTE);
    return 0;
}

int32_t TMainForm::FreeSounds(lua_State* L) {
    for (const std::string& item : SplitToList(ArgString(L, 1), ";")) {
        if (std::optional<int64_t> handle = TryStrToInt64(item))
            BASS_StreamFree(DWORD(uint64_t(*handle)));
        else
            LogEngine->AddWarning("TMainForm.FreeSounds '" + item + "' is no sound handle");
    }
    return 0;
}
