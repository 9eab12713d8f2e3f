#include "GameProcess.h"
#include "common/QuietEvents.h"
#include "common/SoundFiles.h"

#include <gtest/gtest.h>

namespace {

// Opens the output and plays a sound in "A_Init", stops and frees it in the first frame and
// quits there; "G_EndGame" would leave "end.txt".
const std::string kBundle = kQuietEvents + R"(
function A_Init()
  SetSystemResolution(320, 240, 320, 240)
  local ok = InitSound()
  sound, length = LoadSound('tone.wav')
  PlaySound(sound, 80)
  local f = io.open('sound.txt', 'w') f:write(tostring(ok), ' ', sound, ' ', length) f:close()
end
function A_Update()
  StopSound(sound)
  FreeSounds(sound .. ';')
  QuitGame()
end
function G_EndGame() io.open('end.txt', 'w'):close() end
)";

TEST(Sound, PlaysAndQuitsWithOrWithoutAnOutput) {
    struct Case {
        std::string driver, sound, logged;
    };
    const Case cases[] = {
        {"dummy", "true 2147483649 250", ")  Bass_Init\r\n"},
        {"no-such-driver", "false 0 -1000", ".ERROR !!! Bass_Init not bass init\r\n"},
    };
    for (const Case& c : cases) {
        ProgramFolder folder;
        folder.Write("data/AllLua.lua", kBundle);
        folder.Write("data/sounds/tone.wav", soundtest::WavFile(44100, 2, 16, 11025));
        RunResult run =
            RunGame(folder, {.arguments = {"-w"}, .environment = {"SDL_AUDIODRIVER=" + c.driver}});
        std::string log = folder.Read("Log.txt");
        EXPECT_EQ(run.exitCode, 0) << run.standardError << log;
        EXPECT_EQ(folder.Read("sound.txt"), c.sound) << c.driver;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_NE(log.find(")  TMainForm.QuitGame\r\n"), std::string::npos) << log;
        EXPECT_NE(log.find("\r\n[ Errors : "), std::string::npos); // the footer
        EXPECT_FALSE(folder.Exists("end.txt"));                    // no end of game
    }
}

} // namespace
