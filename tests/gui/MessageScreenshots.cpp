// Shows every message box the program and dbsetup-cli's texts make, with likely paths and names,
// and saves a picture of each as <folder>/<name>.png, for a look by eye (not a test):
//     QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=1.5 message_screenshots /tmp/boxes
//     wine message_screenshots.exe C:\\boxes        (the prefix's LogPixels sets the scaling)
// Paths are Windows paths where the program runs on Windows, else POSIX paths.
#include "FormFont.h"
#include "FormTexts.h"
#include "MessagesCZ.h"
#include "Platform.h"
#include "SystemFailure.h"
#include "TMessageForm.h"

#include <QApplication>
#include <QDir>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

using base::Failure;
using platform::WriteAccess;
using platform::Writer;

// Saves the next message box shown, once laid out, then closes it.
void CaptureNext(const QString& file)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, file] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<TMessageForm*>(widget);
            if (!box || !box->isVisible())
                continue;
            timer->stop();
            timer->deleteLater();
            QTimer::singleShot(200, box, [box, file] {
                if (!box->grab().save(file))
                    std::fprintf(stderr, "cannot save %s\n", qPrintable(file));
                box->reject();
            });
            return;
        }
    });
    timer->start();
}

struct Box
{
    const char* name;
    std::function<std::string()> text;
    MessageKind kind = MessageKind::Error;
    MessageButtons buttons = MessageButtons::OK;
    bool administrator = false;
};

} // namespace

int main(int argc, char** argv)
{
    // As the program does: each scaling as it is, 125 % and 175 % included.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    if (QApplication::platformName() != QLatin1String("windows"))
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    MessagesCZ::InstallFormFontSubstitutes();
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath());

    const bool windows = platform::DirectorySeparator() == '\\';
    const std::string dir = windows ? "C:\\Program Files\\Firma" : "/opt/dbsetup";
    const auto in = [&](const std::string& name) {
        return dir + platform::DirectorySeparator() + name;
    };
    const std::string programIni = in("dbsetup.ini");
    const std::string databaseIni = in("DB.ini");
    const std::string passwordFile = in("DB.dat");
    const std::string program = in(windows ? "dbsetup.exe" : "dbsetup");
    const std::string state = windows ? "C:\\Users\\jana\\AppData\\Local\\dbsetup\\journal"
                                      : "/home/jana/.local/state/dbsetup/journal";
    // Old contents are kept in the folder beside the journal's, as the start's recovery names them.
    const std::string kept = windows ? "C:\\Users\\jana\\AppData\\Local\\dbsetup\\kept"
                                     : "/home/jana/.local/state/dbsetup/kept";
    const std::string copy = kept + platform::DirectorySeparator() + "DB.ini.20261217-090512.old";

    TSettings settings;
    settings.Program = {dir, programIni, program};
    settings.Location.ProgramIniPath = programIni;
    settings.Location.DatabaseIniPath = databaseIni;
    settings.Location.PasswordFilePath = passwordFile;

    const Failure denied = platform::SystemFailure(windows ? 5 : 13);
    const WriteAccess rootsFile{WriteAccess::Answer::Denied,
                                true,
                                dir,
                                {{Writer::Kind::User, "root"}, {Writer::Kind::Group, "adm"}}};
    const WriteAccess rootsFolder{
        WriteAccess::Answer::Denied, false, dir, {{Writer::Kind::User, "root"}}};
    const WriteAccess administrators{WriteAccess::Answer::Denied, true, dir, {}};
    const WriteAccess readOnly{WriteAccess::Answer::ReadOnly, true, dir, {}};
    const auto refusal = [](TSaveRefusal::Reason reason, std::string path, std::string other = {},
                            std::optional<Failure> failure = std::nullopt,
                            std::optional<WriteAccess> access = std::nullopt) {
        return TSaveRefusal{reason, std::move(path), std::move(other), failure, access};
    };
    const auto refused = [&](const TSaveRefusal& why) {
        return FormTexts::SaveRefused(why, settings);
    };
    using R = TSaveRefusal::Reason;
    const storage::LockHolder holder{"jana", "PC7", 1797498300};
    TSaveRefusal busy = refusal(R::Busy, {});
    busy.holder = holder;
    const std::string czechFolder =
        windows ? "C:\\Program Files\\Účetnictví 😀" : "/opt/účetnictví 😀";

    const std::vector<Box> boxes = {
        {"confirmation", FormTexts::Confirmation, MessageKind::Warning,
         MessageButtons::Yes | MessageButtons::No},
        {"blank-name", FormTexts::BlankName},
        {"success", FormTexts::Success, MessageKind::Information},
        {"write-failure", [&] { return FormTexts::WriteFailure(databaseIni); }},
        {"number", [&] { return FormTexts::Number(denied); }},
        {"journal-failure",
         [&] {
             return FormTexts::JournalFailure(
                 {state, windows ? "C:\\Users\\jana\\AppData\\Local\\Temp\\dbsetup-journal"
                                 : "/var/tmp/dbsetup-journal-1000"});
         }},
        {"field-unstorable",
         [] {
             return FormTexts::FieldRefused({TFieldRefusal::Reason::Unstorable, TField::Host});
         }},
        {"field-too-long",
         [] {
             return FormTexts::FieldRefused({TFieldRefusal::Reason::TooLong, TField::Database});
         }},
        {"refused-at-start", [&] { return refused(refusal(R::RefusedAtStart, databaseIni)); }},
        {"not-a-file", [&] { return refused(refusal(R::NotAFile, databaseIni)); }},
        {"missing-folder", [&] { return refused(refusal(R::MissingFolder, passwordFile)); }},
        {"unreadable", [&] { return refused(refusal(R::Unreadable, databaseIni, {}, denied)); }},
        {"aliased", [&] { return refused(refusal(R::Aliased, databaseIni, databaseIni)); }},
        {"section-name",
         [&] { return refused(refusal(R::SectionName, databaseIni, "PC7 - Firma]")); }},
        {"too-large", [&] { return refused(refusal(R::TooLarge, databaseIni)); }},
        {"file-size-limit", [&] { return refused(refusal(R::FileSizeLimit, databaseIni)); }},
        {"not-writable-number",
         [&] { return refused(refusal(R::NotWritable, databaseIni, {}, denied)); }},
        {"not-writable-read-only",
         [&] { return refused(refusal(R::NotWritable, databaseIni, {}, denied, readOnly)); }},
        {"not-writable-owner",
         [&] { return refused(refusal(R::NotWritable, databaseIni, {}, denied, rootsFile)); }},
        {"not-writable-create",
         [&] { return refused(refusal(R::NotWritable, passwordFile, {}, denied, rootsFolder)); }},
        {"not-writable-administrator",
         [&] { return refused(refusal(R::NotWritable, databaseIni, {}, denied, administrators)); }},
        {"in-use", [&] { return refused(refusal(R::InUse, databaseIni)); }},
        {"name-too-long", [&] { return refused(refusal(R::NameTooLong, databaseIni)); }},
        {"unsettled",
         [&] {
             return refused(refusal(R::Unsettled, databaseIni, {},
                                    platform::SystemFailure(windows ? 53 : 107)));
         }},
        {"changed-meanwhile", [&] { return refused(refusal(R::ChangedMeanwhile, databaseIni)); }},
        {"untrusted-value",
         [&] { return refused(refusal(R::UntrustedValue, programIni, "Adresa")); }},
        {"busy-holder", [&] { return refused(busy); }},
        {"busy", [&] { return refused(refusal(R::Busy, {})); }},
        {"unlockable",
         [&] {
             return refused(
                 refusal(R::Unlockable, dir, {}, platform::SystemFailure(windows ? 112 : 28)));
         }},
        {"refused-file",
         [&] {
             return FormTexts::RefusedFile(
                 {databaseIni, Failure::WithSystemNumber(Failure::Reason::NotARegularFile, 21)},
                 settings);
         }},
        {"refused-file-name-too-long",
         [&] {
             return FormTexts::RefusedFile(
                 {passwordFile, Failure::WithSystemNumber(Failure::Reason::NameTooLong, 206)},
                 settings);
         }},
        {"aliased-start",
         [&] {
             return FormTexts::AliasedFiles({refusal(R::Aliased, databaseIni, databaseIni)},
                                            settings);
         }},
        {"aliased-start-program",
         [&] {
             return FormTexts::AliasedFiles({refusal(R::Aliased, passwordFile, program)}, settings);
         }},
        {"aliased-start-program-ini",
         [&] {
             return FormTexts::AliasedFiles({refusal(R::Aliased, programIni, programIni)},
                                            settings);
         }},
        {"put-back-one", [&] { return FormTexts::FilesPutBack({databaseIni}, true); },
         MessageKind::Warning},
        {"put-back-two",
         [&] {
             return FormTexts::FilesPutBack({programIni, databaseIni}, true);
         },
         MessageKind::Warning},
        {"put-back-by-save", [&] { return FormTexts::FilesPutBack({databaseIni}, false); },
         MessageKind::Warning},
        {"changed-after-interruption",
         [&] {
             return FormTexts::FilesChangedMeanwhile({{databaseIni, copy}});
         },
         MessageKind::Warning},
        {"unsettled-one",
         [&] {
             return FormTexts::FilesUnsettled(
                 {{databaseIni, platform::SystemFailure(windows ? 53 : 107)}});
         }},
        {"unsettled-two",
         [&] {
             return FormTexts::FilesUnsettled(
                 {{databaseIni, platform::SystemFailure(windows ? 53 : 107)},
                  {passwordFile, denied}});
         }},
        {"damaged-journal",
         [&] {
             return FormTexts::DamagedJournals({{{databaseIni}, copy}});
         },
         MessageKind::Warning},
        {"damaged-journal-two",
         [&] {
             return FormTexts::DamagedJournals({{{databaseIni, passwordFile}, copy}});
         },
         MessageKind::Warning},
        {"untrusted-values",
         [&] {
             return FormTexts::UntrustedValues({"Adresa", "Sekce"}, programIni);
         }},
        {"lock-taken-over", [&] { return FormTexts::LocksTakenOver({holder}); },
         MessageKind::Warning},
        {"values-changed",
         [&] {
             return FormTexts::ValuesChangedMeanwhile({{"User", "novak", "ucetni"},
                                                       {"Database", "firma2", "firma"},
                                                       {"Password", "", ""}});
         },
         MessageKind::Confirmation,
         MessageButtons::Yes | MessageButtons::No | MessageButtons::Cancel},
        {"unwritable-posix",
         [&] {
             return FormTexts::UnwritableFiles(
                 {refusal(R::NotWritable, databaseIni, {}, denied, rootsFile),
                  refusal(R::NotWritable, passwordFile, {}, denied, rootsFolder),
                  refusal(R::NotWritable, programIni, {}, denied, readOnly)},
                 false);
         }},
        {"unwritable-one",
         [&] {
             return FormTexts::UnwritableFiles(
                 {refusal(R::NotWritable, databaseIni, {}, denied, rootsFile)}, false);
         }},
        {"unwritable-read-only",
         [&] {
             return FormTexts::UnwritableFiles(
                 {refusal(R::NotWritable, databaseIni, {}, denied, readOnly),
                  refusal(R::NotWritable, passwordFile, {}, denied, readOnly)},
                 false);
         }},
        {"unwritable-offer",
         [&] {
             return FormTexts::UnwritableFiles(
                 {refusal(R::NotWritable, databaseIni, {}, denied, administrators),
                  refusal(R::NotWritable, passwordFile, {}, denied, administrators)},
                 true);
         },
         MessageKind::Confirmation, MessageButtons::Yes | MessageButtons::No, true},
        {"administrator-rights-not-gained",
         [&] {
             return FormTexts::AdministratorRightsNotGained(
                 {refusal(R::NotWritable, databaseIni, {}, denied, administrators)});
         }},
        {"administrator-restart-failed",
         [] { return FormTexts::AdministratorRestartFailed(platform::SystemFailure(1155)); }},
        {"virtual-store",
         [&] {
             return FormTexts::VirtualStoreCopy(
                 "C:\\Program Files\\Firma\\DB.ini",
                 "C:\\Users\\jana\\AppData\\Local\\VirtualStore\\Program Files\\Firma\\DB.ini");
         },
         MessageKind::Warning},
        {"program-folder", [&] { return FormTexts::UnusableProgramFolder(czechFolder); }},
        {"program-folder-unknown", [] { return FormTexts::UnusableProgramFolder({}); }},
        {"out-of-memory", FormTexts::OutOfMemory},
        {"unexpected-error", FormTexts::UnexpectedError},
    };
    for (const Box& box : boxes) {
        CaptureNext(folder.filePath(QString::fromLatin1(box.name) + QStringLiteral(".png")));
        if (box.administrator)
            MessagesCZ::AskForAdministratorRights(box.text());
        else
            MessagesCZ::ShowMessageForm(box.text(), box.kind, box.buttons, 0);
    }
    return 0;
}
