// The pause on focus loss, the scripts' way out, the error box, the caption and the documents
// folder.
#include "DeviceHost.h"

#include "common/ExpectHalt.h"
#include "platform/audio/Bass.h"
#include "platform/win/CodePage.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

// Records the pause events and the game times of the frames in the global "got".
const char* kRecorder = R"(
got = ''
function G_PauseGame() got = got .. 'G_PauseGame;' end
function A_PauseGame() got = got .. 'A_PauseGame;' end
function G_RePause(ms) got = got .. 'G_RePause(' .. ms .. ');' end
function A_Update(time) got = got .. 'A_Update(' .. time .. ');' end
)";

class Pausing : public DeviceHost {
protected:
    void SetUp() override {
        DeviceHost::SetUp();
        SetTickSource([this] { return ticks; });
        SetAudioBackend(&audio);
    }
    std::string Got() {
        std::string got = Eval("return got");
        Eval("got = ''");
        return got;
    }
    void Frame() {
        bool done = false;
        host.AppIdle(nullptr, done);
    }
    int ErrorLines() {
        std::vector<std::string> lines = log.Lines();
        return int(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("ERROR !!!") != std::string::npos;
        }));
    }

    uint32_t ticks = 10000; // the game clock starts at 0 with these ticks
    RecordingAudio audio;
};

TEST_F(Pausing, OnePauseHoweverManyLossesAndTheClockRunsOn) {
    StartWithDevice(kRecorder);
    ticks = 11000;
    Frame();
    host.Pause(); // draws one more frame, the scripts' pause picture
    ticks = 13000;
    host.Pause();
    Frame();
    EXPECT_EQ(Got(), "A_Update(1000);G_PauseGame;A_PauseGame;A_Update(1000);");

    ticks = 16000;
    host.RePause();
    host.RePause();
    Frame();
    EXPECT_EQ(Got(), "G_RePause(5000);A_Update(6000);");
    EXPECT_EQ(host.LastPauseLength, 5000u);
    EXPECT_FALSE(host.Paused);
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"BASS_Pause", "BASS_Start"}));
}

TEST_F(Pausing, TheSystemCursorShowsOnlyInAWindowWithTheGamesOwnCursor) {
    StartWithDevice();
    struct Case {
        int32_t fullScreenMode;
        bool customCursor;
        int32_t shownDuringPause;
    };
    for (Case c : {Case{0, true, 1}, Case{1, true, 0}, Case{0, false, 0}}) {
        host.FullScreenMode = c.fullScreenMode;
        host.CustomCursor = c.customCursor;
        ASSERT_EQ(host.SystemCursorShown, 0);
        host.Pause();
        EXPECT_EQ(host.SystemCursorShown, c.shownDuringPause) << c.fullScreenMode;
        host.RePause();
        EXPECT_EQ(host.SystemCursorShown, 0) << c.fullScreenMode;
    }
}

TEST_F(Pausing, FailingPauseEventsAreLoggedAndTheGameGoesOn) {
    StartWithDevice(std::string(kRecorder) + R"(
function G_PauseGame() error('g') end
function A_PauseGame() error('a') end
function G_RePause() error('r') end
)");
    host.Pause();
    EXPECT_EQ(Got(), "A_Update(0);");
    host.RePause();
    EXPECT_FALSE(host.Paused);
    EXPECT_EQ(ErrorLines(), 3);
    EXPECT_EQ(Eval("return 1"), "1"); // the stack is as it was
}

TEST_F(Pausing, BeforeTheScriptEngineExistsNoEventIsCalled) {
    host.FormCreate(nullptr);
    host.Pause();
    EXPECT_TRUE(host.Paused);
    ticks = 10500;
    host.RePause();
    EXPECT_FALSE(host.Paused);
    EXPECT_EQ(host.LastPauseLength, 500u);
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"BASS_Pause", "BASS_Start"}));
}

TEST_F(Pausing, HostProceduresCalledByTheScriptsDoNothing) {
    StartWithDevice(kRecorder);
    for (const char* name : {"Pause", "RePause", "Call_Pause", "Call_RePause", "GetMyDoc"})
        EXPECT_EQ(Eval(std::string("return select('#', ") + name + "())"), "0") << name;
    EXPECT_FALSE(host.Paused);
    EXPECT_EQ(Got(), "");
    EXPECT_TRUE(audio.calls.empty());
}

// Says which links it would open, on standard error.
class LinkHost : public TMainForm {
public:
    void OpenUrlByString(const std::string& Path) override {
        std::fprintf(stderr, "open %s\n", Path.c_str());
    }
};

TEST_F(HostFixture, QuitGameOpensTheLinksAndEndsAtOnce) {
    struct Case {
        std::vector<std::string> files;
        bool surveyOpened;
        const char* opened;
    };
    const Case cases[] = {
        {{}, false, "^$"},
        {{"Link.url"}, false, "^open Link.url\n$"},
        {{"survey.url", "Link.url"}, false, "^open Link.url\nopen survey.url\n$"},
        {{"survey.url"}, true, "^open survey.url\n$"}, // opened again
    };
    for (const Case& c : cases) {
        for (const char* name : {"Link.url", "survey.url"})
            std::filesystem::remove(std::filesystem::path(folder) / name);
        for (const std::string& name : c.files) Write(name, "[InternetShortcut]");
        LinkHost quitter;
        quitter.ProgramDir = folder;
        quitter.FormCreate(nullptr);
        quitter.SurveyOpened = c.surveyOpened;
        EXPECT_HALT(quitter.QuitGame(), 0, c.opened);
    }
    std::vector<std::string> lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), " TMainForm.QuitGame"), lines.end());
}

TEST_F(HostFixture, QuitGameFromTheScriptsSkipsTheEndOfGame) {
    Start("function G_EndGame() io.stderr:write('end') end");
    EXPECT_HALT(Eval("QuitGame()"), 0, "^$");
}

class ErrorAlert : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        Start("function again() got = 'again' end");
    }
    void TearDown() override {
        unsetenv("GAME_MESSAGEBOX_ANSWERS");
        HostFixture::TearDown();
    }
    // Runs the chunk with boxes answered by `answer`; its results, and in `shown` what the
    // boxes said.
    std::string Run(const char* answer, const std::string& chunk) {
        setenv("GAME_MESSAGEBOX_ANSWERS", answer, 1);
        ::testing::internal::CaptureStderr();
        std::string results = Eval(chunk);
        shown = ::testing::internal::GetCapturedStderr();
        return results;
    }
    bool Logged(const std::function<bool(const std::string&)>& match) {
        std::vector<std::string> lines = log.Lines();
        return std::find_if(lines.begin(), lines.end(), match) != lines.end();
    }

    std::string shown;
};

TEST_F(ErrorAlert, RetryCallsTheNamedFunctionWithTheSecondText) {
    const std::pair<const char*, const char*> cases[] = {
        {"{1}, {72, 105}, {2}", "Error: Hi\n"},
        {"nil, 'Hi', 7", "Error: \n"},                        // a text that is no table
        {"{}, {0x10048, '105', x = 33}, {}", "Error: Hi!\n"}, // 16-bit units, the sequence first
    };
    for (auto [texts, box] : cases) {
        std::string call = std::string("ShowErrorAlert(") + texts + ", 'again')";
        EXPECT_EQ(Run("retry", "got = nil return select('#', " + call + "), got"), "0,again")
            << texts;
        EXPECT_EQ(shown, box);
    }
}

// The box shows every character of the text, also those that the code page lacks: the
// Western one has no Cyrillic letter, the Cyrillic one no accented Latin letter.
TEST_F(ErrorAlert, TheTextShowsEveryCharacterWhateverTheCodePage) {
    for (int codePage : {1251, 1252}) {
        codepage::SetCodePage(codePage);
        Run("retry", "ShowErrorAlert({}, {0x41F, 0xE9, 0x20AC}, {}, 'again')");
        codepage::SetCodePage(1252);
        EXPECT_EQ(shown, "Error: \xD0\x9F\xC3\xA9\xE2\x82\xAC\n") << codePage; // "Пé€"
    }
}

TEST_F(ErrorAlert, CancelQuits) {
    setenv("GAME_MESSAGEBOX_ANSWERS", "cancel", 1);
    EXPECT_HALT(Eval("ShowErrorAlert({}, {72, 105}, {}, 'again') io.stderr:write('on')"), 0,
                "^Error: Hi\n$");
    EXPECT_TRUE(Logged([](const std::string& line) { return line == " TMainForm.QuitGame"; }));
}

TEST_F(ErrorAlert, ARetryThatFailsEnds) {
    setenv("GAME_MESSAGEBOX_ANSWERS", "retry", 1);
    EXPECT_HALT(Eval("ShowErrorAlert({}, {72, 105}, {}, 'missing') io.stderr:write('on')"), 0,
                "^Error: Hi\ngame: attempt to call a nil value \\(missing event function "
                "missing\\) \\(see .+\\)\n$");
    EXPECT_TRUE(Logged([](const std::string& line) {
        return line.find("ERROR !!!") != std::string::npos &&
               line.find("nil value (missing event function missing)") != std::string::npos;
    }));
}

TEST_F(HostFixture, SetFormCaptionOnlyStoresTheText) {
    Start();
    EXPECT_EQ(Eval("return SetFormCaption('A title')"), "");
    EXPECT_EQ(host.FormCaption, "A title");
    Eval("SetFormCaption()");
    EXPECT_EQ(host.FormCaption, "");
}

TEST_F(HostFixture, GetMyDocIsTheUsersDocumentsFolder) {
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string savedConfig = config ? config : "";
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", folder.c_str(), 1);
    std::string documents = host.GetMyDoc();
    unsetenv("HOME");
    std::string none = host.GetMyDoc();
    setenv("HOME", home.c_str(), 1);
    if (config) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    EXPECT_EQ(documents, folder + "/Documents");
    EXPECT_EQ(none, "");
}

} // namespace
