#include "SettingsFiles.h"

#include "FileIdentity.h"
#include "FileReading.h"
#include "PasswordFile.h"
#include "PrivateProfile.h"

#include <algorithm>

namespace Settings {
namespace {

// The file at path as it is now; a missing file is no refusal, it reads as defaults.
TSettingsFile ReadSettingsFile(TFileRole role, const std::string& path,
                               const std::vector<std::string>& unsettled)
{
    TSettingsFile file;
    file.Role = role;
    file.Path = path;
    if (std::find(unsettled.begin(), unsettled.end(), storage::ResolvedPath(path)) !=
        unsettled.end()) {
        file.Exists = storage::Probe(path) != platform::PathKind::Missing;
        file.Refusal = base::Failure::Unexpected();
        file.InterruptedSave = true;
        return file;
    }
    base::Result<std::string> content = storage::ReadFile(path);
    if (content) {
        file.Exists = true;
        file.Content = std::move(*content);
    } else if (storage::Probe(path) != platform::PathKind::Missing) {
        file.Exists = true;
        file.Refusal = content.error();
    }
    return file;
}

// Each file is read once, however many of the names lead to it.
TSettingsFile ReadOnce(TFileRole role, const std::string& path,
                       const std::vector<const TSettingsFile*>& read,
                       const std::vector<std::string>& unsettled)
{
    for (const TSettingsFile* file : read)
        if (platform::SameFile(file->Path, path)) {
            TSettingsFile same = *file;
            same.Role = role;
            same.Path = path;
            return same;
        }
    return ReadSettingsFile(role, path, unsettled);
}

// Reads the database INI file and the password file where settings.Location says, and the values
// in them.
void ReadDatabaseFiles(TSettings& settings, const std::vector<std::string>& unsettled)
{
    settings.DatabaseIni = ReadOnce(TFileRole::DatabaseIni, settings.Location.DatabaseIniPath,
                                    {&settings.ProgramIni}, unsettled);
    settings.PasswordFile = ReadOnce(TFileRole::PasswordFile, settings.Location.PasswordFilePath,
                                     {&settings.ProgramIni, &settings.DatabaseIni}, unsettled);

    const IniView databaseIni(settings.DatabaseIni.Refusal
                                  ? std::string_view()
                                  : std::string_view(settings.DatabaseIni.Content));
    TFieldTexts& values = settings.Values;
    values = {};
    for (const TFieldSpec& field : kFields) {
        if (field.kind == TFieldKind::Text)
            values.*field.text = databaseIni.ReadText(settings.Section, field.key, "");
        else if (field.kind == TFieldKind::Limit && settings.Location.LimitsEnabled)
            values.*field.number = databaseIni.ReadInteger(settings.Section, field.key, 0);
    }
    // A password file that is another settings file, or the program, holds no password: the
    // start tells of it, and a save refuses it.
    const std::string& passwordPath = settings.PasswordFile.Path;
    const bool aliased = platform::SameFile(passwordPath, settings.ProgramIni.Path) ||
                         platform::SameFile(passwordPath, settings.DatabaseIni.Path) ||
                         platform::SameFile(passwordPath, settings.Program.ExecutablePath);
    settings.Password =
        aliased ? PasswordFileFormat::Decoded{} : ReadPasswordFile(settings.PasswordFile);
    values.password = settings.Password.password;
    settings.PasswordKey = PasswordKey(settings.Password);
}

} // namespace

TSettings ReadSettings(const TProgram& program, const std::vector<std::string>& unsettled)
{
    TSettings settings;
    settings.Program = program;
    settings.ProgramIni = ReadSettingsFile(TFileRole::ProgramIni, program.IniPath, unsettled);
    const IniView programIni(settings.ProgramIni.Refusal
                                 ? std::string_view()
                                 : std::string_view(settings.ProgramIni.Content));
    settings.Location = LoadSettingsLocation(program, programIni);
    for (const char* key : {SettingsKeys::kAdresa, SettingsKeys::kPassw, SettingsKeys::kSekce})
        if (programIni.ReadText(SettingsKeys::kIniSection, key, "").size() >=
            PrivateProfile::kMaxValueLength)
            settings.UntrustedKeys.push_back(key);
    settings.Section = DatabaseSection(settings.Location);
    ReadDatabaseFiles(settings, unsettled);
    return settings;
}

TSettings ReadFilesAgain(const TSettings& settings)
{
    // Where the files are, from the start; the files themselves and their values read again (a
    // copy of the start's contents would only be thrown away).
    TSettings now;
    now.Program = settings.Program;
    now.Location = settings.Location;
    now.Section = settings.Section;
    now.UntrustedKeys = settings.UntrustedKeys;
    now.ProgramIni = ReadSettingsFile(TFileRole::ProgramIni, settings.ProgramIni.Path, {});
    ReadDatabaseFiles(now, {});
    // The key is the one the start settled on, whatever the file holds now.
    now.PasswordKey = settings.PasswordKey;
    return now;
}

std::vector<TRefusedFile> RefusedFiles(const TSettings& settings)
{
    std::vector<TRefusedFile> refused;
    for (const TSettingsFile* file : SavedFiles(settings)) {
        if (!file->Refusal)
            continue;
        const bool told = std::any_of(refused.begin(), refused.end(), [&](const TRefusedFile& r) {
            return platform::SameFile(r.Path, file->Path);
        });
        if (!told)
            refused.push_back({file->Role, file->Path, *file->Refusal, file->InterruptedSave});
    }
    return refused;
}

std::vector<const TSettingsFile*> SavedFiles(const TSettings& settings)
{
    return {&settings.ProgramIni, &settings.DatabaseIni, &settings.PasswordFile};
}

} // namespace Settings
