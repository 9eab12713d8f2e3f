// What core and the platform below it keep for the whole process, put back at once. A test
// program runs many hosts and renderers in one process; each test starts from these values.
#pragma once

// Puts back the values of the start: the random generator's state (Random.h); the host
// settings and their code page (HostSettings.h); and every part of the platform that a test
// may replace: the tick source, the shell's opener, the file resolver's and the renames' test
// hooks, the Direct3D factory, the device's report sink, the audio backend and the internet
// time-outs. The log engine is left: a test's own log gives the process's back itself.
void ResetCoreState();
