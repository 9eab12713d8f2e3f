// The scripts' sound functions on the recording audio backend, and on the mixer without any
// output.
#include "HostFixture.h"

#include "common/SoundFiles.h"
#include "platform/audio/Bass.h"

#include <algorithm>
#include <cstdlib>

namespace {

using Calls = std::vector<std::string>;

class Sound : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        SetAudioBackend(&audio);
        Start();
    }
    // The calls made since the last look.
    Calls Taken() {
        Calls calls = audio.calls;
        audio.calls.clear();
        return calls;
    }
    bool Logged(const std::string& line) {
        std::vector<std::string> lines = log.Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    RecordingAudio audio;
};

TEST_F(Sound, InitSoundOpensTheDefaultOutput) {
    EXPECT_EQ(Eval("return InitSound()"), "true");
    EXPECT_EQ(Taken(), Calls{"BASS_Init -1 44100 0 none"});
    audio.failing = {"BASS_Init"};
    EXPECT_EQ(Eval("return InitSound()"), "false");
    EXPECT_TRUE(Logged(" Bass_Init"));
    EXPECT_TRUE(Logged(".ERROR !!! Bass_Init not bass init"));
}

TEST_F(Sound, LoadSoundLooksInTheCurrentFolderFirst) {
    Write("a.wav", "beside the program");
    Write("data/sounds/a.wav", "in the data folder");
    Write("data/sounds/b.wav", "in the data folder");
    EXPECT_EQ(Eval("return LoadSound('a.wav')"), "2147483649,1000");
    EXPECT_EQ(Eval("return LoadSound('b.wav')"), "2147483650,1000");
    EXPECT_EQ(Taken(), (Calls{
                           "BASS_StreamCreateFile 0 a.wav 0 0 0",
                           "BASS_ChannelGetLength 2147483649 0",
                           "BASS_ChannelBytes2Seconds 2147483649 176400",
                           "BASS_StreamCreateFile 0 data\\\\sounds\\b.wav 0 0 0",
                           "BASS_ChannelGetLength 2147483650 0",
                           "BASS_ChannelBytes2Seconds 2147483650 176400",
                       }));
    // Neither beside the program nor in the data folder: two zeros, and the library is not asked.
    EXPECT_EQ(Eval("return LoadSound('c.wav')"), "0,0");
    EXPECT_EQ(Eval("return LoadSound()"), "0,0");
    EXPECT_EQ(Taken(), Calls{});
}

TEST_F(Sound, LoadSoundRoundsTheLengthHalvesToEven) {
    Write("data/sounds/a.ogg", "sound");
    const std::pair<double, const char*> cases[] = {
        {0.0625, "62"}, {0.1875, "188"}, {0.0004, "0"}, {2.5, "2500"}, {3600, "3600000"}};
    for (auto [seconds, milliseconds] : cases) {
        audio.streamSeconds = seconds;
        EXPECT_EQ(Eval("local h, ms = LoadSound('a.ogg') return ms"), milliseconds) << seconds;
    }
}

TEST_F(Sound, LoadSoundOfAFileThatDoesNotOpen) {
    Write("data/sounds/a.ogg", "no sound");
    audio.failing = {"BASS_StreamCreateFile"};
    EXPECT_EQ(Eval("return LoadSound('a.ogg')"), "0,-1000");
    EXPECT_EQ(Taken(), (Calls{"BASS_StreamCreateFile 0 data\\\\sounds\\a.ogg 0 0 0",
                              "BASS_ChannelGetLength 0 0",
                              "BASS_ChannelBytes2Seconds 0 18446744073709551615"}));
}

TEST_F(Sound, VolumePlayAndStop) {
    EXPECT_EQ(Eval("return SetVolumeSound(7, 50)"), "");
    EXPECT_EQ(Eval("return SetVolumeSound(7, 150)"), "");
    EXPECT_EQ(Eval("return PlaySound(7, 20)"), "");
    EXPECT_EQ(Eval("return PlaySound(7)"), "");
    EXPECT_EQ(Eval("return StopSound(7)"), "");
    EXPECT_EQ(Taken(), (Calls{
                           "BASS_ChannelSetAttribute 7 2 0.5",
                           "BASS_ChannelSetAttribute 7 2 1.5",
                           "BASS_ChannelSetAttribute 7 2 0.2",
                           "BASS_ChannelPlay 7 1",
                           "BASS_ChannelSetAttribute 7 2 0",
                           "BASS_ChannelPlay 7 1",
                           "BASS_ChannelStop 7",
                           "BASS_ChannelSetPosition 7 0 0",
                       }));
}

TEST_F(Sound, HandlesFromTheScriptsAreRoundedToTheirLow32Bits) {
    const std::pair<const char*, const char*> cases[] = {
        {"4294967295", "4294967295"},
        {"2147483649.5", "2147483650"},
        {"2147483650.5", "2147483650"},
        {"-1", "4294967295"},
        {"4294967301", "5"},
        {"'12'", "12"},
        {"nil", "0"},
    };
    for (auto [handle, low] : cases) {
        Eval(std::string("StopSound(") + handle + ")");
        EXPECT_EQ(Taken().front(), std::string("BASS_ChannelStop ") + low) << handle;
    }
}

TEST_F(Sound, FreeSoundsFreesEveryHandleOfTheList) {
    const std::pair<const char*, Calls> cases[] = {
        {"12;34", {"BASS_StreamFree 12", "BASS_StreamFree 34"}},
        {"12;34;", {"BASS_StreamFree 12", "BASS_StreamFree 34"}},
        {"", {}},
        {" 0x1F;$10;x20;-1;+7",
         {"BASS_StreamFree 31", "BASS_StreamFree 16", "BASS_StreamFree 32",
          "BASS_StreamFree 4294967295", "BASS_StreamFree 7"}},
        // 64-bit values give their low 32 bits.
        {"4294967301;9223372036854775807;-9223372036854775808",
         {"BASS_StreamFree 5", "BASS_StreamFree 4294967295", "BASS_StreamFree 0"}},
        // What is no integer is passed over.
        {"1;;x;2.5;3 ;9223372036854775808;4", {"BASS_StreamFree 1", "BASS_StreamFree 4"}},
    };
    for (const auto& [list, calls] : cases) {
        Eval(std::string("FreeSounds('") + list + "')");
        EXPECT_EQ(Taken(), calls) << list;
    }
    EXPECT_TRUE(Logged(".Warning! TMainForm.FreeSounds '' is no sound handle"));
    EXPECT_TRUE(Logged(".Warning! TMainForm.FreeSounds '9223372036854775808' is no sound handle"));
}

// The scripts' sound on the real mixer.
class MixerSound : public HostFixture {
protected:
    void TearDown() override {
        BASS_Free();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        HostFixture::TearDown();
    }
};

TEST_F(MixerSound, LengthsAreTheFilesRoundedHalvesToEven) {
    Write("data/sounds/a.wav", soundtest::WavFile(48000, 1, 16, 3000));
    Write("data/sounds/b.wav", soundtest::WavFile(48000, 2, 16, 9000));
    Start();
    EXPECT_EQ(Eval("return InitSound()"), "true");
    EXPECT_EQ(Eval("local a, ms = LoadSound('a.wav') local b, ms2 = LoadSound('b.wav') "
                   "PlaySound(a, 50) return ms, ms2, a ~= b"),
              "62,188,true");
}

// Without any output nothing plays, and the game goes on.
TEST_F(MixerSound, WithoutAnOutputEveryCallFailsQuietly) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Write("data/sounds/a.wav", soundtest::WavFile(44100, 1, 16, 441));
    Start();
    EXPECT_EQ(Eval("return InitSound()"), "false");
    EXPECT_EQ(Eval("local h, ms = LoadSound('a.wav') PlaySound(h, 100) SetVolumeSound(h, 10) "
                   "StopSound(h) FreeSounds(h .. ';') return h, ms"),
              "0,-1000");
    std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& line) { return line.find("ERROR") != line.npos; }),
        1);
}

} // namespace
