#include "SettingsSave.h"

#include "FileIdentity.h"
#include "FileSystem.h"
#include "FileTransaction.h"
#include "HeldSignals.h"
#include "IniFile.h"
#include "PasswordFileFormat.h"
#include "PrivateProfile.h"
#include "WriteChecks.h"

#include <algorithm>
#include <utility>

namespace Settings {
namespace {

using Reason = TSaveRefusal::Reason;
using Check = base::Result<void, TSaveRefusal>;

TSaveRefusal Refusal(Reason reason, std::string path, std::string other = {},
                     std::optional<base::Failure> failure = std::nullopt)
{
    return {reason, std::move(path), std::move(other), failure, std::nullopt};
}

std::vector<TIniValue> DatabaseIniValues(const TSettings& settings, const TFieldTexts& fields)
{
    using namespace SettingsKeys;
    std::vector<TIniValue> values = {
        {kHost, fields.host},
        {kUser, fields.user},
        {kDatabase, fields.database},
    };
    // With the limits off, whatever the file holds for them stays.
    if (settings.Location.LimitsEnabled) {
        values.push_back({kMaxSegmentSQL, IniFile::IntegerText(fields.maxSegment)});
        values.push_back({kMinZip, IniFile::IntegerText(fields.minZip)});
    }
    return values;
}

// A file the save writes: the file as the settings read it, and the change.
struct PlannedFile
{
    const TSettingsFile* file;
    storage::FileChange change;
    bool passwordFile = false;
};

storage::FileChange ChangeOf(const TSettingsFile& file, std::string content)
{
    return {file.Path, std::move(content), storage::FileChange::Basis{file.Exists, file.Content}};
}

// The save's files and what each is to hold, worked out from what the files held when settings
// were read, in the order they are written. Where the database INI file is the program's own INI
// file, both sections go into that one file.
std::vector<PlannedFile> Plan(const TSettings& settings, const TFieldTexts& fields)
{
    std::string programIni =
        IniFile::Written(settings.ProgramIni.Content, SettingsKeys::kIniSection,
                         SaveSettingsLocation(settings.Location));
    const std::string section = DatabaseSection(settings.Location);
    const std::vector<TIniValue> databaseValues = DatabaseIniValues(settings, fields);
    std::vector<PlannedFile> plan;
    if (platform::SameFile(settings.DatabaseIni.Path, settings.ProgramIni.Path)) {
        programIni = IniFile::Written(programIni, section, databaseValues);
        plan.push_back(
            {&settings.ProgramIni, ChangeOf(settings.ProgramIni, std::move(programIni))});
    } else {
        plan.push_back(
            {&settings.ProgramIni, ChangeOf(settings.ProgramIni, std::move(programIni))});
        plan.push_back(
            {&settings.DatabaseIni,
             ChangeOf(settings.DatabaseIni,
                      IniFile::Written(settings.DatabaseIni.Content, section, databaseValues))});
    }
    plan.push_back({&settings.PasswordFile,
                    ChangeOf(settings.PasswordFile,
                             PasswordFileFormat::Encode(settings.PasswordKey, fields.password)),
                    true});
    return plan;
}

// Every name and value can be written so that a read finds it again: the section's name above
// all, which the program INI file sets; the values, which the user typed, are checked as they
// are taken.
Check SectionCanBeReadBack(const TSettings& settings, const TFieldTexts& fields)
{
    const std::string section = DatabaseSection(settings.Location);
    if (!IniFile::CanWrite(section, DatabaseIniValues(settings, fields)))
        return Refusal(Reason::SectionName, settings.Location.DatabaseIniPath, section);
    return {};
}

TSaveRefusal FromStorage(const storage::WriteRefusal& refusal, const std::string& path)
{
    using Storage = storage::WriteRefusal::Reason;
    static constexpr std::pair<Storage, Reason> kReasons[] = {
        {Storage::NotAFile, Reason::NotAFile},
        {Storage::MissingFolder, Reason::MissingFolder},
        {Storage::TooLarge, Reason::TooLarge},
        {Storage::FileSizeLimit, Reason::FileSizeLimit},
        {Storage::NotWritable, Reason::NotWritable},
        {Storage::InUse, Reason::InUse},
        {Storage::NameTooLong, Reason::NameTooLong},
    };
    Reason reason = Reason::NotWritable;
    for (const auto& [from, to] : kReasons)
        if (from == refusal.reason)
            reason = to;
    return {reason, path, {}, refusal.failure, refusal.access};
}

// The file as it was read at start (at), and as the save found it now (now).
Check CanBeSaved(const TSettingsFile& atStart, const PlannedFile& now)
{
    if (atStart.Refusal)
        return Refusal(Reason::RefusedAtStart, atStart.Path, {}, atStart.Refusal);
    if (now.file->Refusal) {
        const bool notAFile = now.file->Refusal->RefusedReading();
        return Refusal(notAFile ? Reason::NotAFile : Reason::Unreadable, now.file->Path, {},
                       now.file->Refusal);
    }
    if (base::Result<void, storage::WriteRefusal> checked = storage::CheckWrite(now.change);
        !checked)
        return FromStorage(checked.error(), now.file->Path);
    return {};
}

// The checks of a save, on the files as now holds them; start: the settings as the program read
// them when it started, whose refusals stand.
Check CheckPlan(const TSettings& start, const TSettings& now, const TFieldTexts& fields,
                const std::vector<PlannedFile>& plan)
{
    // A key read cut short names another file, or section, than the one it holds: writing it
    // back, or into what it names, would go astray.
    if (!start.UntrustedKeys.empty())
        return Refusal(Reason::UntrustedValue, start.Location.ProgramIniPath,
                       start.UntrustedKeys.front());
    if (std::vector<TSaveRefusal> aliased = AliasedFiles(now); !aliased.empty())
        return aliased.front();
    if (Check checked = SectionCanBeReadBack(now, fields); !checked)
        return checked;
    const std::vector<const TSettingsFile*> startFiles = SavedFiles(start);
    const std::vector<const TSettingsFile*> nowFiles = SavedFiles(now);
    for (const PlannedFile& file : plan) {
        const auto at = std::find(nowFiles.begin(), nowFiles.end(), file.file) - nowFiles.begin();
        if (Check checked = CanBeSaved(*startFiles[static_cast<std::size_t>(at)], file); !checked)
            return checked;
    }
    return {};
}

TWriteFailure FromStorage(const storage::WriteFailure& failure,
                          const std::vector<PlannedFile>& plan)
{
    TWriteFailure written{failure.path, failure.failure, false, failure.folders,
                          failure.putBackLater};
    for (const PlannedFile& file : plan)
        if (file.file->Path == failure.path)
            written.passwordFile = file.passwordFile;
    return written;
}

// The plan's changes, taken out of it: what is left of the plan still names its files.
std::vector<storage::FileChange> TakeChanges(std::vector<PlannedFile>& plan)
{
    std::vector<storage::FileChange> changes;
    for (PlannedFile& file : plan)
        changes.push_back(std::move(file.change));
    return changes;
}

// The files of the plan that do not hold their new content yet: the only ones a save writes.
std::vector<std::string> FilesToWrite(const std::vector<PlannedFile>& plan)
{
    std::vector<std::string> paths;
    for (const PlannedFile& file : plan)
        if (!file.file->Exists || file.file->Content != file.change.content)
            paths.push_back(file.file->Path);
    return paths;
}

TSaveReport Report(const TSettings& now, const TFieldTexts& fields,
                   const std::vector<PlannedFile>& plan)
{
    TSaveReport report;
    report.changedFields = ChangedFields(now, fields);
    report.writtenFiles = FilesToWrite(plan);
    report.written = !report.writtenFiles.empty();
    return report;
}

// How many times a save reads the files again when another program changed one of them between
// the reading and the writing.
constexpr int kAttempts = 3;

// The fields a save writes, with their keys; the limits only where they are edited.
struct Field
{
    const char* name;
    std::string TFieldTexts::*text = nullptr;
    std::int32_t TFieldTexts::*number = nullptr;
};
std::vector<Field> FieldsOf(const TSettingsLocation& location)
{
    using namespace SettingsKeys;
    std::vector<Field> fields = {{kHost, &TFieldTexts::host},
                                 {kUser, &TFieldTexts::user},
                                 {"Password", &TFieldTexts::password},
                                 {kDatabase, &TFieldTexts::database}};
    if (location.LimitsEnabled) {
        fields.push_back({kMaxSegmentSQL, nullptr, &TFieldTexts::maxSegment});
        fields.push_back({kMinZip, nullptr, &TFieldTexts::minZip});
    }
    return fields;
}

// A field's value as a save writes it: a limit brought into its range, as the dialog shows it.
std::string ValueOf(const Field& field, const TFieldTexts& values)
{
    return field.text ? values.*field.text : std::to_string(InLimitRange(values.*field.number));
}

void SetValue(const Field& field, TFieldTexts& values, const TFieldTexts& from)
{
    if (field.text)
        values.*field.text = from.*field.text;
    else
        values.*field.number = from.*field.number;
}

// The fields another program changed since start was read, which fields leave as they were read.
std::vector<TConflict> Conflicts(const TSettings& start, const TSettings& now,
                                 const TFieldTexts& fields)
{
    std::vector<TConflict> conflicts;
    for (const Field& field : FieldsOf(start.Location)) {
        const std::string read = ValueOf(field, start.Values);
        const std::string theirs = ValueOf(field, now.Values);
        const std::string shown = ValueOf(field, fields);
        if (theirs != read && shown == read) {
            const bool secret = field.text == &TFieldTexts::password;
            conflicts.push_back(
                {field.name, secret ? std::string() : theirs, secret ? std::string() : shown});
        }
    }
    return conflicts;
}

// The values to write once the user has answered: theirs where the answer keeps them.
TFieldTexts Answered(const TSettings& start, const TSettings& now, const TFieldTexts& fields)
{
    TFieldTexts answered = fields;
    for (const Field& field : FieldsOf(start.Location))
        if (ValueOf(field, now.Values) != ValueOf(field, start.Values) &&
            ValueOf(field, fields) == ValueOf(field, start.Values))
            SetValue(field, answered, now.Values);
    return answered;
}

} // namespace

std::vector<TSaveRefusal> AliasedFiles(const TSettings& settings)
{
    const TSettingsLocation& location = settings.Location;
    // The pairs a save would destroy: the password file is written whole.
    std::vector<std::pair<const std::string*, const std::string*>> pairs = {
        {&location.ProgramIniPath, &location.PasswordFilePath},
        {&location.DatabaseIniPath, &location.PasswordFilePath},
        {&location.ProgramIniPath, &settings.Program.ExecutablePath},
        {&location.DatabaseIniPath, &settings.Program.ExecutablePath},
        {&location.PasswordFilePath, &settings.Program.ExecutablePath},
    };
    // The other programs of the same settings, such as the dialog beside dbsetup-cli.
    for (const std::string& program : settings.Program.OtherExecutablePaths)
        for (const std::string* file :
             {&location.ProgramIniPath, &location.DatabaseIniPath, &location.PasswordFilePath})
            pairs.emplace_back(file, &program);
    std::vector<TSaveRefusal> aliased;
    for (const auto& [first, second] : pairs)
        if (platform::SameFile(*first, *second))
            aliased.push_back(Refusal(Reason::Aliased, *first, *second));
    return aliased;
}

std::vector<TSaveRefusal> UnwritableFiles(const TSettings& settings)
{
    std::vector<TSaveRefusal> unwritable;
    for (const TSettingsFile* file : SavedFiles(settings)) {
        // A file refused at start, or one whose folder is missing, has been told of already or
        // is a matter for the save; one named twice is told once.
        if (file->Refusal ||
            std::any_of(unwritable.begin(), unwritable.end(), [&](const TSaveRefusal& told) {
                return platform::SameFile(told.path, file->Path);
            }))
            continue;
        if (base::Result<void, storage::WriteRefusal> checked =
                storage::CheckWriteAccess(file->Path);
            !checked && checked.error().access)
            unwritable.push_back(FromStorage(checked.error(), file->Path));
    }
    return unwritable;
}

std::vector<std::string> ChangedFields(const TSettings& settings, const TFieldTexts& fields)
{
    using namespace SettingsKeys;
    const TFieldTexts& held = settings.Values;
    std::vector<std::string> changed;
    const auto note = [&](bool differs, const char* name) {
        if (differs)
            changed.push_back(name);
    };
    note(fields.host != held.host, kHost);
    note(fields.user != held.user, kUser);
    note(fields.password != held.password, "Password");
    note(fields.database != held.database, kDatabase);
    if (settings.Location.LimitsEnabled) {
        note(fields.maxSegment != held.maxSegment, kMaxSegmentSQL);
        note(fields.minZip != held.minZip, kMinZip);
    }
    return changed;
}

base::Result<void, TSaveRefusal> CheckSave(const TSettings& settings, const TFieldTexts& fields)
{
    return CheckPlan(settings, settings, fields, Plan(settings, fields));
}

base::Result<TSaveReport, TSaveRefusal> PlanSaveNow(const TSettings& settings,
                                                    const TFieldTexts& fields)
{
    const TSettings now = ReadFilesAgain(settings);
    const std::vector<PlannedFile> plan = Plan(now, fields);
    if (Check checked = CheckPlan(settings, now, fields, plan); !checked)
        return checked.error();
    return Report(now, fields, plan);
}

base::Result<TSaveReport, TSaveProblem>
SaveSettings(const TSettings& settings, const TFieldTexts& shown, const TConflictQuestion& ask)
{
    // Neither a request to end nor the file size limit may cut a save off half-way.
    const platform::HeldSignals held;
    std::vector<std::string> paths;
    for (const TSettingsFile* file : SavedFiles(settings))
        paths.push_back(file->Path);
    const base::Result<std::unique_ptr<storage::SaveLock>, storage::LockRefusal> lock =
        storage::TakeSaveLock(paths);
    if (!lock) {
        const bool busy = lock.error().reason == storage::LockRefusal::Reason::Busy;
        TSaveRefusal refusal =
            Refusal(busy ? Reason::Busy : Reason::Unlockable,
                    platform::PathText(lock.error().folder), {}, lock.error().failure);
        refusal.holder = lock.error().holder;
        return TSaveProblem(refusal);
    }
    TSaveReport report;
    report.takenOver = (*lock)->TakenOver();
    // An earlier save of these files that was cut off is settled before anything is read, so
    // that no journal can later put back what this save writes.
    report.recovered = storage::SettleInterruptedSavesOf(paths);
    if (!report.recovered.unsettled.empty()) {
        const storage::RecoveryReport::Unsettled& first = report.recovered.unsettled.front();
        return TSaveProblem(Refusal(Reason::Unsettled, first.path, {}, first.failure));
    }
    TFieldTexts fields = shown;
    bool asked = false;
    for (int attempt = 1;; ++attempt) {
        // Checked again on what the files hold now that no other saver can change them.
        const TSettings now = ReadFilesAgain(settings);
        std::vector<PlannedFile> plan = Plan(now, fields);
        if (Check checked = CheckPlan(settings, now, fields, plan); !checked)
            return TSaveProblem(checked.error());
        // A value another program changed since the start is not put back without a word.
        if (const std::vector<TConflict> conflicts = Conflicts(settings, now, fields);
            !conflicts.empty() && !asked) {
            const TConflictAnswer answer = ask ? ask(conflicts) : TConflictAnswer::KeepTheirs;
            if (answer == TConflictAnswer::Cancel)
                return TSaveProblem(Refusal(Reason::Cancelled, {}));
            if (answer == TConflictAnswer::KeepTheirs) {
                fields = Answered(settings, now, fields);
                plan = Plan(now, fields);
                if (Check checked = CheckPlan(settings, now, fields, plan); !checked)
                    return TSaveProblem(checked.error());
            }
            asked = answer == TConflictAnswer::Overwrite;
        }
        TSaveReport planned = Report(now, fields, plan);
        report.changedFields = std::move(planned.changedFields);
        report.writtenFiles = std::move(planned.writtenFiles);
        report.written = planned.written;
        const base::Result<void, storage::WriteFailure> written =
            storage::WriteFiles(TakeChanges(plan));
        if (written)
            return report;
        if (written.error().reason != storage::WriteFailure::Reason::Changed)
            return TSaveProblem(FromStorage(written.error(), plan));
        // Another program changed a file between the reading and the writing: nothing was
        // written, and the save starts again from what the files hold now.
        if (attempt == kAttempts)
            return TSaveProblem(Refusal(Reason::ChangedMeanwhile, written.error().path));
    }
}

} // namespace Settings
