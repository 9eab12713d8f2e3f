// The one way out of the process.
#pragma once

#include <functional>

// Runs the exit handlers (last added first), closes SDL and ends the process with the code.
[[noreturn]] void Halt(int exitCode);
void AddExitHandler(std::function<void()> handler);
