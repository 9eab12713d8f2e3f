#include "settings/GameParams.h"
#include "settings/ParamText.h"

#include <gtest/gtest.h>

namespace {

using Items = std::vector<tAssItem>;

std::string Show(const tAssArray& store) {
    std::string text;
    for (const tAssItem& item : store.Items) text += "[" + item.Key + "|" + item.Value + "]";
    return text;
}

TEST(ParamText, ItemsEndAtSemicolons) {
    EXPECT_EQ(TextItems("a=1;b=2;rest"), (std::vector<std::string>{"a=1", "b=2"}));
    EXPECT_EQ(TextItems(";;"), (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(TextItems("no items").empty());
}

TEST(ParamText, RebuildTakesTheItemsOfTheText) {
    struct Case {
        const char* text;
        const char* store;
    } cases[] = {
        {"a=1;b=2;", "[a|1][b|2]"},
        {"a=1;a=2;", "[a|1]"},              // a repeated key keeps its first value
        {"\r\n\ta=1; b=2;", "[a|1][ b|2]"}, // line breaks and TABs go, blanks stay
        {"a=1;last=9", "[a|1]"},            // the rest after the last ";" is no item
        {"no equals;=x;a=b=c;", "[|x][a|b=c]"},
        {"nothing at all", ""},
        {"\t\r\n;", ""},
    };
    for (const Case& c : cases) {
        tAssArray store;
        store.Items = {{"old", "1"}};
        store.Excluded = {"kept"};
        RebuildFromItems(store, c.text);
        EXPECT_EQ(Show(store), c.store) << c.text;
        EXPECT_EQ(store.Excluded.size(), 1u);
    }
}

TEST(ParamText, ExtractParamValueFindsTheKeyAnywhere) {
    struct Case {
        const char* key;
        const char* text;
        const char* value;
    } cases[] = {
        {"fullscreen", "a=1;fullscreen=true;b=2;", "true"},
        {"fullscreen", "fullscreen=true", "true"},    // up to the end without ";"
        {"debugmode", "nodebugmode=yes;", "yes"},     // inside a longer key
        {"debugmode", "x=debugmode;", ""},            // inside a value, then ";"
        {"fullscreen", "fullscreen:false;", "false"}, // the character after the key is skipped
        {"fullscreen", "a=1;", ""},
        {"fullscreen", "fullscreen", ""},
        {"fullscreen", "fullscreen=", ""},
        {"fullscreen", "fullscreen=a;fullscreen=b;", "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractParamValue(c.key, c.text), c.value) << c.key << " in " << c.text;
}

TEST(ParamText, ProfileTextJoinsPairsWithExclamationMarks) {
    tAssArray store;
    EXPECT_EQ(ProfileText(store), "");
    store.Items = {{"corrupt", "true"}, {"a!", "b"}, {"", ""}};
    EXPECT_EQ(ProfileText(store), "corrupt!true!a!!b!!!");
}

TEST(GameParams, OverridesSetEveryPairOfTheirKeyOrAreAdded) {
    tAssArray store, overrides;
    store.Items = {{"DebugMode", "false"}, {"a", "1"}, {"DebugMode", "no"}};
    overrides.Items = {{"DebugMode", "true"}, {"new", "x"}, {"new", "y"}};
    MergeOverrides(store, overrides);
    EXPECT_EQ(Show(store), "[DebugMode|true][a|1][DebugMode|true][new|y]");
}

TEST(GameParams, SmallScreensPlayInFullScreen) {
    for (int height : {480, 600, 601}) {
        tAssArray store;
        store.Items = {{"Fullscreen", "false"}, {"fullscreen", "false"}, {"Fullscreen", "0"}};
        FullscreenOnSmallScreen(store, height);
        const char* value = height <= 600 ? "true" : "false";
        EXPECT_EQ(store.Items[0].Value, value) << height;
        EXPECT_EQ(store.Items[1].Value, "false") << height; // the key compares exactly
        EXPECT_EQ(store.Items[2].Value, height <= 600 ? "true" : "0") << height;
    }
    tAssArray empty;
    FullscreenOnSmallScreen(empty, 480);
    EXPECT_TRUE(empty.Items.empty()); // nothing is added
}

TEST(GameParams, ElevenKeysAreNeverWrittenBack) {
    const std::vector<std::string>& keys = ExcludedGameParams();
    ASSERT_EQ(keys.size(), 11u);
    EXPECT_EQ(keys.front(), "cheatmode");
    EXPECT_EQ(keys.back(), "HintRestorationTime");
}

} // namespace
