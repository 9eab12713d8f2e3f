// The program's command line.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A text that is no integer; its message names the text.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Optional leading blanks, an optional sign, then decimal digits, or hexadecimal digits after
// "$", "x", "X", "0x" or "0X"; the value must fit in 32 signed bits. Raises EConvertError
// with "'<text>' is not a valid integer value" otherwise.
int32_t StrToInt(const std::string& Text);

struct TCommandLine {
    bool Windowed = false;   // "-w" anywhere
    int32_t WindowWidth = 0; // from "[width,height]"
    int32_t WindowHeight = 0;
    std::string StartEffects; // "-e" first: the other arguments, each followed by ";"
    std::string StartScene;   // "-s" first: the second argument before its first "."
    bool EndAtOnce = false;   // "-s" without a scene name
};

// Reads the arguments after the program name; a window size that is no integer raises
// EConvertError.
TCommandLine ReadCommandLine(const std::vector<std::string>& Arguments);
