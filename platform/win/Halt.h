// The one way out of the process.
#pragma once

#include <functional>

// Runs the exit handlers (last added first), closes SDL and ends the process with the code.
[[noreturn]] void Halt(int exitCode);
void AddExitHandler(std::function<void()> handler);

// Test programs check every way out: the check gets the code that Halt was given and returns
// the code that the process ends with.
void SetExitCheck(std::function<int(int)> check);
