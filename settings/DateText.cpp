#include "settings/DateText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kDaysBefore1970 = 25569; // 30 December 1899 to 1 January 1970

struct TCivil {
    int64_t Year;
    int64_t Month; // 1 to 12
    int64_t Day;   // 1 to 31
};

// Days from 30 December 1899 to the first of the month; months outside 1 to 12 carry into the
// year.
int64_t DaysToMonth(int64_t Year, int64_t Month) {
    int64_t carry = Month >= 1 ? (Month - 1) / 12 : -((12 - Month) / 12);
    Year += carry;
    Month -= carry * 12;
    // The proleptic Gregorian count with March as the first month of the year.
    Year -= Month <= 2;
    int64_t era = (Year >= 0 ? Year : Year - 399) / 400;
    int64_t yearOfEra = Year - era * 400;
    int64_t dayOfYear = (153 * (Month + (Month > 2 ? -3 : 9)) + 2) / 5;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468 + kDaysBefore1970;
}

TCivil CivilOf(int64_t Days) {
    int64_t z = Days - kDaysBefore1970 + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t dayOfEra = z - era * 146097;
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t mp = (5 * dayOfYear + 2) / 153;
    int64_t month = mp < 10 ? mp + 3 : mp - 9;
    return {yearOfEra + era * 400 + (month <= 2), month, dayOfYear - (153 * mp + 2) / 5 + 1};
}

// A decimal number with optional blanks around it.
std::optional<long double> ReadDecimal(std::string_view text) {
    std::string s(text);
    if (s.find_first_not_of(" +-.0123456789eE") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    long double value = std::strtold(s.c_str(), &end);
    if (end == s.c_str() || s.find_first_not_of(' ', size_t(end - s.c_str())) != std::string::npos)
        return std::nullopt;
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

} // namespace

std::optional<std::string> SecondsToDateText(std::string_view Seconds) {
    std::optional<long double> x = ReadDecimal(Seconds);
    if (!x || std::fabs(*x) >= 9223372036854775808.0L) return std::nullopt;
    long double whole = std::trunc(*x);
    long double s = int32_t(uint32_t(uint64_t(int64_t(whole)))); // the low 32 bits
    long double f = *x - whole;
    long double days = std::trunc(s / 60 / 60 / 24);
    long double dayFraction = (s + f) / 60 / 60 / 24;
    dayFraction -= std::trunc(dayFraction);
    double t = double(days + dayFraction);

    // A negative date-time counts its time of day forward from the start of its day.
    int64_t ms = std::llrint((long double)t * kMsPerDay);
    TCivil date = CivilOf(ms / kMsPerDay);
    int64_t time = std::llabs(ms) % kMsPerDay;
    // Seventy years on, then one day on; a day past the end of its month rolls into the next.
    TCivil shifted = CivilOf(DaysToMonth(date.Year + 70, date.Month) + date.Day);

    char text[64];
    std::snprintf(text, sizeof text, "%02lld,%02lld,%04lld,%02lld,%02lld,%02lld,%03lld",
                  (long long)shifted.Day, (long long)shifted.Month, (long long)shifted.Year,
                  (long long)(time / 3600000), (long long)(time / 60000 % 60),
                  (long long)(time / 1000 % 60), (long long)(time % 1000));
    return std::string(text);
}

float DateToSeconds(uint16_t Year, uint16_t Month, uint16_t Day, uint16_t Hour, uint16_t Minute,
                    uint16_t Second, uint16_t Millisecond) {
    uint16_t year = uint16_t(Year - 70), day = uint16_t(Day - 1);
    // A day 0 is the last day of the month before.
    int64_t days = DaysToMonth(year, Month) + day - 1;
    int64_t ms =
        int64_t(Hour) * 3600000 + int64_t(Minute) * 60000 + int64_t(Second) * 1000 + Millisecond;
    // A double result rounded once more to single precision is the single-precision result.
    float fraction = float(double(ms) / double(kMsPerDay));
    float result = float(days) + fraction;
    result *= 60.0f;
    result *= 60.0f;
    result *= 24.0f;
    return result;
}
