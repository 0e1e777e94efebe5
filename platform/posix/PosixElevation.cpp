#include "Elevation.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

// POSIX has no prompt that could give a running program more rights: an administrator starts it
// with sudo, or gives the files to the users who should change them.
Result<Elevation> ProcessElevation()
{
    return Elevation{::geteuid() == 0, false};
}

Result<> RestartElevated(std::uintptr_t)
{
    return Failure::System(ENOTSUP);
}

} // namespace platform
