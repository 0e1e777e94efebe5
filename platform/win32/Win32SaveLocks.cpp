#include "FileLock.h"
#include "Win32Io.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <mutex>
#include <set>
#include <windows.h>

namespace platform {
namespace {

// FNV-1a, 64 bits, as every dbsetup has named its mutexes, so that saves of older and newer
// versions on one machine still hold each other off.
std::uint64_t Hash(std::string_view bytes)
{
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// The name of the mutex for the file at path: one per file, the same for every process and every
// user of the machine, whatever letter case or form of the path names the file.
Result<std::wstring> MutexName(const std::string& path)
{
    Result<std::wstring> full = FullPath(Widened(path));
    if (!full)
        return full.error();
    std::wstring& wide = *full;
    ::CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    // A mutex name holds no backslash after its namespace: the path goes in as a hash.
    const std::uint64_t hash = Hash(std::string_view(reinterpret_cast<const char*>(wide.data()),
                                                     wide.size() * sizeof(wchar_t)));
    wchar_t name[64];
    std::swprintf(name, 64, L"Global\\dbsetup-save-%016llx", static_cast<unsigned long long>(hash));
    return std::wstring(name);
}

// A mutex is held again by the thread that holds it already, so this process notes its own.
std::mutex heldMutex;
std::set<std::wstring> heldHere;

class MutexLocks final : public SaveLocks
{
public:
    ~MutexLocks() override
    {
        const std::lock_guard guard(heldMutex);
        for (const auto& [name, mutex] : mutexes_) {
            if (owned_.contains(name)) {
                ::ReleaseMutex(mutex);
                heldHere.erase(name);
            }
            ::CloseHandle(mutex);
        }
    }

    // Every user's savers open the same mutex: its security lets anyone use it.
    Result<> Take(const std::wstring& name)
    {
        SECURITY_DESCRIPTOR security;
        ::InitializeSecurityDescriptor(&security, SECURITY_DESCRIPTOR_REVISION);
        ::SetSecurityDescriptorDacl(&security, TRUE, nullptr, FALSE);
        SECURITY_ATTRIBUTES attributes{sizeof attributes, &security, FALSE};
        const HANDLE mutex = ::CreateMutexW(&attributes, FALSE, name.c_str());
        if (mutex == nullptr)
            return LastWin32Error();
        mutexes_.emplace_back(name, mutex);
        const std::lock_guard guard(heldMutex);
        if (heldHere.contains(name))
            return Busy();
        // An owner that ended without releasing it leaves the mutex abandoned, and ours.
        const DWORD waited = ::WaitForSingleObject(mutex, 0);
        if (waited == WAIT_TIMEOUT)
            return Busy();
        if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED)
            return LastWin32Error();
        owned_.insert(name);
        heldHere.insert(name);
        return {};
    }

private:
    static Failure Busy() { return Failure::WithSystemNumber(Failure::Reason::Busy, WAIT_TIMEOUT); }

    std::vector<std::pair<std::wstring, HANDLE>> mutexes_;
    std::set<std::wstring> owned_;
};

} // namespace

Result<std::unique_ptr<SaveLocks>> TryLockForSaving(const std::vector<std::string>& files)
{
    std::vector<std::wstring> names;
    for (const std::string& file : files) {
        Result<std::wstring> name = MutexName(file);
        if (!name)
            return name.error();
        names.push_back(std::move(*name));
    }
    // In one order for every saver, so that of two savers the one that gets the first mutex gets
    // them all, and the other holds none of them meanwhile.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    auto locks = std::make_unique<MutexLocks>();
    for (const std::wstring& name : names)
        if (Result<> taken = locks->Take(name); !taken)
            return taken.error();
    return std::unique_ptr<SaveLocks>(std::move(locks));
}

} // namespace platform
