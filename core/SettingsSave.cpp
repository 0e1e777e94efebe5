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

TNamedFile Named(const TSettingsFile& file)
{
    return {file.Role, file.Path};
}

// The fields a save writes: the limits only where they are edited; with the limits off, whatever
// the file holds for them stays.
std::vector<const TFieldSpec*> SavedFields(const TSettingsLocation& location)
{
    std::vector<const TFieldSpec*> fields;
    for (const TFieldSpec& field : kFields)
        if (field.kind != TFieldKind::Limit || location.LimitsEnabled)
            fields.push_back(&field);
    return fields;
}

std::vector<TIniValue> DatabaseIniValues(const TSettings& settings, const TFieldTexts& fields)
{
    std::vector<TIniValue> values;
    for (const TFieldSpec* field : SavedFields(settings.Location))
        if (field->kind != TFieldKind::Secret)
            values.push_back({field->key, StoredText(*field, fields)});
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
        return TSaveRefusal{Reason::SectionName, Named(settings.DatabaseIni), {}, section};
    return {};
}

// The file as it was read at start (at), and as the save found it now (now).
Check CanBeSaved(const TSettingsFile& atStart, const PlannedFile& now)
{
    if (atStart.Refusal)
        return TSaveRefusal{Reason::RefusedAtStart, Named(atStart), {}, {}, atStart.Refusal};
    if (const std::optional<base::Failure>& refusal = now.file->Refusal) {
        // What is no settings file now is one a write would refuse too.
        if (refusal->RefusedReading()) {
            const bool tooLarge = refusal->Why() == base::Failure::Reason::TooLarge;
            return TSaveRefusal{storage::WriteRefusal{tooLarge
                                                          ? storage::WriteRefusal::Reason::TooLarge
                                                          : storage::WriteRefusal::Reason::NotAFile,
                                                      refusal, std::nullopt},
                                Named(*now.file)};
        }
        return TSaveRefusal{Reason::Unreadable, Named(*now.file), {}, {}, refusal};
    }
    if (base::Result<void, storage::WriteRefusal> checked = storage::CheckWrite(now.change);
        !checked)
        return TSaveRefusal{checked.error(), Named(*now.file)};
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
        return TSaveRefusal{
            Reason::UntrustedValue, Named(start.ProgramIni), {}, start.UntrustedKeys.front()};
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

// The file of the plan that storage names by path; null for none (the journal).
const PlannedFile* PlannedAt(const std::vector<PlannedFile>& plan, const std::string& path)
{
    for (const PlannedFile& file : plan)
        if (file.file->Path == path)
            return &file;
    return nullptr;
}

TWriteFailure FromStorage(const storage::WriteFailure& failure,
                          const std::vector<PlannedFile>& plan)
{
    const PlannedFile* file = PlannedAt(plan, failure.path);
    return {failure.path, failure.failure, file && file->passwordFile, failure.folders,
            failure.putBackLater};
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

void SetValue(const TFieldSpec& field, TFieldTexts& values, const TFieldTexts& from)
{
    if (field.text)
        values.*field.text = from.*field.text;
    else
        values.*field.number = from.*field.number;
}

// Whether another program changed the field since start was read, and fields leave it as it was
// read; compared as the dialog shows the values.
bool ChangedOnlyByOthers(const TFieldSpec& field, const TSettings& start, const TSettings& now,
                         const TFieldTexts& fields)
{
    const std::string read = ShownText(field, start.Values);
    return ShownText(field, now.Values) != read && ShownText(field, fields) == read;
}

// The fields another program changed since start was read, which fields leave as they were read.
std::vector<TConflict> Conflicts(const TSettings& start, const TSettings& now,
                                 const TFieldTexts& fields)
{
    std::vector<TConflict> conflicts;
    for (const TFieldSpec* field : SavedFields(start.Location)) {
        if (!ChangedOnlyByOthers(*field, start, now, fields))
            continue;
        if (field->kind == TFieldKind::Secret)
            conflicts.push_back({field->field, {}, {}});
        else
            conflicts.push_back(
                {field->field, ShownText(*field, now.Values), ShownText(*field, fields)});
    }
    return conflicts;
}

// The values to write once the user has answered: theirs where the answer keeps them.
TFieldTexts Answered(const TSettings& start, const TSettings& now, const TFieldTexts& fields)
{
    TFieldTexts answered = fields;
    for (const TFieldSpec* field : SavedFields(start.Location))
        if (ChangedOnlyByOthers(*field, start, now, fields))
            SetValue(*field, answered, now.Values);
    return answered;
}

} // namespace

std::vector<TSaveRefusal> AliasedFiles(const TSettings& settings)
{
    const TSettingsLocation& location = settings.Location;
    const TNamedFile programIni{TFileRole::ProgramIni, location.ProgramIniPath};
    const TNamedFile databaseIni{TFileRole::DatabaseIni, location.DatabaseIniPath};
    const TNamedFile passwordFile{TFileRole::PasswordFile, location.PasswordFilePath};
    std::vector<TNamedFile> programs = {{TFileRole::Program, settings.Program.ExecutablePath}};
    // The other programs of the same settings, such as the dialog beside dbsetup-cli.
    for (const std::string& program : settings.Program.OtherExecutablePaths)
        programs.push_back({TFileRole::Program, program});
    // The pairs a save would destroy: the password file is written whole. Where the two INI files
    // are one, that file's pairs are the program INI file's.
    std::vector<TNamedFile> files = {programIni};
    if (!platform::SameFile(databaseIni.path, programIni.path))
        files.push_back(databaseIni);
    std::vector<std::pair<TNamedFile, TNamedFile>> pairs;
    for (const TNamedFile& file : files)
        pairs.emplace_back(file, passwordFile);
    for (const TNamedFile& program : programs)
        for (const TNamedFile& file : {programIni, databaseIni, passwordFile})
            if (file.role != TFileRole::DatabaseIni || files.size() == 2)
                pairs.emplace_back(file, program);
    std::vector<TSaveRefusal> aliased;
    for (const auto& [first, second] : pairs)
        if (platform::SameFile(first.path, second.path))
            aliased.push_back({Reason::Aliased, first, second});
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
                return platform::SameFile(told.file->path, file->Path);
            }))
            continue;
        if (base::Result<void, storage::WriteRefusal> checked =
                storage::CheckWriteAccess(file->Path);
            !checked && checked.error().access)
            unwritable.push_back({checked.error(), Named(*file)});
    }
    return unwritable;
}

std::vector<std::string> ChangedFields(const TSettings& settings, const TFieldTexts& fields)
{
    std::vector<std::string> changed;
    for (const TFieldSpec* field : SavedFields(settings.Location))
        if (StoredText(*field, fields) != StoredText(*field, settings.Values))
            changed.push_back(field->key);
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
    if (!lock)
        return TSaveProblem(TSaveRefusal{lock.error()});
    TSaveReport report;
    report.takenOver = (*lock)->TakenOver();
    // An earlier save of these files that was cut off is settled before anything is read, so
    // that no journal can later put back what this save writes.
    report.recovered = storage::SettleInterruptedSavesOf(paths);
    if (!report.recovered.unsettled.empty())
        return TSaveProblem(TSaveRefusal{report.recovered.unsettled.front()});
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
                return TSaveProblem(TSaveRefusal{Reason::Cancelled});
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
        if (attempt == kAttempts) {
            const PlannedFile* changed = PlannedAt(plan, written.error().path);
            return TSaveProblem(
                TSaveRefusal{Reason::ChangedMeanwhile,
                             changed ? std::optional(Named(*changed->file)) : std::nullopt});
        }
    }
}

} // namespace Settings
