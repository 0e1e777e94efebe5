#include "CodePage1250.h"
#include "PosixIo.h"
#include "SystemFailure.h"
#include "WriteAccess.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {
using base::Failure;
using base::Result;

namespace {

using PosixIo::LastError;

// The full path of the folder that holds path, as far as it is known: made absolute from the
// current folder, links on the way not resolved.
Result<std::filesystem::path> FullFolderOf(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    if (error)
        return SystemFailure(error.value());
    return full.parent_path();
}

// A name for the user, in the code page; the number where there is none to give.
std::string Named(const char* utf8, unsigned id)
{
    if (utf8 != nullptr) {
        if (std::optional<std::string> name = CodePage1250::FromUtf8(utf8))
            return *name;
    }
    return std::to_string(id);
}

std::size_t NameBufferSize()
{
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    return size > 0 ? static_cast<std::size_t>(size) : 16384;
}

std::string UserName(uid_t id)
{
    std::string buffer(NameBufferSize(), '\0');
    struct passwd entry = {};
    struct passwd* found = nullptr;
    ::getpwuid_r(id, &entry, buffer.data(), buffer.size(), &found);
    return Named(found != nullptr ? found->pw_name : nullptr, id);
}

std::string GroupName(gid_t id)
{
    std::string buffer(NameBufferSize(), '\0');
    struct group entry = {};
    struct group* found = nullptr;
    ::getgrgid_r(id, &entry, buffer.data(), buffer.size(), &found);
    return Named(found != nullptr ? found->gr_name : nullptr, id);
}

// An entry of a POSIX access ACL as the kernel keeps it in the extended attribute
// system.posix_acl_access: a little-endian header of 32 bits (the version, 2), then 8 bytes per
// entry (tag and permissions of 16 bits, the user or group id of 32).
struct AclEntry
{
    enum Tag : std::uint16_t {
        kOwner = 0x01,
        kNamedUser = 0x02,
        kOwningGroup = 0x04,
        kNamedGroup = 0x08,
        kMask = 0x10,
        kOthers = 0x20,
    };
    static constexpr std::uint16_t kWrite = 2;

    std::uint16_t tag;
    std::uint16_t permissions;
    std::uint32_t id;

    bool MayWrite() const { return (permissions & kWrite) != 0; }
};

std::uint32_t LittleEndian(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

// Nothing when the bytes are not of that form.
std::optional<std::vector<AclEntry>> DecodeAcl(const std::string& bytes)
{
    constexpr std::size_t kHeader = 4, kEntry = 8;
    constexpr std::uint32_t kVersion = 2;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < kHeader || (bytes.size() - kHeader) % kEntry != 0 ||
        LittleEndian(data, 4) != kVersion)
        return std::nullopt;
    std::vector<AclEntry> entries;
    for (std::size_t at = kHeader; at < bytes.size(); at += kEntry)
        entries.push_back({static_cast<std::uint16_t>(LittleEndian(data + at, 2)),
                           static_cast<std::uint16_t>(LittleEndian(data + at + 2, 2)),
                           LittleEndian(data + at + 4, 4)});
    return entries;
}

// The access ACL of path; none where it has none, or its file system knows no ACLs.
Result<std::vector<AclEntry>> AccessAcl(const std::string& path)
{
    constexpr const char* kName = "system.posix_acl_access";
    for (;;) {
        const ssize_t size = ::getxattr(path.c_str(), kName, nullptr, 0);
        if (size < 0 && (errno == ENODATA || errno == ENOTSUP))
            return std::vector<AclEntry>();
        if (size < 0)
            return LastError();
        std::string bytes(static_cast<std::size_t>(size), '\0');
        const ssize_t read = ::getxattr(path.c_str(), kName, bytes.data(), bytes.size());
        if (read >= 0) {
            bytes.resize(static_cast<std::size_t>(read));
            std::optional<std::vector<AclEntry>> entries = DecodeAcl(bytes);
            if (!entries)
                return Failure::Unexpected();
            return std::move(*entries);
        }
        // The ACL has grown between the two calls: ask again.
        if (errno != ERANGE)
            return LastError();
    }
}

void Add(std::vector<Writer>& writers, Writer writer)
{
    if (std::find(writers.begin(), writers.end(), writer) == writers.end())
        writers.push_back(std::move(writer));
}

// Who may change the file or folder at path. With an access ACL, the group's bits of the mode
// are its mask; the owning group's own permissions are in its entry.
Result<std::vector<Writer>> WritersOf(const std::string& path, const struct stat& info)
{
    Result<std::vector<AclEntry>> acl = AccessAcl(path);
    if (!acl)
        return acl.error();
    std::vector<Writer> writers{{Writer::Kind::User, UserName(info.st_uid)}};
    if (acl->empty()) {
        if ((info.st_mode & S_IWGRP) != 0)
            Add(writers, {Writer::Kind::Group, GroupName(info.st_gid)});
        if ((info.st_mode & S_IWOTH) != 0)
            Add(writers, {Writer::Kind::Everyone, {}});
        return writers;
    }
    bool maskAllows = true;
    for (const AclEntry& entry : *acl) {
        if (entry.tag == AclEntry::kMask)
            maskAllows = entry.MayWrite();
    }
    for (const AclEntry& entry : *acl) {
        if (!entry.MayWrite())
            continue;
        if (entry.tag == AclEntry::kOwningGroup && maskAllows)
            Add(writers, {Writer::Kind::Group, GroupName(info.st_gid)});
        else if (entry.tag == AclEntry::kNamedUser && maskAllows)
            Add(writers, {Writer::Kind::User, UserName(entry.id)});
        else if (entry.tag == AclEntry::kNamedGroup && maskAllows)
            Add(writers, {Writer::Kind::Group, GroupName(entry.id)});
        else if (entry.tag == AclEntry::kOthers)
            Add(writers, {Writer::Kind::Everyone, {}});
    }
    return writers;
}

// The answer faccessat gives, for the errors that answer the question.
std::optional<WriteAccess::Answer> AnswerOf(int result)
{
    if (result == 0)
        return WriteAccess::Answer::Allowed;
    if (errno == EACCES || errno == EPERM)
        return WriteAccess::Answer::Denied;
    if (errno == EROFS)
        return WriteAccess::Answer::ReadOnly;
    return std::nullopt;
}

// The answer, with who may write the file or folder at path.
Result<WriteAccess> WithWriters(WriteAccess access, WriteAccess::Answer answer,
                                const std::string& path, const struct stat& info)
{
    access.answer = answer;
    Result<std::vector<Writer>> writers = WritersOf(path, info);
    if (!writers)
        return writers.error();
    access.writers = std::move(*writers);
    return access;
}

Result<WriteAccess> ForExistingFile(const std::string& path, const struct stat& info,
                                    WriteAccess access)
{
    if (S_ISDIR(info.st_mode))
        return Failure::WithSystemNumber(Failure::Reason::NotARegularFile, EISDIR);
    access.fileExists = true;
    // Root may write anything, but a file nobody may write is read-only to dbsetup too.
    const std::optional<WriteAccess::Answer> answer =
        (info.st_mode & 0222) == 0
            ? WriteAccess::Answer::ReadOnly
            : AnswerOf(::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS));
    if (!answer)
        return LastError();
    return WithWriters(std::move(access), *answer, path, info);
}

Result<WriteAccess> ForMissingFile(const std::string& folder, WriteAccess access)
{
    struct stat info = {};
    if (::stat(folder.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            access.answer = WriteAccess::Answer::FolderMissing;
        else if (errno == EACCES)
            access.answer = WriteAccess::Answer::Denied;
        else
            return LastError();
        return access;
    }
    if (!S_ISDIR(info.st_mode)) {
        access.answer = WriteAccess::Answer::FolderMissing;
        return access;
    }
    const std::optional<WriteAccess::Answer> answer =
        AnswerOf(::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS));
    if (!answer)
        return LastError();
    return WithWriters(std::move(access), *answer, folder, info);
}

} // namespace

Result<WriteAccess> WriteAccessTo(const std::string& path)
{
    const std::filesystem::path given(CodePage1250::ToUtf8(path));
    Result<std::filesystem::path> target = PosixIo::FollowLinks(given);
    if (!target)
        return target.error();
    Result<std::filesystem::path> folder = FullFolderOf(*target);
    if (!folder)
        return folder.error();
    WriteAccess access;
    // Only a link, or a current folder, can lead to a folder the code page cannot hold; the
    // folder of the path given is then the nearest the user would know.
    access.folder = CodePage1250::FromUtf8(folder->native())
                        .value_or(CodePage1250::FromUtf8OrReplaced(given.parent_path().native()));

    struct stat info = {};
    if (::stat(target->c_str(), &info) == 0)
        return ForExistingFile(target->native(), info, std::move(access));
    if (errno == ENOENT)
        return ForMissingFile(folder->native(), std::move(access));
    if (errno == ENOTDIR) {
        access.answer = WriteAccess::Answer::FolderMissing;
        return access;
    }
    // A folder on the way that this user may not pass.
    if (errno == EACCES) {
        access.answer = WriteAccess::Answer::Denied;
        return access;
    }
    return LastError();
}

} // namespace platform
