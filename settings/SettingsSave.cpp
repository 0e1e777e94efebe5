#include "SettingsSave.h"

#include "CommonUtils.h"
#include "FileIdentity.h"
#include "FileSystem.h"
#include "HeldSignals.h"
#include "IniFile.h"
#include "PasswordFile.h"
#include "PasswordFileFormat.h"
#include "Platform.h"
#include "PrivateProfile.h"
#include "SaveLock.h"
#include "SettingsLocation.h"
#include "WriteAccess.h"

#include <functional>
#include <utility>

namespace SettingsForm {
namespace {

using Reason = TSaveRefusal::Reason;
using Check = platform::Result<void, TSaveRefusal>;

TSaveRefusal Refusal(Reason reason, std::string path, std::string other = {},
                     std::optional<platform::Failure> failure = std::nullopt)
{
    return {reason, std::move(path), std::move(other), failure, std::nullopt};
}

std::vector<platform::ProfileValue> ProgramIniValues()
{
    using namespace SettingsKeys;
    const TSettingsLocation& location = SettingsLocation;
    return {
        {kAdresa, location.DatabaseIniName},
        {kPassw, location.PasswordFileName},
        {kSekce, location.SectionName},
        {kBin, IniFile::SwitchText(location.LimitsEnabled)},
        {kComputerNameInSection, IniFile::SwitchText(location.ComputerNameInSection)},
    };
}

std::vector<platform::ProfileValue> DatabaseIniValues(const TFieldTexts& fields)
{
    using namespace SettingsKeys;
    std::vector<platform::ProfileValue> values = {
        {kHost, fields.host},
        {kUser, fields.user},
        {kDatabase, fields.database},
    };
    // With the limits off, whatever the file holds for them stays.
    if (SettingsLocation.LimitsEnabled) {
        values.push_back({kMaxSegmentSQL, IniFile::IntegerText(fields.maxSegment)});
        values.push_back({kMinZip, IniFile::IntegerText(fields.minZip)});
    }
    return values;
}

// A file the save writes, and what it will hold afterwards, worked out from what it holds now.
struct SavedFile
{
    std::string path;
    std::function<std::string(const std::string& content)> newContent;
};

std::string WithValues(std::string content, std::string_view section,
                       const std::vector<platform::ProfileValue>& values)
{
    for (const platform::ProfileValue& value : values)
        content = PrivateProfile::Write(content, section, value.key, value.value);
    return content;
}

std::vector<SavedFile> FilesOfTheSave(const TFieldTexts& fields)
{
    const TSettingsLocation& location = SettingsLocation;
    const std::string section = DatabaseSection();
    return {
        {location.ProgramIniPath,
         [](const std::string& content) {
             return WithValues(content, SettingsKeys::kIniSection, ProgramIniValues());
         }},
        {location.DatabaseIniPath,
         [section, values = DatabaseIniValues(fields)](const std::string& content) {
             return WithValues(content, section, values);
         }},
        {location.PasswordFilePath,
         [&fields](const std::string&) {
             return PasswordFileFormat::Encode(PasswordKey, fields.password);
         }},
    };
}

Check NotRefusedAtStart(const std::string& path)
{
    if (const std::optional<platform::Failure> refusal = RefusalOf(path))
        return Refusal(Reason::RefusedAtStart, path, {}, refusal);
    return {};
}

// Every name and value can be written so that a read finds it again; the values are checked as
// the fields are taken, the section's name only here.
Check SectionCanBeReadBack()
{
    const std::string section = DatabaseSection();
    if (!PrivateProfile::IsWritable(section, SettingsKeys::kHost, ""))
        return Refusal(Reason::SectionName, SettingsLocation.DatabaseIniPath, section);
    return {};
}

// What the file holds now: empty for a file that is not there yet, in a folder that is.
platform::Result<std::string, TSaveRefusal> CurrentContent(const std::string& path)
{
    switch (platform::Files().Probe(path)) {
    case platform::PathKind::Missing: {
        const std::string folder = CommonUtils::PathDir(path);
        if (platform::Files().Probe(folder.empty() ? std::string(".") : folder) !=
            platform::PathKind::Directory)
            return Refusal(Reason::MissingFolder, path);
        return std::string();
    }
    case platform::PathKind::File: {
        platform::Result<std::string> content = platform::ReadWholeFile(path);
        if (!content)
            return Refusal(content.error().RefusedReading() ? Reason::NotAFile : Reason::Unreadable,
                           path, {}, content.error());
        return std::move(*content);
    }
    default:
        return Refusal(Reason::NotAFile, path);
    }
}

Check FitsAfterSave(const std::string& path, std::size_t size)
{
    if (size > platform::kMaxSettingsFileSize)
        return Refusal(Reason::TooLarge, path);
    if (const std::optional<std::uint64_t> limit = platform::FileSizeLimit();
        limit && size > *limit)
        return Refusal(Reason::FileSizeLimit, path);
    return {};
}

// Whether this user may change the file, or create it, without writing anything.
Check MayChange(const std::string& path)
{
    const platform::Result<platform::WriteAccess> access = platform::WriteAccessTo(path);
    if (!access)
        return Refusal(access.error().RefusedReading() ? Reason::NotAFile : Reason::NotWritable,
                       path, {}, access.error());
    switch (access->answer) {
    case platform::WriteAccess::Answer::Allowed:
        return {};
    case platform::WriteAccess::Answer::FolderMissing:
        return Refusal(Reason::MissingFolder, path);
    default:
        TSaveRefusal refusal = Refusal(Reason::NotWritable, path);
        refusal.access = *access;
        return refusal;
    }
}

Check CanBeSaved(const SavedFile& file)
{
    if (Check checked = NotRefusedAtStart(file.path); !checked)
        return checked;
    platform::Result<std::string, TSaveRefusal> content = CurrentContent(file.path);
    if (!content)
        return content.error();
    if (Check checked = FitsAfterSave(file.path, file.newContent(*content).size()); !checked)
        return checked;
    return MayChange(file.path);
}

std::vector<TWriteFailure> WriteSettings(const TFieldTexts& fields)
{
    const TSettingsLocation& location = SettingsLocation;
    if (platform::Result<> written = SaveSettingsLocation(); !written)
        return {{location.ProgramIniPath, written.error()}};
    IniFile databaseIni(location.DatabaseIniPath, RefusalOf(location.DatabaseIniPath));
    if (platform::Result<> written =
            databaseIni.WriteTexts(DatabaseSection(), DatabaseIniValues(fields));
        !written)
        return {{location.DatabaseIniPath, written.error()}};
    if (platform::Result<> written =
            WritePasswordFile(location.PasswordFilePath, PasswordKey, fields.password);
        !written)
        return {{location.PasswordFilePath, written.error(), true}};
    return {};
}

} // namespace

std::vector<std::string> SavedFiles()
{
    const TSettingsLocation& location = SettingsLocation;
    return {location.ProgramIniPath, location.DatabaseIniPath, location.PasswordFilePath};
}

std::vector<TSaveRefusal> AliasedFiles()
{
    std::vector<std::string> names = SavedFiles();
    names.push_back(platform::ExecutablePath());
    std::vector<TSaveRefusal> aliased;
    for (std::size_t first = 0; first < names.size(); ++first)
        for (std::size_t second = first + 1; second < names.size(); ++second)
            if (platform::SameFile(names[first], names[second]))
                aliased.push_back(Refusal(Reason::Aliased, names[first], names[second]));
    return aliased;
}

std::vector<TSaveRefusal> UnwritableFiles()
{
    std::vector<TSaveRefusal> unwritable;
    for (const std::string& path : SavedFiles()) {
        // A file refused at start, or one whose folder is missing, has been told of already or
        // is a matter for the save.
        if (RefusalOf(path))
            continue;
        if (Check checked = MayChange(path); !checked && checked.error().access)
            unwritable.push_back(checked.error());
    }
    return unwritable;
}

platform::Result<void, TSaveRefusal> CheckSave(const TFieldTexts& fields)
{
    if (std::vector<TSaveRefusal> aliased = AliasedFiles(); !aliased.empty())
        return aliased.front();
    if (Check checked = SectionCanBeReadBack(); !checked)
        return checked;
    for (const SavedFile& file : FilesOfTheSave(fields))
        if (Check checked = CanBeSaved(file); !checked)
            return checked;
    return {};
}

platform::Result<std::vector<TWriteFailure>, TSaveRefusal> SaveSettings(const TFieldTexts& fields)
{
    // Neither a request to end nor the file size limit may cut a save off half-way.
    const platform::HeldSignals held;
    const platform::Result<std::unique_ptr<platform::SaveLocks>> locks = TakeSaveLock(SavedFiles());
    if (!locks) {
        const bool busy = locks.error().Why() == platform::Failure::Reason::Busy;
        return Refusal(busy ? Reason::Busy : Reason::Unlockable, {}, {}, locks.error());
    }
    // Checked again now that no other saver can change the files.
    if (Check checked = CheckSave(fields); !checked)
        return checked.error();
    return WriteSettings(fields);
}

} // namespace SettingsForm
