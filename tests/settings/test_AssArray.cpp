/*
 * Checks a list of key and value pairs, first in memory and then through files in a temporary
 * folder. A store writes plain text when it is marked plain or carries the developer pair, and
 * otherwise text scrambled with the key from the host settings. The file tests compare exact bytes
 * on disk as well as the pairs read back. Damaged input shows up as extra marker pairs in the
 * store, so loads are judged by its items.
 */
#include "common/TempFolder.h"
#include "settings/AssArray.h"

#include "core/CUnit.h"
#include "core/HostSettings.h"
#include "core/ProcessState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

// Pairs print as key=value in failure messages.
static void PrintTo(const tAssItem& item, std::ostream* os) {
    *os << '"' << item.Key << "=" << item.Value << '"';
}

namespace {

using Items = std::vector<tAssItem>;

class StoreFiles : public ::testing::Test {
protected:
    void SetUp() override { folder = testfs::MakeTempFolder("storetest"); }
    void TearDown() override {
        // Some tests replace the host settings, which are not part of any store; the reset keeps a
        // changed key or developer pair out of the next test.
        ResetCoreState();
        testfs::RemoveTempFolder(folder);
    }
    std::string Path(const std::string& name) const { return folder + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const {
        // The temporary stream closes at the end of this statement, so the bytes are written
        // before a test loads the file. Binary mode keeps line breaks and zero bytes as given.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static tAssArray PlainStore() {
        tAssArray store;
        store.Plain = true;
        return store;
    }
    // Reads the key at the time of the call, so the expected bytes follow the settings then in
    // force.
    std::string Scrambled(const std::string& text) const {
        return ScrambleStream(text, HostSettings().StoreKey);
    }

    std::string folder;
};

TEST(AssArray, AddNeverReplacesAndAddLineSplitsAtTheFirstEquals) {
    tAssArray store;
    store.AddLine("a=b=c");
    store.AddLine("=x");
    store.AddLine("no pair");
    store.AddLine(" k = v ");
    store.Add("a", "other");
    store.AddLine("a=again");
    // An empty key is accepted, a line without an equals sign is dropped, and spaces stay part of
    // key and value. Both later attempts on "a" leave "b=c" in place.
    EXPECT_EQ(store.Items, (Items{{"a", "b=c"}, {"", "x"}, {" k ", " v "}}));
}

TEST(AssArray, SetValueChangesOnlyWhatExists) {
    tAssArray store;
    // Filled directly, because Add would refuse the second "a".
    store.Items = {{"a", "1"}, {"b", "2"}, {"a", "3"}};
    store.SetValue("a", "x"); // the first pair of the key
    store.SetValue("missing", "y");
    store.SetValue("A", "z"); // keys are case-sensitive
    store.SetValueAt(1, "p");
    // With three pairs the valid positions are 0 to 2; -1 and 3 are ignored.
    store.SetValueAt(-1, "q");
    store.SetValueAt(3, "r");
    EXPECT_EQ(store.Items, (Items{{"a", "x"}, {"b", "p"}, {"a", "3"}}));
    EXPECT_EQ(store.IndexOf("a"), 0);
    EXPECT_EQ(store.IndexOf("c"), -1);
    store.Excluded = {"b"};
    EXPECT_TRUE(store.IsExcluded("b"));
    EXPECT_FALSE(store.IsExcluded("B"));
    store.Clear();
    EXPECT_TRUE(store.Items.empty());
    // Clear empties the pairs but keeps the list of excluded keys.
    EXPECT_EQ(store.Excluded.size(), 1u);
}

TEST_F(StoreFiles, PlainFilesReadOnePairPerLine) {
    // CR, LF and CR LF each end a line, and a break at the very end adds no pair. Unlike AddLine,
    // loading turns a blank line or one without an equals sign into an empty pair. A zero byte
    // ends the text: the explicit length 14 gets it and "c=3" into the file, yet only two pairs
    // are read.
    struct Case {
        std::string bytes;
        Items items;
    } cases[] = {
        {"a=1\r\nb=2\r\n", {{"a", "1"}, {"b", "2"}}},
        {"a=1\rb=2\nc=3", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        {"a=b=c\r\n=x\r\n", {{"a", "b=c"}, {"", "x"}}},
        {"a=1\r\n\r\nnothing\r\nb=2", {{"a", "1"}, {}, {}, {"b", "2"}}},
        {std::string("a=1\r\nb=2\0c=3\r\n", 14), {{"a", "1"}, {"b", "2"}}},
        {"a=1\r\na=2\r\n", {{"a", "1"}, {"a", "2"}}}, // loading never checks the keys
        {"", {}},
    };
    for (const Case& c : cases) {
        Write("GameParams.txt", c.bytes);
        tAssArray store = PlainStore();
        EXPECT_TRUE(store.LoadFromFile(Path("GameParams.txt"), 0));
        EXPECT_EQ(store.Items, c.items) << c.bytes;
    }
}

TEST_F(StoreFiles, LoadingAppendsAndAMissingFileChangesNothing) {
    Write("p.txt", "a=1\r\n");
    tAssArray store = PlainStore();
    store.Items = {{"a", "0"}};
    // A file that does not exist still counts as success; the return value does not tell whether
    // anything was read.
    EXPECT_TRUE(store.LoadFromFile(Path("missing.txt"), 0));
    EXPECT_TRUE(store.LoadFromFile(Path("p.txt"), 0));
    EXPECT_TRUE(store.LoadFromFile(Path("p.txt"), 0));
    EXPECT_EQ(store.Items, (Items{{"a", "0"}, {"a", "1"}, {"a", "1"}}));
}

TEST_F(StoreFiles, PlainSaveWritesEveryPairLessTheExcluded) {
    tAssArray store = PlainStore();
    store.Items = {{"a", "1"}, {}, {"DebugMode", "true"}, {"v", "two\r\nlines"}};
    store.Excluded = {"DebugMode"};
    ASSERT_TRUE(store.SaveToFile(Path("all.txt")));
    EXPECT_EQ(Read("all.txt"), "a=1\r\n=\r\nDebugMode=true\r\nv=two\r\nlines\r\n");

    // The list of excluded keys has no effect until this flag is set, which is why the first save
    // still holds DebugMode.
    store.UseExcluded = true;
    ASSERT_TRUE(store.SaveToFile(Path("less.txt")));
    EXPECT_EQ(Read("less.txt"), "a=1\r\n=\r\nv=two\r\nlines\r\n");

    tAssArray back = PlainStore();
    back.LoadFromFile(Path("less.txt"), 0);
    // The "=" line comes back as the empty pair it was, but "lines" has no equals sign, so its
    // text is lost.
    EXPECT_EQ(back.Items, (Items{{"a", "1"}, {}, {"v", "two"}, {}})); // the break splits the pair
    EXPECT_FALSE(store.SaveToFile(Path("no/such/folder/x.txt")));
}

TEST_F(StoreFiles, ScrambledFilesRoundTripUnderTheStoreKey) {
    tAssArray store;
    store.Items = {{"1level", "5"}, {"name", "Ann"}};
    ASSERT_TRUE(store.SaveToFile(Path("s.cfg")));
    // The text is scrambled as one stream, line breaks included, not line by line.
    EXPECT_EQ(Read("s.cfg"), Scrambled("1level=5\r\nname=Ann\r\n"));

    tAssArray back;
    back.LoadFromFile(Path("s.cfg"), 0);
    EXPECT_EQ(back.Items, store.Items);

    // The key is a setting: another key cannot read the file.
    THostSettings settings;
    settings.StoreKey = "QwErTy";
    SetHostSettings(settings);
    tAssArray other;
    other.Items = {{"held", "1"}};
    other.LoadFromFile(Path("s.cfg"), 1);
    // Pairs already held survive a failed load, and the markers are added after them. The second
    // argument of LoadFromFile becomes the value of "corruptplayer".
    EXPECT_EQ(other.Items, (Items{{"held", "1"}, {"corrupt", "true"}, {"corruptplayer", "1"}}));
}

TEST_F(StoreFiles, DamagedFilesAreMarkedAndEmptyFilesAreNot) {
    Write("VornData.cfg", "plain text is no scrambled text\r\n");
    Write("Profile.txt", HostSettings().StoreKey); // unscrambles to zero bytes
    Write("empty.cfg", "");
    tAssArray store;
    store.LoadFromFile(Path("empty.cfg"), 0);
    EXPECT_TRUE(store.Items.empty());
    store.LoadFromFile(Path("VornData.cfg"), 0);
    store.LoadFromFile(Path("Profile.txt"), 1);
    // Each damaged file adds its own two markers, even though the keys repeat; 0 and 1 are the
    // numbers passed to the two loads.
    EXPECT_EQ(store.Items, (Items{{"corrupt", "true"},
                                  {"corruptplayer", "0"},
                                  {"corrupt", "true"},
                                  {"corruptplayer", "1"}}));
}

TEST_F(StoreFiles, TheDeveloperPairMakesAStorePlain) {
    tAssArray store;
    store.CodeA = 52904;
    store.CodeB = 93058;
    store.Items = {{"a", "1"}};
    // Plain is not set here, so the two codes alone switch scrambling off.
    EXPECT_FALSE(store.Scrambled());
    store.SaveToFile(Path("dev.txt"));
    EXPECT_EQ(Read("dev.txt"), "a=1\r\n");

    store.CodeB = 93059;
    EXPECT_TRUE(store.Scrambled());
    THostSettings settings;
    settings.DeveloperPair = "1,93059";
    SetHostSettings(settings);
    // CodeB is still 93059 from above, so this completes the new pair "1,93059" from the settings.
    store.CodeA = 1;
    EXPECT_FALSE(store.Scrambled());
}

TEST_F(StoreFiles, GroupsSplitTheProfileByTheKeysFirstCharacter) {
    // Keys starting with 1 or 4 go to group 1, those with 2 or 5 to group 2. Group 0 takes 0 and
    // the keys without a leading digit, including the empty one. "9f" lands in none of the three
    // files.
    tAssArray store = PlainStore();
    store.Items = {{"0a", "x"}, {"1b", "x"}, {"2c", "x"}, {"4d", "x"}, {"5e", "x"},
                   {"9f", "x"}, {"g", "x"},  {" h", "x"}, {"", "x"},   {"-1", "x"}};
    store.SaveGroupToFile(Path("VornData.cfg"), 0);
    store.SaveGroupToFile(Path("Profile.txt"), 1);
    store.SaveGroupToFile(Path("two.txt"), 2);
    EXPECT_EQ(Read("VornData.cfg"), "0a=x\r\ng=x\r\n h=x\r\n=x\r\n-1=x\r\n");
    EXPECT_EQ(Read("Profile.txt"), "1b=x\r\n4d=x\r\n");
    EXPECT_EQ(Read("two.txt"), "2c=x\r\n5e=x\r\n");

    Write("kept.txt", "old");
    store.SaveGroupToFile(Path("no/such/folder/kept.txt"), 0); // fails silently
    EXPECT_EQ(Read("kept.txt"), "old");
}

TEST(AssArray, DeveloperMarkerHoldsExactlyOneLine) {
    // The first five characters give a and the next five b; the rest of the line is ignored.
    // Shorter text leaves b at 0, as "12" shows. One closing line break is accepted, but a second
    // line, even an empty one, makes the read fail.
    struct Case {
        std::string bytes;
        bool read;
        int32_t a, b;
    } cases[] = {
        {"5290493058", true, 52904, 93058},
        {"5290493058\r\n", true, 52904, 93058},
        {"5290493058x and more", true, 52904, 93058},
        {"52904", true, 52904, 0},
        {"12", true, 12, 0},
        {"5290493058\r\n\r\n", false, -1, -1},
        {"5290493058\r\nsecond", false, -1, -1},
        {"", false, -1, -1},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that a failed read leaves both numbers untouched.
        int32_t a = -1, b = -1;
        EXPECT_EQ(ReadDeveloperMarker(c.bytes, a, b), c.read) << c.bytes;
        EXPECT_EQ(a, c.a) << c.bytes;
        EXPECT_EQ(b, c.b) << c.bytes;
    }
    EXPECT_TRUE(IsDeveloperPair(52904, 93058));
    // The order counts: the same two numbers swapped are no developer pair.
    EXPECT_FALSE(IsDeveloperPair(93058, 52904));
}

} // namespace
