// 8-bit text in the system code page, and its conversions to and from Unicode. The code page
// is a setting (1250 to 1258; 1252 unless set).
#pragma once

#include <string>
#include <string_view>

namespace codepage {

// Chooses the system code page; an unknown number keeps the current one. Returns whether
// the number was known.
bool SetCodePage(int number);
int CodePage();

// MultiByteToWideChar-like: every byte gives one UTF-16 unit.
std::u16string ToUtf16(std::string_view text);
// WideCharToMultiByte-like: a character the code page cannot hold becomes "?".
std::string FromUtf16(std::u16string_view text);

// Pure UTF conversions, independent of the code page. Malformed UTF-8 gives U+FFFD per bad
// byte; an unpaired surrogate becomes U+FFFD in UTF-8.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

inline std::string ToUtf8(std::string_view text) {
    return Utf16ToUtf8(ToUtf16(text));
}
inline std::string FromUtf8(std::string_view text) {
    return FromUtf16(Utf8ToUtf16(text));
}

} // namespace codepage
