// The host owns the group and clip stacks that every draw reads; these tests fill them.
#include "renderer/Stacks.h"

std::vector<tGroup> GroupStack;
std::vector<tClipRect> ClipStack;
