#include "CodePage1250.h"
#include "FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {
namespace {

// flock() locks belong to the open file, so two openings conflict even within one process.
class PosixFileLock final : public FileLock
{
public:
    explicit PosixFileLock(int descriptor) : descriptor_(descriptor) {}
    ~PosixFileLock() override { ::close(descriptor_); }

private:
    int descriptor_;
};

} // namespace

std::optional<Failure> TryLockFile(const std::string& path, std::unique_ptr<FileLock>& lock)
{
    const int descriptor =
        ::open(CodePage1250::ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return Failure::System(errno);
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(descriptor);
        return error == EWOULDBLOCK ? Failure::WithSystemNumber(Failure::Reason::Busy, error)
                                    : Failure::System(error);
    }
    lock = std::make_unique<PosixFileLock>(descriptor);
    return std::nullopt;
}

} // namespace platform
