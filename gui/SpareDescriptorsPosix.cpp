#include "SpareDescriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>

int SpareDescriptors(int wanted)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return wanted;
    // The limit caps the numbers, not their count: inherited descriptors take from the spare ones
    // only where their numbers lie below it.
    int spare = 0;
    for (rlim_t number = 0; number < limit.rlim_cur && spare < wanted; ++number)
        if (fcntl(static_cast<int>(number), F_GETFD) == -1 && errno == EBADF)
            ++spare;
    return spare;
}
