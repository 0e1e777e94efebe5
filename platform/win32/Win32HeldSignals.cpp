#include "HeldSignals.h"

namespace platform {

// A Windows program with a window is asked to end through its window, between two messages, so a
// save that runs within one message is never cut off by such a request.
HeldSignals::HeldSignals() = default;
HeldSignals::~HeldSignals() = default;

} // namespace platform
