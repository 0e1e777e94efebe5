#include "Elevation.h"
#include "SystemFailure.h"

#include <cerrno>
#include <unistd.h>

namespace platform {
using base::Result;

// POSIX has no prompt that could give a running program more rights: an administrator starts it
// with sudo, or gives the files to the users who should change them.
Result<Elevation> ProcessElevation()
{
    return Elevation{::geteuid() == 0, false};
}

Result<> RestartElevated(std::uintptr_t)
{
    return SystemFailure(ENOTSUP);
}

} // namespace platform
