/*
 * Tests the per-user set-up and the two stores it fills, the game parameters and the player
 * profile. CreateAppDataFolder makes the folder, moves the main log there and reads the stores
 * from their files; after that the script functions change a store in memory and save it. Before
 * the set-up there are no stores, so the same calls save nothing. Most tests follow one path: put
 * files in place, start the game, call functions through Eval, then compare the bytes on disk, the
 * store and the log. Later tests make saves fail or stop halfway.
 */
#include "SettingsHost.h"

#include "DeviceHost.h"
#include "core/CUnit.h"
#include "core/HostSettings.h"
#include "core/KelLogEngine.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Scrambles with the key of default settings. The result serves both as a file for the host to
// load and as the exact bytes expected after a save.
std::string Scrambled(const std::string& text) {
    return ScrambleStream(text, HostSettings().StoreKey);
}

// Lists the items in store order with duplicates kept, so a comparison also checks order and
// repetition.
std::string Show(const tAssArray& store) {
    std::string text;
    for (const tAssItem& item : store.Items) text += item.Key + "=" + item.Value + ";";
    return text;
}

TEST_F(SettingsHost, CreateAppDataFolderMakesTheFolderTheLogAndTheStores) {
    // The files must exist before StartGame, whose set-up reads them. The keys keep their
    // spelling, while cheatmode=1 comes back as false like DebugMode.
    WriteUser("GameParams.txt", "Fullscreen=false\r\nDebugMode=true\r\ncheatmode=1\r\nx=1\r\n");
    WriteUser("VornData.cfg", Scrambled("0name=Ann\r\n"));
    WriteUser("Profile.txt", Scrambled("1level=3\r\n"));
    StartGame();

    EXPECT_EQ(host.ProjectName, "Game");
    EXPECT_EQ(host.ProgramFolder, folder + "/");
    EXPECT_EQ(host.DataFolder, user.appData + "/Brightfen/Game/");
    EXPECT_EQ(host.DocumentsFolder, user.documents);
    EXPECT_EQ(LogEngine->MainLog->FullName(), UserPath("Game.log"));
    LogEngine->AddLog("after the set-up");
    EXPECT_TRUE(Logged(UserLog(), "after the set-up"));

    // Without a program-folder file the developer switches are off whatever the file says.
    EXPECT_EQ(Show(*host.GameParams), "Fullscreen=false;DebugMode=false;cheatmode=false;x=1;");
    // With UseExcluded on, the names in Excluded can sit in the store but are kept out of the
    // saved file.
    EXPECT_TRUE(host.GameParams->Plain && host.GameParams->UseExcluded);
    EXPECT_EQ(host.GameParams->Excluded.size(), 11u);
    EXPECT_TRUE(host.ProgramGameParams->Items.empty());
    // Both profile files load into one store, the items of VornData.cfg first.
    EXPECT_EQ(Show(*host.PlayerProfile), "0name=Ann;1level=3;");
}

TEST_F(SettingsHost, WithoutArgumentsTheSetUpDoesNothing) {
    Start();
    EXPECT_EQ(Eval("CreateAppDataFolder()"), "");
    // A null GameParams is how the tests see that no set-up has taken place.
    EXPECT_FALSE(host.GameParams);
    EXPECT_TRUE(host.DataFolder.empty());
    EXPECT_FALSE(std::filesystem::exists(user.appData));
}

TEST_F(SettingsHost, AProjectNameThatLeadsOutOfTheFolderIsRefused) {
    Start();
    EXPECT_EQ(Eval("CreateAppDataFolder('../../escape')"), "");
    EXPECT_FALSE(host.GameParams);
    // The name is checked before any folder is made, so not even the company folder appears. The
    // refusal goes to the start log, as there is no per-user log yet.
    EXPECT_FALSE(std::filesystem::exists(user.appData));
    EXPECT_TRUE(Logged(log.Lines(), "TMainForm.CreateAppDataFolder refuses the project name"));
}

TEST_F(SettingsHost, AnEmptyProjectNameUsesTheCompanyFolder) {
    Start();
    EXPECT_EQ(Eval("CreateAppDataFolder('')"), "");
    // The empty name still gets its closing slash, hence two in a row, and the log's name is just
    // the extension.
    EXPECT_EQ(host.DataFolder, user.appData + "/Brightfen//");
    EXPECT_EQ(LogEngine->MainLog->FileName, ".log");
}

TEST_F(SettingsHost, ProgramFolderParametersOverrideForThisRunOnly) {
    Write("GameParams.txt", "DebugMode=true\r\nnew=1\r\n");
    WriteUser("GameParams.txt", "DebugMode=false\r\nVolume=5\r\n");
    StartGame();
    // A key in both files keeps its place from the user file and takes the program folder's value;
    // keys found just in the program folder come last.
    EXPECT_EQ(Show(*host.GameParams), "DebugMode=true;Volume=5;new=1;");
    EXPECT_EQ(Show(*host.ProgramGameParams), "DebugMode=true;new=1;");
    // The list replaces the store and is not merged into it: new=1 is absent here and so also from
    // the saved file.
    EXPECT_EQ(Eval("SetParamsToCode('DebugMode=true;Volume=6;')"), "");
    EXPECT_EQ(ReadUser("GameParams.txt"), "Volume=6\r\n"); // the excluded key is never saved
}

TEST_F(SettingsHost, TheDeveloperMarkerKeepsEverythingInTheProgramFolder) {
    // The marker's ten digits are read as two numbers of five digits, 52904 and 93058. Finding it
    // also makes the program folder the data folder.
    Write("certificate.txt", "5290493058 developer\r\n");
    StartGame();
    EXPECT_EQ(host.DataFolder, host.ProgramFolder);
    EXPECT_EQ(host.CodeA, 52904);
    EXPECT_EQ(host.CodeB, 93058);
    EXPECT_EQ(LogEngine->MainLog->FullName(), folder + "/Game.log");
    // The first character of a key picks the file: 0 goes to VornData.cfg, 1 to Profile.txt.
    EXPECT_EQ(Eval("SetProfileToCode('0a=1;1b=2;')"), "");
    EXPECT_EQ(Read("VornData.cfg"), "0a=1\r\n"); // plain
    EXPECT_EQ(Read("Profile.txt"), "1b=2\r\n");
}

TEST_F(SettingsHost, AnEmptyAppDataMeansTheProgramFolderWithoutTheMarker) {
    // Must be set before StartGame, since the set-up reads the variable.
    ScopedEnv empty("APPDATA", "");
    Write("certificate.txt", "5290493058");
    StartGame();
    EXPECT_EQ(host.DataFolder, folder + "/");
    EXPECT_EQ(host.CodeA, 0); // the marker is not read
    EXPECT_EQ(Eval("SetProfileToCode('0a=1;')"), "");
    // Same folder as with the marker, yet scrambled: plain storage depends on the marker and not
    // on where the files lie.
    EXPECT_EQ(Read("VornData.cfg"), Scrambled("0a=1\r\n"));
}

TEST_F(SettingsHost, ARepeatedSetUpMakesNewStoresAndKeepsItsLog) {
    StartGame();
    EXPECT_EQ(Eval("SetProfileToCode('0a=1;')"), "");
    // Kept for its address alone. The second set-up replaces the store it points to, so it must
    // not be followed afterwards.
    tAssArray* first = host.PlayerProfile.get();
    EXPECT_EQ(Eval("CreateAppDataFolder('Game')"), "");
    EXPECT_NE(host.PlayerProfile.get(), first);
    EXPECT_EQ(Show(*host.PlayerProfile), "0a=1;"); // read again from its file
    // The log engine already has a Game.log, so it reports the second request and goes on writing
    // to the first.
    EXPECT_TRUE(Logged(UserLog(), "TKelLogEngine.AddLogFile(Game.log) - Log file already exists!"));
}

TEST_F(SettingsHost, SetParamsToCodeActsOnTheFourSpecialParameters) {
    StartGame();
    // Switched on beforehand so that the check below shows the missing parameter turning it off.
    host.DebugMode = true;
    // Names and values of the special parameters match in any letter case. They are read from the
    // text itself, not from the store.
    EXPECT_EQ(Eval("SetParamsToCode('a=1;FullScreen=TRUE;CustomCursor=true;x=y')"), "");
    EXPECT_EQ(host.FullScreenMode, 1);
    EXPECT_TRUE(host.CustomCursor);
    // The custom cursor replaces the system's, so the two settings move in opposite directions.
    EXPECT_EQ(host.SystemCursorShown, 0);
    EXPECT_FALSE(host.DebugMode); // absent means off
    std::vector<std::string> lines = UserLog();
    EXPECT_TRUE(
        Logged(lines, "TMainForm.A_SetParamsToCode a=1;FullScreen=TRUE;CustomCursor=true;x=y"));
    // The three cursor lines give the value before the change, the value read from the text and
    // the value after it.
    EXPECT_TRUE(Logged(lines, "TMainForm.A_SetParamsToCode CustomCursor=False"));
    EXPECT_TRUE(Logged(lines, "TMainForm.A_SetParamsToCode CustomCursor_local=True"));
    EXPECT_TRUE(Logged(lines, "TMainForm.A_SetParamsToCode 3 CustomCursor=True"));
    // The store keeps the script's letter case; the last item without ";" is not stored.
    EXPECT_EQ(ReadUser("GameParams.txt"), "a=1\r\nFullScreen=TRUE\r\nCustomCursor=true\r\n");

    EXPECT_EQ(Eval("SetParamsToCode('fullscreen=false;debugmode=true;customcursor=false;')"), "");
    EXPECT_EQ(host.FullScreenMode, 0);
    EXPECT_TRUE(host.DebugMode);
    EXPECT_EQ(host.SystemCursorShown, 1);

    // Nothing reaches the file: DetalizationMode takes effect but is not saved, and
    // fullscreen=true lacks the ";" that would put it in the store.
    EXPECT_EQ(Eval("SetParamsToCode('DetalizationMode=2;fullscreen=true')"), "");
    EXPECT_EQ(LogEngine->MainLog->DetalizationMode, 2);
    EXPECT_EQ(host.FullScreenMode, 1);         // read from the unfinished last item
    EXPECT_EQ(ReadUser("GameParams.txt"), ""); // saved empty
    // A value that is no number leaves the earlier mode, 2, in force.
    EXPECT_EQ(Eval("SetParamsToCode('DetalizationMode=two;')"), "");
    EXPECT_EQ(LogEngine->MainLog->DetalizationMode, 2);
}

TEST_F(SettingsHost, ParametersBeforeTheSetUpOnlyActOnTheSpecialOnes) {
    Start();
    EXPECT_EQ(Eval("SetParamsToCode('Fullscreen=true;')"), "");
    EXPECT_EQ(host.FullScreenMode, 1);
    EXPECT_TRUE(Logged(log.Lines(), "TMainForm.SetParamsToCode before CreateAppDataFolder"));
    // The count comes first even when there is no store, so a script can read the first result
    // without a check.
    EXPECT_EQ(Eval("return GetParamsFromCode()"), "0");
    EXPECT_EQ(Eval("return GetProfileFromCode()"), "");
    // Without the set-up there is no data folder, and the call must not fall back to writing in
    // the program folder.
    EXPECT_EQ(Eval("SetProfileToCode('0a=1;') SetProfileParam('0a=2')"), "");
    EXPECT_FALSE(std::filesystem::exists(folder + "/VornData.cfg"));
}

TEST_F(SettingsHost, GetParamsFromCodeReturnsEveryPair) {
    StartGame();
    // The results are the number of pairs, then key and value in turn. An empty pair and a
    // repeated key are passed on as they are.
    host.GameParams->Items = {{"a", "1"}, {"", ""}, {"a", "2"}, {"DebugMode", "true"}};
    EXPECT_EQ(Eval("return GetParamsFromCode()"), "4,a,1,,,a,2,DebugMode,true");
    // 30 pairs make 61 results, already more than the 20 stack slots Lua guarantees a C function,
    // so the stack has to be grown; 3000 make 6001.
    for (size_t count : {30, 3000}) {
        host.GameParams->Items.assign(count, {"k", "v"});
        EXPECT_EQ(Eval("return select('#', GetParamsFromCode())"), std::to_string(2 * count + 1));
    }
    // More than the script engine lets a function return: none, and a logged error.
    host.GameParams->Items.assign(5000, {"k", "v"});
    // 5000 pairs would be 10001 results. The count is then 0, so a script sees an empty list and
    // not a part of one.
    EXPECT_EQ(Eval("return GetParamsFromCode()"), "0");
    EXPECT_TRUE(Logged(UserLog(), "TMainForm.GetParamsFromCode cannot return 5000 pairs"));
}

TEST_F(SettingsHost, TheProfileIsSplitOverTwoScrambledFiles) {
    StartGame();
    // The line break at the start is dropped, and of the two 1level items the first, 3, wins.
    // 2temp goes into the store but into neither file, so it lasts for this run.
    EXPECT_EQ(Eval("SetProfileToCode('\\r\\n0name=Ann;1level=3;2temp=x;1level=9;')"), "");
    EXPECT_EQ(ReadUser("VornData.cfg"), Scrambled("0name=Ann\r\n"));
    EXPECT_EQ(ReadUser("Profile.txt"), Scrambled("1level=3\r\n"));
    EXPECT_EQ(Eval("return GetProfileFromCode()"), "0name!Ann!1level!3!2temp!x!");
    EXPECT_TRUE(Logged(UserLog(), "TMainForm.A_SetProfileToCode"));

    std::string before = ReadUser("VornData.cfg") + ReadUser("Profile.txt");
    // A key starting with 2 changes in memory without touching the files, and text without "=" is
    // ignored.
    EXPECT_EQ(Eval("SetProfileParam('2temp=y') SetProfileParam('no pair')"), "");
    EXPECT_EQ(ReadUser("VornData.cfg") + ReadUser("Profile.txt"), before);
    // The text is split at its first "=", so the value is "4=5". A key not yet in the store is
    // added at the end.
    EXPECT_EQ(Eval("SetProfileParam('1level=4=5') SetProfileParam('4new=1')"), "");
    EXPECT_EQ(Eval("return GetProfileFromCode()"), "0name!Ann!1level!4=5!2temp!y!4new!1!");
    EXPECT_EQ(ReadUser("Profile.txt"), Scrambled("1level=4=5\r\n4new=1\r\n"));
}

// A value with a line break or control byte costs neither itself nor the rest of its file.
TEST_F(SettingsHost, StoredValuesReadBackAfterARestartWithTheRestOfTheFile) {
    // A lone line feed, carriage return or control byte is replaced by a blank with a warning. A
    // tab stays. A whole CR LF ends the item, so the last case yields two items, 0v=x and 0w=y,
    // with no warning.
    struct Case {
        const char* name;
        const char* value; // as a Lua string literal's contents
        const char* readBack;
        bool warned;
    } cases[] = {
        {"line feed", "x\\ny", "0v!x y!", true},
        {"carriage return", "x\\ry", "0v!x y!", true},
        {"lone control byte", "p\\1q", "0v!p q!", true},
        {"tab", "a\\tb", "0v!a\tb!", false},
        {"whole line break", "x\\r\\n0w=y", "0v!x!0w!y!", false},
    };
    StartGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log grows from case to case. Cutting off the earlier text keeps a warning from one
        // case out of the next.
        std::string before = log.Text("appdata/Brightfen/Game/Game.log");
        // 0b follows the value in the same file and 1c goes to the other one, so the read-back
        // shows whether anything after the value is lost.
        EXPECT_EQ(
            Eval(std::string("SetProfileToCode('0a=keep;0v=") + c.value + ";0b=keep;1c=keep;')"),
            "");
        std::string added = log.Text("appdata/Brightfen/Game/Game.log").substr(before.size());
        EXPECT_EQ(added.find("tAssArray 0v holds a line break or control character, written as "
                             "a blank") != std::string::npos,
                  c.warned);
        // A repeated set-up reads the files into new stores, which stands for the restart.
        EXPECT_EQ(Eval("CreateAppDataFolder('Game')"), "");
        EXPECT_EQ(Eval("return GetProfileFromCode()"),
                  std::string("0a!keep!") + c.readBack + "0b!keep!1c!keep!");
    }
    // The plain parameter file gets the same treatment: the line feed becomes a blank, and b=keep
    // stays an item of its own.
    EXPECT_EQ(Eval("SetParamsToCode('a=x\\ny;b=keep;')"), "");
    EXPECT_EQ(ReadUser("GameParams.txt"), "a=x y\r\nb=keep\r\n");
}

TEST_F(SettingsHost, AKillBetweenTheTwoProfileRenamesLeavesEachFileWhole) {
    StartGame();
    EXPECT_EQ(Eval("SetProfileToCode('0name=Ann;1level=3;')"), "");
    // What a kill between the renames leaves on disk.
    std::string vorn, profile;
    std::vector<std::string> temps;
    // Called during the save, after the first rename and before the second, when the disk looks as
    // it would after a kill. It holds references to locals of this test, so it has to be cleared
    // before they go.
    fsys::BetweenRenames = [&] {
        vorn = ReadUser("VornData.cfg");
        profile = ReadUser("Profile.txt");
        for (const std::string& name : fsys::ListDirectory(UserPath(""), fsys::TEntries::Files))
            if (name.rfind("Profile.txt.", 0) == 0) temps.push_back(ReadUser(name));
    };
    EXPECT_EQ(Eval("SetProfileToCode('0name=Bob;1level=4;')"), "");
    fsys::BetweenRenames = nullptr;
    // VornData.cfg is renamed first: it is already new while Profile.txt is still old, and neither
    // is cut short.
    EXPECT_EQ(vorn, Scrambled("0name=Bob\r\n"));
    EXPECT_EQ(profile, Scrambled("1level=3\r\n"));
    // The second file was already written whole before the first rename.
    EXPECT_EQ(temps, std::vector<std::string>{Scrambled("1level=4\r\n")});
    // Both renames done: the newer pair, and no temporary file left.
    EXPECT_EQ(ReadUser("VornData.cfg"), Scrambled("0name=Bob\r\n"));
    EXPECT_EQ(ReadUser("Profile.txt"), Scrambled("1level=4\r\n"));
    // The log and the two profile files. A leftover temporary file would make it four.
    EXPECT_EQ(fsys::ListDirectory(UserPath(""), fsys::TEntries::Files).size(), 3u);
}

// A device, a pipe or a link to one in the player's folder is no file to save into: the save
// fails as a failed write does, and leaves it as it was.
TEST_F(SettingsHost, SavesLeaveDevicesAndPipesInThePlayersFolder) {
    namespace fs = std::filesystem;
    StartGame();
    // Made after StartGame, so the set-up does not read them. Opening a pipe to write waits for a
    // reader, and there is none: a save that opened it would hang the test.
    ASSERT_EQ(::mkfifo(UserPath("Profile.txt").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(UserPath("GameParams.txt").c_str(), 0600), 0);
    // The null device's numbers, in the test's folder; without the privilege, a pipe.
    fs::file_type device = fs::file_type::character;
    if (::mknod(UserPath("node").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        ASSERT_EQ(::mkfifo(UserPath("node").c_str(), 0600), 0);
        device = fs::file_type::fifo;
    }
    // The save has to look through the link at what it leads to, and must not replace the link
    // with a new file.
    fs::create_symlink(UserPath("node"), UserPath("VornData.cfg"));

    EXPECT_EQ(Eval("SetProfileToCode('0name=Ann;1level=3;') SetProfileParam('1level=4')"), "");
    EXPECT_EQ(Eval("SetParamsToCode('Volume=7;')"), "");
    // status follows the link and gives the node's type, while is_symlink looks at the link
    // itself; together they show both unchanged.
    EXPECT_EQ(fs::status(UserPath("VornData.cfg")).type(), device);
    EXPECT_TRUE(fs::is_symlink(UserPath("VornData.cfg")));
    EXPECT_EQ(fs::status(UserPath("Profile.txt")).type(), fs::file_type::fifo);
    EXPECT_EQ(fs::status(UserPath("GameParams.txt")).type(), fs::file_type::fifo);
    for (const auto& entry : fs::directory_iterator(UserPath("")))
        EXPECT_NE(entry.path().extension(), ".saving") << entry.path(); // no save begun
    EXPECT_TRUE(
        Logged(UserLog(), "TMainForm.SaveGameParams cannot write " + UserPath("GameParams.txt")));
    EXPECT_EQ(Eval("return GetProfileFromCode()"), "0name!Ann!1level!4!"); // kept in memory
}

// Takes every descriptor the process may still open, for the life of the object.
class NoDescriptorsLeft {
public:
    // Lowers the soft limit, opens one folder and duplicates it until the system refuses. The
    // limit counts for the whole process, so whatever opens a file during this object's life
    // fails, the test's own reads included.
    NoDescriptorsLeft() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        // The copy keeps the hard limit, so the destructor can raise the soft one again without
        // privilege.
        struct rlimit low = saved_;
        low.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 256); // quick to use up
        ::setrlimit(RLIMIT_NOFILE, &low);
        int first = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (first >= 0) taken_.push_back(first);
        // Each duplicate takes the lowest free number, so gaps between open descriptors are filled
        // too. If the first open failed, the loop does not run.
        for (int fd; first >= 0 && (fd = ::fcntl(first, F_DUPFD_CLOEXEC, 0)) >= 0;)
            taken_.push_back(fd);
    }
    ~NoDescriptorsLeft() {
        for (int fd : taken_) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }

private:
    struct rlimit saved_;
    std::vector<int> taken_;
};

// A save that fails because the process has no descriptor left is logged, the profile's too,
// whose other failures go unreported; the log keeps a descriptor for its lines from its first
// line on.
TEST_F(SettingsHost, SavesThatFailForWantOfDescriptorsAreLogged) {
    StartGame();
    // This line makes the log open its file while descriptors are still free; the messages
    // expected below depend on that.
    LogEngine->AddLog("the per-user log is open");
    {
        // The block gives the descriptors back before UserLog has to open the log file for
        // reading.
        NoDescriptorsLeft none;
        EXPECT_EQ(Eval("SetParamsToCode('Volume=7;') SetProfileToCode('0name=Ann;')"), "");
    }
    std::vector<std::string> lines = UserLog();
    EXPECT_TRUE(Logged(lines, "TMainForm.A_SetParamsToCode Volume=7;"));
    EXPECT_TRUE(
        Logged(lines, "TMainForm.SaveGameParams cannot write " + UserPath("GameParams.txt")));
    EXPECT_TRUE(
        Logged(lines, "TMainForm.SaveProfile cannot write the profile: no file can be opened"));
    // Once descriptors are free a save works again, so the failure left nothing behind that blocks
    // the next one.
    EXPECT_EQ(Eval("SetParamsToCode('Volume=8;')"), "");
    EXPECT_EQ(ReadUser("GameParams.txt"), "Volume=8\r\n");
}

TEST_F(SettingsHost, ADamagedProfileIsMarkedForTheScripts) {
    WriteUser("VornData.cfg", "not scrambled\r\n");
    StartGame();
    // A file that cannot be unscrambled gives these two pairs in place of its contents, in the
    // usual key!value! form, so scripts need no separate call to notice it.
    EXPECT_EQ(Eval("return GetProfileFromCode()"), "corrupt!true!corruptplayer!0!");
}

TEST_F(SettingsHost, AProjectConfigurationMovesTheLogOnly) {
    Start();
    // Without a configuration text as third argument nothing is set up, and the data folder stays
    // empty.
    EXPECT_EQ(Eval("LoadLuas(1, 2)"), "");
    EXPECT_TRUE(host.DataFolder.empty());
    // Still read after the log has moved, so the start log's object must outlive the move.
    TLogFile* startLog = LogEngine->MainLog;
    // CompanyName does not change the folder, which stays under Brightfen, and the trailing text
    // without "=" is ignored.
    EXPECT_EQ(Eval("LoadLuas(nil, nil, 'CompanyName=x;DetalizationMode=1;ProjectName=Tool;rest')"),
              "");
    EXPECT_EQ(startLog->DetalizationMode, 1); // set before the log moved
    EXPECT_EQ(host.ProjectName, "Tool");
    EXPECT_EQ(host.DataFolder, user.appData + "/Brightfen/Tool/");
    EXPECT_EQ(LogEngine->MainLog->FullName(), user.appData + "/Brightfen/Tool/Tool.log");
    // The new log starts with its own mode, 3, and does not take over the 1 given to the start
    // log.
    EXPECT_EQ(LogEngine->MainLog->DetalizationMode, 3);
    EXPECT_FALSE(host.GameParams);

    EXPECT_EQ(Eval("LoadLuas(nil, nil, 'ProjectName=..;')"), "");
    // A refused name leaves the earlier project in place.
    EXPECT_EQ(host.ProjectName, "Tool");
}

// A project name that no path can hold gives at once the folder error of a folder that cannot be
// made, through either set-up; the start log goes on.
TEST_F(SettingsHost, AProjectNameTooLongForAPathFailsAtOnce) {
    struct Case {
        const char* call;
        const char* operation;
    };
    // Each name is a million characters, half a million nested folders, far beyond the 4096 bytes
    // Linux allows for a path.
    const Case cases[] = {
        {"CreateAppDataFolder(string.rep('p\\\\', 500000))", "TMainForm.CreateAppDataFolder"},
        {"LoadLuas(nil, nil, 'ProjectName=' .. string.rep('p\\\\', 500000) .. ';')",
         "TMainForm.ApplyProjectConfig"},
    };
    Start();
    TLogFile* startLog = LogEngine->MainLog;
    for (const Case& c : cases) {
        EXPECT_EQ(Eval(c.call), "") << c.call;
        // The log moves after the folder exists, so on failure the main log must still be the same
        // object.
        EXPECT_EQ(LogEngine->MainLog, startLog) << c.call;
        EXPECT_TRUE(Logged(log.Lines(), std::string(c.operation) + " cannot create the folder " +
                                            user.appData + "/Brightfen/p\\p\\p"))
            << c.call;
    }
    // Not even the first of the nested folders may be left behind.
    EXPECT_FALSE(std::filesystem::exists(user.appData + "/Brightfen/p"));
}

class WindowModeHost : public DeviceHost {
protected:
    // Built after the base class, whose log supplies the folder, and before the test body starts
    // the host.
    UserFolders user{log.Folder()};
};

TEST_F(WindowModeHost, TheWindowModeSwitchSavesFullscreen) {
    StartWithDevice();
    host.ChangeWindowMode(); // before the set-up nothing is stored
    std::string params = user.appData + "/Brightfen/Game/GameParams.txt";
    std::filesystem::create_directories(user.appData + "/Brightfen/Game");
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // set-up reads it.
    std::ofstream(params) << "Fullscreen=true\r\nDebugMode=true\r\n";
    ASSERT_EQ(Eval("CreateAppDataFolder('Game')"), "");
    // The expected text follows the mode the engine is really in, as the first switch above may
    // already have changed it.
    bool full = host.SurfaceEngine->FullScreen;
    host.ChangeWindowMode();
    std::string bytes;
    fsys::ReadWholeFile(params, bytes);
    // DebugMode was in the file but is one of the excluded keys, so the save leaves Fullscreen
    // alone.
    EXPECT_EQ(bytes, std::string("Fullscreen=") + (full ? "false" : "true") + "\r\n");
    host.ChangeWindowMode();
    fsys::ReadWholeFile(params, bytes);
    EXPECT_EQ(bytes, std::string("Fullscreen=") + (full ? "true" : "false") + "\r\n");
}

} // namespace
