// Small value helpers of the host's script functions: integer and point lists with the text
// forms the scripts use, the integer reader, and the Boolean texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TPoint&) const = default;
};

struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
};

using TPoints = std::vector<TPoint>;
using TIntegers = std::vector<int32_t>;

// The rectangle of W by H pixels whose top-left corner is (X, Y); the far edges keep the low
// 32 bits of the sums.
TRect RectOfSize(int32_t X, int32_t Y, int32_t W, int32_t H);
// Right - Left and Bottom - Top, keeping the low 32 bits of the differences.
int32_t RectWidth(const TRect& Rect);
int32_t RectHeight(const TRect& Rect);

// Edges included; a rectangle with Left > Right or Top > Bottom contains nothing.
bool PointInRect(const TRect& Rect, const TPoint& Point);

bool IntInArray(int32_t Value, const TIntegers& List);
void AddInt(TIntegers& List, int32_t Value);
// A list that cannot grow stays as it was.
void AddPoint(TPoints& List, const TPoint& Point);

// Reads an integer and never fails: leading blanks, one optional sign, then decimal digits or
// hexadecimal ones after "$", "x" or "0x". Reading stops at the first character that is no
// digit, or once another digit would overflow; the sign counts only when the whole text was
// read. No digits give 0.
int32_t ValInt(std::string_view S);
// The same reading; true only when it took the whole text and found digits.
bool ReadWholeInt(std::string_view S, int32_t& Value);
// A whole text as a signed 64-bit integer, the way the platform's integer conversion reads
// it: leading blanks, an optional sign, decimal digits or hexadecimal ones after "$", "x" or
// "0x"; nothing when it is no integer or does not fit.
std::optional<int64_t> TryStrToInt64(std::string_view S);

// "X,Y"; without a comma the whole text is Y and X is 0.
TPoint StrToPoint(std::string_view S);

// A run of points each in parentheses, anything between them ignored; an unterminated last
// point ends the list.
TPoints StrToPoints(std::string_view S);

// The average point, each coordinate summed with 32-bit wrap-around and rounded half to even.
TPoint MassCenter(const TPoints& List);

std::string BoolToText(bool B);

// The lines of a text as a text file holds them: a line ends at CR LF, a lone CR or a lone
// LF, a line break at the very end adds no empty line, and a zero byte ends the text.
std::vector<std::string> TextToLines(std::string_view Text);
// Every line followed by CR LF.
std::string LinesToText(const std::vector<std::string>& Lines);

// A number in the general format: up to 15 significant digits, "." as the separator, an
// exponent ("1E20", "1E-5") only where the plain form would be longer.
std::string FloatToStr(double Value);

// The items of a text, each ended by the separator; empty items count, a non-empty rest is
// the last item.
std::vector<std::string> SplitToList(std::string Text, const std::string& Separator);

// The text with the letters A to Z made lower case; other bytes stay.
std::string AsciiLower(std::string Text);
// Whether the text with the letters A to Z made lower case equals Lower, compared in place.
// Inline: every key of every picture draw is compared.
inline bool EqualsAsciiLower(std::string_view Text, std::string_view Lower) {
    if (Text.size() != Lower.size()) return false;
    for (size_t i = 0; i < Text.size(); ++i) {
        char c = Text[i];
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
        if (c != Lower[i]) return false;
    }
    return true;
}
