#include "CodePage1250.h"
#include "FileLock.h"
#include "PosixIo.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

// flock() locks belong to the open folder, so two openings conflict even within one process;
// each folder is therefore locked once, however many of the files it holds.
class FolderLocks final : public SaveLocks
{
public:
    ~FolderLocks() override
    {
        for (const int descriptor : descriptors_)
            ::close(descriptor);
    }

    void Add(int descriptor) { descriptors_.push_back(descriptor); }

private:
    std::vector<int> descriptors_;
};

struct Folder
{
    dev_t device;
    ino_t inode;
    int descriptor;
};

} // namespace

Result<std::unique_ptr<SaveLocks>> TryLockForSaving(const std::vector<std::string>& files)
{
    auto locks = std::make_unique<FolderLocks>();
    std::vector<Folder> folders;
    for (const std::string& file : files) {
        const std::string folder =
            PosixIo::FolderOf(std::filesystem::path(CodePage1250::ToUtf8(file))).native();
        const int descriptor =
            ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
        if (descriptor < 0)
            return PosixIo::LastError();
        locks->Add(descriptor);
        struct stat info = {};
        if (::fstat(descriptor, &info) != 0)
            return PosixIo::LastError();
        folders.push_back({info.st_dev, info.st_ino, descriptor});
    }
    // In one order for every saver, so that of two savers the one that gets the first folder gets
    // them all, and the other holds none of them meanwhile.
    std::sort(folders.begin(), folders.end(), [](const Folder& a, const Folder& b) {
        return std::pair(a.device, a.inode) < std::pair(b.device, b.inode);
    });
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (i > 0 && folders[i].device == folders[i - 1].device &&
            folders[i].inode == folders[i - 1].inode)
            continue;
        if (::flock(folders[i].descriptor, LOCK_EX | LOCK_NB) != 0)
            return errno == EWOULDBLOCK ? Failure::WithSystemNumber(Failure::Reason::Busy, errno)
                                        : PosixIo::LastError();
    }
    return std::unique_ptr<SaveLocks>(std::move(locks));
}

} // namespace platform
