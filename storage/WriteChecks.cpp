/*
 * Runs the checks behind a save's all-or-nothing start, one file change at a time. CheckWrite
 * probes the path, asks for the user's access, compares the new size with the limits and, for an
 * existing file, tries the open itself; the order decides which refusal the user hears when
 * several apply. Nothing stays open or locked afterwards, so an answer holds only for the moment
 * it was asked.
 */
#include "WriteChecks.h"

#include "FileLimits.h"
#include "FileSystem.h"
#include "Platform.h"

namespace storage {
namespace {

using base::Failure;
using Reason = WriteRefusal::Reason;
using Check = base::Result<void, WriteRefusal>;

WriteRefusal Refusal(Reason reason, std::optional<Failure> failure = std::nullopt)
{
    return {reason, failure, std::nullopt};
}

Check FitsAfterSave(std::size_t size)
{
    // A size equal to a limit still fits. Content past both limits is reported as TooLarge,
    // because this one is compared first.
    if (size > kMaxSettingsFileSize)
        return Refusal(Reason::TooLarge);
    if (const std::optional<std::uint64_t> limit = platform::FileSizeLimit();
        limit && size > *limit)
        return Refusal(Reason::FileSizeLimit);
    return {};
}

// The file opened as its write opens it, and closed again at once.
Check CanBeOpenedForWriting(const std::string& path)
{
    base::Result<std::unique_ptr<platform::OpenFile>> file = platform::Files().Open(
        platform::SystemPath(path), platform::Access::ReadWrite, platform::Links::Follow);
    if (file)
        return {};
    // Reasons without a refusal of their own become NotWritable; the failure travels along to tell
    // the cause.
    switch (file.error().Why()) {
    case Failure::Reason::InUse:
        return Refusal(Reason::InUse, file.error());
    case Failure::Reason::NameTooLong:
        return Refusal(Reason::NameTooLong, file.error());
    case Failure::Reason::NotARegularFile:
        return Refusal(Reason::NotAFile, file.error());
    default:
        return Refusal(Reason::NotWritable, file.error());
    }
}

} // namespace

Check CheckWriteAccess(const std::string& path)
{
    const base::Result<platform::WriteAccess> access = platform::WriteAccessTo(path);
    // Here the question itself failed, so the refusal carries a failure and no access; the
    // ReadOnly and Denied answers below do the reverse.
    if (!access) {
        switch (access.error().Why()) {
        case Failure::Reason::NameTooLong:
            return Refusal(Reason::NameTooLong, access.error());
        case Failure::Reason::NotARegularFile:
            return Refusal(Reason::NotAFile, access.error());
        default:
            return Refusal(Reason::NotWritable, access.error());
        }
    }
    switch (access->answer) {
    case platform::WriteAccess::Answer::Allowed:
        return {};
    case platform::WriteAccess::Answer::FolderMissing:
        return Refusal(Reason::MissingFolder);
    case platform::WriteAccess::Answer::ReadOnly:
        return WriteRefusal{Reason::ReadOnly, std::nullopt, *access};
    case platform::WriteAccess::Answer::Denied:
        break;
    }
    return WriteRefusal{Reason::NotWritable, std::nullopt, *access};
}

Check CheckWrite(const FileChange& change)
{
    const platform::PathKind kind = platform::Files().Probe(platform::SystemPath(change.path));
    const Check access = CheckWriteAccess(change.path);
    // A name too long to look at is no object of another kind.
    if (!access && access.error().reason == Reason::NameTooLong)
        return access;
    if (kind == platform::PathKind::Directory || kind == platform::PathKind::Other)
        return Refusal(Reason::NotAFile);
    // A file this user may not write is told after what is wrong with it for anyone.
    const bool mayNotWrite = !access && (access.error().reason == Reason::NotWritable ||
                                         access.error().reason == Reason::ReadOnly);
    // What is left here, such as a missing folder, outranks the size, while a lack of rights does
    // not: oversized content for a read-only file is refused as TooLarge, for a missing folder as
    // MissingFolder.
    if (!access && !mayNotWrite)
        return access;
    if (Check fits = FitsAfterSave(change.content.size()); !fits)
        return fits;
    if (!access)
        return access;
    // Any other kind that gets this far passes on the access answer alone, without a trial open.
    if (kind == platform::PathKind::File)
        return CanBeOpenedForWriting(change.path);
    return {};
}

} // namespace storage
