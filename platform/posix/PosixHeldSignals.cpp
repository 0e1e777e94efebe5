#include "HeldSignals.h"

#include <array>
#include <csignal>

namespace platform {
namespace {

constexpr std::array kHeld = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t pending = 0;
std::array<struct sigaction, kHeld.size()> previous = {};
struct sigaction previousFileSize = {};

extern "C" void NoteSignal(int signal)
{
    pending = signal;
}

} // namespace

// A mask would not do: Qt's own threads would still take the signal and end the process.
HeldSignals::HeldSignals()
{
    pending = 0;
    struct sigaction note = {};
    note.sa_handler = NoteSignal;
    sigemptyset(&note.sa_mask);
    for (std::size_t i = 0; i < kHeld.size(); ++i)
        ::sigaction(kHeld[i], &note, &previous[i]);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previousFileSize);
}

HeldSignals::~HeldSignals()
{
    ::sigaction(SIGXFSZ, &previousFileSize, nullptr);
    for (std::size_t i = 0; i < kHeld.size(); ++i)
        ::sigaction(kHeld[i], &previous[i], nullptr);
    if (pending != 0)
        ::raise(pending);
}

} // namespace platform
