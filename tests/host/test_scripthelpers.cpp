/*
 * Runs the helper functions that scripts call, such as file, link, bonus copy, date and text
 * conversions, as Lua chunks through Eval, which gives their results back as text joined by
 * commas. Each test then checks that text, the files left on disk, the lines logged and the
 * targets handed to the shell opener. Start gives a host without the per-user set-up, and its log
 * lines are looked up in log.Lines(). StartGame adds the set-up, after which the tests look in
 * UserLog().
 */
#include "SettingsHost.h"

#include "platform/win/Shell.h"

namespace {

// Replaces the shell opener with one that records its target, so a test sees what would be opened
// and nothing is launched. SetUp of the base runs first.
class Helpers : public SettingsHost {
protected:
    void SetUp() override {
        SettingsHost::SetUp();
        SetShellOpener([this](const std::string& target) { opened.push_back(target); });
    }
    // Kept in call order, so one comparison checks the targets and their sequence.
    std::vector<std::string> opened;
};

TEST_F(Helpers, TheScriptsLogLivesInTheUserFolder) {
    StartGame();
    // With no script log open the text is dropped. The script gets no error; the main log tells of
    // it.
    EXPECT_EQ(Eval("WriteToLogFile('lost')"), "");
    EXPECT_TRUE(Logged(UserLog(), "TMainForm.WriteToLogFile without a log file"));
    WriteUser("script.log", "old");
    EXPECT_EQ(Eval("InitLogFile('script.log') WriteToLogFile('a') WriteToLogFile(12)"), "");
    // InitLogFile starts from an empty file, so "old" is gone. Numbers are written as text, and
    // each call ends its line with CR LF.
    EXPECT_EQ(ReadUser("script.log"), "a\r\n12\r\n");
    EXPECT_EQ(Eval("InitLogFile('script.log')"), "");
    EXPECT_EQ(ReadUser("script.log"), "");

    // From the user folder Brightfen/Game/ this name would lead to Brightfen/outside.log, which is
    // where the next check looks.
    EXPECT_EQ(Eval("InitLogFile('../outside.log') WriteToLogFile('b')"), "");
    EXPECT_FALSE(std::filesystem::exists(user.appData + "/Brightfen/outside.log"));
    EXPECT_TRUE(Logged(UserLog(), "TMainForm.InitLogFile refuses the file name ../outside.log"));
    EXPECT_EQ(ReadUser("script.log"), ""); // the refused name closed the earlier log
}

// Where no new file can be made (no free inode), the old log is emptied where it is. A folder
// that holds the temporary file's name stands in for the full file system.
TEST_F(Helpers, TheScriptsLogIsEmptiedInPlaceWhenNoNewFileCanBeMade) {
    StartGame();
    WriteUser("script.log", "old lines\r\n");
    std::filesystem::create_directory(UserPath("script.log.saving"));
    EXPECT_EQ(Eval("InitLogFile('script.log') WriteToLogFile('new')"), "");
    EXPECT_EQ(ReadUser("script.log"), "new\r\n");
    EXPECT_FALSE(Logged(UserLog(), "TMainForm.InitLogFile cannot create"));
    // Nothing to empty: the failure is reported.
    std::filesystem::create_directory(UserPath("fresh.log.saving"));
    EXPECT_EQ(Eval("InitLogFile('fresh.log')"), "");
    EXPECT_TRUE(Logged(UserLog(), "TMainForm.InitLogFile cannot create " + UserPath("fresh.log")));
}

TEST_F(Helpers, DataFilesAreReadInTheUserFolderAndWrittenInTheProgramFolder) {
    StartGame();
    // The doubled backslash reaches Lua as \n, so the text holds a bare line feed, and DataToFile
    // writes it without turning it into CR LF.
    EXPECT_EQ(Eval("return DataToFile('save.txt', 'a\\nb')"), "true");
    EXPECT_EQ(Read("save.txt"), "a\nb");
    EXPECT_EQ(Eval("return DataFromFile('save.txt')"), ""); // another folder
    WriteUser("save.txt", "a\nb");
    // Reading joins the lines anew with CR LF and drops the last line end. So "a\nb" becomes
    // "a\r\nb", and "a\r\n\r\n", the lines "a" and "", becomes "a\r\n".
    EXPECT_EQ(Eval("return DataFromFile('save.txt')"), "a\r\nb");
    WriteUser("one.txt", "line");
    EXPECT_EQ(Eval("return DataFromFile('one.txt')"), "line");
    WriteUser("ends.txt", "a\r\n\r\n");
    EXPECT_EQ(Eval("return DataFromFile('ends.txt')"), "a\r\n");
    EXPECT_EQ(Eval("return DataToFile('sub\\\\new.txt', 'x')"), "false"); // no such folder

    // A climbing name, an absolute one, and one that enters a folder and then climbs two levels
    // with backslashes. Reading and writing both refuse them.
    for (const char* name : {"../up.txt", "/tmp/abs.txt", "a\\\\..\\\\..\\\\up.txt"}) {
        EXPECT_EQ(Eval(std::string("return DataToFile('") + name + "', 'x')"), "false") << name;
        EXPECT_EQ(Eval(std::string("return DataFromFile('") + name + "')"), "") << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/../up.txt"));
    EXPECT_TRUE(Logged(UserLog(), "TMainForm.DataToFile refuses the file name ../up.txt"));
    EXPECT_TRUE(Logged(UserLog(), "TMainForm.DataFromFile refuses the file name /tmp/abs.txt"));
}

TEST_F(Helpers, TheLanguageIsTheLastLineThatIsNoComment) {
    Start();
    EXPECT_EQ(Eval("return GetCurrentLanguage()"), "");
    // A comment is a line whose first two characters are dashes. A single dash or a blank before
    // the dashes makes it an ordinary line, returned unchanged. Empty lines are passed over, so
    // the first case yields "en", and a file of nothing but comments yields "".
    struct Case {
        const char* file;
        const char* language;
    } cases[] = {
        {"--chosen at installation\r\nen\r\n\r\n-- end\r\n", "en"},
        {"de\nfr\n", "fr"},
        {"--a\r\n--b", ""},
        {"en\r\n-\r\n", "-"},
        {" --x", " --x"},
    };
    for (const Case& c : cases) {
        // The same host sees a new file in each round, so the function must read lng.cfg on every
        // call and not keep an earlier answer.
        Write("lng.cfg", c.file);
        EXPECT_EQ(Eval("return GetCurrentLanguage()"), c.language) << c.file;
    }
}

TEST_F(Helpers, TheDialogListNamesTheHistoryFolders) {
    Start();
    EXPECT_EQ(Eval("return GetDialogList()"), "");
    std::filesystem::create_directories(folder + "/History/Intro");
    // The listing leaves out a folder whose name starts with a dot, a plain file and a link to a
    // folder, so Intro alone remains.
    std::filesystem::create_directories(folder + "/History/.cache");
    Write("History/notes.txt", "x");
    std::filesystem::create_directory_symlink("Intro", folder + "/History/Again");
    EXPECT_EQ(Eval("return GetDialogList()"), "Intro;");
    StartGame();
    std::filesystem::create_directories(folder + "/History/Second");
    std::string list = Eval("return GetDialogList()");
    // The order in which a directory is read is not fixed, so both orders pass.
    EXPECT_TRUE(list == "Intro;Second;" || list == "Second;Intro;") << list;
}

TEST_F(Helpers, LinksAndFilesOpenThroughTheShell) {
    Start();
    Write("data/Manual.txt", "x");
    Write("survey.url", "[InternetShortcut]\r\nURL=http://example.com/survey\r\n");
    // A name that matches a file in the program folder, whatever its letter case and slashes, is
    // opened by its full path in the spelling on disk: DATA\manual.TXT becomes data/Manual.txt.
    EXPECT_EQ(Eval("OpenUrl('http://example.com/a') OpenUrl('DATA\\\\manual.TXT')"), "");
    EXPECT_EQ(Eval("return select('#', JumpUrl('http://example.com/b', 2))"), "0");
    EXPECT_FALSE(host.SurveyOpened);
    // The button opens the address from the URL= line of survey.url, not the file itself, and sets
    // SurveyOpened.
    EXPECT_EQ(Eval("WSurvey_BOk()"), "");
    EXPECT_TRUE(host.SurveyOpened);
    host.OpenUrlByString("Link.url"); // a missing file goes to the shell as it is
    EXPECT_EQ(opened, (std::vector<std::string>{"http://example.com/a", folder + "/data/Manual.txt",
                                                "http://example.com/b", "http://example.com/survey",
                                                "Link.url"}));
    // Comes after the comparison of opened, so a target recorded here does not count.
    EXPECT_EQ(Eval("return select('#', OpenUrlByString('x'))"), "0");
}

TEST_F(Helpers, WithoutASurveyFileTheSurveyButtonDoesNothing) {
    Start();
    EXPECT_EQ(Eval("WSurvey_BOk()"), "");
    // The flag tells of a survey handed to the opener, so it stays false here.
    EXPECT_FALSE(host.SurveyOpened);
    EXPECT_TRUE(opened.empty());
}

TEST_F(Helpers, BonusFilesAreCopiedToTheDocumentsFolder) {
    Write("data/BonusContent/wall.png", "picture");
    Start();
    EXPECT_EQ(Eval("SaveFile('wall.png', true)"), "");
    EXPECT_TRUE(Logged(log.Lines(), "TMainForm.SaveFile without a documents folder"));
    StartGame();
    std::string target = user.documents + "/Brightfen/";
    // Without a third argument the copy goes to a default folder under Brightfen, otherwise to the
    // folder named. The copy is made whether the second argument is true or false.
    EXPECT_EQ(Eval("SaveFile('wall.png', false) SaveFile('wall.png', true, 'Other')"), "");
    std::string bytes;
    EXPECT_TRUE(fsys::ReadWholeFile(target + "QuillmossMarbleOrchard/wall.png", bytes));
    EXPECT_EQ(bytes, "picture");
    EXPECT_TRUE(fsys::FileExists(target + "Other/wall.png"));

    // A missing source must not leave an empty target folder behind.
    EXPECT_EQ(Eval("SaveFile('missing.png', true, 'Missing')"), "");
    EXPECT_FALSE(std::filesystem::exists(target + "Missing"));
    // Seen from data/BonusContent the first name is a file in the program folder. The second call
    // climbs through the target folder, so source and target names both need the check.
    EXPECT_EQ(Eval("SaveFile('../../AllLua.lua') SaveFile('wall.png', true, '../..')"), "");
    EXPECT_FALSE(std::filesystem::exists(user.documents + "/AllLua.lua"));
    EXPECT_FALSE(std::filesystem::exists(user.documents + "/wall.png"));
    EXPECT_TRUE(Logged(UserLog(), "TMainForm.SaveFile refuses the file name ../.."));
}

// The scripts name files in the code page (1252 here); the folders on disk are in UTF-8.
TEST_F(Helpers, FileNamesConvertBetweenTheCodePageAndTheFileSystem) {
    StartGame();
    // Lua's decimal escapes \233 and \224 are single bytes in code page 1252; on disk each becomes
    // two bytes of UTF-8, C3 A9 and C3 A0.
    EXPECT_EQ(Eval("return DataToFile('d\\233j\\224.txt', 'saved')"), "true");
    EXPECT_EQ(Read("d\xC3\xA9j\xC3\xA0.txt"), "saved");
    WriteUser("caf\xC3\xA9.txt", "read");
    EXPECT_EQ(Eval("return DataFromFile('caf\\233.txt')"), "read");

    Write("data/BonusContent/caf\xC3\xA9.txt", "bonus");
    EXPECT_EQ(Eval("SaveFile('caf\\233.txt', true, 'For\\234t')"), "");
    std::string copy = user.documents + "/Brightfen/For\xC3\xAAt/caf\xC3\xA9.txt";
    std::string bytes;
    EXPECT_TRUE(fsys::ReadWholeFile(copy, bytes));
    EXPECT_EQ(bytes, "bonus");

    // A name that the code page cannot hold is left out of the listing, with a warning.
    for (const char* name : {"Caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "Intro"})
        std::filesystem::create_directories(folder + "/History/" + name);
    EXPECT_EQ(Eval("return GetDialogList()"), "Caf\xE9;Intro;");
    EXPECT_TRUE(Logged(UserLog(), "TMainForm.GetDialogList leaves out \xE6\x97\xA5\xE6\x9C\xAC, "
                                  "a name that the code page cannot hold"));

    // Links and file names reach the opener in UTF-8 too.
    EXPECT_EQ(Eval("OpenUrl('http://x/caf\\233') JumpUrl('http://j/\\128') "
                   "DataToFile('caf\\233.txt', 'x') OpenUrl('caf\\233.txt')"),
              "");
    // Byte 128 is the euro sign in code page 1252, E2 82 AC in UTF-8. The last target is a full
    // path because DataToFile has just made that file in the program folder.
    EXPECT_EQ(opened, (std::vector<std::string>{"http://x/caf\xC3\xA9", "http://j/\xE2\x82\xAC",
                                                folder + "/caf\xC3\xA9.txt"}));

    // The project name is converted for the folder and for the log file named after it.
    EXPECT_EQ(Eval("CreateAppDataFolder('Caf\\233')"), "");
    EXPECT_TRUE(std::filesystem::is_directory(user.appData + "/Brightfen/Caf\xC3\xA9"));
    EXPECT_EQ(LogEngine->MainLog->FullName(),
              user.appData + "/Brightfen/Caf\xC3\xA9/Caf\xC3\xA9.log");
}

TEST_F(Helpers, DatesConvertForTheScripts) {
    Start();
    // The number counts seconds from 1970 in UTC. The result is one string: day, month, year,
    // hour, minute, second and milliseconds, so a fraction of .5 ends in 500. Numbers given as
    // text are accepted.
    EXPECT_EQ(Eval("return NumberToDate(1750000000)"), "15,06,2025,15,06,40,000");
    EXPECT_EQ(Eval("return NumberToDate('1750000000.5')"), "15,06,2025,15,06,40,500");
    EXPECT_EQ(Eval("return NumberToDate()"), "");
    EXPECT_EQ(Eval("return NumberToDate('soon')"), "");
    EXPECT_TRUE(Logged(log.Lines(), "TMainForm.NumberToDate soon is no number"));
    // This is the moment of 1750000000 above, yet the result is 128 lower, so a date does not
    // survive the way there and back exactly. Midnight on the next line gives the exact count.
    EXPECT_EQ(Eval("return DateToNumber(2025, 6, 15, 15, 6, 40, 0)"), "1749999872");
    EXPECT_EQ(Eval("return DateToNumber(2026, 1, 2, 0, 0, 0, 0)"), "1767312000");
    // Each removes its arguments and leaves one result.
    EXPECT_EQ(Eval("return select('#', NumberToDate(0, 1, 2)), "
                   "select('#', DateToNumber(2025, 6, 15, 15, 6, 40, 0, 9))"),
              "1,1");
}

TEST_F(Helpers, TextConvertsBetweenUtf8AndCodeUnits) {
    Start();
    EXPECT_EQ(Eval("return CodesToUTF8({72, 105})"), "Hi");
    // The text ends at a zero or at an entry that is no number. A larger code counts by its low 16
    // bits: 72 + 65536 gives 72, "H". Without a table the result is empty.
    EXPECT_EQ(Eval("return CodesToUTF8({72, 0, 105}), CodesToUTF8({72, 'x', 105}), "
                   "CodesToUTF8({72 + 65536}), CodesToUTF8('no table'), CodesToUTF8()"),
              "H,H,H,,");
    // The two bytes 195 169 make code 233 and the three bytes 226 130 172 make 8364, so six bytes
    // give three codes.
    EXPECT_EQ(Eval("local t = UTF8ToCodes('H\\195\\169\\226\\130\\172') "
                   "return #t, t[1], t[2], t[3]"),
              "3,72,233,8364");
    // A sequence cut off at the end makes the whole table empty; the good "ab" before it is not
    // returned either.
    EXPECT_EQ(Eval("return #UTF8ToCodes('ab\\195'), CodesToUTF8(UTF8ToCodes('Gr\\195\\188n'))"),
              "0,Gr\xC3\xBCn");
    EXPECT_EQ(Eval("return select('#', CodesToUTF8({65}, 2)), select('#', UTF8ToCodes('A', 2))"),
              "1,1");
}

} // namespace
