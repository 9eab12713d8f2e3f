// Process-wide set-up that runs before the program's main block.
#pragma once

namespace base {

// Numbers are written and read with "." whatever the user's locale says: the numeric
// locale of the process stays "C".
void SetDecimalSeparator();

} // namespace base
