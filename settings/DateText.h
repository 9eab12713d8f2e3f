// The scripts' conversions between a count of seconds and a date. Dates are counted in days
// from 30 December 1899, the seconds shifted by 70 years and one day.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// "dd,mm,yyyy,hh,nn,ss,zzz" for a count of seconds given as decimal text; nothing when the
// text is no finite number or beyond the 64-bit integers.
std::optional<std::string> SecondsToDateText(std::string_view Seconds);

// The count of seconds of a date and time, each argument taken as an unsigned 16-bit value,
// in single-precision steps.
float DateToSeconds(uint16_t Year, uint16_t Month, uint16_t Day, uint16_t Hour, uint16_t Minute,
                    uint16_t Second, uint16_t Millisecond);
