#include "SpareDescriptors.h"

// Windows sets a process no limit on its handles that dbsetup could come near.
int SpareDescriptors(int wanted)
{
    return wanted;
}
