#include "frame/CommandLine.h"

#include "core/SFunctions.h"

namespace {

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
    std::optional<int64_t> value = TryStrToInt64(Text);
    if (!value || *value < INT32_MIN || *value > INT32_MAX) NotAnInteger(Text);
    return int32_t(*value);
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
