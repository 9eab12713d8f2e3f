#include "frame/CommandLine.h"

namespace {

int DigitValue(char c, int base) {
    int value = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : 99;
    return value < base ? value : -1;
}

[[noreturn]] void NotAnInteger(const std::string& Text) {
    throw EConvertError("'" + Text + "' is not a valid integer value");
}

// The text before the first `Close`; empty when there is none.
std::string Before(const std::string& Text, char Close) {
    size_t end = Text.find(Close);
    return end == std::string::npos ? std::string() : Text.substr(0, end);
}

} // namespace

int32_t StrToInt(const std::string& Text) {
    size_t i = 0;
    while (i < Text.size() && Text[i] == ' ') ++i;
    bool negative = false;
    if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) negative = Text[i++] == '-';
    int base = 10;
    if (i < Text.size() && (Text[i] == '$' || Text[i] == 'x' || Text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < Text.size() && Text[i] == '0' &&
               (Text[i + 1] == 'x' || Text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == Text.size()) NotAnInteger(Text);
    uint64_t value = 0;
    for (; i < Text.size(); ++i) {
        int digit = DigitValue(Text[i], base);
        if (digit < 0) NotAnInteger(Text);
        value = value * uint64_t(base) + uint64_t(digit);
        if (value > uint64_t(INT32_MAX) + 1) NotAnInteger(Text);
    }
    if (!negative && value > uint64_t(INT32_MAX)) NotAnInteger(Text);
    return negative ? int32_t(-int64_t(value)) : int32_t(value);
}

TCommandLine ReadCommandLine(const std::vector<std::string>& Arguments) {
    TCommandLine line;
    for (const std::string& argument : Arguments) {
        if (argument == "-w") line.Windowed = true;
        if (!argument.empty() && argument[0] == '[') {
            size_t comma = argument.find(',');
            std::string width = comma == std::string::npos ? "" : argument.substr(1, comma - 1);
            line.WindowWidth = StrToInt(width);
            std::string rest = comma == std::string::npos ? argument : argument.substr(comma + 1);
            line.WindowHeight = StrToInt(Before(rest, ']'));
        }
    }
    if (!Arguments.empty() && Arguments[0] == "-e") {
        for (const std::string& argument : Arguments)
            if (argument != "-e" && argument != "-w" && argument.find('[') == std::string::npos)
                line.StartEffects += argument + ";";
    }
    if (!Arguments.empty() && Arguments[0] == "-s") {
        if (Arguments.size() < 2)
            line.EndAtOnce = true;
        else
            line.StartScene = Arguments[1].substr(0, Arguments[1].find('.'));
    }
    return line;
}
