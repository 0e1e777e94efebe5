#pragma once

namespace platform {

// While it lives, the signals that ask the process to end (SIGTERM, SIGINT, SIGHUP) wait, and a
// write beyond the file size limit fails with EFBIG instead of ending the process (SIGXFSZ): a
// save is never cut off half-way by either. A signal that came meanwhile ends the process when
// the object goes. Nothing on Windows, where a GUI program gets no such signals.
class HeldSignals
{
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;
};

} // namespace platform
