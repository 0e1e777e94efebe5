#pragma once

#include "Failure.h"

namespace platform {

// The failure the system's error number (errno, GetLastError()) tells: InUse, NameTooLong or
// Cancelled where the number means one of those, System otherwise; Unexpected for a system that
// failed without saying why (0). Each platform knows its own numbers.
base::Failure SystemFailure(int number);

} // namespace platform
