#include "settings/CodeUnits.h"

#include <gtest/gtest.h>

namespace {

using Units = std::vector<uint16_t>;

TEST(CodeUnits, EachUnitBecomesOneToThreeBytes) {
    struct Case {
        Units units;
        std::string text;
    } cases[] = {
        {{72, 105}, "Hi"},
        {{0xE9}, "\xC3\xA9"},
        {{0x20AC}, "\xE2\x82\xAC"},
        {{0xD83D, 0xDE00}, "\xED\xA0\xBD\xED\xB8\x80"}, // surrogates are not paired
        {{0x7F, 0x80, 0x7FF, 0x800, 0xFFFF}, "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {{65, 0, 66}, "A"}, // a unit 0 ends the text
        {{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodeCodeUnits(c.units), c.text);
}

TEST(CodeUnits, DecodingFailsWholeOnABrokenSequence) {
    struct Case {
        std::string text;
        Units units;
    } cases[] = {
        {"Hi", {72, 105}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {}},   // a four-byte lead reads as three bytes, then 0x80 is cut short
        {"\xF1\x80\x80", {0x1000}}, // bits beyond 16 are dropped
        {"\x80\x80", {0x0000}},     // a continuation byte leads a two-byte sequence
        {"ab\xC3", {}},             // cut short by the end
        {"\xC3"
         "A",
         {}}, // a following byte of another form
        {"\xE2\x82", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeCodeUnits(c.text), c.units) << c.text;
}

TEST(CodeUnits, TextOfTheBasicPlaneRoundTrips) {
    std::string text = "Gr\xC3\xBC\xC3\x9F"
                       "e \xE2\x82\xAC \xE4\xB8\xAD\xE6\x96\x87 ok";
    EXPECT_EQ(EncodeCodeUnits(DecodeCodeUnits(text)), text);
}

} // namespace
