#include "settings/DateText.h"

#include <gtest/gtest.h>

namespace {

TEST(DateText, SecondsBecomeADateSeventyYearsAndOneDayOn) {
    struct Case {
        const char* seconds;
        const char* date;
    } cases[] = {
        {"0", "31,12,1969,00,00,00,000"},
        {"1750000000", "15,06,2025,15,06,40,000"},
        {"1750000000.5", "15,06,2025,15,06,40,500"},
        {" 1500 ", "31,12,1969,00,25,00,000"},
        {"1.5e3", "31,12,1969,00,25,00,000"},
        {"-1", "31,12,1969,00,00,01,000"},         // a time before the day counts forward
        {"4294967301", "31,12,1969,00,00,05,000"}, // the whole seconds keep their low 32 bits
        // One day on from the last day of a month, and from a 29 February seventy years on
        // that does not exist, rolls into the next month.
        {"1751328000", "01,07,2025,00,00,00,000"},
        {"1772409600", "02,03,2026,00,00,00,000"},
    };
    for (const Case& c : cases) EXPECT_EQ(SecondsToDateText(c.seconds), c.date) << c.seconds;
}

TEST(DateText, TextThatIsNoNumberGivesNoDate) {
    for (const char* text : {"", "abc", "12abc", "inf", "nan", "0x10", "1e30", "--1", "1 2"})
        EXPECT_EQ(SecondsToDateText(text), std::nullopt) << text;
}

TEST(DateText, DatesBecomeSecondsInSinglePrecision) {
    struct Case {
        uint16_t year, month, day, hour, minute, second, ms;
        float seconds;
    } cases[] = {
        {2025, 6, 15, 15, 6, 40, 0, 1749999872.0f},
        {2026, 1, 2, 0, 0, 0, 0, 1767312000.0f},
        {2025, 7, 1, 0, 0, 0, 0, 1751328000.0f},  // day 1 is the last day of the month before
        {2025, 13, 2, 0, 0, 0, 0, 1767312000.0f}, // month 13 is January of the next year
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateToSeconds(c.year, c.month, c.day, c.hour, c.minute, c.second, c.ms),
                  c.seconds)
            << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(DateToSeconds(2026, 0, 2, 0, 0, 0, 0), DateToSeconds(2025, 12, 2, 0, 0, 0, 0));
    // A second more of the day is lost in the rounding.
    EXPECT_EQ(DateToSeconds(2025, 6, 15, 15, 6, 41, 0), 1749999872.0f);
}

TEST(DateText, ADateAndItsSecondsAgreeOnWholeDays) {
    for (uint16_t day : {2, 15, 28}) {
        float seconds = DateToSeconds(2024, 2, day, 0, 0, 0, 0);
        char expected[32];
        std::snprintf(expected, sizeof expected, "%02d,02,2024,00,00,00,000", day);
        EXPECT_EQ(SecondsToDateText(std::to_string(int64_t(seconds))), expected);
    }
}

} // namespace
