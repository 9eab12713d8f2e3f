#include "common/TestLog.h"
#include "core/KelLogEngine.h"
#include "core/ProcessState.h"

#include "platform/fs/Path.h"
#include "platform/win/Win.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <unistd.h>

namespace {

// A log engine whose main log lives in a fresh temporary folder, with a tick clock the test
// moves by hand.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ticks = 1000;
        SetTickSource([this] { return ticks; });
        testLog = std::make_unique<TestLog>();
        engine = &testLog->Engine();
        log = engine->MainLog;
        folder = testLog->Folder();
    }
    void TearDown() override {
        testLog.reset();
        ResetCoreState();
    }
    // A fresh folder and engine for the next case of a table.
    void Reset() {
        TearDown();
        SetUp();
    }
    std::string Contents(const std::string& name = "Log.txt") { return testLog->Text(name); }
    std::vector<std::string> Lines(const std::string& name = "Log.txt") {
        return testLog->Lines(name);
    }

    uint32_t ticks;
    std::unique_ptr<TestLog> testLog;
    TKelLogEngine* engine;
    TLogFile* log;
    std::string folder;
};

TEST_F(LogTest, LineFormsByKind) {
    engine->AddLog("plain");
    engine->AddError("bad");
    engine->AddWarning("careful");
    engine->AddHint("note");
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{" plain", ".ERROR !!! bad", ".Warning! careful", " note"}));
}

TEST_F(LogTest, TimePrefixCountsFromEngineStart) {
    ticks += 3723456; // 1 h 2 min 3 s 456 ms
    engine->AddLog("x");
    std::string bytes = Contents();
    EXPECT_NE(bytes.find("\r\n(01:02:03:456)  x\r\n"), std::string::npos);
}

TEST_F(LogTest, RepeatsCollapse) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint8_t, std::string>> messages;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"four then another",
         {{0, "a"}, {0, "a"}, {0, "a"}, {0, "a"}, {0, "b"}},
         {" a", "*3 a", " b"}},
        {"twice then another", {{0, "a"}, {0, "a"}, {0, "b"}}, {" a", " a", " b"}},
        {"errors repeat with blank lead",
         {{1, "e"}, {1, "e"}, {1, "e"}, {1, "e"}, {1, "e"}, {0, "b"}},
         {".ERROR !!! e", "*4 ERROR !!! e", " b"}},
        {"single error repeat",
         {{1, "e"}, {1, "e"}, {0, "b"}},
         {".ERROR !!! e", " ERROR !!! e", " b"}},
        {"other kind is no repeat", {{0, "a"}, {2, "a"}}, {" a", ".Warning! a"}},
    };
    for (const Case& c : cases) {
        Reset();
        for (const auto& [kind, text] : c.messages) engine->AddMessageTo(text, kind, "Log.txt");
        EXPECT_EQ(Lines(), c.lines) << c.name;
    }
}

TEST_F(LogTest, FilteredMessageKeepsRunAndIsCounted) {
    log->DetalizationMode = 2;
    engine->AddLog("a");
    engine->AddHint("hidden");
    engine->AddLog("a");
    engine->AddLog("b");
    EXPECT_EQ(Lines(), (std::vector<std::string>{" a", " a", " b"}));
    EXPECT_EQ(log->HintsCount, 1);
}

TEST_F(LogTest, LevelZeroWritesOnlyPlainButFooterCountsAll) {
    log->DetalizationMode = 0;
    engine->AddError("e");
    engine->AddWarning("w");
    engine->AddWarning("w2");
    engine->AddHint("h");
    engine->AddLog("plain");
    engine->CloseAll();
    std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], " plain");
    EXPECT_EQ(lines[2], "[ Errors : 1 ,  Warnings : 2 ,  Hints : 1 ]");
}

TEST_F(LogTest, LongMessagesAreCut) {
    std::string exact(1000, 'x');
    std::string longer = exact + "y";
    engine->AddLog(exact);
    engine->AddLog(longer);
    engine->AddLog(exact + "z"); // same after the cut: a repeat
    engine->AddLog("end");
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], " " + exact);
    EXPECT_EQ(lines[1], " " + exact + " - Message was cut!");
    EXPECT_EQ(lines[2], " " + exact + " - Message was cut!");
    EXPECT_EQ(lines[3], " end");
}

TEST_F(LogTest, EmptyFirstMessageTouchesNothing) {
    engine->AddLog("");
    EXPECT_FALSE(fsys::FileExists(folder + "/Log.txt"));
    engine->AddLog("next");
    // The run of the empty message closes with a line that holds only the prefix.
    EXPECT_EQ(Lines(), (std::vector<std::string>{" ", " next"}));
}

TEST_F(LogTest, TokensInMessages) {
    for (int i = 0; i < 7; ++i) log->ErrorsCount++;
    struct Case {
        const char* text;
        const char* expanded;
    };
    const Case cases[] = {
        {"%ErrorsCount; errors", "7 errors"},
        {"done 50%", "done 50%"},
        {"a %; b", "a  b"},
        {"x %Foo|3|a|b; y", "x %Foo|3|a|b y"},
        {"x %Foo||a; y", "x %Foo|a y"},
        {"total %ErrorsCount;", "total %ErrorsCount;"},
        {"w %ErrorsCount|3; .", "w   7 ."},
        {"big %ErrorsCount|99999999999;.", nullptr}, // clamped width: no exhaustion
        {"odd %ErrorsCount|x; .", "odd 7 ."},
    };
    for (const Case& c : cases) {
        std::string out = log->FormatTemplate(c.text);
        if (c.expanded)
            EXPECT_EQ(out, c.expanded) << c.text;
        else
            EXPECT_EQ(out.size(), 4u + 4096u + 1u) << c.text;
    }
}

TEST(LogPadText, AlignmentAndCutting) {
    struct Case {
        const char* text;
        int width;
        bool left;
        const char* padded;
    };
    const Case cases[] = {
        {"12345", 3, false, "345"}, {"12345", 3, true, "123"}, {"ab", 4, true, "ab  "},
        {"ab", 4, false, "  ab"},   {"ab", 0, true, ""},       {"ab", -2, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TLogFile::PadText(c.text, ' ', c.width, c.left), c.padded)
            << c.text << " " << c.width;
}

TEST(LogTokens, FieldsAndTokens) {
    EXPECT_EQ(TLogFile::GetTokenField("a|b|c|d|e", 4), "d");
    EXPECT_EQ(TLogFile::GetTokenField("a|b", 3), "");
    EXPECT_EQ(TLogFile::GetTokenField("a|", 2), "");
    EXPECT_EQ(TLogFile::GetTokenField("a|", 1), "a|"); // the last character stays in its field
    EXPECT_EQ(TLogFile::ReadTemplateToken("x%ab;c", 1), "ab");
    EXPECT_EQ(TLogFile::ReadTemplateToken("x%ab;", 1), "ab;");
    EXPECT_EQ(TLogFile::ReadTemplateToken("x%", 1), "");
}

TEST_F(LogTest, HeaderAndFooterShape) {
    EXPECT_EQ(log->HeaderTemplate.size(), 365u);
    EXPECT_EQ(log->FooterTemplate.size(), 408u);
    engine->AddLog("x");
    engine->CloseAll();
    std::string bytes = Contents();
    EXPECT_EQ(bytes.substr(0, 82), std::string(80, '=') + "\r\n");
    std::string line2 = bytes.substr(82, bytes.find("\r\n", 82) - 82);
    EXPECT_EQ(line2.size(), 80u);
    EXPECT_TRUE(std::regex_match(line2, std::regex("Log: 1\\.50 \\[Errors, Warnings, Hints\\] +"
                                                   "[A-Z][a-z]+day  \\d{1,2}-[A-Z][a-z]{2}-\\d{4}"
                                                   "  \\d\\d:\\d\\d:\\d\\d")))
        << line2;
    EXPECT_NE(bytes.find("\r\nSystem Information:\r\n  Processor     : "), std::string::npos);
    EXPECT_NE(bytes.find("\r\n  Free HD Space : "), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 82), std::string(80, ' ') + "\r\n");
}

TEST_F(LogTest, HeaderLevelIsTheLevelAtWriteTime) {
    struct Case {
        uint8_t level;
        const char* text;
    };
    const Case cases[] = {{0, "[]"}, {1, "[Errors]"}, {2, "[Errors, Warnings]"}, {4, "[]"}};
    for (const Case& c : cases) {
        Reset();
        log->DetalizationMode = c.level;
        engine->AddLog("x");
        std::string bytes = Contents();
        std::string expected = "Log: 1.50 " + TLogFile::PadText(c.text, ' ', 25, true);
        EXPECT_EQ(bytes.substr(82, expected.size()), expected) << int(c.level);
    }
}

TEST_F(LogTest, DeletedFileComesBackWithNewHeader) {
    engine->AddError("first");
    fsys::DeleteFile(folder + "/Log.txt");
    engine->AddError("second");
    engine->CloseAll();
    std::string bytes = Contents();
    EXPECT_EQ(bytes.find("first"), std::string::npos);
    EXPECT_EQ(bytes.substr(0, 80), std::string(80, '='));
    EXPECT_NE(bytes.find("[ Errors : 2 ,"), std::string::npos);
}

TEST_F(LogTest, FootersOnlyForLogsThatWrote) {
    TLogFile* user = engine->AddLogFile(folder + "/user.log");
    engine->AddLog("to the first log");
    engine->MainLog = user;
    engine->AddWarning("to the user log");
    TLogFile* silent = engine->AddLogFile(folder + "/silent.log");
    ASSERT_NE(silent, nullptr);
    engine->CloseAll();
    EXPECT_NE(Contents("Log.txt").find("[ Errors : 0 ,  Warnings : 0 ,  Hints : 0 ]"),
              std::string::npos);
    EXPECT_NE(Contents("user.log").find("Warnings : 1 ,"), std::string::npos);
    EXPECT_FALSE(fsys::FileExists(folder + "/silent.log"));
}

TEST_F(LogTest, AddingAnExistingLogWarnsAndReturnsIt) {
    TLogFile* again = engine->AddLogFile("/elsewhere/Log.txt");
    EXPECT_EQ(again, log);
    EXPECT_EQ(engine->LogFiles.size(), 1u);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{
                  ".Warning! TKelLogEngine.AddLogFile(Log.txt) - Log file already exists!"}));
}

TEST_F(LogTest, PendingRepeatsAreFlushedAtClose) {
    engine->AddLog("a");
    engine->AddLog("a");
    engine->AddLog("a");
    engine->CloseAll();
    std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], " a");
    EXPECT_EQ(lines[1], "*2 a");
    EXPECT_EQ(lines[2], std::string(80, '-'));
}

TEST_F(LogTest, UnwritableLogLosesLinesQuietly) {
    TLogFile* broken = engine->AddLogFile(folder + "/missing/folder/x.log");
    engine->MainLog = broken;
    engine->AddError("lost");
    engine->CloseAll();
    EXPECT_FALSE(broken->Busy);
    EXPECT_EQ(broken->ErrorsCount, 1);
}

} // namespace
