#include "core/SFunctions.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

int32_t Low32(int64_t Value) {
    return static_cast<int32_t>(static_cast<uint32_t>(Value));
}

} // namespace

TRect RectOfSize(int32_t X, int32_t Y, int32_t W, int32_t H) {
    return {X, Y, Low32(int64_t(X) + W), Low32(int64_t(Y) + H)};
}

int32_t RectWidth(const TRect& Rect) {
    return Low32(int64_t(Rect.Right) - Rect.Left);
}

int32_t RectHeight(const TRect& Rect) {
    return Low32(int64_t(Rect.Bottom) - Rect.Top);
}

bool PointInRect(const TRect& Rect, const TPoint& Point) {
    return Rect.Left <= Point.X && Point.X <= Rect.Right && Rect.Top <= Point.Y &&
           Point.Y <= Rect.Bottom;
}

bool IntInArray(int32_t Value, const TIntegers& List) {
    return std::find(List.begin(), List.end(), Value) != List.end();
}

void AddInt(TIntegers& List, int32_t Value) {
    List.push_back(Value);
}

void AddPoint(TPoints& List, const TPoint& Point) {
    try {
        List.push_back(Point);
    } catch (const std::bad_alloc&) {
    }
}

namespace {

// The digit's value in the base, or -1 when the character is no digit of it.
int DigitValue(char c, uint32_t base) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Skips a hexadecimal prefix at i; returns the base of the digits that follow.
uint32_t ReadBase(std::string_view s, size_t& i) {
    if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        i += 1;
        return 16;
    }
    if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        i += 2;
        return 16;
    }
    return 10;
}

} // namespace

bool ReadWholeInt(std::string_view S, int32_t& Value) {
    size_t i = 0;
    while (i < S.size() && S[i] == ' ') ++i;
    bool negative = false;
    if (i < S.size() && (S[i] == '-' || S[i] == '+')) negative = S[i++] == '-';
    uint32_t base = ReadBase(S, i);
    // Past this value one more digit could leave 32 bits.
    uint32_t limit = base == 16 ? 268435455u : 214748364u;
    uint32_t value = 0;
    size_t firstDigit = i;
    for (; i < S.size(); ++i) {
        int digit = DigitValue(S[i], base);
        if (digit < 0 || value > limit) break;
        value = value * base + static_cast<uint32_t>(digit);
    }
    bool whole = i == S.size();
    if (whole && negative) value = 0u - value;
    Value = static_cast<int32_t>(value);
    return whole && i > firstDigit;
}

std::optional<int64_t> TryStrToInt64(std::string_view S) {
    size_t i = 0;
    while (i < S.size() && S[i] == ' ') ++i;
    bool negative = false;
    if (i < S.size() && (S[i] == '+' || S[i] == '-')) negative = S[i++] == '-';
    uint32_t base = ReadBase(S, i);
    if (i == S.size()) return std::nullopt;
    const uint64_t limit = uint64_t(INT64_MAX) + (negative ? 1 : 0);
    uint64_t value = 0;
    for (; i < S.size(); ++i) {
        int digit = DigitValue(S[i], base);
        if (digit < 0 || value > (limit - uint64_t(digit)) / base) return std::nullopt;
        value = value * base + uint64_t(digit);
    }
    return negative ? int64_t(0 - value) : int64_t(value);
}

int32_t ValInt(std::string_view S) {
    int32_t value = 0;
    ReadWholeInt(S, value);
    return value;
}

TPoint StrToPoint(std::string_view S) {
    size_t comma = S.find(',');
    if (comma == std::string_view::npos) return {0, ValInt(S)};
    return {ValInt(S.substr(0, comma)), ValInt(S.substr(comma + 1))};
}

TPoints StrToPoints(std::string_view S) {
    TPoints points;
    size_t start = 0;
    size_t open = S.find('(');
    while (start < S.size()) {
        if (open != std::string_view::npos && open < start) open = S.find('(', start);
        size_t close = S.find(')', start);
        if (open == std::string_view::npos || close == std::string_view::npos) break;
        std::string_view inner = close > open ? S.substr(open + 1, close - open - 1) : "";
        AddPoint(points, StrToPoint(inner));
        start = close + 1;
    }
    return points;
}

namespace {

// sum / count rounded to the nearest integer, halves to the even neighbour.
int32_t RoundedQuotient(int64_t sum, int64_t count) {
    int64_t quotient = sum / count, remainder = sum % count;
    int64_t twice = 2 * (remainder < 0 ? -remainder : remainder);
    if (twice > count || (twice == count && quotient % 2 != 0)) quotient += sum < 0 ? -1 : 1;
    return static_cast<int32_t>(quotient);
}

} // namespace

TPoint MassCenter(const TPoints& List) {
    if (List.empty()) return {};
    uint32_t sumX = 0, sumY = 0;
    for (const TPoint& p : List) {
        sumX += static_cast<uint32_t>(p.X);
        sumY += static_cast<uint32_t>(p.Y);
    }
    auto count = static_cast<int64_t>(List.size());
    return {RoundedQuotient(static_cast<int32_t>(sumX), count),
            RoundedQuotient(static_cast<int32_t>(sumY), count)};
}

std::string BoolToText(bool B) {
    return B ? "True" : "False";
}

std::vector<std::string> TextToLines(std::string_view Text) {
    Text = Text.substr(0, Text.find('\0'));
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < Text.size()) {
        size_t end = Text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = Text.size();
        lines.emplace_back(Text.substr(start, end - start));
        bool pair = end + 1 < Text.size() && Text[end] == '\r' && Text[end + 1] == '\n';
        start = end + (pair ? 2 : 1);
    }
    return lines;
}

std::string LinesToText(const std::vector<std::string>& Lines) {
    size_t size = 0;
    for (const std::string& line : Lines) size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& line : Lines) text.append(line).append("\r\n");
    return text;
}

std::string FloatToStr(double Value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15G", Value);
    std::string out = text;
    size_t e = out.find('E');
    if (e == std::string::npos) return out;
    // "1E+20" becomes "1E20" and "1E-05" becomes "1E-5".
    std::string mantissa = out.substr(0, e), exponent = out.substr(e + 1);
    bool negative = !exponent.empty() && exponent[0] == '-';
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) exponent.erase(0, 1);
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    return mantissa + "E" + (negative ? "-" : "") + exponent;
}

std::vector<std::string> SplitToList(std::string Text, const std::string& Separator) {
    std::vector<std::string> items;
    size_t at;
    while (!Separator.empty() && (at = Text.find(Separator)) != std::string::npos) {
        items.push_back(Text.substr(0, at));
        Text.erase(0, at + Separator.size());
    }
    if (!Text.empty()) items.push_back(Text);
    return items;
}

std::string AsciiLower(std::string Text) {
    for (char& c : Text)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return Text;
}
