#include "CliExitCode.h"

namespace CliExitCode {

TCliExitCode Of(const TSaveRefusal& refusal)
{
    // Only a save that waited for another one in vain may well go through on the next try.
    const storage::LockRefusal* lock = refusal.Lock();
    return lock && lock->reason == storage::LockRefusal::Reason::Busy ? TCliExitCode::Busy
                                                                      : TCliExitCode::FileRefused;
}

TCliExitCode Of(const TSaveProblem& problem)
{
    if (const auto* refusal = std::get_if<TSaveRefusal>(&problem))
        return Of(*refusal);
    return TCliExitCode::WriteFailed;
}

} // namespace CliExitCode
