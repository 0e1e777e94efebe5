#include "CliRun.h"

#include "CliArguments.h"
#include "CliOutput.h"
#include "CliTexts.h"
#include "CliValues.h"
#include "CodePage1250.h"
#include "CommonUtils.h"
#include "FieldRules.h"
#include "FormTexts.h"
#include "SettingsSave.h"
#include "SettingsStart.h"

#include <exception>
#include <filesystem>
#include <new>

namespace CliRun {
namespace {

using CliOutput::TerminalText;

// A password file holds four bytes for each character, and no settings file is larger than
// 64 MiB.
constexpr std::size_t kLongestPassword = std::size_t{16} << 20;

// The dialog's INI file beside dbsetup-cli, or the one --ini names.
base::Result<TProgram, std::string> FindProgram(const TCliCommand& command)
{
    base::Result<TProgram, TUnusableProgramFolder> program = TUnusableProgramFolder{};
    if (command.iniFile.empty()) {
        program = Settings::DialogBesideThisProgram();
    } else {
        // A relative name is taken from the current folder, as a shell user means it; the
        // settings then lie next to the INI file, wherever dbsetup-cli is started from. ".." is
        // left to the system, which follows a link before it, where dropping it would not.
        const std::filesystem::path given(
            std::u8string(command.iniFile.begin(), command.iniFile.end()));
        const std::u8string full = std::filesystem::absolute(given).u8string();
        std::optional<std::string> inCodePage =
            CodePage1250::FromUtf8(std::string(full.begin(), full.end()));
        if (!inCodePage)
            return CliTexts::IniPathUnusable(command.iniFile);
        program = Settings::ProgramOfIni(*inCodePage);
    }
    if (!program)
        return TerminalText(FormTexts::UnusableProgramFolder(program.error().spelled));
    return std::move(*program);
}

class Teller
{
public:
    explicit Teller(TCliConsole& console) : console_(console) {}

    // Texts of the dialog's boxes, in code page 1250.
    void Error(const std::string& text) { console_.Err(CliOutput::Error(TerminalText(text))); }
    void Warning(const std::string& text) { console_.Err(CliOutput::Warning(TerminalText(text))); }
    // dbsetup-cli's own texts, in UTF-8.
    void OwnError(const std::string& text) { console_.Err(CliOutput::Error(text)); }
    void OwnWarning(const std::string& text) { console_.Err(CliOutput::Warning(text)); }

    // What the start, or a save before it wrote, did with interrupted saves, as the dialog tells
    // it.
    void InterruptedSaves(const storage::RecoveryReport& report, bool atStart)
    {
        for (const std::string& text : {FormTexts::FilesPutBack(report.putBack, atStart),
                                        FormTexts::FilesChangedMeanwhile(report.changedMeanwhile),
                                        FormTexts::DamagedJournals(report.damaged)})
            if (!text.empty())
                Warning(text);
        if (const std::string text = FormTexts::FilesUnsettled(report.unsettled); !text.empty())
            Error(text);
    }

    void VirtualStoreCopies(const TStartup& startup)
    {
        for (const TVirtualStoreCopy& copy : startup.VirtualStoreCopies)
            Warning(FormTexts::VirtualStoreCopy(copy.Path, copy.Copy));
    }

    // Everything the dialog tells before it opens, for show: a set tells the same when its
    // checks refuse it. No offer of an administrator's rights: nothing here asks.
    void ProblemsWithTheFiles(const TStartup& startup)
    {
        for (const TRefusedFile& file : startup.RefusedFiles)
            if (!file.InterruptedSave) // told with the interrupted saves
                Error(FormTexts::RefusedFile(file, startup.Settings));
        if (const std::string aliased = FormTexts::AliasedFiles(startup.Aliased, startup.Settings);
            !aliased.empty())
            Error(aliased);
        if (!startup.Unwritable.empty())
            Error(FormTexts::UnwritableFiles(startup.Unwritable, false));
        if (!startup.Settings.Password.complete)
            OwnWarning(CliTexts::IncompletePasswordKept(
                TerminalText(startup.Settings.Location.PasswordFilePath)));
    }

    TCliExitCode Refused(const TSaveRefusal& refusal, const TSettings& settings)
    {
        Error(FormTexts::SaveRefused(refusal, settings));
        return CliExitCode::Of(refusal);
    }

    // As the dialog tells it, and then that the files are as they were.
    TCliExitCode WriteFailed(const TWriteFailure& failure)
    {
        if (failure.path.empty()) {
            Error(FormTexts::JournalFailure(failure.journalFolders));
            Error(FormTexts::Number(failure.failure));
        } else if (failure.passwordFile) {
            Error(FormTexts::Number(failure.failure));
            Error(FormTexts::WriteFailure(failure.path));
        } else {
            Error(FormTexts::WriteFailure(failure.path));
            Error(FormTexts::Number(failure.failure));
        }
        OwnError(CliTexts::FilesPutBack(failure.putBackLater));
        return TCliExitCode::WriteFailed;
    }

private:
    TCliConsole& console_;
};

TCliExitCode Show(const TCliCommand& command, TCliConsole& console, const TStartup& startup)
{
    Teller tell(console);
    tell.ProblemsWithTheFiles(startup);
    console.Out(command.json ? CliOutput::ShowJson(startup.Settings)
                             : CliOutput::ShowText(startup.Settings));
    // What was shown of a file that could not be read is only its defaults.
    return startup.RefusedFiles.empty() ? TCliExitCode::Done : TCliExitCode::FileRefused;
}

TCliExitCode Set(const TCliCommand& command, TCliConsole& console, const TStartup& startup,
                 const std::optional<std::string>& password)
{
    Teller tell(console);
    const TSettings& settings = startup.Settings;
    const base::Result<TCliFields, TCliValueRefusal> merged =
        CliValues::Merge(settings, command.values, password);
    if (!merged) {
        tell.OwnError(merged.error().message);
        return TCliExitCode::ValueRefused;
    }
    const TFieldTexts& fields = merged->fields;
    if (base::Result<void, TFieldRefusal> checked =
            Settings::CheckFields(fields, merged->unencodable);
        !checked) {
        tell.Error(FormTexts::FieldRefused(checked.error()));
        return TCliExitCode::ValueRefused;
    }
    if (base::Result<void, TSaveRefusal> checked = Settings::CheckSave(settings, fields); !checked)
        return tell.Refused(checked.error(), settings);
    // The dialog shows what it could decode and lets its user see to it; here nobody would.
    if (!settings.Password.complete && !password) {
        tell.OwnError(CliTexts::IncompletePassword(TerminalText(settings.PasswordFile.Path)));
        return TCliExitCode::FileRefused;
    }

    if (command.dryRun) {
        const base::Result<TSaveReport, TSaveRefusal> planned =
            Settings::PlanSaveNow(settings, fields);
        if (!planned)
            return tell.Refused(planned.error(), settings);
        console.Out(command.json ? CliOutput::SaveJson(*planned, true, false)
                                 : CliOutput::SaveText(*planned, true, std::nullopt));
        return TCliExitCode::Done;
    }

    const base::Result<TSaveReport, TSaveProblem> saved = Settings::SaveSettings(settings, fields);
    if (!saved) {
        if (const auto* refusal = std::get_if<TSaveRefusal>(&saved.error()))
            return tell.Refused(*refusal, settings);
        return tell.WriteFailed(std::get<TWriteFailure>(saved.error()));
    }
    tell.InterruptedSaves(saved->recovered, false);
    if (const std::string text = FormTexts::LocksTakenOver(saved->takenOver); !text.empty())
        tell.Warning(text);
    // The companion reads its settings when it starts: started again only when they changed.
    std::optional<std::string> started;
    if (saved->written && command.restartCommand) {
        if (CommonUtils::RunDetached(*command.restartCommand))
            started = command.restartCommand;
        else
            tell.OwnWarning(CliTexts::CompanionNotStarted(TerminalText(*command.restartCommand)));
    }
    console.Out(command.json ? CliOutput::SaveJson(*saved, false, started.has_value())
                             : CliOutput::SaveText(*saved, false, started));
    return TCliExitCode::Done;
}

TCliExitCode RunUnguarded(const TCliCommand& command, TCliConsole& console)
{
    Teller tell(console);
    // Read before anything else is done, so that a missing password is a usage error.
    std::optional<std::string> password;
    if (command.passwordFromStdin) {
        password = console.ReadLine(kLongestPassword);
        if (!password || password->size() > kLongestPassword) {
            tell.OwnError(password ? CliTexts::PasswordTooLong() : CliTexts::NoPasswordGiven());
            return TCliExitCode::Usage;
        }
    }
    const base::Result<TProgram, std::string> program = FindProgram(command);
    if (!program) {
        tell.OwnError(program.error());
        return TCliExitCode::FileRefused;
    }
    const TStartup startup = Settings::StartSettings(*program);
    tell.InterruptedSaves(startup.Recovery, true);
    tell.VirtualStoreCopies(startup);
    if (command.kind == TCliCommand::Kind::Show)
        return Show(command, console, startup);
    return Set(command, console, startup, password);
}

// The detail of an unexpected error: its encoding is unknown, so only printable ASCII is shown.
std::string Printable(const char* detail)
{
    std::string text;
    for (const char* c = detail; *c; ++c)
        text += (*c >= ' ' && *c <= '~') ? *c : '?';
    return text;
}

} // namespace

int Main(const std::vector<std::string>& arguments, TCliConsole& console)
{
    const base::Result<TCliCommand, TCliUsageError> command = CliArguments::Parse(arguments);
    if (!command) {
        console.Err(CliOutput::Error(command.error().message) + CliTexts::HelpHint());
        return static_cast<int>(TCliExitCode::Usage);
    }
    if (command->kind == TCliCommand::Kind::Help) {
        console.Out(CliTexts::Help());
        return static_cast<int>(TCliExitCode::Done);
    }
    return static_cast<int>(Run(*command, console));
}

TCliExitCode Run(const TCliCommand& command, TCliConsole& console)
{
    try {
        return RunUnguarded(command, console);
    } catch (const std::bad_alloc&) {
        console.Err(CliOutput::Error(TerminalText(FormTexts::OutOfMemory())));
    } catch (const std::exception& error) {
        console.Err(CliOutput::Error(TerminalText(FormTexts::UnexpectedError())) +
                    CliTexts::UnexpectedErrorDetail(Printable(error.what())));
    } catch (...) {
        console.Err(CliOutput::Error(TerminalText(FormTexts::UnexpectedError())) +
                    CliTexts::UnexpectedErrorDetail("no description"));
    }
    return TCliExitCode::Unexpected;
}

} // namespace CliRun
