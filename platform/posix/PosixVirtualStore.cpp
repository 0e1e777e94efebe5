#include "VirtualStore.h"

namespace platform {
using base::Result;

// Only Windows virtualises the writes of older programs.
Result<std::optional<std::string>> VirtualStoreCopy(const std::string&)
{
    return std::optional<std::string>();
}

} // namespace platform
