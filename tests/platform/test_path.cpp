#include "common/TempFolder.h"
#include "platform/fs/Path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class PathTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = testfs::MakeTempFolder("pathtest");
        std::filesystem::create_directories(root + "/Data/Sounds");
        std::ofstream(root + "/Data/Sounds/Click.WAV") << "x";
    }
    void TearDown() override { testfs::RemoveTempFolder(root); }
    std::string root;
};

TEST_F(PathTest, ResolvesSeparatorsAndCase) {
    struct Case {
        std::string written, resolved;
    };
    const Case cases[] = {
        {"\\Data\\Sounds\\Click.WAV", "/Data/Sounds/Click.WAV"},
        {"\\data\\sounds\\click.wav", "/Data/Sounds/Click.WAV"},
        {"/DATA/Sounds/new.txt", "/Data/Sounds/new.txt"},       // a file still to be made
        {"/data/missing/Click.wav", "/Data/missing/Click.wav"}, // nothing below a miss matches
    };
    for (const Case& c : cases)
        EXPECT_EQ(fsys::ResolvePath(root + c.written), root + c.resolved) << c.written;
}

// A folder of the file system may hold a "\\" in its name (a program folder, say); the game's
// "\\" separate only in the part of the name below it.
TEST_F(PathTest, ExistingFoldersKeepTheirBackslashes) {
    std::string own = root + "/Own\\Folder";
    std::filesystem::create_directories(own + "/Data");
    EXPECT_EQ(fsys::ResolvePath(own), own);
    EXPECT_EQ(fsys::ResolvePath(own + "/data\\new.txt"), own + "/Data/new.txt");
    ASSERT_TRUE(fsys::WriteWholeFile(own + "/Log.txt", "x"));
    EXPECT_TRUE(fsys::FileExists(own + "/log.txt"));
    EXPECT_FALSE(std::filesystem::exists(root + "/Own"));
}

TEST_F(PathTest, RelativeNamesResolveInTheCurrentFolder) {
    std::string saved = fsys::CurrentDirectory();
    ASSERT_TRUE(fsys::SetCurrentDirectory(root));
    EXPECT_EQ(fsys::ResolvePath("data\\SOUNDS\\click.wav"), "Data/Sounds/Click.WAV");
    EXPECT_TRUE(fsys::FileExists("data\\sounds\\click.wav"));
    EXPECT_TRUE(fsys::DirectoryExists("DATA"));
    EXPECT_FALSE(fsys::FileExists("DATA"));
    fsys::SetCurrentDirectory(saved);
}

TEST_F(PathTest, ForceDirectoriesMakesEveryMissingParent) {
    EXPECT_TRUE(fsys::ForceDirectories(root + "/a/b\\c/"));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/a/b/c"));
    EXPECT_TRUE(fsys::ForceDirectories(root + "/a/b/c")); // an existing folder is fine
    std::ofstream(root + "/file") << "x";
    EXPECT_FALSE(fsys::ForceDirectories(root + "/file/below"));
}

// The name is resolved once for all its folders, so the lookups grow with its depth (each
// parent resolved again grew them with its square, and the time with its cube); a name that
// no path can hold fails before any lookup and makes nothing.
TEST_F(PathTest, ForceDirectoriesResolvesADeepNameOnce) {
    struct Case {
        std::string name;
        bool made;
        size_t mostLookups;
    };
    const size_t depth = 2000;
    std::string deep = root, tooLong = root;
    for (size_t i = 0; i < depth; ++i) deep += "\\d";
    while (tooLong.size() < PATH_MAX) tooLong += "\\e";
    const Case cases[] = {{deep, true, depth + 2}, {tooLong, false, 0}};
    for (const Case& c : cases) {
        size_t lookups = 0;
        fsys::ResolverLookup = [&] { ++lookups; };
        bool made = fsys::ForceDirectories(c.name);
        fsys::ResolverLookup = nullptr;
        EXPECT_EQ(made, c.made) << c.name.size();
        EXPECT_LE(lookups, c.mostLookups) << c.name.size();
    }
    std::string made = deep;
    std::replace(made.begin(), made.end(), '\\', '/');
    EXPECT_TRUE(std::filesystem::is_directory(made));
    EXPECT_FALSE(std::filesystem::exists(root + "/e"));
}

TEST_F(PathTest, WholeFileWritesReplaceAtomically) {
    std::string name = root + "/data/out.txt";
    ASSERT_TRUE(fsys::WriteWholeFile(name, "first"));
    // A hard link keeps the old file: a write in place would change it too.
    std::filesystem::create_hard_link(root + "/Data/out.txt", root + "/kept.txt");
    ASSERT_TRUE(fsys::WriteWholeFile(name, std::string("se\0cond", 7)));
    std::string bytes;
    ASSERT_TRUE(fsys::ReadWholeFile(name, bytes));
    EXPECT_EQ(bytes, std::string("se\0cond", 7));
    ASSERT_TRUE(fsys::ReadWholeFile(root + "/kept.txt", bytes));
    EXPECT_EQ(bytes, "first");
    EXPECT_EQ(fsys::ListDirectory(root + "/Data", fsys::TEntries::Files),
              (std::vector<std::string>{"out.txt"}));
    EXPECT_FALSE(fsys::WriteWholeFile(root + "/nowhere/x/y.txt", "z"));
}

// A save replaces what the player's file was, not what it looked like.
TEST_F(PathTest, SavesKeepModesAndLinksAndClearWhatAKilledSaveLeft) {
    namespace fs = std::filesystem;
    std::string data = root + "/Data/";
    auto read = [](const std::string& name) {
        std::string bytes;
        fsys::ReadWholeFile(name, bytes);
        return bytes;
    };

    std::ofstream(data + "private.cfg") << "old";
    fs::permissions(data + "private.cfg", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(fsys::WriteWholeFile(data + "private.cfg", "new"));
    EXPECT_EQ(fs::status(data + "private.cfg").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(fsys::WriteWholeFile(data + "fresh.cfg", "x"));
    EXPECT_EQ(fs::status(data + "fresh.cfg").permissions() & fs::perms::all, fs::perms(0644));

    // Relative and absolute links, one through the other, and one that leads to no file yet.
    fs::create_directories(root + "/real");
    std::ofstream(root + "/real/profile.txt") << "old";
    fs::create_symlink("../real/profile.txt", data + "inner.txt");
    fs::create_symlink(data + "inner.txt", data + "profile.txt");
    fs::create_symlink(root + "/real/later.txt", data + "later.txt");
    ASSERT_TRUE(fsys::WriteWholeFile(data + "profile.txt", "new"));
    ASSERT_TRUE(fsys::WriteWholeFile(data + "later.txt", "made"));
    EXPECT_TRUE(fs::is_symlink(data + "profile.txt") && fs::is_symlink(data + "inner.txt"));
    EXPECT_TRUE(fs::is_symlink(data + "later.txt"));
    EXPECT_EQ(read(root + "/real/profile.txt"), "new");
    EXPECT_EQ(read(root + "/real/later.txt"), "made");

    std::ofstream(data + "kept.txt.saving") << "half a save";
    ASSERT_TRUE(fsys::WriteWholeFile(data + "kept.txt", "whole"));
    EXPECT_EQ(read(data + "kept.txt"), "whole");
    EXPECT_FALSE(fs::exists(data + "kept.txt.saving"));
}

// A save onto a device, a pipe, a socket or a folder fails and leaves it as it was, also
// through a link. The device node is made here, in the test's folder.
TEST_F(PathTest, SavesLeaveWhatIsNoRegularFile) {
    namespace fs = std::filesystem;
    std::string data = root + "/Data/";
    ASSERT_EQ(::mkfifo((data + "pipe").c_str(), 0600), 0);
    int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketName = data + "socket";
    ASSERT_LT(socketName.size(), sizeof address.sun_path);
    socketName.copy(address.sun_path, socketName.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    fs::create_symlink(data + "pipe", data + "to-pipe");
    fs::create_symlink("Sounds", data + "to-folder");
    struct Case {
        std::string name;
        fs::file_type type; // of what the name leads to
    };
    std::vector<Case> cases = {{"pipe", fs::file_type::fifo},
                               {"socket", fs::file_type::socket},
                               {"to-pipe", fs::file_type::fifo},
                               {"Sounds", fs::file_type::directory},
                               {"to-folder", fs::file_type::directory}};
    // The null device's numbers; only a privileged user may make such a node.
    if (::mknod((data + "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        fs::create_symlink(data + "null", data + "to-null");
        cases.push_back({"to-null", fs::file_type::character});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(fsys::WriteWholeFile(data + c.name, "saved"));
        EXPECT_EQ(fs::status(data + c.name).type(), c.type);
        EXPECT_FALSE(fs::exists(data + c.name + ".saving"));
    }
    // The files beside one that cannot be replaced are still saved.
    EXPECT_FALSE(fsys::WriteWholeFiles({{data + "pipe", "a"}, {data + "beside.txt", "b"}}));
    EXPECT_EQ(fs::status(data + "pipe").type(), fs::file_type::fifo);
    std::string bytes;
    ASSERT_TRUE(fsys::ReadWholeFile(data + "beside.txt", bytes));
    EXPECT_EQ(bytes, "b");
    ::close(listener);
}

TEST_F(PathTest, ListingsIgnoreLetterCase) {
    for (const char* name : {"b.txt", "A.txt", "c.txt", "a2.txt"})
        std::ofstream(root + "/Data/" + name) << "x";
    EXPECT_EQ(fsys::ListDirectory(root + "/Data", fsys::TEntries::Files),
              (std::vector<std::string>{"A.txt", "a2.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(fsys::ListDirectory(root + "/Data", fsys::TEntries::Folders),
              (std::vector<std::string>{"Sounds"}));
    EXPECT_EQ(fsys::ListDirectory(root + "/Data", fsys::TEntries::Both).size(), 5u);
}

} // namespace
