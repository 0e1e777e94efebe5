#include "CliRun.h"

#include "CliArguments.h"
#include "CliOutput.h"
#include "CliTexts.h"
#include "CliValues.h"
#include "CodePage1250.h"
#include "CommonUtils.h"
#include "FieldRules.h"
#include "FormTexts.h"
#include "Notices.h"
#include "SettingsSave.h"
#include "SettingsStart.h"

#include <exception>
#include <filesystem>
#include <new>

namespace CliRun {
namespace {

// A password file holds four bytes for each character, and no settings file is larger than
// 64 MiB.
constexpr std::size_t kLongestPassword = std::size_t{16} << 20;

// The dialog's INI file beside dbsetup-cli, or the one --ini names.
base::Result<TProgram, TMessage> FindProgram(const TCliCommand& command)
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
        return FormTexts::UnusableProgramFolder(program.error().spelled);
    return std::move(*program);
}

// Says each message on standard error, as a line or as JSON.
class Teller
{
public:
    Teller(TCliConsole& console, bool json) : console_(console), json_(json) {}

    void operator()(const TMessage& message) { console_.Err(CliOutput::Message(message, json_)); }

    void Notices(const std::vector<TNotice>& notices, const TSettings& settings)
    {
        for (const TNotice& notice : notices)
            (*this)(FormTexts::Told(notice, settings));
    }

    TCliExitCode Refused(const TSaveRefusal& refusal, const TSettings& settings)
    {
        (*this)(FormTexts::SaveRefused(refusal, settings));
        return CliExitCode::Of(refusal);
    }

private:
    TCliConsole& console_;
    bool json_;
};

TCliExitCode Show(const TCliCommand& command, TCliConsole& console, const TStartup& startup)
{
    Teller tell(console, command.json);
    const TSettings& settings = startup.Settings;
    tell.Notices(startup.Notices, settings);
    if (!settings.Password.complete)
        tell(CliTexts::IncompletePasswordKept(settings.Location.PasswordFilePath));
    console.Out(command.json ? CliOutput::ShowJson(settings) : CliOutput::ShowText(settings));
    // What was shown of a file that could not be read is only its defaults.
    return Settings::RefusedFiles(settings).empty() ? TCliExitCode::Done
                                                    : TCliExitCode::FileRefused;
}

TCliExitCode Set(const TCliCommand& command, TCliConsole& console, const TStartup& startup,
                 const std::optional<std::string>& password)
{
    Teller tell(console, command.json);
    const TSettings& settings = startup.Settings;
    // What a save would be refused for is told by its refusal.
    for (const TNotice& notice : startup.Notices)
        if (!notice.refusesSave)
            tell(FormTexts::Told(notice, settings));
    const base::Result<TCliFields, TFieldRefusal> merged =
        CliValues::Merge(settings, command.values, password);
    if (!merged) {
        tell(FormTexts::FieldRefused(merged.error(), settings));
        return TCliExitCode::ValueRefused;
    }
    const TFieldTexts& fields = merged->fields;
    if (base::Result<void, TFieldRefusal> checked =
            Settings::CheckFields(fields, merged->unencodable);
        !checked) {
        tell(FormTexts::FieldRefused(checked.error(), settings));
        return TCliExitCode::ValueRefused;
    }
    if (base::Result<void, TSaveRefusal> checked = Settings::CheckSave(settings, fields); !checked)
        return tell.Refused(checked.error(), settings);
    // The dialog shows what it could decode and lets its user see to it; here nobody would.
    if (!settings.Password.complete && !password) {
        tell(CliTexts::IncompletePassword(settings.PasswordFile.Path));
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
        tell(FormTexts::WriteFailed(std::get<TWriteFailure>(saved.error())));
        return TCliExitCode::WriteFailed;
    }
    tell.Notices(Settings::SaveNotices(*saved), settings);
    // The companion reads its settings when it starts: started again only when they changed.
    std::optional<std::string> started;
    if (saved->written && command.restartCommand) {
        if (CommonUtils::RunDetached(*command.restartCommand))
            started = command.restartCommand;
        else
            tell(CliTexts::CompanionNotStarted(*command.restartCommand));
    }
    console.Out(command.json ? CliOutput::SaveJson(*saved, false, started.has_value())
                             : CliOutput::SaveText(*saved, false, started));
    return TCliExitCode::Done;
}

TCliExitCode RunUnguarded(const TCliCommand& command, TCliConsole& console)
{
    Teller tell(console, command.json);
    // Read before anything else is done, so that a missing password is a usage error.
    std::optional<std::string> password;
    if (command.passwordFromStdin) {
        password = console.ReadLine(kLongestPassword);
        if (!password || password->size() > kLongestPassword) {
            tell(password ? CliTexts::PasswordTooLong() : CliTexts::NoPasswordGiven());
            return TCliExitCode::Usage;
        }
    }
    const base::Result<TProgram, TMessage> program = FindProgram(command);
    if (!program) {
        tell(program.error());
        return TCliExitCode::FileRefused;
    }
    const TStartup startup = Settings::StartSettings(*program);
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
        // No command, so no --json: what is wrong is said for people.
        console.Err(CliOutput::Message(command.error().message, false) + CliTexts::HelpHint());
        return static_cast<int>(TCliExitCode::Usage);
    }
    if (command->kind == TCliCommand::Kind::Help) {
        console.Out(CliTexts::Help());
        return static_cast<int>(TCliExitCode::Done);
    }
    if (command->kind == TCliCommand::Kind::Version) {
        console.Out(CliTexts::Version());
        return static_cast<int>(TCliExitCode::Done);
    }
    return static_cast<int>(Run(*command, console));
}

TCliExitCode Run(const TCliCommand& command, TCliConsole& console)
{
    const auto stopped = [&](const TMessage& message, std::string_view detail = {}) {
        console.Err(CliOutput::Message(message, command.json, detail));
        return TCliExitCode::Unexpected;
    };
    try {
        return RunUnguarded(command, console);
    } catch (const std::bad_alloc&) {
        return stopped(FormTexts::OutOfMemory());
    } catch (const std::exception& error) {
        return stopped(FormTexts::UnexpectedError(),
                       CliTexts::UnexpectedErrorDetail(Printable(error.what())));
    } catch (...) {
        return stopped(FormTexts::UnexpectedError(),
                       CliTexts::UnexpectedErrorDetail("no description"));
    }
}

} // namespace CliRun
