#include "platform/win/CodePage.h"

#include "platform/win/CodePageTables.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace codepage {

namespace {

struct ReverseTable {
    // (unit, byte) pairs of the upper half, sorted by unit.
    std::array<std::pair<uint16_t, uint8_t>, 128> pairs;
};

ReverseTable MakeReverse(const CodePageTable& table) {
    ReverseTable reverse;
    for (int i = 0; i < 128; ++i) reverse.pairs[i] = {table.upper[i], uint8_t(0x80 + i)};
    std::sort(reverse.pairs.begin(), reverse.pairs.end());
    return reverse;
}

struct Current {
    const CodePageTable* table;
    ReverseTable reverse;
};

// Every code page with its reverse table, made once; the current one is read from any thread.
const std::vector<Current>& All() {
    static const std::vector<Current> all = [] {
        std::vector<Current> list;
        for (int i = 0; i < kCodePageTableCount; ++i)
            list.push_back({&kCodePageTables[i], MakeReverse(kCodePageTables[i])});
        return list;
    }();
    return all;
}

const Current* Of(int number) {
    for (const Current& c : All())
        if (c.table->number == number) return &c;
    return nullptr;
}

std::atomic<const Current*> current{nullptr};

const Current& Active() {
    const Current* c = current.load();
    return c ? *c : *Of(1252);
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, uint32_t cp) {
    if (cp < 0x10000) {
        out += char16_t(cp);
    } else {
        cp -= 0x10000;
        out += char16_t(0xD800 | (cp >> 10));
        out += char16_t(0xDC00 | (cp & 0x3FF));
    }
}

} // namespace

bool SetCodePage(int number) {
    const Current* found = Of(number);
    if (!found) return false;
    current.store(found);
    return true;
}

int CodePage() {
    return Active().table->number;
}

std::u16string ToUtf16(std::string_view text) {
    const CodePageTable* table = Active().table;
    std::u16string out;
    out.reserve(text.size());
    for (unsigned char c : text) out += c < 0x80 ? char16_t(c) : char16_t(table->upper[c - 0x80]);
    return out;
}

std::string FromUtf16(std::u16string_view text) {
    const ReverseTable& reverse = Active().reverse;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        if (unit < 0x80) {
            out += char(unit);
            continue;
        }
        // A surrogate pair is one character the code page cannot hold.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            ++i;
        auto it = std::lower_bound(reverse.pairs.begin(), reverse.pairs.end(),
                                   std::pair<uint16_t, uint8_t>{uint16_t(unit), 0});
        out += it != reverse.pairs.end() && it->first == unit ? char(it->second) : '?';
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = text[i];
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        uint32_t cp = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
        bool ok = extra >= 0;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + k >= text.size() || (uint8_t(text[i + k]) & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (uint8_t(text[i + k]) & 0x3F);
        }
        static const uint32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        if (ok && (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)))
            ok = false;
        if (!ok) {
            out += char16_t(0xFFFD);
            ++i;
            continue;
        }
        AppendUtf16(out, cp);
        i += extra + 1;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t unit = text[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit < 0xE000) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

} // namespace codepage
