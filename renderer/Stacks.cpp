#include "renderer/Stacks.h"

// Defined beside the renderer that reads them, so that it links without the host.
std::vector<tGroup> GroupStack;
std::vector<tClipRect> ClipStack;
