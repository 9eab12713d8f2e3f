// The names that tell this computer apart: the system folder, the serial number of a volume
// and the computer's name.
//
// Linux names no drives: the root file system stands as drive C, and the system lives at
// its root, so the system folder is "C:\".
#pragma once

#include "platform/win/Win.h"

// Copies the system folder and its terminating zero into the buffer and returns its length;
// when the buffer is too small, returns the size it needs and copies nothing.
UINT GetWindowsDirectoryA(char* buffer, UINT size);

// Facts of the volume whose root is rootPathName ("C:\", the one volume offered); each
// output may be null. The serial number is the low half of the file system's identifier,
// which a new file system gets anew; the volume name and file system name are empty.
BOOL GetVolumeInformationA(const char* rootPathName, char* volumeNameBuffer, DWORD volumeNameSize,
                           DWORD* volumeSerialNumber, DWORD* maximumComponentLength,
                           DWORD* fileSystemFlags, char* fileSystemNameBuffer,
                           DWORD fileSystemNameSize);

// The computer's name as a network neighbourhood shows it: the host name's first label, at
// most 15 characters, in upper case. *size holds the buffer's size and receives the name's
// length; when the buffer is too small it receives the size needed and the call fails.
BOOL GetComputerNameA(char* buffer, DWORD* size);
