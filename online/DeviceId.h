// The device identifier: the MD5 digest of the serial number of the system's volume and the
// computer's name.
#pragma once

#include <string>

std::string GetWindowsFolder();
// 8 upper-case hexadecimal digits; "00000000" when the volume cannot be asked.
std::string GetVolumeSerialHex(char Letter);
// Empty when the name cannot be read.
std::string GetComputerNameStr();

// 32 lower-case hexadecimal digits, the same on every call on one computer.
std::string GetDeviceIdentifier();
