#include "core/SFunctions.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

std::string Show(const TPoints& points) {
    std::string s;
    for (const TPoint& p : points) s += "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")";
    return s;
}

TEST(ValInt, ReadsLikeTheNumberReader) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"-12", -12},
        {"12abc", 12},
        {"$1F", 31},
        {"0x10", 16},
        {"abc", 0},
        {" 12", 12},
        {"   -12", -12},
        {"-12 ", 12}, // the blank ends reading before the sign is applied
        {"", 0},
        {"+7", 7},
        {"\t5", 0}, // only blanks are skipped
        {"--5", 0},
        {"- 5", 0},
        {"12 34", 12},
        {"1e3", 1},
        {"007", 7},
        {"x1f", 31},
        {"X1F", 31},
        {"0X1f", 31},
        {"-$10", -16},
        {"$", 0},
        {"0x", 0},
        {"-", 0},
        {"$1g", 1},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", INT_MIN},     // wraps as 32-bit two's complement
        {"2147483649", -2147483647}, // the largest value with ten digits read
        {"-2147483649", 2147483647},
        {"4294967295", 429496729},     // stops before the digit that would overflow
        {"-21474836499", -2147483647}, // stopped early: no sign, but the wrapped value
        {"$FFFFFFFF", -1},
        {"-$FFFFFFFF", 1},
        {"$100000000", 0x10000000},
        {"$FFFFFFFFF", -1},
        {"99999999999999999999", 999999999},
    };
    for (const Case& c : cases) EXPECT_EQ(ValInt(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(ValInt(std::string("12\0", 3)), 12);
    EXPECT_EQ(ValInt(std::string("-12\0", 4)), 12);
}

TEST(StrToPoint, SplitsAtTheFirstComma) {
    struct Case {
        const char* text;
        TPoint point;
    } cases[] = {
        {"3,4", {3, 4}},   {"3", {0, 3}},         {"1,2,3", {1, 2}},   {"", {0, 0}},
        {"-3 ,4", {3, 4}}, {"-3,-4", {-3, -4}},   {" 5, -6", {5, -6}}, {",7", {0, 7}},
        {"8,", {8, 0}},    {"$A,0x0B", {10, 11}},
    };
    for (const Case& c : cases) EXPECT_EQ(StrToPoint(c.text), c.point) << '"' << c.text << '"';
}

TEST(StrToPoints, ReadsEveryParenthesisedPair) {
    struct Case {
        const char* text;
        const char* points;
    } cases[] = {
        {"(1,2)(3,4)", "(1,2)(3,4)"},
        {"(1,2),(3,4)", "(1,2)(3,4)"},
        {"(1,2) (3,4)", "(1,2)(3,4)"},
        {"(1,2)(3,4", "(1,2)"},
        {")(1,2)", "(0,0)(1,2)"},
        {"(5)", "(0,5)"},
        {"()", "(0,0)"},
        {"", ""},
        {"1,2", ""},
        {"(1,2", ""},
        {"((1,2))", "(0,2)"},
        {"))(-1,-2)", "(0,0)(0,0)(-1,-2)"},
        {"(1,2)x)y", "(1,2)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Show(StrToPoints(c.text)), c.points) << c.text;
}

TEST(MassCenter, RoundsHalvesToEvenAndWrapsSums) {
    struct Case {
        TPoints points;
        TPoint center;
    } cases[] = {
        {{}, {0, 0}},
        {{{0, 0}, {1, 0}}, {0, 0}},                           // 0.5
        {{{0, 0}, {3, 0}}, {2, 0}},                           // 1.5
        {{{5, 0}, {0, 0}}, {2, 0}},                           // 2.5
        {{{7, 1}, {0, 2}}, {4, 2}},                           // 3.5, 1.5
        {{{-5, 0}, {0, 0}}, {-2, 0}},                         // -2.5
        {{{-7, 0}, {0, 0}}, {-4, 0}},                         // -3.5
        {{{-3, 4}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, {-1, 1}}, // -0.6, 0.8
        {{{10, -20}}, {10, -20}},
        {{{INT_MAX, INT_MIN}, {1, -1}}, {-1073741824, 1073741824}}, // sums wrap
    };
    for (const Case& c : cases) EXPECT_EQ(MassCenter(c.points), c.center) << Show(c.points);
}

TEST(PointInRect, IncludesEdgesAndCorners) {
    const TRect r{10, 20, 30, 40};
    for (TPoint p : {TPoint{10, 20}, TPoint{30, 20}, TPoint{10, 40}, TPoint{30, 40}, TPoint{20, 20},
                     TPoint{30, 30}, TPoint{20, 40}, TPoint{10, 30}, TPoint{20, 30}})
        EXPECT_TRUE(PointInRect(r, p)) << p.X << "," << p.Y;
    for (TPoint p : {TPoint{9, 30}, TPoint{31, 30}, TPoint{20, 19}, TPoint{20, 41}})
        EXPECT_FALSE(PointInRect(r, p)) << p.X << "," << p.Y;
    EXPECT_FALSE(PointInRect(TRect{30, 20, 10, 40}, TPoint{20, 30})); // not normalised
    EXPECT_TRUE(PointInRect(TRect{5, 5, 5, 5}, TPoint{5, 5}));
}

TEST(Lists, AppendKeepsOrderAndSearchFinds) {
    TIntegers ints;
    for (int32_t v : {3, -1, 3, 7}) AddInt(ints, v);
    EXPECT_EQ(ints, (TIntegers{3, -1, 3, 7}));
    EXPECT_TRUE(IntInArray(-1, ints));
    EXPECT_FALSE(IntInArray(4, ints));
    EXPECT_FALSE(IntInArray(0, {}));
    TPoints points;
    AddPoint(points, {1, 2});
    AddPoint(points, {3, 4});
    EXPECT_EQ(Show(points), "(1,2)(3,4)");
}

TEST(BoolToText, NamesBothValues) {
    EXPECT_EQ(BoolToText(true), "True");
    EXPECT_EQ(BoolToText(false), "False");
}

} // namespace

TEST(TextLines, LineBreaksAndZeroByte) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {std::string("ab\0c\r\nd", 7), {"ab"}},
    };
    for (const Case& c : cases) EXPECT_EQ(TextToLines(c.text), c.lines) << c.text;
    EXPECT_EQ(LinesToText({"a", "", "b"}), "a\r\n\r\nb\r\n");
}
