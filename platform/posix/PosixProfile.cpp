#include "ProfileBackend.h"

#include <cerrno>

namespace platform {

const int kInvalidParameter = EINVAL;

ProfileBackend& SystemProfile()
{
    static EngineProfile profile;
    return profile;
}

} // namespace platform
