// Process-wide set-up: the program's entry runs it before anything else, the host's start-up
// again.
#pragma once

namespace base {

// Numbers are written and read with "." whatever the user's locale says: the numeric
// locale of the process stays "C".
void SetDecimalSeparator();

} // namespace base
